unit Dial;

interface

uses BravelScript, SysUtils;

type
  TDial = class(TBRCustomControl)
  published
    Width2: Integer;
    Title: String;
  public
    procedure Initialize;
    procedure HandlePropertyChange(const Name: String);
    procedure Mark;
    procedure Columns;
  end;

procedure RegisterCustomControls;

implementation

procedure Walk(Dial: IBRContainer); forward;

procedure RegisterCustomControls;
begin
  RegisterCustomControl('TDial');
  RegisterWidgetAction('Mark It', 'TDial.Mark');
  RegisterWidgetAction('Three Columns', 'TDial.Columns');
end;

procedure TDial.Initialize;
var
  Names: IBRStrings;
begin
  Width2 := 7;
  WriteToOutputPanel('Forms: ' + IntToStr(GetBravelIDE.GetCurrentProject.GetWebFormsCount));
  WriteToOutputPanel('Project ' + GetBravelIDE.GetCurrentProject.GetName + ', form ' + GetBravelIDE.GetCurrentProject.GetWebForm(1).GetName);
  Names := TStringList.Create;
  Names.CommaText := 'Dial,Gauge';
  WriteToOutputPanel('Names: ' + Names[1] + ' of ' + IntToStr(Names.Count));
  Names := GetBravelIDE.GetCurrentProject.GetTable(0).GetPortAndFieldNames;
  WriteToOutputPanel('Ports: ' + Names[0] + ', key ' + Names.Values['_UIDFieldName_'] + ' of ' + IntToStr(Names.Count));
  GetBravelIDE.GetPackageSettings('{Dial}').SetSetting('Shape', 'round');
  WriteToOutputPanel('Shape: ' + GetBravelIDE.GetPackageSettings('{Dial}').GetSetting('Shape') + ', scheme colour ' +
    IntToStr(GetBravelIDE.GetCurrentColorScheme.GetPartColor(1, 0)));
  if ImageEffects.GetEffect('GradientTransform') = nil then WriteToOutputPanel('Dial gradient: none');
  Walk(Self);
end;

procedure TDial.HandlePropertyChange(const Name: String);
begin
  if Name = 'Title' then
    raise Exception.Create('Dial broke');
end;

{ Changes nothing itself: the design is modified because it says so. }
procedure TDial.Mark;
begin
  OutputMessage('Dial owner: ' + IntToStr(Owner.Width) + ' by ' + IntToStr(Owner.GetHeight) + ', zoom ' +
    IntToStr(Round(Owner.ZoomFactor * 100)));
  Designer.SelectComponent;
  Modified;
end;

{ The form's document laid out in three columns, 2.5 mm apart, and read
  back with values left as they were. }
procedure TDial.Columns;
begin
  Owner.ColumnCount := 3;
  Owner.RowSpacing := 2500;
  OutputMessage('Dial form: ' + IntToStr(Owner.ColumnCount) + ' columns, rows ' + IntToStr(Owner.RowSpacing) +
    ' apart, ' + IntToStr(Owner.MaxRecordsPerGroup) + ' per group, view ' + IntToStr(Owner.ViewMode) +
    ', same as detail ' + BoolToStr(Owner.ColumnSameAsDetail, True) + ', source [' + Owner.DataSource + ']');
end;

{ The project's items, the control's own values and the files a script
  may reach, written to the output panel. }
procedure Walk(Dial: IBRContainer);
var
  Project: IBRProject;
  Item: IBRProjectItem;
  I: Integer;
  Line, Root: String;
  Saved: IBRStrings;
begin
  Project := GetBravelIDE.GetCurrentProject;
  Line := 'Walk:';
  for I := 0 to Project.GetWebFormsCount - 1 do
  begin
    Item := Project.GetWebForm(I);
    Line := Line + ' ' + Item.GetName + '(' + IntToStr(Item.GetItemKind) + ',' + BoolToStr(Item.HasBrowserCode, True) +
      ',' + BoolToStr(Item.EditorIsOpen, True) + ')';
  end;
  for I := 0 to Project.GetModulesCount - 1 do
    Line := Line + ' ' + Project.GetModule(I).GetName + '(' + IntToStr(Project.GetModule(I).GetItemKind) + ')';
  OutputMessage(Line);
  Dial.Tag := 'dial-tag';
  Dial.SetPropertyValue('Layout', 'lFlow');
  OutputMessage('Dial values: ' + Dial.GetTag + ', ' + Dial.GetPropertyValue('Layout') + ', ' + IntToStr(Dial.Layout) +
    ', opacity ' + IntToStr(Dial.Opacity) + ', children ' + IntToStr(Dial.ChildCount));
  Root := Project.Folders.RootFolder;
  Saved := TStringList.Create;
  Saved.Add('walked=' + Project.GetName);
  Saved.SaveToFile(Root + '/walk.txt');
  Saved.Clear;
  Saved.LoadFromFile(Root + '/walk.txt');
  OutputMessage('Dial files: ' + Saved.Values['walked'] + ', ' + BoolToStr(FileExists(Root + '/walk.txt'), True) + ', ' +
    BoolToStr(FileExists('/etc/hostname'), True));
  try
    Saved.LoadFromFile('/etc/hostname');
  except
    OutputMessage('Dial refused /etc/hostname');
  end;
  GetBravelIDE.GetCurrentColorScheme.DrawButtonHighLight(0, nil, cState_HOT);
  OutputMessage('Dial walked ' + StringReplace('a.b.c', '.', '/') + ' ' + ChangeFileExt(ExtractFileName(Root), '.x'));
end;

end.
