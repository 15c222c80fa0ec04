unit Form1;

interface

uses
  SystemClasses, SystemControls, SystemForm;

type
  Form1 = class(TWebForm)
  public
    procedure SaveButtonClick(Sender: TObject);
    procedure Form1BeforePrint(Sender: TObject);
  end;

implementation

procedure Form1.SaveButtonClick(Sender: TObject);
begin
end;

procedure Form1.Form1BeforePrint(Sender: TObject);
begin
end;

end.
