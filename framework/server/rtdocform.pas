{ The run-time form: a banded document written as HTML. Generated form
  classes derive from Form and replace its hooks. One request thread. }
unit rtdocform;

{$mode objfpc}{$H+}{$M+}

interface

uses
  Classes, SysUtils, rtcatalog, rtserver, rtutils, rtcontrols, rtdocument;

type
  Form = class(TServerDocument)
  public
    { Row numbers the generator keeps. }
    Rows: TList;
    constructor Create(AHttpServer: THttpServer; ADocumentName: string; ATemplateFile: string;
      ACapabilities: string); override;
    destructor Destroy; override;
    { After the base step: the view mode from the request's "ViewMode",
      else the document parameter's ("vmSingle", "vmContinuousEditable",
      anything else continuous); the column layout is always across, then
      down. }
    procedure AfterLoad; override;
    function IsMultiColumn: Boolean; override;
    { Children of every absolutely laid-out control in reading order: by
      top, then left, then their order of creation. }
    procedure AfterTemplateLoaded; override;
    { The record count and the starting offset as hidden inputs the browser
      program reads (the instance name, which a request may give, escaped). }
    procedure InsertOutParametersIntoHTML(Canvas: THTMLCanvas); virtual;
    { Runs before a band of the kind is written: the band's calculated
      controls are worked out again. }
    procedure BeforePrintBand(BandType: TBandType); virtual;
    { Whether BeforePrintBand does anything: False while neither it nor
      RecalculateExpressions is overridden. }
    function HasBandHook: Boolean;
  end;

  { What generated document code asks of the catalog and of its controls. }
  TCatalogDocumentClasses = class helper for TCatalog
  public
    procedure RegisterDocClass(const AName: string; AClass: TServerDocumentClass; AIsReport: Boolean);
  end;

  TWebControlValue = class helper for TWebControl
  private
    function GetValue: Variant;
    procedure SetValue(const AValue: Variant);
  public
    property Value: Variant read GetValue write SetValue;
  end;

{ The view mode a "ViewMode" text names. }
function ViewModeOfText(const Text: string): TPageViewMode;

implementation

{ TCatalogDocumentClasses }

procedure TCatalogDocumentClasses.RegisterDocClass(const AName: string; AClass: TServerDocumentClass;
  AIsReport: Boolean);
begin
  RegisterDocumentClass(AName, AClass, AIsReport);
end;

{ TWebControlValue }

function TWebControlValue.GetValue: Variant;
begin
  Result := GetControlValue(Self);
end;

procedure TWebControlValue.SetValue(const AValue: Variant);
begin
  SetControlValue(Self, AValue);
end;

function ViewModeOfText(const Text: string): TPageViewMode;
begin
  if SameText(Text, 'vmSingle') then
    Result := vmSingle
  else if SameText(Text, 'vmContinuousEditable') then
    Result := vmContinuousEditable
  else
    Result := vmContinuous;
end;

constructor Form.Create(AHttpServer: THttpServer; ADocumentName: string; ATemplateFile: string;
  ACapabilities: string);
begin
  inherited Create(AHttpServer, ADocumentName, ATemplateFile, ACapabilities);
  Rows := TList.Create;
  ViewMode := vmContinuous;
  FireCreate;
end;

destructor Form.Destroy;
begin
  FireDestroy;
  Rows.Free;
  inherited Destroy;
end;

procedure Form.AfterLoad;
var
  Text: string;
  Found: Boolean;
begin
  inherited AfterLoad;
  Found := (HTTPServer <> nil) and (HTTPServer.Request.FindParam('ViewMode') <> nil);
  if Found then
    Text := HTTPServer.Request.FindParam('ViewMode').Value
  else
  begin
    Text := Parameters.Values['ViewMode'];
    Found := Text <> '';
  end;
  if Found then
    ViewMode := ViewModeOfText(Text);
  ColumnLayout := clAcrossThenDown;
end;

function Form.IsMultiColumn: Boolean;
begin
  Result := (ColumnCount > 1) and (ViewMode <> vmSingle);
end;

type
  TOrderedChild = record
    Control: TWebControl;
    Number: Integer;
  end;

function ComesBefore(const A, B: TOrderedChild): Boolean;
begin
  if A.Control.Top <> B.Control.Top then
    Exit(A.Control.Top < B.Control.Top);
  if A.Control.Left <> B.Control.Left then
    Exit(A.Control.Left < B.Control.Left);
  Result := A.Number < B.Number;
end;

procedure SortChildren(var Items: array of TOrderedChild; Low, High: Integer);
var
  I, J: Integer;
  Pivot, T: TOrderedChild;
begin
  while Low < High do
  begin
    Pivot := Items[(Low + High) div 2];
    I := Low;
    J := High;
    repeat
      while ComesBefore(Items[I], Pivot) do
        Inc(I);
      while ComesBefore(Pivot, Items[J]) do
        Dec(J);
      if I <= J then
      begin
        T := Items[I];
        Items[I] := Items[J];
        Items[J] := T;
        Inc(I);
        Dec(J);
      end;
    until I > J;
    if J - Low < High - I then
    begin
      SortChildren(Items, Low, J);
      Low := I;
    end
    else
    begin
      SortChildren(Items, I, High);
      High := J;
    end;
  end;
end;

procedure OrderChildren(C: TWebControl);
var
  Items: array of TOrderedChild;
  I: Integer;
begin
  if C.ChildCount = 0 then
    Exit;
  if C.Layout = lAbsolute then
  begin
    SetLength(Items, C.ChildCount);
    for I := 0 to C.ChildCount - 1 do
    begin
      Items[I].Control := C.Children[I];
      Items[I].Number := I;
    end;
    SortChildren(Items, 0, High(Items));
    for I := 0 to High(Items) do
      C.MoveChild(Items[I].Control, I);
  end;
  for I := 0 to C.ChildCount - 1 do
    OrderChildren(C.Children[I]);
end;

procedure Form.AfterTemplateLoaded;
begin
  inherited AfterTemplateLoaded;
  OrderChildren(Self);
end;

procedure Form.BeforePrintBand(BandType: TBandType);
begin
  RecalculateExpressions(BandType);
end;

function Form.HasBandHook: Boolean;
type
  TBandHook = procedure(BandType: TBandType) of object;
var
  Hook: TBandHook;
begin
  Hook := @BeforePrintBand;
  Result := TMethod(Hook).Code <> Pointer(@Form.BeforePrintBand);
  if Result then
    Exit;
  Hook := @RecalculateExpressions;
  Result := TMethod(Hook).Code <> Pointer(@TWebDocument.RecalculateExpressions);
end;

procedure Form.InsertOutParametersIntoHTML(Canvas: THTMLCanvas);
begin
  Canvas.WritelnString('<input id="' + HTMLEncode(InstanceName) + '_PMRecordCount"    type="hidden" value="' +
    IntToStr(CountRecords) + '"/>');
  Canvas.WritelnString('<input id="' + HTMLEncode(InstanceName) + '_PMStartingOffset" type="hidden" value="' +
    IntToStr(StartingOffset) + '"/>');
end;

end.
