{ Checks of how the standard controls draw in reports: a canvas that
  records the boxes and pictures it is given, and a table of controls with
  what each must draw. Usage: rtstdpdftest. Exit code 0 when every check
  holds. }
program rtstdpdftest;

{$mode objfpc}{$H+}

uses
  cthreads, Classes, SysUtils, rtsupport, rtcontrols, rtcontrolsstd, rtserver, rtpdfcanvas, rtstdpdf, rtdocument;

var
  Failures: Integer = 0;
  Checks: Integer = 0;

procedure Check(Condition: Boolean; const What: string);
begin
  Inc(Checks);
  if not Condition then
  begin
    Inc(Failures);
    WriteLn('FAILED: ', What);
  end;
end;

type
  { Writes what it is asked to draw as lines of text. }
  TRecordingCanvas = class(TPDFCanvas)
  public
    Log: TStringList;
    constructor Create(AServer: THttpServer; ADocument: TWebDocument); override;
    destructor Destroy; override;
    procedure DrawBox(Box: TPDFPainter); override;
    procedure DrawImage(Left, Top, Right, Bottom: Integer; Image: TPdfGraphic); override;
    procedure SetFontFromControl(Control: TWebControl); override;
    function MeasureText(Width: Integer; Bordered: Boolean; Sides: THTMLBorderSides; BorderWidth: Integer;
      const Text: string; Wrap: Boolean): Integer; override;
  end;

constructor TRecordingCanvas.Create(AServer: THttpServer; ADocument: TWebDocument);
begin
  inherited Create(AServer, ADocument);
  Log := TStringList.Create;
end;

destructor TRecordingCanvas.Destroy;
begin
  Log.Free;
  inherited Destroy;
end;

procedure TRecordingCanvas.DrawBox(Box: TPDFPainter);
begin
  Log.Add(Format('box %d,%d %dx%d fill=%d text=%s h=%d v=%d wrap=%s clip=%s', [Box.Left, Box.Top, Box.Width,
    Box.Height, Box.BackgroundColor, Box.Text, Box.HorizontalAlignment, Box.VerticalAlignment,
    BoolToStr(Box.Wrap, 'y', 'n'), BoolToStr(Box.Clip, 'y', 'n')]));
end;

procedure TRecordingCanvas.DrawImage(Left, Top, Right, Bottom: Integer; Image: TPdfGraphic);
begin
  Log.Add(Format('image %d,%d-%d,%d', [Left, Top, Right, Bottom]));
end;

procedure TRecordingCanvas.SetFontFromControl(Control: TWebControl);
begin
end;

function TRecordingCanvas.MeasureText(Width: Integer; Bordered: Boolean; Sides: THTMLBorderSides;
  BorderWidth: Integer; const Text: string; Wrap: Boolean): Integer;
begin
  Result := 100 * Length(Text);
end;

{ A one-pixel picture in the BMP format. }
function TinyBmp: RawByteString;

  function LE(N, Bytes: Integer): RawByteString;
  var
    I: Integer;
  begin
    Result := '';
    for I := 0 to Bytes - 1 do
      Result := Result + Chr((N shr (8 * I)) and $FF);
  end;

begin
  Result := 'BM' + LE(58, 4) + LE(0, 4) + LE(54, 4) + LE(40, 4) + LE(1, 4) + LE(1, 4) + LE(1, 2) + LE(24, 2) +
    LE(0, 4) + LE(4, 4) + LE(2835, 4) + LE(2835, 4) + LE(0, 4) + LE(0, 4) + #0#0#255#0;
end;

function FakeResource(const Name: string; out Bytes: RawByteString; out Kind: string): Boolean;
begin
  Result := (Name = 'CheckBoxChecked.bmp') or (Name = 'CheckBoxUnchecked.bmp') or (Name = 'logo.bmp');
  Bytes := TinyBmp;
  Kind := 'bmp';
end;

function Desc(const Body: string): string;
begin
  Result := '<?xml version="1.0" encoding="UTF-8"?>' + LineEnding +
    '<brn:object brn:name="F" brn:class="TDoc" Width="100000" Height="100000">' + Body + '</brn:object>';
end;

procedure TestDrawing;
type
  TDrawCase = record
    Name, Body, Expected: string;
  end;
const
  Cases: array[0..10] of TDrawCase = (
    (Name: 'check box'; Body: '<brn:object brn:name="X" brn:class="CheckBox" Checked="True" Caption="''Paid''" ' +
       'Left="10000" Top="20000" Width="30000" Height="4000"/>';
     Expected: 'image 6500,21200-8100,22800|box 10000,20000 30000x4000 fill=536870911 text=Paid h=0 v=1 wrap=n clip=y'),
    (Name: 'check box of height 0'; Body: '<brn:object brn:name="X" brn:class="CheckBox" Caption="''Paid''" ' +
       'Left="10000" Top="20000" Width="30000" Height="0"/>'; Expected: ''),
    (Name: 'option button'; Body: '<brn:object brn:name="X" brn:class="OptionButton" Caption="''A''" ' +
       'Left="10000" Top="20000" Width="30000" Height="4000"/>'; Expected: ''),
    (Name: 'transparent label, centred'; Body: '<brn:object brn:name="X" brn:class="TextLabel" Caption="''Hi''" ' +
       'Alignment="taCenter" VerticalPlacement="vpCentre" WordWrap="True" Left="0" Top="0" Width="1000" Height="500"/>';
     Expected: 'box 0,0 1000x500 fill=536870911 text=Hi h=2 v=1 wrap=y clip=y'),
    (Name: 'auto-sized label is not clipped'; Body: '<brn:object brn:name="X" brn:class="TextLabel" Caption="''Hi''" ' +
       'AutoSize="True" Transparent="False" Color="255" VerticalPlacement="vpBottomJustify" Width="1000" Height="500"/>';
     Expected: 'box 0,0 1000x500 fill=255 text=Hi h=0 v=2 wrap=n clip=n'),
    (Name: 'edit'; Body: '<brn:object brn:name="X" brn:class="TextEdit" Caption="''E''" WordWrap="True" Alignment="taRightJustify" ' +
       'Width="1000" Height="500"/>'; Expected: 'box 0,0 1000x500 fill=16777215 text=E h=1 v=0 wrap=y clip=y'),
    (Name: 'container'; Body: '<brn:object brn:name="X" brn:class="Container" Caption="''C''" WordWrap="True" ' +
       'Width="1000" Height="500"/>'; Expected: 'box 0,0 1000x500 fill=16777215 text=C h=0 v=0 wrap=n clip=y'),
    (Name: 'band of height 0'; Body: '<brn:object brn:name="Detail" brn:class="Band" Width="1000" Height="0"/>'; Expected: ''),
    (Name: 'band'; Body: '<brn:object brn:name="Detail" brn:class="Band" Caption="''B''" Width="1000" Height="500"/>';
     Expected: 'box 0,0 1000x500 fill=16777215 text= h=0 v=0 wrap=n clip=y'),
    (Name: 'picture'; Body: '<brn:object brn:name="X" brn:class="Image" Picture="''logo.bmp''" Left="100" Top="200" ' +
       'Width="1000" Height="500"/>'; Expected: 'image 100,200-1100,700'),
    (Name: 'movie draws nothing'; Body: '<brn:object brn:name="X" brn:class="Flash" Source="''a.swf''" Width="1000" Height="500"/>';
     Expected: ''));
var
  I: Integer;
  T, D: TWebDocument;
  Canvas: TRecordingCanvas;
  Got: string;
begin
  PdfResourceReader := @FakeResource;
  for I := 0 to High(Cases) do
  begin
    T := TWebDocument.CreateDocument('F', 'F.xml', '');
    D := TWebDocument.CreateDocument('F', 'F.xml', '');
    Canvas := TRecordingCanvas.Create(nil, D);
    try
      Check(T.LoadTemplate(Desc(Cases[I].Body)) = '', Cases[I].Name + ': template reads');
      D.LoadFromTemplate(T, nil);
      DrawControlPdf(D.Children[0], Canvas, 0, 0);
      Got := StringReplace(Trim(Canvas.Log.Text), LineEnding, '|', [rfReplaceAll]);
      Check(Got = Cases[I].Expected, Cases[I].Name + ': got "' + Got + '", expected "' + Cases[I].Expected + '"');
    finally
      Canvas.Free;
      D.Free;
      T.Free;
    end;
  end;
end;

{ Labels and edits in a report take the height their text measures on the
  report's canvas (the recording canvas: 100 micrometres a character) when
  they may grow or shrink; outside a report an edit keeps its height. }
procedure TestGrowth;
type
  TGrowCase = record
    Name, Body: string;
    InReport: Boolean;
    Height: Integer;
  end;
const
  Size = ' Width="1000" Height="500"';
  Cases: array[0..7] of TGrowCase = (
    (Name: 'label grows to a long text'; Body: '<brn:object brn:name="X" brn:class="TextLabel" CanGrow="Yes" ' +
       'Caption="''a longer caption''"' + Size + '/>'; InReport: True; Height: 1600),
    (Name: 'label keeps its height over a short text'; Body: '<brn:object brn:name="X" brn:class="TextLabel" ' +
       'CanGrow="Yes" Caption="''ab''"' + Size + '/>'; InReport: True; Height: 500),
    (Name: 'label that may not grow'; Body: '<brn:object brn:name="X" brn:class="TextLabel" CanGrow="No" ' +
       'Caption="''a longer caption''"' + Size + '/>'; InReport: True; Height: 500),
    (Name: 'label shrinks with an empty text'; Body: '<brn:object brn:name="X" brn:class="TextLabel" CanGrow="No" ' +
       'CanShrink="True"' + Size + '/>'; InReport: True; Height: 0),
    (Name: 'label shrinks to a short text'; Body: '<brn:object brn:name="X" brn:class="TextLabel" CanGrow="Yes" ' +
       'CanShrink="True" Caption="''ab''"' + Size + '/>'; InReport: True; Height: 200),
    (Name: 'edit grows in a report'; Body: '<brn:object brn:name="X" brn:class="TextEdit" CanGrow="Yes" ' +
       'Caption="''a longer caption''"' + Size + '/>'; InReport: True; Height: 1600),
    (Name: 'edit outside a report'; Body: '<brn:object brn:name="X" brn:class="TextEdit" CanGrow="Yes" ' +
       'Caption="''a longer caption''"' + Size + '/>'; InReport: False; Height: 500),
    (Name: 'band grows with its label'; Body: '<brn:object brn:name="Detail" brn:class="Band" CanGrow="Yes" Width="1000" Height="600"' +
       '><brn:object brn:name="X" brn:class="TextLabel" CanGrow="Yes" Caption="''a longer caption''" Top="100"' +
       Size + '/></brn:object>'; InReport: True; Height: 1700));
var
  I: Integer;
  T, D: TWebDocument;
  Canvas: TRecordingCanvas;
  Generator: TContentGenerator;
  Got: Integer;
begin
  for I := 0 to High(Cases) do
  begin
    T := TWebDocument.CreateDocument('F', 'F.xml', '');
    D := TWebDocument.CreateDocument('F', 'F.xml', '');
    Canvas := TRecordingCanvas.Create(nil, D);
    try
      Check(T.LoadTemplate(Desc(Cases[I].Body)) = '', Cases[I].Name + ': template reads');
      D.LoadFromTemplate(T, nil);
      D.IsReport := Cases[I].InReport;
      Generator := TContentGenerator.Create(D);
      Generator.Canvas := Canvas;
      D.Generator := Generator;
      Got := D.Children[0].GetEffectiveHeight;
      Check(Got = Cases[I].Height, Cases[I].Name + ': height ' + IntToStr(Got) + ', expected ' +
        IntToStr(Cases[I].Height));
      if D.Children[0] is TAbstractWebBand then
      begin
        { The next record's shorter text: the band takes its height anew. }
        D.Children[0].Children[0].Caption := 'ab';
        Check(D.Children[0].GetEffectiveHeight = 600, Cases[I].Name + ': the next record''s height ' +
          IntToStr(D.Children[0].GetEffectiveHeight));
        D.Children[0].Children[0].Caption := 'a longer caption';
      end;
      if (Cases[I].Height <> 500) and (Cases[I].Height <> 0) then
      begin
        Canvas.Log.Clear;
        DrawControlPdf(D.Children[0], Canvas, 0, 0);
        Check(Pos('x' + IntToStr(Cases[I].Height) + ' ', Canvas.Log.Text) > 0,
          Cases[I].Name + ': drawn at its height: ' + Canvas.Log.Text);
      end;
    finally
      Canvas.Free;
      D.Free;
      T.Free;
    end;
  end;
end;

begin
  TestDrawing;
  TestGrowth;
  WriteLn(Checks, ' checks, ', Failures, ' failed');
  if Failures > 0 then
    Halt(1);
end.
