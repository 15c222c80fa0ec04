unit OrderView;

interface

uses
  SystemClasses, SystemDatabase;

type
  OrderViewProvider = class(TDBProvider)
  end;

implementation

end.
