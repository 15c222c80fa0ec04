unit OrderTotals;

interface

uses
  SystemClasses, SystemDatabase, SystemWebMethod, SystemCatalog, SystemUtilities;

type
  OrderTotalsProvider = class(TDBProvider)
  end;

implementation

end.
