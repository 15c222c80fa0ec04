{ Checks of the document run time: the control description reader and the
  factory, the control base's geometry and HTML fragments, containers,
  documents made from templates, and the data queries with their filter
  check. Usage: rtrendertest. Exit code 0 when every check holds. }
program rtrendertest;

{$mode objfpc}{$H+}

uses
  cthreads, Classes, SysUtils, rtos, rtsupport, rtcontrols, rtcontrolsstd, rtdocquery;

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

procedure CheckEqual(const Actual, Expected, What: string);
begin
  Check(Actual = Expected, What + ': got "' + Actual + '", expected "' + Expected + '"');
end;

procedure CheckInt(Actual, Expected: Int64; const What: string);
begin
  Check(Actual = Expected, What + ': got ' + IntToStr(Actual) + ', expected ' + IntToStr(Expected));
end;

function Desc(const Body: string): string;
begin
  Result := '<?xml version="1.0" encoding="UTF-8"?>' + LineEnding +
    '<brn:object brn:name="F" brn:class="TDoc" Width="100000" Height="100000">' + Body + '</brn:object>';
end;

function Template(const Body: string): TWebDocument;
begin
  Result := TWebDocument.CreateDocument('F', 'F.xml', 'JavaScript');
  CheckEqual(Result.LoadTemplate(Desc(Body)), '', 'template reads');
end;

function Instance(T: TWebDocument; const Capabilities: string; Request: TStrings): TWebDocument;
begin
  Result := TWebDocument.CreateDocument(T.DocumentName, T.TemplateFile, Capabilities);
  Result.LoadFromTemplate(T, Request);
end;

function RaisedText(const Data: RawByteString): string;
begin
  Result := '';
  try
    ReadImageBundleRecord(Data).Free;
  except
    on E: Exception do
      Result := E.Message;
  end;
end;

{ Value texts and lengths. }
procedure TestValueTexts;
const
  Cases: array[0..9, 0..1] of string = (
    ('12.5s', '12.5'), ('7c', '7'), ('-', '-'), ('1x5s', '1x5s'), ('-3.5E2D', '-3.5E2'),
    ('''quoted''', 'quoted'), ('"wide"', 'wide'), ('{0A0B}', '0A0B'), ('clRed', 'clRed'), ('5', '5'));
var
  I, M, Mismatch: Integer;
begin
  for I := 0 to High(Cases) do
    CheckEqual(DecodeValueText(Cases[I, 0]), Cases[I, 1], 'decoded ' + Cases[I, 0]);
  CheckInt(PixelsToMicrons(1), 265, '1 px in micrometres');
  CheckInt(MicronsToPixels(3000), 11, '3000 micrometres in px');
  { The whole-number conversion rounds as the division in floating point. }
  Mismatch := 0;
  for M := -200000 to 200000 do
    if MicronsToPixels(M) <> Round(Int64(M) * 96 / 25400) then
      Inc(Mismatch);
  for M := High(Integer) - 1000 to High(Integer) - 1 do
    if (MicronsToPixels(M) <> Round(Int64(M) * 96 / 25400)) or
      (MicronsToPixels(-M) <> Round(-Int64(M) * 96 / 25400)) then
      Inc(Mismatch);
  CheckInt(Mismatch, 0, 'micrometres to px as the rounded division');
end;

{ The reader and the factory. }
procedure TestReader;
var
  T: TWebDocument;
  C: TWebControl;
  Error: string;
begin
  T := Template(
    '<brn:object brn:name="E" brn:class="TWebEdit" Left="7c" Bogus="1">' +
    '  <Font.Style brn:type="set"><fsBold/><fsItalic/><fsNothing/></Font.Style>' +
    '  <Caption>{0102}</Caption>' +
    '  <Properties brn:type="list"><item>''Color''</item><item>''255''</item></Properties>' +
    '</brn:object>' +
    '<brn:object brn:name="B1" brn:class="Button"/>' +
    '<brn:object brn:name="B2" brn:class="TWebButton"/>' +
    '<brn:object brn:name="Gone" brn:class="TWebPanel" DesignTimeOnly="True"/>' +
    '<brn:object brn:name="Odd" brn:class="TNoSuchThing"><brn:object brn:name="Deep" brn:class="Button"/></brn:object>' +
    '<brn:object brn:name="Fx" brn:class="TControlImageEffect" BackgroundImage="''glass.png''"/>');
  try
    C := T.FindControl('E');
    Check((C <> nil) and (C is TextEdit), 'TWebEdit makes a TextEdit');
    if C <> nil then
    begin
      CheckInt(C.Left, 7, 'suffix dropped from 7c');
      Check(C.Font.Style = [fsBold, fsItalic], 'set element sets bold and italic');
      CheckEqual(C.Caption, '', 'hexadecimal block without a type is skipped');
      CheckEqual(C.Properties.Text, 'Color' + LineEnding + '255' + LineEnding, 'list element');
      CheckEqual(C.TypeName, 'TWebEdit', 'type name is the class text');
    end;
    Check(T.FindControl('B1') is Button, 'Button makes a Button');
    Check(T.FindControl('B2') is Button, 'TWebButton makes a Button');
    Check(T.FindControl('Gone') = nil, 'DesignTimeOnly control dropped');
    Check((T.FindControl('Odd') = nil) and (T.FindControl('Deep') = nil), 'unknown class skipped with its children');
    Check(T.FindControl('Fx') = nil, 'image effect makes no control');
    CheckEqual(T.ControlBackground.BackgroundImage, 'glass.png', 'image effect read into the background');
  finally
    T.Free;
  end;

  { A value that does not convert ends the reading; what was read stays. }
  T := TWebDocument.CreateDocument('F', 'F.xml', 'JavaScript');
  try
    Error := T.LoadTemplate(Desc('<brn:object brn:name="A" brn:class="Button"/>' +
      '<brn:object brn:name="B" brn:class="Button" CanGrow="Maybe"/>' +
      '<brn:object brn:name="C" brn:class="Button"/>'));
    Check(Error <> '', 'unconvertible value reported');
    Check(T.FindControl('A') <> nil, 'controls before the bad value stay');
    Check(T.FindControl('C') = nil, 'reading stopped at the bad value');
  finally
    T.Free;
  end;

  T := TWebDocument.CreateDocument('F', 'F.xml', 'JavaScript');
  try
    Error := T.LoadTemplate(StringOfChar(' ', MaxDescriptionBytes + 1));
    CheckEqual(Error, Format(SDescriptionTooLarge, [MaxDescriptionBytes + 1, MaxDescriptionBytes]),
      'oversized description refused');
  finally
    T.Free;
  end;
end;

{ Style fragments and HTML, each case a control X in a document F. }
{ The buffer's number, colour and escaping primitives at their edges, and
  growth well past its first capacity. }
procedure TestTextBuffer;
type
  TIntCase = record
    Value: Integer;
    Expected: string;
  end;
const
  Ints: array[0..4] of TIntCase = ((Value: 0; Expected: '0'), (Value: 7; Expected: '7'),
    (Value: -42; Expected: '-42'), (Value: High(Integer); Expected: '2147483647'),
    (Value: Low(Integer); Expected: '-2147483648'));
var
  B: TTextBuffer;
  I, Wrong: Integer;
  Long: string;
  Answer: THttpStream;
  Storage: PChar;
begin
  B := TTextBuffer.Create;
  try
    for I := 0 to High(Ints) do
    begin
      B.Clear;
      B.AddInt(Ints[I].Value);
      CheckEqual(B.Text, Ints[I].Expected, 'number ' + Ints[I].Expected);
    end;
    B.Clear;
    B.AddColor($0A0B0C);
    B.AddColor(clNone);
    B.AddPx(2650);
    CheckEqual(B.Text, '#0C0B0A10px', 'colour as #RRGGBB, none written as nothing, pixels');
    B.Clear;
    B.AddEscaped('"a<b>&''c''', True);
    B.AddChar('|');
    B.AddEscaped('''x''&', False);
    CheckEqual(B.Text, '&quot;a&lt;b&gt;&amp;&#39;c&#39;|''x''&amp;', 'escaping at both ends');
    B.Clear;
    B.AddValue('a"b');
    B.InAttribute := True;
    B.AddValue('a"b');
    CheckEqual(B.Text, 'a"ba&quot;b', 'values escaped only inside an attribute');
    B.InAttribute := False;
    B.Clear;
    Long := '';
    for I := 1 to 3000 do
    begin
      B.AddInt(I);
      B.AddChar(',');
      Long := Long + IntToStr(I) + ',';
    end;
    CheckEqual(B.Text, Long, 'growth keeps what was written');
    CheckInt(B.Size, Length(Long), 'size');
    { Parts of every length up to past the word-wise copy. }
    B.Clear;
    Long := '';
    for I := 0 to 40 do
    begin
      B.Add(Copy('abcdefghijklmnopqrstuvwxyz0123456789ABCDEFG', 1, I));
      Long := Long + Copy('abcdefghijklmnopqrstuvwxyz0123456789ABCDEFG', 1, I);
    end;
    CheckEqual(B.Text, Long, 'parts of each length');
  finally
    B.Free;
  end;
  { A page handed to an empty answer becomes it without a copy; the storage
    goes back to the thread when the answer is freed and the next buffer
    writes into it. Handed to an answer already written to, it is appended. }
  Answer := THttpStream.Create;
  B := TTextBuffer.Create;
  try
    B.TakeThreadStorage;
    B.Add(Long);
    Storage := B.Data;
    B.MoveInto(Answer);
    CheckInt(B.Size, 0, 'buffer empty after the move');
    Check(Pointer(Answer.Memory) = Pointer(Storage), 'the answer holds the page where it was written');
    Check((Answer.Size = Length(Long)) and CompareMem(Answer.Memory, Pointer(Long), Length(Long)), 'page moved whole');
    Answer.WriteText('!');
    CheckEqual(Answer.AsText, Long + '!', 'writing on after the moved page');
    FreeAndNil(Answer);
    B.TakeThreadStorage;
    Check(B.Data = Storage, 'the next buffer takes the storage back');
    Answer := THttpStream.Create;
    Answer.WriteText('head ');
    B.Add('tail');
    B.MoveInto(Answer);
    CheckEqual(Answer.AsText, 'head tail', 'moved into an answer already written to: appended');
    CheckInt(B.Size, 0, 'buffer empty after the append');
  finally
    B.Free;
    Answer.Free;
  end;
  { The whole-number conversions round as Round does, halves to even. }
  Wrong := 0;
  for I := -60000 to 60000 do
    if PixelsToMicrons(I) <> Round(Int64(I) * 25400 / 96) then
      Inc(Wrong);
  for I := -300000 to 300000 do
    if MicronsToPixels(I) <> Round(Int64(I) * 96 / 25400) then
      Inc(Wrong);
  CheckInt(Wrong, 0, 'pixels and micrometres converted as Round converts them');
end;

{ Control styles are looked up once in the template: every copy takes them,
  and a copy changed while printing leaves later copies as they were. }
procedure TestStyleLookup;
const
  Body = '<brn:object brn:name="X" brn:class="TPlain" Left="0" Top="0" Width="2650" Height="2650" ' +
    'BorderStyle="bsSingle" BorderWidth="265"><ControlStyles brn:type="collection"><item>' +
    '<NSProps brn:type="list"><item>''Color''</item><item>''4099''</item><item>''BorderColor''</item>' +
    '<item>''255''</item><item>''BorderSides''</item><item>''5''</item></NSProps>' +
    '<Font.NSProps brn:type="list"><item>''Name''</item><item>''A&quot;B''</item><item>''Style''</item>' +
    '<item>''fsBold''</item></Font.NSProps></item></ControlStyles></brn:object>';
  Expected = '<div  id="F_X"  style="border-left:#FF0000 1px solid;border-right:#FF0000 1px solid;' +
    'font-family:A&quot;B;font-size:8pt;color: #000000;font-weight:bold;position:absolute;cursor:default;' +
    'background-color:#031000;left:0px;top:0px;width:8px;height:10px;z-Index:0;" >';
var
  T, D: TWebDocument;
  Canvas: THTMLCanvas;
  Round_: Integer;
begin
  T := Template(Body);
  try
    for Round_ := 1 to 2 do
    begin
      D := Instance(T, 'JavaScript', nil);
      Canvas := THTMLCanvas.Create;
      try
        D.Render(Canvas);
        CheckEqual(Canvas.Lines[1], Expected, 'styled copy ' + IntToStr(Round_));
        D.GetControlByName('X').Color := clNone;
      finally
        Canvas.Free;
        D.Free;
      end;
    end;
  finally
    T.Free;
  end;
  { A theme reference goes with the template unresolved: a copy whose theme
    does not answer it keeps its own colour. }
  T := Template('<brn:object brn:name="Y" brn:class="TPlain" Left="0" Top="0" Width="2650" Height="2650">' +
    '<ControlStyles brn:type="collection"><item><NSProps brn:type="list"><item>''Color''</item>' +
    '<item>''#Theme#Colors.Nothing''</item><item>''BorderColor''</item><item>''255''</item></NSProps>' +
    '</item></ControlStyles></brn:object>');
  try
    D := Instance(T, 'JavaScript', nil);
    Canvas := THTMLCanvas.Create;
    try
      D.Render(Canvas);
      Check(Pos('background-color:#FFFFFF;', Canvas.Lines[1]) > 0, 'unanswered theme reference: ' +
        Canvas.Lines[1]);
      CheckInt(D.GetControlByName('Y').BorderColor, 255, 'plain value beside a theme reference');
    finally
      Canvas.Free;
      D.Free;
    end;
  finally
    T.Free;
  end;
end;

{ Copies share their template's texts and styled font until they change
  them; texts taken from a template outlive it. }
procedure TestSharedTemplate;
const
  Body = '<brn:object brn:name="X" brn:class="TextLabel" Left="0" Top="0" Width="2650" Height="2650" ' +
    'Caption="''Kept''" Hint="''Tip''"><ControlStyles brn:type="collection"><item><NSProps brn:type="list"/>' +
    '<Font.NSProps brn:type="list"><item>''Name''</item><item>''Serif''</item></Font.NSProps></item>' +
    '</ControlStyles></brn:object>';

  function Shown(D: TWebDocument): string;
  var
    Canvas: THTMLCanvas;
  begin
    Canvas := THTMLCanvas.Create;
    try
      D.Render(Canvas);
      Result := Canvas.Text;
    finally
      Canvas.Free;
    end;
  end;

var
  T, D1, D2: TWebDocument;
  X: TWebControl;
  Round_: Integer;
  Text, Kept: string;
begin
  T := Template(Body);
  try
    for Round_ := 1 to 2 do
    begin
      Check(StringRefCount(T.GetControlByName('X').Caption) < 0, 'template texts are constants');
      D1 := Instance(T, 'JavaScript', nil);
      D2 := Instance(T, 'JavaScript', nil);
      try
        X := D1.GetControlByName('X');
        X.Caption := X.Caption + '!';
        X.Hint := '';
        X.Font.Name := 'Mono';
        Check(Pos('font-family:Mono;', Shown(D1)) > 0, 'a copy''s own font');
        CheckEqual(X.Caption, 'Kept!', 'a copy''s own caption');
        Text := Shown(D2);
        Check((Pos('font-family:Serif;', Text) > 0) and (Pos('>Kept</div>', Text) > 0),
          'the other copy keeps the template''s font and caption: ' + Text);
        CheckEqual(D2.GetControlByName('X').Hint, 'Tip', 'the other copy keeps the hint');
      finally
        D1.Free;
        D2.Free;
      end;
      Kept := T.GetControlByName('X').Caption;
      CheckEqual(Kept, 'Kept', 'the template keeps its caption');
      T.Free;
      CheckEqual(Kept, 'Kept', 'a text taken from a template outlives it');
      T := Template(Body);
    end;
  finally
    T.Free;
  end;
end;

{ A widget's parts: its copy binds the copied parts (found by control
  identifier, else by name) before it sees its template. }
type
  TBadgeWidget = class(TWebControl)
  public
    Title, Mark: TWebControl;
    From: TWebControl;
    PartsBound: Boolean;
    procedure InitializeParts; override;
    procedure InitFromTemplate(Template: TWebControl); override;
  end;

procedure TBadgeWidget.InitializeParts;
begin
  Title := GetPartByID('TitlePart');
  Mark := GetPartByID('Mark');
end;

procedure TBadgeWidget.InitFromTemplate(Template: TWebControl);
begin
  From := Template;
  PartsBound := (Title <> nil) and (Mark <> nil);
  if Mark <> nil then
    Mark.Hide;
end;

procedure TestWidgetParts;
var
  T, D: TWebDocument;
  W, TW: TBadgeWidget;
  Canvas: THTMLCanvas;
  Text: string;
  TitleAt, MarkAt: Integer;
begin
  WebControlFactory.RegisterWebControl(TBadgeWidget, [ccForm]);
  T := Template('<brn:object brn:name="Badge" brn:class="TBadgeWidget" Left="0" Top="0" Width="4000" Height="1000">' +
    '<brn:object brn:name="Frame" brn:class="TBRContainer" Width="4000" Height="1000">' +
    '<brn:object brn:name="Title" brn:class="TextLabel" ControlID="''TitlePart''" Caption="''Badge''" Width="2000" Height="500"/>' +
    '<brn:object brn:name="Mark" brn:class="TextLabel" Caption="''mark''" Width="1000" Height="500"/>' +
    '</brn:object></brn:object>');
  try
    TW := TBadgeWidget(T.GetControlByName('Badge'));
    Check(TW is TBadgeWidget, 'the widget class is read from its description');
    Check(T.GetControlByName('Frame') is TBRContainer, 'the widget''s frame is read');
    D := Instance(T, 'JavaScript', nil);
    try
      W := TBadgeWidget(D.GetControlByName('Badge'));
      Check(W.PartsBound, 'the parts are bound before the template is given');
      Check(W.From = TW, 'the copy is given its template');
      Check((W.Title = D.GetControlByName('Title')) and (W.Title <> T.GetControlByName('Title')),
        'a part is found by its control identifier among the copy''s own controls');
      Check(W.Mark = D.GetControlByName('Mark'), 'a part without an identifier is found by name');
      Check(W.GetPartByID('') = nil, 'no part for an empty identifier');
      Check(W.GetPartByID('Nothing') = nil, 'no part for an unknown identifier');
      Check(not W.Mark.Visible and T.GetControlByName('Mark').Visible, 'Hide hides the copy''s part only');
      W.Mark.Show;
      Check(W.Mark.Visible, 'Show shows the part again');
      W.Mark.Hide;
      Canvas := THTMLCanvas.Create;
      try
        D.Render(Canvas);
        Text := Canvas.Text;
      finally
        Canvas.Free;
      end;
      TitleAt := Pos('id="F_Title"', Text);
      MarkAt := Pos('id="F_Mark"', Text);
      Check((Pos('id="F_Frame"', Text) > 0) and (TitleAt > 0) and (MarkAt > TitleAt) and
        (Pos('Badge', Copy(Text, TitleAt, MarkAt - TitleAt)) > 0), 'the widget''s frame and parts are written: ' + Text);
      Check((Pos('visibility:hidden', Copy(Text, TitleAt, MarkAt - TitleAt)) = 0) and
        (Pos('visibility:hidden', Copy(Text, MarkAt, Length(Text))) > 0), 'only the hidden part is hidden: ' + Text);
    finally
      D.Free;
    end;
  finally
    T.Free;
  end;
end;

{ A widget class of an application: the property and the server-side event
  its code declares, published, and the copy line its generated
  InitFromTemplate writes for the property. }
type
  TPrintedEvent = procedure(Sender: TObject; var Copies: Integer) of object;

  TMeterWidget = class(Widget)
  private
    FLevel: Integer;
    FOnPrinted: TPrintedEvent;
  public
    procedure InitFromTemplate(Template: TWebControl); override;
  published
    property Level: Integer read FLevel write FLevel;
    property OnPrinted: TPrintedEvent read FOnPrinted write FOnPrinted;
  end;

procedure TMeterWidget.InitFromTemplate(Template: TWebControl);
begin
  inherited InitFromTemplate(Template);
  Level := TMeterWidget(Template).Level;
end;

{ The description gives the template the value stored for the declared
  property; the handler's name it stores for the event is not a value the
  reader can give (the form's code connects its handler on each copy), so
  it neither stops the reading nor sets anything. }
procedure TestWidgetDeclaredValues;
var
  T, D: TWebDocument;
  W: TMeterWidget;
begin
  WebControlFactory.RegisterWebControl(TMeterWidget, [ccForm]);
  T := Template('<brn:object brn:name="Meter1" brn:class="TMeterWidget" Level="7" OnPrinted="Form1Printed" ' +
    'Width="4000" Height="1000"><brn:object brn:name="Needle" brn:class="TextLabel" Caption="''n''"/>' +
    '</brn:object><brn:object brn:name="After" brn:class="TextLabel"/>');
  try
    Check(T.GetControlByName('Meter1') is TMeterWidget, 'the widget class is read from its description');
    W := TMeterWidget(T.GetControlByName('Meter1'));
    CheckInt(W.Level, 7, 'the template holds the stored value of the declared property');
    Check(not Assigned(W.OnPrinted), 'a stored handler name sets no event');
    Check((T.GetControlByName('Needle') <> nil) and (T.GetControlByName('After') <> nil),
      'the controls after the event are read');
    D := Instance(T, 'JavaScript', nil);
    try
      W := TMeterWidget(D.GetControlByName('Meter1'));
      CheckInt(W.Level, 7, 'the copy takes the declared property''s value from its template');
    finally
      D.Free;
    end;
  finally
    T.Free;
  end;
end;

procedure TestStyles;
type
  TStyleCase = record
    Body, Capabilities, Control, Expected: string;
  end;
const
  Plain = 'Left="10000" Top="5000" Width="50000" Height="10000"';
  Cases: array[0..9] of TStyleCase = (
    (Body: '<brn:object brn:name="X" brn:class="TPlain" ' + Plain + '/>'; Capabilities: 'JavaScript';
     Control: 'X'; Expected: '<div  id="F_X"  style="border:none;position:absolute;cursor:default;' +
       'background-color:#FFFFFF;left:38px;top:19px;width:189px;height:38px;z-Index:0;" >'),
    (Body: '<brn:object brn:name="X" brn:class="TPlain" ' + Plain + '/>'; Capabilities: '';
     Control: 'X'; Expected: '<div  style="border:none;position:absolute;cursor:default;' +
       'background-color:#FFFFFF;left:38px;top:19px;width:189px;height:38px;z-Index:0;" >'),
    (Body: '<brn:object brn:name="P" brn:class="Container" Layout="lFlow" ' + Plain +
       '><brn:object brn:name="X" brn:class="TPlain" Width="26500" Height="2650"/></brn:object>';
     Capabilities: 'javascript'; Control: 'X';
     Expected: '<div  id="F_X"  style="border:none;position:relative;float:left;cursor:default;' +
       'background-color:#FFFFFF;width:100px;height:10px;z-Index:0;" >'),
    (Body: '<brn:object brn:name="P" brn:class="Container" Layout="lFlow" ' + Plain +
       '><brn:object brn:name="X" brn:class="TPlain" Visible="False" Margins.Left="4" Margins.Top="4" ' +
       'Margins.Right="4" Margins.Bottom="4"/></brn:object>'; Capabilities: 'JavaScript'; Control: 'X';
     Expected: '<div  id="F_X"  style="border:none;position:relative;float:left;margin:4px;cursor:default;' +
       'background-color:#FFFFFF;width:0px;height:0px;display:none;z-Index:0;" >'),
    (Body: '<brn:object brn:name="P" brn:class="Container" Layout="lVertFlow" ' + Plain +
       '><brn:object brn:name="X" brn:class="TPlain" Margins.Top="4"/></brn:object>';
     Capabilities: 'JavaScript'; Control: 'X';
     Expected: '<div  id="F_X"  style="border:none;position:relative;margin-top:4px;cursor:default;' +
       'background-color:#FFFFFF;width:0px;height:0px;z-Index:0;" >'),
    (Body: '<brn:object brn:name="X" brn:class="TPlain" Visible="False" IsPopupPart="True" ' +
       'Alignment="taCenter" Transparent="True" Cursor="crHandPoint" ' + Plain + '/>';
     Capabilities: 'JavaScript'; Control: 'X';
     Expected: '<div  id="F_X"  style="border:none;position:absolute;cursor:pointer;' +
       'left:38px;top:19px;width:189px;height:38px;visibility:hidden;z-Index:0;display:none;" >'),
    (Body: '<brn:object brn:name="X" brn:class="TPlain" BorderStyle="bsSingle" BorderWidth="530" ' +
       'BorderColor="clRed" Hint="a&quot;b&lt;" ' + Plain + '/>'; Capabilities: 'JavaScript'; Control: 'X';
     Expected: '<div  id="F_X"  style="border:#FF0000 2px solid;position:absolute;cursor:default;' +
       'background-color:#FFFFFF;left:38px;top:19px;width:185px;height:34px;z-Index:0;"  ' +
       'title="a&quot;b&lt;" >'),
    (Body: '<brn:object brn:name="X" brn:class="TPlain" Font.Name="''Liberation Sans''" Font.Size="10" ' +
       'Font.Color="clBlue" ' + Plain + '><Font.Style brn:type="set"><fsUnderline/><fsStrikeOut/>' +
       '</Font.Style></brn:object>'; Capabilities: 'JavaScript'; Control: 'X';
     Expected: '<div  id="F_X"  style="border:none;font-family:Liberation Sans;font-size:10pt;color: #0000FF;' +
       'text-decoration: underline line-through;position:absolute;cursor:default;' +
       'background-color:#FFFFFF;left:38px;top:19px;width:189px;height:38px;z-Index:0;" >'),
    (Body: '<brn:object brn:name="P" brn:class="Container" BorderStyle="bsSingle" BorderWidth="2650" ' + Plain +
       '><brn:object brn:name="X" brn:class="TPlain" Left="5300" Top="5300" Width="2650" Height="2650"/>' +
       '</brn:object>'; Capabilities: 'JavaScript'; Control: 'X';
     Expected: '<div  id="F_X"  style="border:none;position:absolute;cursor:default;' +
       'background-color:#FFFFFF;left:10px;top:10px;width:10px;height:10px;z-Index:0;" >'),
    (Body: '<brn:object brn:name="X" brn:class="Container" Layout="lHorzFlow" Width="1200000" Height="1000"/>';
     Capabilities: 'JavaScript'; Control: 'XFlow';
     Expected: '<div  id="F_XFlow"  style="position:absolute;width:4535px;height:100%">'));
var
  I, J: Integer;
  T, D: TWebDocument;
  Canvas: THTMLCanvas;
  Found: string;
begin
  for I := 0 to High(Cases) do
  begin
    T := Template(Cases[I].Body);
    D := Instance(T, Cases[I].Capabilities, nil);
    Canvas := THTMLCanvas.Create;
    try
      D.Render(Canvas);
      Found := '';
      for J := 0 to Canvas.Lines.Count - 1 do
        if Pos('_' + Cases[I].Control + '"', Canvas.Lines[J]) > 0 then
          Found := Canvas.Lines[J];
      if Cases[I].Capabilities = '' then
        Found := Canvas.Lines[1];
      CheckEqual(Found, Cases[I].Expected, 'style case ' + IntToStr(I));
    finally
      Canvas.Free;
      D.Free;
      T.Free;
    end;
  end;
end;

{ A label or detail band writes the style it wrote before for each row
  while nothing it is written from changes: each change between two
  renderings shows in the second, as in a copy changed before its first. }
type
  TControlChange = procedure(C: TWebControl);

procedure ChangeColor(C: TWebControl);
begin
  C.Transparent := False;
  C.Color := $123456;
end;

procedure ChangeLeft(C: TWebControl);
begin
  C.Left := C.Left + 2650;
end;

procedure ChangeOwnFont(C: TWebControl);
begin
  C.OwnFont.Color := $0000FF;
end;

procedure MakeOwnFont(C: TWebControl);
begin
  C.OwnFont;
end;

procedure ChangeFontInPlace(C: TWebControl);
begin
  C.Font.Name := 'Other';
  C.Font.Size := 20;
end;

procedure SetPadding(C: TWebControl);
begin
  C.Padding.Top := 1;
end;

procedure ChangePadding(C: TWebControl);
begin
  C.Padding.Left := 3;
end;

procedure ChangeMargins(C: TWebControl);
begin
  C.Margins.Top := 4;
end;

procedure ChangeBorder(C: TWebControl);
begin
  C.BorderStyle := bsSingle;
  C.BorderWidth := 2650;
end;

procedure ChangeParentBorder(C: TWebControl);
begin
  ChangeBorder(C.Parent);
end;

procedure ChangeParentLayout(C: TWebControl);
begin
  TWebControlContainer(C.Parent).Layout := lFlow;
end;

procedure ChangeCursorAndWrap(C: TWebControl);
begin
  C.Cursor := -21;
  C.WordWrap := True;
end;

procedure ChangeHeight(C: TWebControl);
begin
  C.Height := C.Height + 2650;
end;

procedure ChangeHidden(C: TWebControl);
begin
  C.Visible := False;
end;

procedure TestKeptStyles;
type
  TKeptCase = record
    Name, Control: string;
    { Made before the first rendering, when not nil. }
    Setup, Change: TControlChange;
  end;
const
  Cases: array[0..12] of TKeptCase = ((Name: 'colour'; Control: 'L'; Setup: nil; Change: @ChangeColor),
    (Name: 'left'; Control: 'L'; Setup: nil; Change: @ChangeLeft),
    (Name: 'own font'; Control: 'L'; Setup: nil; Change: @ChangeOwnFont),
    (Name: 'font changed in place'; Control: 'L'; Setup: @MakeOwnFont; Change: @ChangeFontInPlace),
    (Name: 'padding'; Control: 'L'; Setup: @SetPadding; Change: @ChangePadding),
    (Name: 'margins in a flow'; Control: 'L'; Setup: @ChangeParentLayout; Change: @ChangeMargins),
    (Name: 'parent border'; Control: 'L'; Setup: nil; Change: @ChangeParentBorder),
    (Name: 'parent layout'; Control: 'L'; Setup: nil; Change: @ChangeParentLayout),
    (Name: 'cursor and wrap'; Control: 'L'; Setup: nil; Change: @ChangeCursorAndWrap),
    (Name: 'visibility'; Control: 'L'; Setup: nil; Change: @ChangeHidden),
    (Name: 'band height'; Control: 'Detail'; Setup: nil; Change: @ChangeHeight),
    (Name: 'band colour'; Control: 'Detail'; Setup: nil; Change: @ChangeColor),
    (Name: 'band border'; Control: 'Detail'; Setup: nil; Change: @ChangeBorder));
  Body = '<brn:object brn:name="Detail" brn:class="Band" Left="0" Top="0" Width="90000" Height="50000">' +
    '<brn:object brn:name="L" brn:class="TextLabel" Caption="''a''" Left="10000" Top="5000" Width="50000" ' +
    'Height="10000" Font.Name="''Sans''" Font.Size="9"/></brn:object>';

  function ControlLine(D: TWebDocument; const Control: string): string;
  var
    Canvas: THTMLCanvas;
    J: Integer;
  begin
    Result := '';
    Canvas := THTMLCanvas.Create;
    try
      D.Render(Canvas);
      for J := 0 to Canvas.Lines.Count - 1 do
        if Pos('_' + Control + '"', Canvas.Lines[J]) > 0 then
          Result := Canvas.Lines[J];
    finally
      Canvas.Free;
    end;
  end;

var
  I: Integer;
  T, D, Fresh: TWebDocument;
  First, Again, Expected, C: string;
begin
  for I := 0 to High(Cases) do
  begin
    T := Template(Body);
    D := Instance(T, 'JavaScript', nil);
    Fresh := Instance(T, 'JavaScript', nil);
    try
      C := Cases[I].Control;
      if Assigned(Cases[I].Setup) then
      begin
        Cases[I].Setup(D.FindControl(C));
        Cases[I].Setup(Fresh.FindControl(C));
      end;
      First := ControlLine(D, C);
      CheckEqual(ControlLine(D, C), First, Cases[I].Name + ': the same style again');
      Cases[I].Change(D.FindControl(C));
      Again := ControlLine(D, C);
      Cases[I].Change(Fresh.FindControl(C));
      Expected := ControlLine(Fresh, C);
      CheckEqual(Again, Expected, Cases[I].Name + ': written after the change');
      Check(Again <> First, Cases[I].Name + ': the change shows');
    finally
      Fresh.Free;
      D.Free;
      T.Free;
    end;
  end;
  { The id follows the instance name, escaped. }
  T := Template(Body);
  D := Instance(T, 'JavaScript', nil);
  try
    Check(Pos(' id="F_L" ', ControlLine(D, 'L')) > 0, 'id of the first rendering');
    D.InstanceName := 'a&b';
    Check(Pos(' id="a&amp;b_L" ', ControlLine(D, 'L')) > 0, 'id after the instance name changed');
  finally
    D.Free;
    T.Free;
  end;
end;

type
  TRow = class(TFieldValues)
  public
    Values: TStringList;
    constructor Create(const Lines: array of string);
    destructor Destroy; override;
    function FindValue(const FieldName: string; out Value: string): Boolean; override;
  end;

constructor TRow.Create(const Lines: array of string);
var
  I: Integer;
begin
  inherited Create;
  Values := TStringList.Create;
  for I := 0 to High(Lines) do
    Values.Add(Lines[I]);
end;

destructor TRow.Destroy;
begin
  Values.Free;
  inherited Destroy;
end;

function TRow.FindValue(const FieldName: string; out Value: string): Boolean;
begin
  Result := Values.IndexOfName(FieldName) >= 0;
  Value := Values.Values[FieldName];
end;

procedure TestMacrosAndLinks;
var
  Row: TRow;
  T, D: TWebDocument;
  Canvas: THTMLCanvas;
begin
  Row := TRow.Create(['ID=7', 'Loop=[$Loop]', 'Name=<b>"x"</b>', 'Url=javascript:alert(1)']);
  try
    CheckEqual(ExpandMacros('form?id=[$ID]', Row, False), 'form?id=7', 'macro replaced');
    CheckEqual(ExpandMacros('[$Missing]!', Row, False), '[ERROR: Missing UNKNOWN]!', 'unknown field');
    CheckEqual(ExpandMacros('[$Loop][$ID]', Row, False), '[$Loop]7', 'replaced text is not scanned again');
    CheckEqual(ExpandMacros('a [$Name]', Row, True), 'a &lt;b&gt;&quot;x&quot;&lt;/b&gt;', 'value escaped');
    CheckEqual(ExpandMacros('text', nil, False), 'text', 'no record set');
    CheckEqual(SafeAddress(' JavaScript:alert(1)'), '', 'script address refused');
    CheckEqual(SafeAddress('java'#9'script:x'), '', 'script address with a tab refused');
    CheckEqual(SafeAddress('?cls=form&id=7'), '?cls=form&id=7', 'plain address kept');

    T := Template('<brn:object brn:name="L" brn:class="TextLabel" DataField="Name" Hyperlink="''[$Url]''"/>' +
      '<brn:object brn:name="M" brn:class="TextLabel" Hyperlink="''a?x=[$Name]''" HyperlinkTitle="''[t]''"/>');
    D := Instance(T, 'JavaScript', nil);
    Canvas := THTMLCanvas.Create;
    try
      D.MainValues := Row;
      D.FindControl('L').Bound := True;
      D.Render(Canvas);
      Check((Pos('<a href=""', Canvas.Text) = 0) and (Pos('javascript', LowerCase(Canvas.Text)) = 0),
        'script address from a field is not written');
      Check(Pos('&lt;b&gt;&quot;x&quot;&lt;/b&gt;</div>', Canvas.Text) > 0, 'field text escaped');
      Check(Pos('<a class="HijaxLink" href="/a?x=&lt;b&gt;&quot;x&quot;&lt;/b&gt;" title="[t]">', Canvas.Text) > 0,
        'field value escaped in href');
    finally
      Canvas.Free;
      D.Free;
      T.Free;
    end;
  finally
    Row.Free;
  end;
end;

type
  { A control with nothing but the base's behaviour. }
  TPlain = class(TWebControl);

  { A control whose measured size the test sets. }
  TStretch = class(TWebControlContainer)
  public
    EffW, EffH: Integer;
    function GetEffectiveWidth: Integer; override;
    function GetEffectiveHeight: Integer; override;
  end;

function TStretch.GetEffectiveWidth: Integer;
begin
  if EffW > 0 then
    Exit(EffW);
  Result := inherited GetEffectiveWidth;
end;

function TStretch.GetEffectiveHeight: Integer;
begin
  if EffH > 0 then
    Exit(EffH);
  Result := inherited GetEffectiveHeight;
end;

procedure TestGeometry;
var
  T, D: TWebDocument;
  P: TWebControl;
  Grower: TStretch;
begin
  T := Template('<brn:object brn:name="P" brn:class="Container" Width="100000" Height="40000" CanGrow="Yes">' +
    '<brn:object brn:name="Grower" brn:class="TStretch" Top="15000" Width="10000" Height="20000"/>' +
    '<brn:object brn:name="Below" brn:class="Button" Top="36000" Width="1000" Height="1000"/>' +
    '<brn:object brn:name="Outside" brn:class="Button" Top="30000" Width="1000" Height="90000"/>' +
    '</brn:object>' +
    '<brn:object brn:name="Q" brn:class="TStretch" Width="100000" Height="10000">' +
    '<brn:object brn:name="J" brn:class="Button" Width="80000" Height="1000" HorizontalPlacement="hpJustify" ' +
    'BorderStyle="bsSingle" BorderWidth="500"/></brn:object>' +
    '<brn:object brn:name="N" brn:class="Button" BorderWidth="500" Width="1000" Height="1000"/>');
  D := Instance(T, 'JavaScript', nil);
  try
    P := D.FindControl('P');
    P.BuildDistanceVectors;
    Grower := D.FindControl('Grower') as TStretch;
    CheckInt(P.GetEffectiveHeight, 40000, 'container as designed');
    Grower.EffH := 40000;
    D.ResetVerticalCache;
    CheckInt(D.FindControl('Below').GetAbsoluteTop, 56000, 'control below a grown sibling keeps its gap');
    CheckInt(P.GetEffectiveHeight, 60000, 'container grows with its lowest child');
    P.CanGrow := No;
    P.ResetVerticalCache;
    CheckInt(P.GetEffectiveHeight, 40000, 'container that may not grow');
    P.CanShrink := True;
    Grower.EffH := 5000;
    P.ResetVerticalCache;
    CheckInt(P.GetEffectiveHeight, 25000, 'container shrinks with its children');
    (D.FindControl('Q') as TStretch).EffW := 120000;
    CheckInt(D.FindControl('J').GetEffectiveWidth, 101000, 'justified child keeps its right gap');
    CheckInt(D.FindControl('N').BorderWidth, 0, 'no border style, no border width');
  finally
    D.Free;
    T.Free;
  end;
end;

type
  TListRows = class(TDocumentRows)
  public
    Count, Position: Integer;
    function RecordCount: Integer; override;
    procedure First; override;
    procedure Next; override;
    function Eof: Boolean; override;
  end;

function TListRows.RecordCount: Integer;
begin
  Result := Count;
end;

procedure TListRows.First;
begin
  Position := 0;
end;

procedure TListRows.Next;
begin
  Inc(Position);
end;

function TListRows.Eof: Boolean;
begin
  Result := Position >= Count;
end;

var
  SubTemplates: TStringList;

function FindSubTemplate(const DocumentName: string): TWebDocument;
var
  I: Integer;
begin
  I := SubTemplates.IndexOf(DocumentName);
  if I < 0 then
    Exit(nil);
  Result := TWebDocument(SubTemplates.Objects[I]);
end;

procedure TestDocuments;
type
  TPageCase = record
    Request, Parameter: string;
    Expected: Integer;
  end;
const
  PageCases: array[0..6] of TPageCase = (
    (Request: 'PageSize=abc'; Parameter: ''; Expected: 1000),
    (Request: 'PageSize='; Parameter: 'PageSize=5'; Expected: 1000),
    (Request: ''; Parameter: 'PageSize=5'; Expected: 5),
    (Request: 'PageSize=1000000000'; Parameter: ''; Expected: 1000),
    (Request: 'PageSize=25'; Parameter: ''; Expected: 25),
    (Request: 'PageSize=-7'; Parameter: ''; Expected: 1000),
    (Request: ''; Parameter: ''; Expected: 30));
var
  T, D, A, B: TWebDocument;
  Request: TStringList;
  Rows: TListRows;
  I: Integer;
  Error: string;
begin
  T := Template('<brn:object brn:name="ReportHeader" brn:class="Band"/>' +
    '<brn:object brn:name="DocumentHeader" brn:class="Band"><brn:object brn:name="Deep" brn:class="Button"/></brn:object>' +
    '<brn:object brn:name="Odd" brn:class="Band"/><brn:object brn:name="GHeader2" brn:class="Band"/>' +
    '<brn:object brn:name="GFooter9" brn:class="Band"/>');
  T.PageSize := 30;
  Request := TStringList.Create;
  try
    D := Instance(T, 'JavaScript', nil);
    try
      CheckEqual(D.Bands[0].Name, 'DocumentHeader', 'later header band wins slot 0');
      CheckEqual(D.Bands[12].Name, 'Odd', 'unknown band name is a detail band');
      CheckEqual(D.Bands[9].Name, 'GHeader2', 'group header 2 in slot 9');
      CheckEqual(D.Bands[23].Name, 'GFooter9', 'group footer 9 in slot 23');
      Check(D.GetControlByName('deep') <> nil, 'control found by name ignoring case');
      Check(D.GetControlByName('Deep') <> T.FindControl('Deep'), 'instance has its own controls');
      Check(D.GetControlByName('Deep').OwningBand = D.Bands[0], 'owning band registered');
    finally
      D.Free;
    end;
    for I := 0 to High(PageCases) do
    begin
      Request.Text := PageCases[I].Request;
      D := TWebDocument.CreateDocument('F', 'F.xml', 'JavaScript');
      try
        if PageCases[I].Parameter <> '' then
          D.Parameters.Add(PageCases[I].Parameter);
        D.LoadFromTemplate(T, Request);
        CheckInt(D.PageSize, PageCases[I].Expected, 'page size case ' + IntToStr(I));
      finally
        D.Free;
      end;
    end;

    Request.Text := 'StartingOffset=-1000' + LineEnding + 'PageSize=10' + LineEnding + 'ins=G';
    D := Instance(T, 'JavaScript', Request);
    Rows := TListRows.Create;
    try
      CheckEqual(D.InstanceName, 'G', 'instance name from the request');
      Rows.Count := 45;
      D.ResolveStartingOffset(Rows.RecordCount);
      CheckInt(D.StartingOffset, 40, 'last page of 45 records starts at 40');
      D.MainRows := Rows;
      CheckInt(D.CountRecords, 45, 'count on the last page');
      D.StartingOffset := 10;
      CheckInt(D.CountRecords, 21, 'count on a middle page');
      D.PageSize := -1;
      CheckInt(D.CountRecords, 45, 'exact count without page size');
      D.MainRows := nil;
      CheckInt(D.CountRecords, 10, 'count without a record set');
    finally
      Rows.Free;
      D.Free;
    end;

    Request.Text := 'StartingOffset=x';
    D := Instance(T, 'JavaScript', Request);
    try
      CheckInt(D.StartingOffset, 0, 'starting offset that is not a number');
    finally
      D.Free;
    end;
  finally
    Request.Free;
    T.Free;
  end;

  { Sub-documents: A shows B; B showing A is a cycle. }
  SubTemplates := TStringList.Create;
  DocumentTemplateResolver := @FindSubTemplate;
  A := TWebDocument.CreateDocument('A', 'A.xml', '');
  B := TWebDocument.CreateDocument('B', 'B.xml', '');
  try
    A.LoadTemplate(Desc('<brn:object brn:name="S" brn:class="SubForm" Form="''B''"/>'));
    B.LoadTemplate(Desc('<brn:object brn:name="L" brn:class="TextLabel"/>'));
    SubTemplates.AddObject('A', A);
    SubTemplates.AddObject('B', B);
    D := Instance(A, 'JavaScript', nil);
    try
      Check((TWebSubDocument(D.FindControl('S')).SubDocument <> nil) and
        (TWebSubDocument(D.FindControl('S')).SubDocument.FindControl('L') <> nil), 'sub-document made');
      Check(TWebSubDocument(D.FindControl('S')).SubDocument.HostControl = D.FindControl('S'), 'host control');
    finally
      D.Free;
    end;
    B.Free;
    B := TWebDocument.CreateDocument('B', 'B.xml', '');
    B.LoadTemplate(Desc('<brn:object brn:name="Back" brn:class="SubForm" Form="''a''"/>'));
    SubTemplates.Objects[1] := B;
    D := TWebDocument.CreateDocument('A', 'A.xml', '');
    try
      Error := '';
      try
        D.LoadFromTemplate(A, nil);
      except
        on E: Exception do
          Error := E.Message;
      end;
      CheckEqual(Error, Format(SSubDocumentCycle, ['a']), 'cyclic sub-document');
    finally
      D.Free;
    end;
  finally
    DocumentTemplateResolver := nil;
    A.Free;
    B.Free;
    SubTemplates.Free;
  end;
end;

procedure TestRepeatIds;
var
  Outer, Inner: TWebDocument;
  Host: TWebSubDocument;
  OuterBand: Band;
  X: TWebControl;
begin
  Outer := TWebDocument.CreateDocument('O', 'O.xml', 'JavaScript');
  Inner := TWebDocument.CreateDocument('I', 'I.xml', 'JavaScript');
  try
    OuterBand := Band.CreateChild(Outer, 'Detail') as Band;
    Host := TWebSubDocument.CreateChild(OuterBand, 'R') as TWebSubDocument;
    Outer.RegisterBands;
    Inner.InstanceName := 'F';
    Inner.InnerDocument := True;
    Inner.HostControl := Host;
    X := TWebControl.CreateChild(Inner, 'X');
    Inner.BandsPrinted[btDetail] := 3;
    Outer.BandsPrinted[btDetail] := 1;
    CheckEqual(X.GetHtmlId(''), 'F_X__3', 'third row of a repeater');
    Outer.BandsPrinted[btDetail] := 2;
    CheckEqual(X.GetHtmlId(''), 'F_X_2__3', 'second outer line');
  finally
    Inner.Free;
    Outer.Free;
  end;
end;

{ Data queries. }
function QueryInput: TLevelQueryInput;
var
  I: Integer;
begin
  Result := Default(TLevelQueryInput);
  Result.Kind := skTable;
  Result.DataSource := 'Orders';
  Result.TableSQLName := 'Orders';
  Result.HasConnector := True;
  Result.Capabilities := 855;
  Result.LeftQuote := '"';
  Result.RightQuote := '"';
  Result.HasRecord := True;
  for I := 0 to 25 do
    Result.BandPresent[I] := False;
end;

procedure TestQueries;
var
  Q: TLevelQueryInput;
  Aggregates: TStringList;
begin
  Q := QueryInput;
  CheckEqual(BuildLevelSQL(Q, 12), 'SELECT * FROM "Orders"', 'plain table');
  Q.Filter := '"Amount" > :BRVF1';
  CheckEqual(BuildLevelSQL(Q, 12), 'SELECT * FROM (SELECT * FROM "Orders") X WHERE "Amount" > :BRVF1', 'filtered');
  Q.Filter := '';
  Q.Groups[1].Expression := 'Customer';
  Q.Groups[0].Expression := 'Region';
  Q.Groups[0].SortOrder := 1;
  CheckEqual(BuildLevelSQL(Q, 12), 'SELECT * FROM "Orders" ORDER BY Customer, Region DESC', 'group order');
  Q.BandPresent[15] := True;
  Q.BandPresent[14] := True;
  Aggregates := TStringList.Create;
  try
    Aggregates.Add('Total=Sum(Amount)');
    Q.Aggregates := Aggregates;
    CheckEqual(BuildLevelSQL(Q, 15), 'SELECT Sum(Amount) AS "Total", Sum(1)  AS "GroupCnt1", Customer AS "GroupID1" ' +
      'FROM "Orders" GROUP BY Customer  ORDER BY Customer', 'group level 1');
    CheckEqual(BuildLevelSQL(Q, 14), 'SELECT Sum(Amount) AS "Total", Sum(1)  AS "GroupCnt0", Customer AS "GroupID1", ' +
      'Region AS "GroupID0" FROM "Orders" GROUP BY Customer, Region  ORDER BY Customer, Region DESC', 'group level 0');
    Q.Capabilities := 855 or capCountFunction;
    CheckEqual(Copy(BuildLevelSQL(Q, 15), 1, 58), 'SELECT Sum(Amount) AS "Total", Count(Customer) AS "GroupCn',
      'count column with the count capability');
    CheckEqual(BuildLevelSQL(Q, 16), '', 'level without a band');
  finally
    Aggregates.Free;
  end;

  Q := QueryInput;
  SetLength(Q.Fields, 2);
  Q.Fields[0].SQLName := 'ID';
  Q.Fields[1].SQLName := 'CustomerID';
  Q.Fields[1].IsLookup := True;
  Q.Fields[1].LookupTable := 'Customers';
  Q.Fields[1].LookupTableSQLName := 'CUSTOMERS';
  Q.Fields[1].LookupKeySQLName := 'ID';
  Q.Fields[1].LookupDisplaySQLName := 'Name';
  CheckEqual(BuildLevelSQL(Q, 12), 'SELECT * FROM (SELECT "Orders"."ID", "Orders"."CustomerID" || '':'' || ' +
    '"CUSTOMERS"."Name" AS "CustomerID" FROM "Orders" LEFT JOIN "Customers" ON "Orders"."CustomerID" = ' +
    '"CUSTOMERS"."ID")', 'lookup join');

  Q := QueryInput;
  Q.Capabilities := 1;
  CheckEqual(BuildLevelSQL(Q, 12), 'Orders', 'connector without SQL opens by name');
  Q.BandPresent[14] := True;
  CheckEqual(BuildLevelSQL(Q, 14), '', 'no group level without SQL');
  Q := QueryInput;
  Q.Kind := skQuery;
  Q.QuerySQL := 'SELECT * FROM "Orders" WHERE "Amount" > 0';
  CheckEqual(BuildLevelSQL(Q, 12), Q.QuerySQL, 'query source unchanged');
  Q.LeftQuote := '';
  CheckEqual(QuoteName(Q, 'a b-c'), 'a_b_c', 'unquoted names');
end;

procedure TestFilters;
type
  TFilterCase = record
    Text, SQL, Params: string;
  end;
const
  Accepted: array[0..9] of TFilterCase = (
    (Text: 'Amount > 10'; SQL: '"AMOUNT" > :BRVF1'; Params: 'BRVF1=10'),
    (Text: 'amount>=-2.5e3 and not (Region = ''N''''E'')'; SQL: '"AMOUNT" >= :BRVF1 AND NOT ("REGION" = :BRVF2)';
     Params: 'BRVF1=-2.5e3,BRVF2=N''E'),
    (Text: 'Region LIKE ''%x%'' OR Region IS NOT NULL'; SQL: '"REGION" LIKE :BRVF1 OR "REGION" IS NOT NULL';
     Params: 'BRVF1=%x%'),
    (Text: 'Amount BETWEEN 1 AND 5'; SQL: '"AMOUNT" BETWEEN :BRVF1 AND :BRVF2'; Params: 'BRVF1=1,BRVF2=5'),
    (Text: 'Region NOT IN (''a'', ''b'')'; SQL: '"REGION" NOT IN (:BRVF1, :BRVF2)'; Params: 'BRVF1=a,BRVF2=b'),
    (Text: 'Amount != Quantity'; SQL: '"AMOUNT" <> "QUANTITY"'; Params: ''),
    (Text: '"Region" is null'; SQL: '"REGION" IS NULL'; Params: ''),
    (Text: 'Region = ''1=1; DROP TABLE Orders'''; SQL: '"REGION" = :BRVF1'; Params: 'BRVF1=1=1; DROP TABLE Orders'),
    (Text: 'Region = ''a'''' OR ''''1''''=''''1'''; SQL: '"REGION" = :BRVF1'; Params: 'BRVF1=a'' OR ''1''=''1'),
    (Text: 'Quantity NOT BETWEEN 1 AND 2'; SQL: '"QUANTITY" NOT BETWEEN :BRVF1 AND :BRVF2'; Params: 'BRVF1=1,BRVF2=2'));
  Refused: array[0..13] of string = (
    '1=1; DROP TABLE Orders', ''') OR (''1''=''1', 'Amount > 1 -- x', 'Amount > 1 /* x */',
    'Amount IN (SELECT ID FROM Orders)', 'Secret = 1', 'Amount > 1 ||', 'Amount', '',
    'Amount = 1 OR', 'Upper(Region) = ''A''', 'Region = "Amount"x', 'Amount > 1e', '(((((Amount = 1');
var
  I: Integer;
  Columns, Params: TStringList;
  SQL: string;
  Deep: string;
begin
  Columns := TStringList.Create;
  Params := TStringList.Create;
  try
    Columns.Add('Amount=AMOUNT');
    Columns.Add('Region=REGION');
    Columns.Add('Quantity=QUANTITY');
    for I := 0 to High(Accepted) do
    begin
      Params.Clear;
      Check(CheckSQLFilter(Accepted[I].Text, Columns, '"', '"', SQL, Params), 'accepted: ' + Accepted[I].Text);
      CheckEqual(SQL, Accepted[I].SQL, 'filter SQL of ' + Accepted[I].Text);
      CheckEqual(StringReplace(Params.CommaText, '"', '', [rfReplaceAll]),
        StringReplace(Accepted[I].Params, '"', '', [rfReplaceAll]), 'parameters of ' + Accepted[I].Text);
    end;
    for I := 0 to High(Refused) do
    begin
      Params.Clear;
      Check(not CheckSQLFilter(Refused[I], Columns, '"', '"', SQL, Params) and (Params.Count = 0),
        'refused: ' + Refused[I]);
    end;
    Deep := StringOfChar('(', 1000) + 'Amount = 1' + StringOfChar(')', 1000);
    Check(not CheckSQLFilter(Deep, Columns, '"', '"', SQL, Params), 'deep nesting refused');
    Check(CheckCatalogExpression('Region', Columns), 'group expression of a column');
    Check(CheckCatalogExpression('Sum(Amount)', Columns), 'aggregate expression');
    Check(CheckCatalogExpression('Count(*)', Columns), 'count of rows');
    Check(not CheckCatalogExpression('Sum(Amount) FROM Orders; --', Columns), 'aggregate with a tail refused');
    Check(not CheckCatalogExpression('(SELECT 1 FROM RDB$DATABASE)', Columns), 'subquery refused');
  finally
    Params.Free;
    Columns.Free;
  end;
end;

procedure TestRequestFilter;
var
  T, D: TWebDocument;
  Request: TStringList;
begin
  T := Template('');
  T.SQLFilter := '"AMOUNT" > 0';
  Request := TStringList.Create;
  try
    Request.Add('SQLFilter=1=1; DROP TABLE Orders');
    D := Instance(T, 'JavaScript', Request);
    try
      CheckEqual(D.SQLFilter, '"AMOUNT" > 0', 'refused request filter keeps the document''s');
    finally
      D.Free;
    end;
  finally
    Request.Free;
    T.Free;
  end;
end;

procedure TestRequestFilterAccepted;
var
  T, D: TWebDocument;
  Request: TStringList;
begin
  T := Template('');
  Request := TStringList.Create;
  try
    Request.Add('SQLFilter=Amount > 3');
    D := Instance(T, 'JavaScript', Request);
    try
      { A document without columns accepts no filter from outside. }
      CheckEqual(D.SQLFilter, '', 'no columns, no filter');
    finally
      D.Free;
    end;
  finally
    Request.Free;
    T.Free;
  end;
end;

function Int32Bytes(V: Longint): RawByteString;
begin
  Result := Chr(V and $FF) + Chr((V shr 8) and $FF) + Chr((V shr 16) and $FF) + Chr((V shr 24) and $FF);
end;

function StrBytes(const S: string): RawByteString;
begin
  Result := Int32Bytes(Length(S)) + S;
end;

{ Bundles, backgrounds and control styles. }
procedure TestBackgrounds;
var
  Bundle: TImageBundle;
  List: TFPList;
  Obj: TBackgroundObject;
  Data: RawByteString;
  D: TWebDocument;
  C: TWebControl;
  Style: TControlStyle;
  Styles: TControlStyles;
  I: Integer;
begin
  Bundle := ReadImageBundleRecord(StrBytes('Form1.xml') + Int32Bytes(0) + Int32Bytes(0));
  try
    CheckEqual(Bundle.Document, 'Form1.xml', 'bundle document');
    CheckInt(Bundle.Images.Count, 0, 'bundle of no images');
  finally
    Bundle.Free;
  end;
  Data := StrBytes('F.xml') + Int32Bytes(1) + Int32Bytes(1) + StrBytes('btn.png') + StrBytes('') + StrBytes('Left') +
    StrBytes('btn.png') + StrBytes('Blue') + Int32Bytes(2) + Int32Bytes(0) + Int32Bytes(0) + StrBytes('') +
    StrBytes('') + Int32Bytes(1) + Int32Bytes(2) + Int32Bytes(3) + Int32Bytes(4) + Int32Bytes(30) + Int32Bytes(24) +
    Int32Bytes(clNone) + Int32Bytes(0) + Int32Bytes(5) + Int32Bytes(6) + Int32Bytes(0) + Int32Bytes(0) +
    Int32Bytes(1) + StrBytes('F_bundle.png') + Int32Bytes(1) + Int32Bytes(0) + StrBytes('0 -24px');
  Bundle := ReadImageBundleRecord(Data);
  try
    Obj := TBackgroundObject(Bundle.Images.Items[0]);
    CheckEqual(Obj.SliceFileName, 'btn_Left.png', 'slice file name');
    CheckEqual(Obj.FixedSize, 'height:24px;width:100%;', 'fixed size of a horizontally repeated image');
    CheckInt(Obj.OffsetBottom, 4, 'offsets read');
    CheckInt(Obj.BundleOffsetY, 6, 'bundle offsets read');
    Check(Obj.UseBackground and not Obj.UseText, 'flags read');
    CheckEqual(Obj.BackgroundPosition, '0 -24px', 'last field read');
  finally
    Bundle.Free;
  end;
  Check(RaisedText(Copy(Data, 1, Length(Data) - 3)) <> '', 'short bundle record refused');

  Bundle := TImageBundle.Create;
  List := TFPList.Create;
  try
    for I := 0 to 2 do
    begin
      Obj := TBackgroundObject(Bundle.Images.Add);
      Obj.ImageName := 'panel.png';
    end;
    TBackgroundObject(Bundle.Images.Items[0]).Theme := 'Red';
    TBackgroundObject(Bundle.Images.Items[1]).Theme := 'blue';
    TBackgroundObject(Bundle.Images.Items[2]).Theme := 'Blue';
    Check(Bundle.Select('PANEL.PNG', 'Blue', List) = Bundle.Images.Items[1], 'selection by name and theme');
    CheckInt(List.Count, 2, 'other themes skipped');
    Bundle.Select('panel.png', '', List);
    CheckInt(List.Count, 3, 'no theme takes every theme');

    { Offsets 2, 3, 4, 5 in a current browser and in MS 7. }
    D := TWebDocument.CreateDocument('F', 'F.xml', 'JavaScript');
    try
      D.ImageBundle := Bundle;
      C := Container.CreateChild(D, 'C');
      C.CanGrow := Yes;
      Obj := TBackgroundObject(Bundle.Images.Items[1]);
      Obj.OffsetLeft := 2;
      Obj.OffsetTop := 3;
      Obj.OffsetRight := 4;
      Obj.OffsetBottom := 5;
      CheckEqual(C.ControlBackground.GetImagePositionStyle(Obj),
        'position:absolute;left:-2px;top:-3px;;right:-4px;bottom:-5px;', 'stretched image position');
      D.BrowserName := 'MS';
      D.BrowserVersion := 7;
      CheckEqual(C.ControlBackground.GetImagePositionStyle(Obj), 'position:absolute;left:-2px;top:-3px;' +
        'width:expression(parentNode.clientWidth + 6);;height:expression(parentNode.clientHeight + 8);',
        'stretched image position in an old browser');
      C.CanGrow := No;
      Obj.ImageRepeat := irRepeatX;
      Obj.Height := 24;
      CheckEqual(C.ControlBackground.GetImagePositionStyle(Obj),
        'position:absolute;left:-2px;top:-3px;height:24px;width:100%;', 'fixed image position');
      D.ThemeName := 'Blue';
      C.ControlBackground.BackgroundImage := 'panel.png';
      C.Loaded;
      CheckInt(C.ControlBackground.Selected.Count, 2, 'background selects the theme''s images');
      Check(C.ControlBackground.GetDefaultObject = Bundle.Images.Items[1], 'default image');
      CheckEqual(C.GetBackgroundColorCss, '', 'no background colour under a default image');
      CheckEqual(C.ControlBackground.BackgroundImage, '', 'image address without a bundle file');
      Obj.BundleFileName := 'F_b.png';
      CheckEqual(C.ControlBackground.BackgroundImage, 'blue/F_b.png', 'image address in the theme folder');
      C.ControlBackground.BackgndImage := 'panel.png';
      C.Loaded;
      CheckInt(C.ControlBackground.Selected.Count, 3, 'name set through BackgndImage takes every theme');
    finally
      D.Free;
    end;
  finally
    List.Free;
    Bundle.Free;
  end;

  DesignTimeMode := True;
  CheckEqual(ImageAddress('logo.png'), 'Images/System/logo.png', 'design-time image address');
  DesignTimeMode := False;
  Check(Pos('logo.png?cls=res&xid=', ImageAddress('logo.png')) > 0, 'run-time image address');

  Styles := TControlStyles.Create;
  try
    Style := TControlStyle(Styles.Add);
    Style.SProps := 'Header|Color,BorderColor';
    CheckEqual(StringReplace(Style.Properties.Text, LineEnding, ';', [rfReplaceAll]),
      'Style;#Theme#Styles.Header.Style;Color;#Theme#Styles.Header.Color;BorderColor;' +
      '#Theme#Styles.Header.BorderColor;', 'style expansion');
    CheckEqual(Style.GetStyleReference, '#Theme#Styles.Header.Style', 'style reference');
    Style.Font.SProps := 'Name';
    CheckEqual(StringReplace(Style.Font.Properties.Text, LineEnding, ';', [rfReplaceAll]),
      'Name;#Theme#Styles.Header.Style.Font.Name;', 'font style expansion');
  finally
    Styles.Free;
  end;

  { Themed values: a reference no theme answers is not applied, in any case. }
  D := TWebDocument.CreateDocument('F', 'F.xml', 'JavaScript');
  try
    C := TWebControl.CreateChild(D, 'C');
    C.Properties.Text := 'Color' + LineEnding + '#theme#Colors.Nothing' + LineEnding + 'BorderStyle' + LineEnding +
      'bbs3D' + LineEnding + 'BorderWidth';
    C.AfterLoad;
    CheckInt(C.Color, $FFFFFF, 'unresolved theme reference keeps the colour');
    Check(C.BorderStyle = bsOutSet, 'bbs3D gives bsOutSet');
    CheckInt(C.BorderWidth, 0, 'key on the last line has no value');
  finally
    D.Free;
  end;
end;

begin
  ControlFactory.RegisterClass(TStretch, 0);
  ControlFactory.RegisterClass(TPlain, 0);
  TestValueTexts;
  TestReader;
  TestTextBuffer;
  TestStyleLookup;
  TestSharedTemplate;
  TestWidgetParts;
  TestWidgetDeclaredValues;
  TestStyles;
  TestKeptStyles;
  TestMacrosAndLinks;
  TestGeometry;
  TestDocuments;
  TestRepeatIds;
  TestQueries;
  TestFilters;
  TestRequestFilter;
  TestRequestFilterAccepted;
  TestBackgrounds;
  WriteLn(Checks, ' checks, ', Failures, ' failed');
  if Failures > 0 then
    Halt(1);
end.
