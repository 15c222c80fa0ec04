{ A stand-alone application that renders a 200-control form for each
  request (?cls=doc): the template copied, the controls' styles applied and
  the detail band written for 50 rows held in memory. "--static-copy FILE"
  writes one rendering to FILE and ends, so that another server can send
  the same bytes. Served with the run time's host like any application. }
program docrender;

{$mode objfpc}{$H+}

uses
  cmem, cthreads, Classes, SysUtils, rtos, rtcatalog, rthttp, rtserver, rtvapp, rthost, rtcontrols, rtcontrolsstd;

const
  RowCount = 50;
  ControlCount = 200;

type
  TMemoryRow = class(TFieldValues)
  public
    Index: Integer;
    function FindValue(const FieldName: string; out Value: string): Boolean; override;
  end;

  TDocServer = class(THttpServer)
  public
    procedure Generate; override;
  end;

var
  Template: TWebDocument;

function TMemoryRow.FindValue(const FieldName: string; out Value: string): Boolean;
begin
  Result := True;
  if SameText(FieldName, 'ID') then
    Value := IntToStr(Index + 1)
  else if SameText(FieldName, 'NAME') then
    Value := 'Customer <' + IntToStr(Index) + '> & "friends"'
  else if SameText(FieldName, 'AMOUNT') then
    Value := IntToStr(Index * 37 mod 250) + '.50'
  else
    Result := False;
end;

{ The description: a header band of 194 styled controls and a detail band
  of four controls bound to the row's columns (200 with the document and
  its bands). }
function Description: string;
const
  Fields: array[0..2] of string = ('ID', 'NAME', 'AMOUNT');
  Classes_: array[0..3] of string = ('TextLabel', 'TWebEdit', 'Button', 'TWebLabel');
var
  I: Integer;
  Body: string;
begin
  Body := '';
  for I := 0 to ControlCount - 3 do
  begin
    if I = ControlCount - 6 then
      Body := Body + '</brn:object><brn:object brn:name="Detail" brn:class="Band" Width="190000" Height="6000">';
    Body := Body + '<brn:object brn:name="C' + IntToStr(I) + '" brn:class="' + Classes_[I mod 4] + '" Left="' +
      IntToStr(2646 * (I mod 20)) + '" Top="' + IntToStr(5292 * (I div 20)) + '" Width="2500" Height="5000"' +
      ' Caption="''Caption ' + IntToStr(I) + '''" BorderStyle="bsSingle" BorderWidth="265"';
    if I >= ControlCount - 6 then
      Body := Body + ' DataField="' + Fields[I mod 3] + '"';
    Body := Body + '><ControlStyles brn:type="collection"><item><NSProps brn:type="list"><item>''Color''</item>' +
      '<item>''' + IntToStr(I * 4099) + '''</item><item>''BorderColor''</item><item>''255''</item></NSProps>' +
      '<Font.NSProps brn:type="list"><item>''Name''</item><item>''Liberation Sans''</item></Font.NSProps>' +
      '</item></ControlStyles></brn:object>';
  end;
  Result := '<?xml version="1.0" encoding="UTF-8"?>' + LineEnding +
    '<brn:object brn:name="Bench" brn:class="TBench" Width="190000" Height="60000">' +
    '<brn:object brn:name="DocumentHeader" brn:class="Band" Width="190000" Height="60000">' + Body + '</brn:object>' +
    '</brn:object>';
end;

procedure RenderInto(Canvas: THTMLCanvas);
var
  Doc: TWebDocument;
  Row: TMemoryRow;
  I: Integer;
begin
  Doc := TWebDocument.CreateDocument('Bench', 'Bench.xml', 'JavaScript');
  Row := TMemoryRow.Create;
  try
    Doc.LoadFromTemplate(Template, nil);
    Doc.MainValues := Row;
    Doc.Bands[btDocumentHeader].Render(Canvas);
    for I := 0 to RowCount - 1 do
    begin
      Row.Index := I;
      Doc.BandsPrinted[btDetail] := I + 1;
      Doc.Bands[btDetail].Render(Canvas);
    end;
  finally
    Row.Free;
    Doc.Free;
  end;
end;

function Render: string;
var
  Canvas: THTMLCanvas;
begin
  Canvas := THTMLCanvas.Create;
  try
    RenderInto(Canvas);
    Result := Canvas.Text;
  finally
    Canvas.Free;
  end;
end;

{ The canvas's buffer goes to the response as it is. }
procedure TDocServer.Generate;
var
  Canvas: THTMLCanvas;
begin
  Response.ContentType := 'text/html; charset=utf-8';
  Canvas := THTMLCanvas.Create;
  try
    RenderInto(Canvas);
    Response.Write(Canvas.Buffer.Data^, Canvas.Buffer.Size);
  finally
    Canvas.Free;
  end;
end;

var
  Copy_: TStringList;
  Error: string;
begin
  Template := TWebDocument.CreateDocument('Bench', 'Bench.xml', 'JavaScript');
  Error := Template.LoadTemplate(Description);
  if Error <> '' then
  begin
    WriteLn(StdErr, 'docrender: ', Error);
    Halt(1);
  end;
  if (ParamCount = 2) and (ParamStr(1) = '--static-copy') then
  begin
    Copy_ := TStringList.Create;
    try
      Copy_.Text := Render;
      Copy_.TextLineBreakStyle := tlbsCR;
      Copy_.SaveToFile(ParamStr(2));
    finally
      Copy_.Free;
    end;
    Exit;
  end;
  RegisterServerClass('doc', TDocServer);
  try
    RunStandAloneServer;
  except
    on E: Exception do
    begin
      WriteLn(StdErr, 'docrender: ', E.Message);
      ExitCode := 1;
    end;
  end;
  Template.Free;
end.
