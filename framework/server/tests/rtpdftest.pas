{ The PDF canvas and the box painter: the painter's calls on a recording
  canvas, unit conversion, clips, suppressed output and pictures that do
  not decode on the writer; a document written to the file named by the
  first argument (checked by qpdf and pdftotext in ctest), and documents
  made on several threads at once. Prints "ok" or the failures and exits
  with 1. }
program rtpdftest;

{$mode objfpc}{$H+}

uses
  cthreads, Classes, SysUtils, rtsupport, rtcontrols, rtserver, rtpdfcanvas;

var
  Failures: Integer = 0;

procedure Check(Condition: Boolean; const What: string);
begin
  if not Condition then
  begin
    Inc(Failures);
    WriteLn('FAIL: ', What);
  end;
end;

type
  { Writes each call as one line. }
  TRecordingCanvas = class(TPDFCanvas)
  public
    Calls: TStringList;
    constructor Create(AServer: THttpServer; ADocument: TWebDocument); override;
    destructor Destroy; override;
    procedure TextRect(X1, Y1, X2, Y2, Horizontal, Vertical: Integer; const Text: string;
      Wrap, Clip: Boolean); override;
    procedure FillRect(Left, Top, Right, Bottom: Integer); override;
    procedure Bevel(Left, Top, Right, Bottom, TopLeftColor, BottomRightColor, Width: Integer); override;
    procedure LineTo(X, Y: Integer); override;
    procedure MoveTo(X, Y: Integer); override;
    procedure Rectangle(X1, Y1, X2, Y2: Integer); override;
    procedure SetBrush(Color, Style: Integer); override;
    procedure SetPen(Width, Color, Style: Integer); override;
  end;

constructor TRecordingCanvas.Create(AServer: THttpServer; ADocument: TWebDocument);
begin
  inherited Create(AServer, ADocument);
  Calls := TStringList.Create;
end;

destructor TRecordingCanvas.Destroy;
begin
  Calls.Free;
  inherited Destroy;
end;

procedure TRecordingCanvas.TextRect(X1, Y1, X2, Y2, Horizontal, Vertical: Integer; const Text: string;
  Wrap, Clip: Boolean);
begin
  Calls.Add(Format('TextRect %d %d %d %d %d %d %s', [X1, Y1, X2, Y2, Horizontal, Vertical, Text]));
end;

procedure TRecordingCanvas.FillRect(Left, Top, Right, Bottom: Integer);
begin
  Calls.Add(Format('FillRect %d %d %d %d', [Left, Top, Right, Bottom]));
end;

procedure TRecordingCanvas.Bevel(Left, Top, Right, Bottom, TopLeftColor, BottomRightColor, Width: Integer);
begin
  Calls.Add(Format('Bevel %d %d %d %d %d %d %d', [Left, Top, Right, Bottom, TopLeftColor, BottomRightColor, Width]));
end;

procedure TRecordingCanvas.LineTo(X, Y: Integer);
begin
  Calls.Add(Format('LineTo %d %d', [X, Y]));
end;

procedure TRecordingCanvas.MoveTo(X, Y: Integer);
begin
  Calls.Add(Format('MoveTo %d %d', [X, Y]));
end;

procedure TRecordingCanvas.Rectangle(X1, Y1, X2, Y2: Integer);
begin
  Calls.Add(Format('Rectangle %d %d %d %d', [X1, Y1, X2, Y2]));
end;

procedure TRecordingCanvas.SetBrush(Color, Style: Integer);
begin
  Calls.Add(Format('SetBrush %d %d', [Color, Style]));
end;

procedure TRecordingCanvas.SetPen(Width, Color, Style: Integer);
begin
  Calls.Add(Format('SetPen %d %d %d', [Width, Color, Style]));
end;

function Lightness(Color: Integer): Integer;
begin
  Result := (Color and $FF) + ((Color shr 8) and $FF) + ((Color shr 16) and $FF);
end;

procedure CasePainter;
var
  Canvas: TRecordingCanvas;
  P: TPDFPainter;
  Parts: TStringArray;
begin
  Canvas := TRecordingCanvas.Create(nil, nil);
  try
    P := Canvas.Painter;
    P.Left := 10000;
    P.Top := 20000;
    P.Width := 50000;
    P.Height := 8000;
    P.BorderStyle := bsDashed;
    P.BorderSides := [bsLeft];
    P.BorderWidth := 1000;
    P.BorderColor := $0000FF;
    P.BackgroundColor := clNone;
    P.Paint;
    Check(Canvas.Calls.Text = 'SetBrush 536870911 1' + LineEnding + 'SetPen 1000 255 1' + LineEnding +
      'MoveTo 10000 20000' + LineEnding + 'LineTo 10000 28500' + LineEnding,
      'a dashed left border runs from the top to the bottom and half the width: ' + Canvas.Calls.Text);

    Canvas.Calls.Clear;
    P.BorderStyle := bsSingle;
    P.BorderSides := [bsLeft, bsTop, bsRight, bsBottom];
    P.BackgroundColor := $FFFFFF;
    P.Text := 'Total';
    P.HorizontalAlignment := 1;
    P.VerticalAlignment := 2;
    P.Paint;
    Check(Canvas.Calls.Text = 'SetBrush 16777215 0' + LineEnding + 'FillRect 10000 20000 59000 27000' + LineEnding +
      'TextRect 11004 21004 58996 26996 1 2 Total' + LineEnding + 'SetBrush 16777215 1' + LineEnding +
      'SetPen 1000 255 0' + LineEnding + 'Rectangle 10000 20000 59000 27000' + LineEnding,
      'a bordered box: fill, inset text, rectangle: ' + Canvas.Calls.Text);

    Canvas.Calls.Clear;
    P.Text := '';
    P.BorderStyle := bsInSet;
    P.BorderColor := $808080;
    P.Paint;
    Check(Canvas.Calls.Count = 5, 'inset: fill, brush, pen and bevel: ' + Canvas.Calls.Text);
    if Canvas.Calls.Count = 5 then
    begin
      Parts := Canvas.Calls[4].Split(' ');
      Check((Parts[0] = 'Bevel') and (Lightness(StrToInt(Parts[5])) < Lightness(StrToInt(Parts[6]))),
        'inset edges: top and left darker than bottom and right: ' + Canvas.Calls[4]);
    end;

    Canvas.Calls.Clear;
    P.BorderWidth := 0;
    P.BackgroundColor := clNone;
    P.Paint;
    Check(Canvas.Calls.Count = 0, 'a box without border width, colour and text draws nothing');
  finally
    Canvas.Free;
  end;
end;

procedure CaseUnitsAndClips;
var
  Canvas: TPDFCanvas;
  R: TCanvasRect;
begin
  Check(MicronsToTenths(210000) = 2100, '210000 micrometres are 2100 tenths');
  Check(MicronsToTenths(-150) = -2, 'negative lengths round too');
  Canvas := TPDFCanvas.Create(nil, nil);
  try
    Canvas.PageWidth := 210000;
    Canvas.PageHeight := 297000;
    R := Canvas.GetClipRect;
    Check((R.Right = 210000) and (R.Bottom = 297000) and (R.Left = 0), 'no clip: the page');
    Canvas.PushClip(CanvasRect(1, 2, 3, 4));
    Canvas.PushClip(CanvasRect(5, 6, 7, 8));
    Check(Canvas.GetClipRect.Left = 5, 'the top clip');
    Canvas.PopClip;
    Check(Canvas.GetClipRect.Left = 1, 'popped');
    Canvas.PopClip;
    Canvas.PopClip;
    Check(Canvas.ClipDepth = 0, 'popping an empty stack keeps it empty');
  finally
    Canvas.Free;
  end;
end;

function MakeDocument(Suppressed: Boolean; const Picture: RawByteString): RawByteString;
var
  Canvas: TDevicePDFCanvas;
  Image: TPdfGraphic;
  Box: TPDFPainter;
  H: Integer;
begin
  Canvas := TDevicePDFCanvas.Create(nil, nil);
  Image := TPdfGraphic.Create;
  try
    Canvas.BeginDocument(9, 0, 210000, 297000);
    Canvas.SetFont('Arial', 0, 12, False, False, True, True);
    Canvas.SetPen(300, 0, 0);
    Canvas.SetBrush($E0E0E0, 0);
    Canvas.FillRect(10000, 10000, 200000, 40000);
    Canvas.PushClip(CanvasRect(10000, 10000, 200000, 40000));
    Canvas.TextRect(10000, 10000, 100000, 40000, 0, 1, 'Centred invoice', True, True);
    Canvas.TextRect(100000, 10000, 200000, 40000, 1, 2, 'Bottom total', True, True);
    Canvas.PopClip;
    Canvas.PopClip;
    H := Canvas.MeasureText(50000, True, [bsTop], 0, 'Some words that wrap over more than one line', True);
    Check(H > Canvas.MeasureText(50000, True, [bsTop], 0, 'Some words that wrap over more than one line', False),
      'wrapped text is taller than one line');
    Check(H = Canvas.MeasureText(50000, True, [bsTop, bsBottom], 0, 'Some words that wrap over more than one line',
      True), 'border width 0 ignores the bordered flag and sides');
    Check(Canvas.MeasureText(50000, True, [bsTop, bsBottom], 1000, 'x', True) =
      Canvas.MeasureText(50000, True, [], 1000, 'x', True) + 2 * 1400, 'top and bottom borders add their width and 4');
    Check(not Image.LoadFromBytes(Picture, 'png'), 'a broken picture does not decode');
    Canvas.DrawImage(10000, 50000, 60000, 100000, Image);
    Canvas.DrawImage(10000, 50000, 60000, 100000, nil);
    Box := TPDFPainter.Create(Canvas);
    try
      Box.Left := 10000;
      Box.Top := 110000;
      Box.Width := 80000;
      Box.Height := 20000;
      Box.BorderStyle := bsInSet;
      Box.BorderSides := [bsLeft, bsTop, bsRight, bsBottom];
      Box.BorderWidth := 500;
      Box.BorderColor := $808080;
      Box.BackgroundColor := $FFFFFF;
      Box.Text := 'Boxed text';
      Canvas.DrawBox(Box);
      Box.Top := 140000;
      Box.BorderStyle := bsDashed;
      Box.BorderSides := [bsLeft, bsBottom];
      Box.Text := 'Dashed';
      Canvas.DrawBox(Box);
    finally
      Box.Free;
    end;
    Canvas.NewPage;
    Canvas.TextRect(10000, 10000, 100000, 20000, 0, 0, 'Second page', False, False);
    Canvas.OutputSuppressed := Suppressed;
    Canvas.EndDocument;
    if Suppressed then
      Result := ''
    else
      Result := Canvas.Output;
  finally
    Image.Free;
    Canvas.Free;
  end;
end;

type
  TMaker = class(TThread)
  public
    Bytes: RawByteString;
    procedure Execute; override;
  end;

procedure TMaker.Execute;
var
  I: Integer;
begin
  for I := 1 to 5 do
    Bytes := MakeDocument(False, 'not a picture');
end;

var
  Bytes: RawByteString;
  Output: TFileStream;
  Makers: array[0..7] of TMaker;
  I: Integer;
begin
  CasePainter;
  CaseUnitsAndClips;
  Bytes := MakeDocument(False, #$89'PNG'#13#10#26#10'broken');
  Check(Copy(Bytes, 1, 5) = '%PDF-', 'a PDF document');
  Check(MakeDocument(True, '') = '', 'suppressed output ends no document');
  if ParamCount >= 1 then
  begin
    Output := TFileStream.Create(ParamStr(1), fmCreate);
    try
      if Bytes <> '' then
        Output.WriteBuffer(Bytes[1], Length(Bytes));
    finally
      Output.Free;
    end;
  end;
  for I := 0 to High(Makers) do
    Makers[I] := TMaker.Create(False);
  for I := 0 to High(Makers) do
  begin
    Makers[I].WaitFor;
    Check(Copy(Makers[I].Bytes, 1, 5) = '%PDF-', 'a document made on a thread');
    Makers[I].Free;
  end;
  if Failures > 0 then
    Halt(1);
  WriteLn('ok');
end.
