unit Badge;

interface

uses
  SystemClasses, SystemControls, SystemControlsSTD;

type
  Badge = class(TWebControl)
  public
    Clicks: Integer;
    procedure InitFromTemplate(Template: TWebControl); override;
    procedure OkClick(Sender: TObject);
  end;

implementation

procedure Badge.InitFromTemplate(Template: TWebControl);
begin
  Inherited InitFromTemplate(Template);
  Title.Caption := 'Badge ready';
  Mark.Hide;
end;

procedure Badge.OkClick(Sender: TObject);
begin
  Clicks := Clicks + 1;
  Title.Caption := 'Clicked ' + IntToStr(Clicks);
end;

end.
