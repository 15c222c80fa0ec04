unit Lamp;

interface

uses BravelScript, SysUtils;

type
  TLitEvent = procedure(Sender: TObject; Level: Integer);

  TLamp = class(TBRCustomControl)
  published
    Shade: String;
    OnLit: TLitEvent;
  end;

procedure RegisterCustomControls;

implementation

procedure RegisterCustomControls;
begin
  RegisterCustomControl('TLamp');
end;

end.
