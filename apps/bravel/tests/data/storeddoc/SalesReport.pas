unit SalesReport;

interface

uses
  SystemClasses, SystemControls, SystemControlsSTD, SystemServerDocReport;

type
  SalesReport = class(Report)
  end;

implementation

end.
