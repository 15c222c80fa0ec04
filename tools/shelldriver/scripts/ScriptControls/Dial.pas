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
  end;

procedure RegisterCustomControls;

implementation

procedure RegisterCustomControls;
begin
  RegisterCustomControl('TDial');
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
end;

procedure TDial.HandlePropertyChange(const Name: String);
begin
  if Name = 'Title' then
    raise Exception.Create('Dial broke');
end;

end.
