unit Orders;

interface

uses
  SystemClasses, SystemDatabase, SystemWebMethod, SystemCatalog, SystemUtilities;

type
  OrdersProvider = class(TDBProvider)
  end;

implementation

end.
