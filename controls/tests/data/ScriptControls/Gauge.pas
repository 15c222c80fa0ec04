unit Gauge;

interface

uses BravelScript, SysUtils;

type
  TMeterMode = (mmFlat, mmRaised);

  TGauge = class(TBRCustomControl)
  published
    Width2: Integer;
    Title: String;
  public
    procedure Initialize;
    procedure HandlePropertyChange(const Name: String);
  end;

  TMeter = class(TBRCustomControl)
  published
    Level: Integer;
    Lit: Boolean;
    Tint: TColor;
    Mode: TMeterMode;
    Ratio: Single;
  public
    procedure Reset;
  end;

procedure RegisterCustomControls;

var
  Count: Integer;
  Part: IBRControl;

implementation

procedure RegisterCustomControls;
begin
  RegisterCustomControl('TGauge');
  RegisterCustomDesignControl('TMeter');
  RegisterWidgetAction('Reset Level', 'TMeter.Reset');
end;

procedure TGauge.Initialize;
begin
  Count := Count + 1;
  Width2 := Count;
end;

procedure TGauge.HandlePropertyChange(const Name: String);
begin
  if Title = 'boom' then
    raise Exception.Create('Gauge broke');
  if Name = 'Title' then
    Caption := Name + ' changed';
  if (Name = 'Title') and (Title = 'ghost') then
    CreatePart('TNoSuchClass', 'Needle');
  if (Name = 'Title') and (Title = 'needle') then
    Width2 := CreatePart('TextLabel', 'Needle').Left + ChildCount * 100;
  if (Name = 'Title') and (Title = 'gone') then
  begin
    Part := CreatePart('TextLabel', 'Gone');
    Part.Free;
    Part.Left := 3;
  end;
  if (Name = 'Title') and (Title = 'parent') then
  begin
    SendToBack;
    Caption := ParentControl.GetName;
  end;
  if (Name = 'Title') and (Title = 'orphan') then
    ParentControl := nil;
  if (Name = 'Title') and (Title = 'count') then
    ChildCount := 3;
  if (Name = 'Title') and (Title = 'font') then
  begin
    Font.Size := 14;
    Font.Style := 1;
    Padding.Left := 3;
    Caption := IntToStr(Font.Size) + '/' + IntToStr(Padding.Left);
  end;
  if (Name = 'Title') and (Title = 'knob') then
    Part := CreatePart('Button', 'Knob');
  if (Name = 'Title') and (Title = 'gradient') then
  begin
    Caption := IntToStr(Part.ImageEffects.GetEffect('GradientTransform').StartColor) + '/' +
      IntToStr(Part.ImageEffects.GetEffect('GradientTransform').EndColor) + '/' +
      IntToStr(Part.ImageEffects.GetEffect('GradientTransform').Mode);
    if Part.ImageEffects.GetEffect('ShadowTransform') = nil then
      Caption := Caption + ', no shadow';
    Part.ImageEffects.Clear;
    if Part.ImageEffects.GetEffect('GradientTransform') = nil then
      Caption := Caption + ', cleared';
  end;
end;

procedure TMeter.Reset;
begin
  Level := 0;
end;

end.
