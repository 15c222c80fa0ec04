unit SalesByCustomer;

interface

uses
  SystemClasses, SystemDatabase, SystemWebMethod, SystemCatalog, SystemUtilities;

type
  SalesByCustomerProvider = class(TDBProvider)
  end;

implementation

end.
