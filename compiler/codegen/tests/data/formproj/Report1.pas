unit Report1;

interface

uses
  SystemClasses, SystemControls;

type
  Report1 = class(TWebControl)
  public
    procedure Report1BeforePrint(Sender: TObject);
  end;

implementation

procedure Report1.Report1BeforePrint(Sender: TObject);
begin
end;

end.
