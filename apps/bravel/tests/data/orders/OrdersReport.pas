unit OrdersReport;

interface

uses
  SystemClasses, SystemControls, SystemControlsSTD, SystemServerDocReport;

type
  OrdersReport = class(Report)
  public
    procedure OrdersReportBeforeExecute(Sender: TObject; var Proceed: Boolean);
  end;

implementation

procedure OrdersReport.OrdersReportBeforeExecute(Sender: TObject; var Proceed: Boolean);
begin
end;

end.
