{ The standard control classes the control factory knows by name: labels,
  edits, buttons, containers and sub-forms. Registered when the unit starts. }
unit rtcontrolsstd;

{$mode objfpc}{$H+}{$M+}

interface

uses
  Classes, SysUtils, rtcontrols;

type
  { The band and sub-report classes, also under this unit's name. }
  Band = rtcontrols.Band;
  SubReport = rtcontrols.SubReport;

  { Shows its text: the bound field's value or its caption, escaped. }
  TextLabel = class(TWebControl)
  public
    procedure WriteContent(Canvas: THTMLCanvas); override;
  end;

  TextEdit = class(TWebControl)
  private
    FMaxLength: Integer;
    FMultiLine: Boolean;
  published
    property MaxLength: Integer read FMaxLength write FMaxLength;
    property MultiLine: Boolean read FMultiLine write FMultiLine;
  end;

  Button = class(TWebControl)
  public
    procedure WriteContent(Canvas: THTMLCanvas); override;
  end;

  CheckBox = class(TWebControl)
  private
    FChecked: Boolean;
  published
    property Checked: Boolean read FChecked write FChecked;
  end;

  { A panel: shows the images of its background. }
  Container = class(TWebControlContainer)
  public
    constructor Create; override;
  end;

  SubForm = class(TWebSubDocument)
  private
    FForm: string;
  public
    function GetSubDocumentName: string; override;
    procedure CopyFrom(Template: TWebControl); override;
  published
    property Form: string read FForm write FForm;
  end;

implementation

procedure TextLabel.WriteContent(Canvas: THTMLCanvas);
begin
  Canvas.Buffer.AddEscaped(GetDisplayText, True);
  Canvas.EndLine;
end;

procedure Button.WriteContent(Canvas: THTMLCanvas);
begin
  Canvas.Buffer.AddEscaped(Caption, True);
  Canvas.EndLine;
end;

constructor Container.Create;
begin
  inherited Create;
  StyleParts := StyleParts or spBackgroundImages;
end;

function SubForm.GetSubDocumentName: string;
begin
  Result := FForm;
end;

procedure SubForm.CopyFrom(Template: TWebControl);
begin
  if Template is SubForm then
    FForm := SubForm(Template).FForm;
  inherited CopyFrom(Template);
end;

initialization
  ControlFactory.RegisterClass(TextLabel, 0);
  ControlFactory.RegisterClass(TextEdit, 0);
  ControlFactory.RegisterClass(Button, 0);
  ControlFactory.RegisterClass(CheckBox, 0);
  ControlFactory.RegisterClass(Container, 0);
  ControlFactory.RegisterClass(SubForm, 1);

end.
