unit Orders;

interface

uses
  SystemClasses, SystemDatabase;

type
  OrdersProvider = class(TDBProvider)
  end;

implementation

end.
