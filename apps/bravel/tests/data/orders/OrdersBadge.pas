unit OrdersBadge;

interface

uses
  SystemClasses, SystemControls, SystemControlsSTD;

type
  OrdersBadge = class(TWebControl)
  public
    procedure InitFromTemplate(Template: TWebControl); override;
  end;

implementation

procedure OrdersBadge.InitFromTemplate(Template: TWebControl);
begin
  Inherited InitFromTemplate(Template);
  Title.Caption := 'Orders badge';
  Mark.Hide;
end;

end.
