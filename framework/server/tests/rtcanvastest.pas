{ The canvases: drawing on an HTML canvas (rectangles, lines, text boxes,
  links); the PDF canvas and the box painter: the painter's calls on a
  recording canvas, unit conversion, clips, suppressed output and pictures
  that do not decode on the writer; a document written to the file named
  by the first argument (checked by qpdf and pdftotext in ctest), and
  documents made on several threads at once. Prints "ok" or the failures
  and exits with 1. }
program rtcanvastest;

{$mode objfpc}{$H+}

uses
  cthreads, Classes, SysUtils, rtsupport, rtcontrols, rtserver, rtpdfcanvas, rthtmldraw;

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

procedure CaseHTMLDrawing;
const
  Cases: array[0..6] of record
    What: string;
    Want: string;
  end = (
    (What: 'rect 10 10 12 12'; Want: '<div style="position:absolute;Top:10px;Left:10px;font-size:1px; ' +
      'line-height:1px;width:1px;height:1px;background-color:#00FF00;border:1px solid #FF0000;">&nbsp</div>'),
    (What: 'rect 11 30 10 10'; Want: '<div style="position:absolute;Top:10px;Left:10px;font-size:1px;' +
      'line-height:1px;width:2px;height:21px;background-color:#FF0000;">&nbsp</div>'),
    (What: 'rect -5 -5 -1 3'; Want: ''),
    (What: 'hline 5 5 -3'; Want: '<div style="position:absolute;Top:5px;Left:3px;font-size:1px;' +
      'line-height:1px;width:3px;height:1px;background-color:#FF0000;">&nbsp</div>'),
    (What: 'vline 5 5 0'; Want: ''),
    (What: 'line 3 1'; Want: '<div style="position:absolute;Top:0px;Left:0px;font-size:1px;line-height:1px;' +
      'width:2px;height:1px;background-color:#FF0000;">&nbsp</div>'#13 +
      '<div style="position:absolute;Top:1px;Left:2px;font-size:1px;line-height:1px;' +
      'width:2px;height:1px;background-color:#FF0000;">&nbsp</div>'),
    (What: 'text'; Want: '<div style="position:absolute;left:5px;top:2px;width:15px;height:8px;' +
      'text-align:Center;vertical-align:Bottom;font-size:9pt ">  a &lt;b&gt; &amp; c</div>'));
var
  Canvas: THTMLCanvas;
  D: THTMLDrawing;
  Parts: TStringArray;
  I: Integer;
  Got: string;
begin
  for I := 0 to High(Cases) do
  begin
    Canvas := THTMLCanvas.Create;
    D := THTMLDrawing.Create(Canvas);
    try
      D.SetPen(1, $0000FF, 0);
      D.SetBrush($00FF00, 0);
      Parts := Cases[I].What.Split(' ');
      if Parts[0] = 'rect' then
        D.Rectangle(StrToInt(Parts[1]), StrToInt(Parts[2]), StrToInt(Parts[3]), StrToInt(Parts[4]))
      else if Parts[0] = 'hline' then
        D.HorizontalLine(StrToInt(Parts[1]), StrToInt(Parts[2]), StrToInt(Parts[3]))
      else if Parts[0] = 'vline' then
        D.VerticalLine(StrToInt(Parts[1]), StrToInt(Parts[2]), StrToInt(Parts[3]))
      else if Parts[0] = 'line' then
        D.LineTo(StrToInt(Parts[1]), StrToInt(Parts[2]))
      else
        D.TextRect(20, 10, 5, 2, 2, 2, 'a <b> & c', False, False);
      Got := Canvas.Text;
      if Got <> '' then
        SetLength(Got, Length(Got) - 1);
      Check(Got = Cases[I].Want, Cases[I].What + ': ' + Got);
      Check((D.PenX = 0) and (D.PenY = 0), Cases[I].What + ': the pen stays');
    finally
      D.Free;
      Canvas.Free;
    end;
  end;
  Canvas := THTMLCanvas.Create;
  D := THTMLDrawing.Create(Canvas);
  try
    LinkBasePath := '/shop/';
    D.WriteLinkOpen(' mailto:a@b.c ', '', '', False);
    D.WriteLinkOpen('/Orders/List', '_top', 'The "list"', False);
    D.WriteLinkOpen('javascript:alert(1)', '', '', True);
    D.WriteLinkClose;
    Check(Canvas.Text = '<a href="mailto:a@b.c">'#13'<a href="/shop/Orders/List" class="HijaxLink" target="_top" ' +
      'title="The &quot;list&quot;">'#13'<a href="">'#13'</a>'#13, 'links: ' + Canvas.Text);
  finally
    D.Free;
    Canvas.Free;
  end;
end;

{ A freed canvas leaves its storage to the next one made on the thread: that
  one starts empty, and a canvas made while it lives gets storage of its own. }
procedure CaseReusedStorage;
var
  First, Second, Third: THTMLCanvas;
  Long: string;
begin
  First := THTMLCanvas.Create;
  Long := StringOfChar('x', 10000);
  First.WriteString(Long);
  First.Free;
  Second := THTMLCanvas.Create;
  Third := THTMLCanvas.Create;
  try
    Check(Second.Text = '', 'reused storage starts empty: ' + IntToStr(Length(Second.Text)));
    Second.WritelnString('<p>second</p>');
    Third.WriteString(Long);
    Third.WriteString('<p>third</p>');
    Second.WriteString('<b>');
    Check(Second.Text = '<p>second</p>'#13'<b>', 'the reusing canvas keeps its own text: ' + Second.Text);
    Check(Third.Text = Long + '<p>third</p>', 'a canvas made meanwhile writes apart');
    Check(Long = StringOfChar('x', 10000), 'the text written from stays as it was');
  finally
    Third.Free;
    Second.Free;
  end;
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

const
  { A red 2 x 2 pixel PNG picture. }
  RedPicture = #$89#$50#$4E#$47#$0D#$0A#$1A#$0A#$00#$00#$00#$0D#$49#$48#$44#$52#$00#$00#$00#$02#$00#$00#$00#$02 +
    #$08#$02#$00#$00#$00#$FD#$D4#$9A#$73#$00#$00#$00#$10#$49#$44#$41#$54#$78#$9C#$63#$F8#$CF#$C0#$00#$44#$0C +
    #$10#$0A#$00#$1F#$EE#$03#$FD#$8B#$5F#$14#$D4#$00#$00#$00#$00#$49#$45#$4E#$44#$AE#$42#$60#$82;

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
    Check(Image.Empty, 'a broken picture is empty');
    Canvas.DrawImage(10000, 50000, 60000, 100000, Image);
    Canvas.DrawImage(10000, 50000, 60000, 100000, nil);
    Check(Image.LoadFromBytes(RedPicture, 'png') and (Image.Width = 2) and (Image.Height = 2), 'a 2 x 2 picture');
    Canvas.DrawImage(100000, 50000, 150000, 100000, Image);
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
  CaseHTMLDrawing;
  CaseReusedStorage;
  CasePainter;
  CaseUnitsAndClips;
  Bytes := MakeDocument(False, #$89'PNG'#13#10#26#10'broken');
  Check(Copy(Bytes, 1, 5) = '%PDF-', 'a PDF document');
  Check(Pos('/Subtype /Image', Bytes) + Pos('/Subtype/Image', Bytes) > 0, 'the picture that decodes is placed');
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
