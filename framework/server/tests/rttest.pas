{ Checks of the framework's units and, through them, of the run-time
  engines' C interface. Usage: rttest <scratch folder>. Writes the
  serialised graph to <scratch folder>/graph.xml for an outside XML check.
  Exit code 0 when every check holds. }
program rttest;

{$mode objfpc}{$H+}{$modeswitch nestedprocvars}

uses
  cthreads, Classes, SysUtils, DateUtils, fpjson, ctypes, rtapi, rtos, rtdebug, rtserial, rtxml, rtlog,
  rtlocale, rtsupport, rtshapes;

var
  Failures: Integer = 0;
  Checks: Integer = 0;
  Scratch: string;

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

{ The message of the exception Proc raises, or '' when it raises none. }
type
  TProc = procedure is nested;

function RaisedMessage(Proc: TProc): string;
begin
  Result := '';
  try
    Proc();
  except
    on E: Exception do
      Result := E.Message;
  end;
end;

function MakePerson: TPerson;
var
  C: TCircle;
  Q: TSquare;
  S: TShape;
begin
  Result := TPerson.Create;
  Result.Name := 'Ann <O''Neil> & "Co"';
  Result.Age := 42;
  Result.Active := True;
  Result.Ratio := 0.1;
  Result.Weight := 72.125;
  Result.Born := EncodeDateTime(1850, 6, 15, 10, 30, 0, 250);
  Result.Wedding := EncodeDate(1999, 12, 31);
  Result.Alarm := EncodeTime(6, 45, 30, 5);
  Result.Colour := Ord(coBlue);
  Result.Big := -9007199254740993;
  Result.Salary := 1234.5678;
  Result.Address.Street := '1 Main St';
  Result.Address.City := 'Springfield';
  C := TCircle.Create;
  C.Name := 'pet';
  C.Radius := 2.5;
  Result.Pet := C;
  C := TCircle.Create;
  C.Name := 'c1';
  C.Radius := -0.75;
  Result.Shapes.Add(C);
  Q := TSquare.Create;
  Q.Name := 's1';
  Q.Side := -2147483647;
  Result.Shapes.Add(Q);
  S := TShape.Create;
  S.Name := 'plain';
  Result.Shapes.Add(S);
  S := TShape.Create;
  S.Name := 'e1';
  Result.Extra.Add(S);
  Result.Tags.Add('alpha');
  Result.Tags.Add('beta');
  Result.Codes.Add('x1');
  Result.Codes.Add('x2');
end;

procedure TestTreeRoundTrip;
var
  A, B: TPerson;
  Doc, Doc2: TXMLDocument;
  Xml, Xml2: string;
  F: TFileStream;
begin
  A := MakePerson;
  B := TPerson.Create;
  Doc := TXMLDocument.Create('Person');
  Doc2 := TXMLDocument.Create;
  try
    A.Serialize(Doc);
    Xml := Doc.AsText;
    F := TFileStream.Create(Scratch + '/graph.xml', fmCreate);
    try
      F.WriteBuffer(Xml[1], Length(Xml));
    finally
      F.Free;
    end;
    Check(Pos(#255, Xml) = 0, 'no NIL mark in the tree''s XML');
    Check(Pos('<Missing', Xml) = 0, 'the NIL integer is left out of the tree');
    Check(Pos('xsi:type="ns1:TCircle"', Xml) > 0, 'typed elements carry their registered name');
    Check(Pos('<Born>1850-06-15T10:30:00.250Z</Born>', Xml) > 0, 'a date before 1900 in ISO form');
    Doc2.LoadFromText(Xml);
    B.DeSerialize(Doc2);
    CheckEqual(ComparePeople(A, B), '', 'tree round trip');
    Check(B.Missing = NilInteger, 'NIL integer read back');
    Check(Byte(B.Unknown) = NilBoolean, 'NIL boolean read back');
    Check(B.Shapes[1] is TSquare, 'each list item takes its own class');
    { Writing what was read gives the same text. }
    Doc2.Free;
    Doc2 := TXMLDocument.Create('Person');
    B.Serialize(Doc2);
    Xml2 := Doc2.AsText;
    CheckEqual(Xml2, Xml, 'write, read, write gives the same text');
  finally
    Doc.Free;
    Doc2.Free;
    A.Free;
    B.Free;
  end;
end;

procedure TestStreamingForms;
var
  A, B: TPerson;
  W: TXMLStringSerializer;
  R: TXMLStringSerializer;
  Value: string;

  procedure ReadMissing;
  begin
    R.ReadString('Nowhere', Value);
  end;

  procedure ReadMissingObject;
  begin
    R.ReadObject('Nowhere', B);
  end;

begin
  A := MakePerson;
  B := TPerson.Create;
  W := TXMLStringSerializer.Create;
  R := TXMLStringSerializer.Create;
  try
    W.WriteString('Title', 'a<b');
    W.WriteObject('Person', A.Address);
    W.Flush;
    CheckEqual(W.Text, '<Title>a&lt;b</Title>'#13#10'<Person>'#13#10'    <Street>1 Main St</Street>'#13#10 +
      '    <City>Springfield</City>'#13#10'</Person>'#13#10, 'streaming writer lines');
    R.SetText(W.Text);
    R.ReadString('Title', Value);
    CheckEqual(Value, 'a<b', 'streaming string read');
    B.Address.City := '';
    R.ReadObject('Person', B.Address);
    CheckEqual(B.Address.City, 'Springfield', 'streaming object read');
    R.SetText(W.Text);
    CheckEqual(RaisedMessage(@ReadMissing),
      'XML Parse error ( Reached EOF - Unable to find string tag name "Nowhere" ) in line : 4:'#13#10'<<</Person>>>',
      'missing streaming tag');
    R.SetText('<a>1</a>');
    CheckEqual(RaisedMessage(@ReadMissingObject),
      'XML Parse error ( Reached EOF - Unable to find object tag name "Nowhere" ) in line : 0:'#13#10'<<<a>1</a>>>',
      'missing streaming object tag');
  finally
    W.Free;
    R.Free;
    A.Free;
    B.Free;
  end;
end;

procedure TestXmlModel;
var
  E, Root: TXMLElement;
  Doc: TXMLDocument;
  Text: string;

  procedure LoadBroken;
  var
    D: TXMLDocument;
  begin
    D := TXMLDocument.Create;
    try
      D.LoadFromText('<root>'#13#10'  <a>1</b>'#13#10'</root>');
    finally
      D.Free;
    end;
  end;

begin
  E := TXMLElement.Create('x', nil, '');
  try
    CheckEqual(E.AsText, '<x />'#13#10, 'empty element');
    E.EnsureChildren;
    CheckEqual(E.AsText, '<x>'#13#10'</x>'#13#10, 'element with an empty children list');
    E.Clear;
    E.Text := 'a<b ''q'' "d"';
    CheckEqual(E.AsText, '<x>a&lt;b ''q'' "d"</x>'#13#10, 'escaped text on one line');
    E.Text := '';
    E.ParseAttributes('aaaaaaaaaa="bbbbbbbbbb" cccccccccc="dddddddddd" eeeeeeeeee="ffffffffff" ' +
      'gggggggggg="hhhhhhhhhh" iiiiiiiiii="jjjjjjjjjj"');
    CheckEqual(E.AsText, '<x aaaaaaaaaa="bbbbbbbbbb"'#13#10'    cccccccccc="dddddddddd"'#13#10 +
      '    eeeeeeeeee="ffffffffff"'#13#10'    gggggggggg="hhhhhhhhhh"'#13#10'    iiiiiiiiii="jjjjjjjjjj" />'#13#10,
      'wrapped attributes');
  finally
    E.Free;
  end;
  Doc := TXMLDocument.Create('Envelope');
  try
    CheckEqual(Doc.AsText, '<?xml version="1.0" encoding="utf-8"?>'#13#10'<Envelope xmlns:xsd="' + XsdNamespace +
      '"'#13#10'    xmlns:xsi="' + XsiNamespace + '" />'#13#10, 'document root wrapped');
  finally
    Doc.Free;
  end;
  Doc := TXMLDocument.Create;
  try
    Doc.LoadFromText('<?xml version="1.0" encoding="windows-1252"?>'#13#10'<!-- first -->'#13#10 +
      '<SOAP-ENV:Envelope><SOAP-ENV:Body><x>1</x><![CDATA[a<b]]><!--c--></SOAP-ENV:Body></SOAP-ENV:Envelope>');
    CheckEqual(Doc.Encoding, 'windows-1252', 'encoding kept');
    Check(Doc.PrologCount = 1, 'comment before the root in the prolog');
    Check(Doc.FindChild('Body') <> nil, 'FindChild by local name');
    Check(Doc.FindChild('SOAP-ENV:Body') <> nil, 'FindChild by full name');
    Check(Doc.FindChild('Body').FindChild('SOAP-ENV:x') = nil, 'a qualified name does not find a plain one');
    Check(Doc.FindChild('Body').ChildCount = 3, 'sections become children');
    Check(Doc.FindChild('Body').GetChild(1) is TXMLCDataSection, 'CDATA child');
    CheckEqual(Doc.FindChild('Body').GetChild(1).Text, 'a<b', 'CDATA content');
    CheckEqual(Doc.FindChild('Body').Text, '', 'no text from sections');
    Text := Doc.AsText;
    Check(Pos('encoding="windows-1252"', Text) > 0, 'encoding written back');
    Check(Pos('<!--', Text) < Pos('<SOAP-ENV:Envelope', Text), 'prolog comment before the root');
  finally
    Doc.Free;
  end;
  { Reading into an element with children reuses them by position. }
  Root := TXMLElement.Create('r', nil, '');
  try
    Root.AddChild('x', 'old');
    Root.LoadFromText('<r><b>1</b><b>2</b></r>');
    Check((Root.ChildCount = 2) and (Root.GetChild(0).Name = 'b') and (Root.GetChild(0).Text = '1') and
      (Root.GetChild(1).Text = '2'), 'children reused position by position');
  finally
    Root.Free;
  end;
  CheckEqual(RaisedMessage(@LoadBroken), 'XML Parse error ( expecting "a" but found "b" ) in line : 1:'#13#10 +
    '<<  <a>1</b>>>', 'malformed XML');
  CheckEqual(XMLUnescape('&amp;lt;'), '&lt;', 'unescaping never unescapes twice');
  CheckEqual(XMLUnescape('&lt;&gt;&apos;&quot;&#65;'), '<>''"&#65;', 'the five entities');
end;

procedure TestTreeForms;
var
  E: TXMLElement;
  L: _TShapeList;
  S: TShape;
  Value: string;
begin
  E := TXMLElement.Create('r', nil, '');
  L := _TShapeList.Create(TShape, True);
  try
    S := TShape.Create;
    S.Name := 'a';
    L.Add(S);
    S := TShape.Create;
    S.Name := 'b';
    L.Add(S);
    E.AddChild('Arr', '').AddChild('item', 'stale');
    E.WriteEncodedArray('Arr', L);
    Check(E.FindChild('Arr').CountChildren('item') = 2, 'encoded array cleared first');
    E.AddChild('L', '');
    E.AddChild('L', '');
    S := TShape.Create;
    L.Add(S);
    E.WriteList('L', L);
    Check(E.CountChildren('L') = 3, 'list reuses two children and appends a third');
    E.ReadList('Nothing', L);
    Check(L.Count = 0, 'reading an absent list empties it');
    E.Text := 'own';
    E.ReadString(ListItemName, Value);
    CheckEqual(Value, 'own', 'list item name reads the element''s text');
    E.WriteString('N', NilMark);
    Check(E.FindChild('N') = nil, 'the NIL mark writes nothing into the tree');
  finally
    L.Free;
    E.Free;
  end;
end;

procedure TestTextForms;
var
  E: TXMLElement;
  I: Integer;
  B: Boolean;
  D: TDateTime;
  Value: string;

  procedure BadIndex;
  var
    L: _THyperlinkObjectList;
  begin
    L := _THyperlinkObjectList.Create;
    try
      L.Delete(3);
    finally
      L.Free;
    end;
  end;

begin
  E := TXMLElement.Create('r', nil, '');
  try
    E.SetChildText('I', 'abc');
    I := 7;
    E.ReadInteger('I', I);
    Check(I = 0, 'unparsable integer reads 0');
    I := 7;
    E.ReadInteger('Absent', I);
    Check(I = 7, 'absent integer leaves the variable');
    E.SetChildText('B', '1');
    B := False;
    E.ReadBoolean('B', B);
    Check(B, '"1" reads true');
    E.SetChildText('B', 'TRUE');
    E.ReadBoolean('B', B);
    Check(not B, 'only "true" and "1" read true');
    E.WriteEnum('Enum', 5, 'a|b|c');
    CheckEqual(E.GetChildText('Enum'), 'c', 'enum past the end writes the last name');
    E.SetChildText('Enum', 'zz');
    I := 2;
    E.ReadEnum('Enum', I, 'a|b|c');
    Check(I = 0, 'unknown enum name reads 0');
    E.SetChildText('D', '2024-02-30');
    D := E.TextToDateTime('2024-03-05', 0);
    Check(D = EncodeDate(2024, 3, 5), 'a date alone reads at midnight');
    D := E.TextToDateTime('13:14:15.5Z', 0);
    Check(Abs(D - EncodeTime(13, 14, 15, 500)) < 1e-9, 'a time alone reads as a time of day');
    D := E.TextToDateTime('12:00:00.1239Z', 2);
    Check(Abs(D - EncodeTime(12, 0, 0, 123)) < 1e-9, 'fraction cut to three digits');
    Check(E.TextToDateTime('garbage', 2) = 0, 'damaged time reads 0');
    CheckEqual(E.DateTimeToText(0, EncodeDateTime(2024, 3, 5, 1, 2, 3, 45)), '2024-03-05T01:02:03.045Z',
      'ISO date-time');
    CheckEqual(E.DateTimeToText(0, 0), NilMark, 'date-time 0 is the NIL mark');
    E.ReadString('Absent', Value);
    Check(FindSerializableClass('tcircle', nil) = nil, 'registered names compare case-sensitively');
    Check(FindSerializableClass('schema', nil) = TXMLVariantSchema, 'the schema class is registered');
  finally
    E.Free;
  end;
  CheckEqual(RaisedMessage(@BadIndex), 'Index error: _THyperlinkObjectList.Delete(3)', 'typed list index');
end;

procedure TestOsLayer;
var
  Packed_, Plain: RawByteString;
  P: PChar;
  Len: SizeUInt;
begin
  Check(StrToIntSafe('12x') = 0, 'StrToIntSafe');
  Check(StrToIntSafe('-2147483648') = NilInteger, 'StrToIntSafe low end');
  Check(StrToFloatSafe('abc') = 0, 'StrToFloatSafe');
  Check(ParseHTTPDate('Sun, 06 Nov 1994 08:49:37 GMT') = EncodeDateTime(1994, 11, 6, 8, 49, 37, 0),
    'HTTP date');
  Check(StrToDateTimeOffset('Sun, 06 Nov 1994 08:49:37 GMT', 0) = EncodeDateTime(1994, 11, 6, 8, 49, 37, 0),
    'HTTP date through StrToDateTimeOffset');
  Check(CharsetToCodePage('utf-8') = 65001, 'code page of utf-8');
  Check(CharsetToCodePage('') = 65001, 'code page of nothing');
  Check(CharsetToCodePage('iso-8859-1') = 28591, 'code page of iso-8859-1');
  Check(CharsetToCodePage('1251') = 1251, 'code page by number');
  CheckEqual(ConvertCharset('caf'#$C3#$A9, 'utf-8', 'windows-1252'), 'caf'#$E9, 'ConvertCharset');
  CheckEqual(ExpandPath('/a/b/c', '../../x/y'), '/a/x/y', 'ExpandPath with parent steps');
  CheckEqual(ExpandPath('/a/b', '.\x'), '/a/b/x', 'ExpandPath with a dot step');
  CheckEqual(ExpandPath('/a/b', '/etc/x'), '/etc/x', 'ExpandPath of an absolute path');
  CheckEqual(FormatDateTime('hh:nn', 60, EncodeDateTime(2024, 1, 1, 10, 0, 0, 0)), '09:00', 'offset of 60');
  CheckEqual(SafeIdentifier('a b$c.d~e'), 'a_b_c_d_e', 'SafeIdentifier');
  CheckEqual(FormatFloat('#,##0.00', 1234.5), '1,234.50', 'process format settings');
  Plain := StringOfChar('x', 5000);
  DeflateZlibFormat := False;
  Check(DeflateData(Plain, Packed_) and (Ord(Packed_[1]) <> $78), 'raw deflate');
  Check(brv_inflate(PChar(Packed_), Length(Packed_), 0, @P, @Len) = BRV_OK, 'raw data inflates');
  CheckEqual(TakeText(P, Len), Plain, 'raw round trip');
  DeflateZlibFormat := True;
  Check(DeflateData(Plain, Packed_) and (Ord(Packed_[1]) = $78), 'zlib format');
  DeflateZlibFormat := False;
  { A failure of an engine comes back as a result, not an exception. }
  Check(brv_convert_charset('a', 1, 'utf-8', 5, '99999', 5, 0, @P, @Len) = BRV_ERROR, 'engine failure result');
  Check(LastRuntimeError <> '', 'engine failure message');
  Check(RunProgram('/bin/sh', ['-c', 'exit 0'], False) = 0, 'RunProgram waits');
  Check(TextToWide('caf'#$E9, 'windows-1252', False) = UnicodeString('caf'#$E9), 'TextToWide');
  Check(TextToWide(#$E9, 'utf-8', True) = '', 'strict TextToWide of invalid UTF-8');
  CheckEqual(WideToText(UnicodeString('caf'#$E9), 'iso-8859-1'), 'caf'#$E9, 'WideToText');
end;

procedure TestLocales;
var
  L: TLocaleInfo;
begin
  L := TLocaleInfo.Create;
  try
    CheckEqual(FormatNumberLocale('d', L, '', 1234.5), '1,234.5', 'decimal pattern');
    CheckEqual(FormatNumberLocale('c', L, 'USD', 1234.5), '$1,234.50', 'currency pattern');
    CheckEqual(FormatNumberLocale('c', L, 'USD', -1234.5), '($1,234.50)', 'negative currency');
    CheckEqual(FormatCurrencyLocale('', L, '', -1234.5), '($1,234.50)', 'currency values');
    CheckEqual(FormatNumberLocale('#,##0%', L, '', 0.25), '25%', 'percent');
    CheckEqual(FormatNumberLocale('e', L, '', 1500), '1.500E3', 'scientific');
    CheckEqual(FormatDateTimeLocale('h:mm a', 0, 0, L, EncodeDateTime(2024, 1, 1, 14, 5, 0, 0)), '2:05 PM',
      'date-time pattern');
    CheckEqual(FormatDateTimeLocale('g', 0, 1, L, EncodeDate(2024, 3, 5)), '3/5/2024', 'short date pattern');
    L.DateTimeLocale.MonthNames := 'a,b,c,d,e,f,g,h,i,j,k,l,m';
    CheckEqual(L.DateTimeLocale.Months[11], 'l', 'thirteen month names keep twelve');
    CheckEqual(L.DateTimeLocale.DatePatterns[0], 'dddd, MMMM dd, yyyy', 'escaped commas in patterns');
    L.NumericLocale.ZeroDigit := #$D9#$A0;
    L.Loaded;
    CheckEqual(FormatNumberLocale('0', L, '', 12), #$D9#$A1#$D9#$A2, 'digits of the locale');
    CheckEqual(CurrencySymbol('gbp'), #$C2#$A3, 'currency symbol');
    CheckEqual(FormatNumberLocale('0.00', nil, '', 2.5), '2.50', 'without a locale');
  finally
    L.Free;
  end;
end;

type
  TLogWriter = class(TThread)
  protected
    procedure Execute; override;
  end;

procedure TLogWriter.Execute;
var
  I: Integer;
begin
  for I := 1 to 1000 do
    Log('thread line ' + IntToStr(I) + StringOfChar('x', 40));
end;

{ Eight threads of 1,000 lines each: whole lines, one file. }
procedure TestLogThreads;
var
  Writers: array[0..7] of TLogWriter;
  Content: TStringList;
  I, Whole: Integer;
begin
  SetLogDirectory(Scratch + '/ThreadLog/');
  SetLogApplicationName('App');
  DeleteFile(Scratch + '/ThreadLog/App_' + FormatDateTime('yyyy-mm-dd', Now) + '.log');
  for I := 0 to High(Writers) do
    Writers[I] := TLogWriter.Create(False);
  for I := 0 to High(Writers) do
  begin
    Writers[I].WaitFor;
    Writers[I].Free;
  end;
  Content := TStringList.Create;
  try
    Content.LoadFromFile(LogFile.FileName);
    Whole := 0;
    for I := 0 to Content.Count - 1 do
      if (Copy(Content[I], 9, 14) = ': thread line ') and (Copy(Content[I], Length(Content[I]) - 39, 40) =
        StringOfChar('x', 40)) then
        Inc(Whole);
    Check((Content.Count = 8000) and (Whole = 8000), 'eight threads write 8,000 whole lines');
  finally
    Content.Free;
  end;
end;

procedure TestLog;
var
  Content: TStringList;

  procedure WriteIntoMissingParent;
  begin
    SetLogDirectory(Scratch + '/missing/Log/');
    Log('lost');
  end;

begin
  SetLogDirectory(Scratch + '/Log/');
  SetLogApplicationName('App');
  { Today's file of an earlier run. }
  DeleteFile(Scratch + '/Log/App_' + FormatDateTime('yyyy-mm-dd', Now) + '.log');
  Log('first line');
  Log('second'#10'part');
  CheckEqual(ExtractFileName(LogFile.FileName), 'App_' + FormatDateTime('yyyy-mm-dd', Now) + '.log', 'log name');
  Content := TStringList.Create;
  try
    Content.LoadFromFile(LogFile.FileName);
    Check((Content.Count = 3) and (Copy(Content[0], 9, MaxInt) = ': first line') and (Content[2] = 'part'),
      'log lines');
  finally
    Content.Free;
  end;
  Check(RaisedMessage(@WriteIntoMissingParent) <> '', 'an I/O error reaches the caller');
  LoggingEnabled := False;
  Log('nothing');
  LoggingEnabled := True;
  Check(not DirectoryExists(Scratch + '/missing'), 'no parent folder created');
end;

procedure TestSupport;
var
  S: THttpStream;
  H: THashStringList;
  F: TFont;
  D: TRichTextDefaults;
  Obj: TObject;
begin
  S := THttpStream.Create;
  try
    S.WriteText('12345');
    Check(S.Capacity = 8192, 'capacity after 5 bytes');
    S.Clear;
    S.WriteText(StringOfChar('a', 10000));
    Check(S.Capacity = 16384, 'capacity after 10000 bytes');
    S.Clear;
    S.WriteLine('x');
    CheckEqual(S.AsText, 'x'#13, 'line ends with CR only');
    S.Clear;
    S.WriteText(StringOfChar('y', 4000));
    Check(S.Compress and (S.GetUncompressedSize = 4000) and (S.Size < 100), 'compress');
  finally
    S.Free;
  end;
  H := THashStringList.Create(False);
  try
    H.AddObject('Hello', H);
    Check(H.Get('HELLO', Obj) and (Obj = H), 'case-insensitive hash list');
  finally
    H.Free;
  end;
  H := THashStringList.Create(True);
  try
    H.Add('Hello');
    Check(not H.Contains('HELLO') and H.Contains('Hello'), 'case-sensitive hash list');
  finally
    H.Free;
  end;
  F := TFont.Create;
  try
    F.Height := -16;
    Check(F.Size = 12, 'font size from height');
    F.Size := 10;
    Check(F.Height = -13, 'font height from size');
  finally
    F.Free;
  end;
  CheckEqual(ColorToHTML(255), '#FF0000', 'pure red');
  CheckEqual(ColorToHTML(clNone), '', 'no colour');
  CheckEqual(CursorCSSName(-99), 'default', 'unknown cursor');
  Check(BandFromName('gfooter3') = 17, 'band name');
  D.FontName := 'Arial';
  D.Color := 0;
  D.Size := 10;
  D.StyleFlags := 0;
  D.Alignment := 0;
  CheckEqual(UTF8Encode(RichTextToHTML('go here now', 'H(3:7:http~//x:Self~_),S(3:7:T=B)', D, 'HTML')),
    'go <a target="_blank" href="http://x"><span style="font-style:normal;font-weight:bolder;' +
    'text-decoration:none">here</span></a> now', 'rich text link around a bold run');
end;

var
  HandlerRan: TDebugEvent;

procedure BreakHandler;
begin
  HandlerRan.Signal;
end;

procedure TestDebugChannel;
var
  Environment, Missing: TDebugEvent;
  Receiver: TDebugEventReceiver;
  Name: string;
  Handle: cint;
begin
  CheckEqual(ServerForceDebugBreakEventName, 'QDE_ServerForceDebugBreak', 'event names carry no id here');
  CheckEqual(WorkerProcessReadyEventName('Srv'), 'SrvQDE_WrokerProcessReady', 'worker event name');
  { No message window: texts are dropped. }
  SendCapped(StringOfChar('z', 70000));
  SendToEnvironment('_PauseDebugger');
  Name := 'BrvTestBreak' + IntToStr(CurrentProcessId);
  Environment := TDebugEvent.Create(Name);
  HandlerRan := TDebugEvent.Create(Name + 'Ran');
  Receiver := TDebugEventReceiver.Create;
  try
    Environment.CreateNamed;
    HandlerRan.CreateNamed;
    Receiver.AddHandler(Name, @BreakHandler);
    Check(Receiver.Start, 'receiver starts when the environment made its events');
    Environment.Signal;
    Handle := HandlerRan.Handle;
    Check(brv_event_wait_any(@Handle, 1, 10000) = 0, 'handler ran on the receiver thread');
    Receiver.Stop;
    Check(Receiver.Stopped, 'receiver stopped');
  finally
    Receiver.Free;
    Environment.Free;
    HandlerRan.Free;
    brv_event_remove(PChar(Name), Length(Name));
    brv_event_remove(PChar(Name + 'Ran'), Length(Name) + 3);
  end;
  Receiver := TDebugEventReceiver.Create;
  try
    Receiver.AddHandler('BrvNoSuchEvent' + IntToStr(CurrentProcessId), @BreakHandler);
    Check(not Receiver.Start, 'receiver does not start without the environment''s events');
  finally
    Receiver.Free;
  end;
  Missing := TDebugEvent.Create('BrvNoSuchEvent');
  Missing.OpenNamed;
  Check(Missing.Handle = -1, 'opening a missing event');
  Missing.Free;
end;

procedure TestJSON;
var
  J: TJSONObject;

  procedure ParseArray;
  begin
    ParseJSONObject('[1]').Free;
  end;

begin
  J := ParseJSONObject('{"a": 1}');
  try
    CheckEqual(JSONToText(J), '{ "a" : 1 }', 'JSON text');
  finally
    J.Free;
  end;
  Check(RaisedMessage(@ParseArray) <> '', 'a JSON text that is no object raises');
end;

begin
  if ParamCount < 1 then
  begin
    WriteLn('usage: rttest <scratch folder>');
    Halt(2);
  end;
  Scratch := ExcludeTrailingPathDelimiter(ParamStr(1));
  ForceDirectories(Scratch);
  TestTreeRoundTrip;
  TestStreamingForms;
  TestXmlModel;
  TestTreeForms;
  TestTextForms;
  TestOsLayer;
  TestLocales;
  TestLog;
  TestLogThreads;
  TestSupport;
  TestDebugChannel;
  TestJSON;
  WriteLn(Checks, ' checks, ', Failures, ' failed');
  if Failures > 0 then
    Halt(1);
end.
