unit SalesById;

interface

uses
  SystemClasses, SystemDatabase, SystemWebMethod, SystemCatalog, SystemUtilities;

type
  SalesByIdProvider = class(TDBProvider)
  end;

implementation

end.
