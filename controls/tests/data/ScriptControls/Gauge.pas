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
  Count: Integer; Part: IBRControl; Knob: IBRCtlButton; List: IBRList; Choices: IBRCtlListBox; Drop: IBRDropDown;
  ClientLeft, ClientTop, ClientWidth, ClientHeight: Integer; PartDesigner: IBRControlDesigner;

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
  if (Name = 'Title') and (Title = 'members') then
  begin
    Tag := 'T1';
    Hint := 'tip';
    Hyperlink := 'http://example.test/';
    SetHyperLinkTarget('_blank');
    IsPopupPart := True;
    HorizontalPlacement := hpCentre;
    Caption := GetTag + '/' + Hint + '/' + Hyperlink + '/' + HyperlinkTarget + '/' + BoolToStr(IsPopupPart, True) + '/' +
      IntToStr(HorizontalPlacement) + '/' + BoolToStr(Loading, True) + '/' + BoolToStr(Visible, True);
  end;
  if (Name = 'Title') and (Title = 'names') then
  begin
    SetPropertyValue('Layout', 'lFlow');
    Caption := GetPropertyValue('Layout') + '/' + IntToStr(Layout);
  end;
  if (Name = 'Title') and (Title = 'badname') then
    SetPropertyValue('Layout', 'lNowhere');
  if (Name = 'Title') and (Title = 'children') then
  begin
    Part := CreateControl('TextLabel');
    Part.Tag := 'made';
    List := TList.Create;
    GetChildList(List);
    Caption := IntToStr(ChildCount) + '/' + IntToStr(List.Count) + '/' + IBRControl(List[List.Count - 1]).Tag + '/' +
      Child[ChildCount - 1].Tag + '/' + UniqueName(Self, 'Gauge');
  end;
  if (Name = 'Title') and (Title = 'pastchildren') then
    Caption := Child[ChildCount].Tag;
  if (Name = 'Title') and (Title = 'hide') then
    begin Visible := False; if Visible then Caption := 'shown' else Caption := 'hidden'; end;
  if (Name = 'Title') and (Title = 'button') then
  begin
    Knob := IBRCtlButton(CreatePart('Button', 'Knob'));
    Knob.TabOrder := 4;
    Caption := IntToStr(Knob.TabOrder) + '/' + Knob.GetPropertyValue('TabOrder');
  end;
  if (Name = 'Title') and (Title = 'nocontrol') then
    CreateControl('TNoSuchClass');
  if (Name = 'Title') and (Copy(Title, 1, 5) = 'file:') then
    Caption := BoolToStr(FileExists(Copy(Title, 6, 1000)), True) + '/' +
      BoolToStr(DirectoryExists(ExtractFilePath(Copy(Title, 6, 1000))), True);
  if (Name = 'Title') and (Title = 'items') then
  begin
    Choices := IBRCtlListBox(CreatePart('ListBox', 'Choices'));
    Choices.Items.Add('red');
    Choices.Items.CommaText := Choices.Items.CommaText + ',green,blue';
    Choices.Items.Delete(0);
    Caption := Choices.Items.Text;
  end;
  if (Name = 'Title') and (Title = 'dropdown') then
  begin
    Drop := IBRDropDown(CreatePart('DropDown', 'Drop'));
    Drop.Icon.HorzMargin := 6;
    Drop.Icon.SetPicture('star.png');
    Drop.Button.Tag := 'the button';
    SetDisableMoving(True);
    Caption := IntToStr(Drop.Icon.GetHorzMargin) + '/' + Drop.Icon.Picture + '/' + Drop.Button.Tag + '/' +
      BoolToStr(Drop.Container <> nil, True);
    BorderStyle := bsSingle;
    BorderSides := 1 + 2;
    BorderWidth := 2 * 265;
    GetClient(ClientLeft, ClientTop, ClientWidth, ClientHeight);
    Caption := Caption + '/' + IntToStr(ClientLeft) + ',' + IntToStr(ClientTop) + ',' + IntToStr(Width - ClientWidth) +
      ',' + IntToStr(Height - ClientHeight) + '/' + IntToStr(BorderWidth);
  end;
  if (Name = 'Title') and (Title = 'owner') then
  begin
    if Owner = nil then
      Caption := 'no form'
    else
    begin
      Caption := IntToStr(Owner.Width) + '/' + IntToStr(Owner.GetHeight) + '/' + IntToStr(Round(Owner.ZoomFactor * 100)) +
        '/' + Owner.DataSource;
      Owner.ZoomFactor := 2;
    end;
  end;
  if (Name = 'Title') and (Title = 'select') then
  begin
    CreatePart('TextLabel', 'Needle').Designer.SelectComponent;
    GetDesigner.SelectComponent;
  end;
  if (Name = 'Title') and (Title = 'modified') then
    Modified;
  if (Name = 'Title') and (Title = 'freed') then
  begin
    Part := CreatePart('TextLabel', 'Spare');
    PartDesigner := Part.Designer;
    Part.Free;
    PartDesigner.SelectComponent;
  end;
end;

procedure TMeter.Reset;
begin
  Level := 0;
end;

end.
