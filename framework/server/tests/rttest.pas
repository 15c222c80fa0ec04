{ Checks of the framework's units and, through them, of the run-time
  engines' C interface. Usage: rttest <scratch folder>. Writes the
  serialised graph to <scratch folder>/graph.xml for an outside XML check.
  Exit code 0 when every check holds. }
program rttest;

{$mode objfpc}{$H+}{$modeswitch nestedprocvars}

uses
  cthreads, Classes, SysUtils, DateUtils, BaseUnix, fpjson, ctypes, rtapi, rtos, rtdebug, rtserial, rtxml, rtlog,
  rtlocale, rtsupport, rtshape, _tshapelistunit, rtshapes, _SystemConnectors, _SystemConnectorsIBO, _SystemCatalog, rtcatalog, rtplugins, rtlanguages, rthttp, rtserver, rtvapp, rtbackground,
  rtconnectors, rtutils, rtdatabase, rtisapi, rtconnectorsodbc;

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

{ The utilities generated code calls: a value written into a page keeps no
  markup, a quoted text loses one pair of its quotes. }
procedure TestUtilities;
const
  Cases: array[0..4, 0..1] of string = (
    ('plain', 'plain'),
    ('<b>"Tom" & ''Jerry''</b>', '&lt;b&gt;&quot;Tom&quot; &amp; &#39;Jerry&#39;&lt;/b&gt;'),
    ('&amp;', '&amp;amp;'),
    ('', ''),
    ('a<', 'a&lt;'));
var
  I: Integer;
begin
  for I := Low(Cases) to High(Cases) do
    CheckEqual(HTMLEncode(Cases[I, 0]), Cases[I, 1], 'HTMLEncode ' + Cases[I, 0]);
  CheckEqual(RemoveQuoteMark('''abc'''), 'abc', 'quotes removed');
  CheckEqual(RemoveQuoteMark('"a"b"'), 'a"b', 'double quotes removed');
  CheckEqual(RemoveQuoteMark('''abc"'), '''abc"', 'unpaired quotes kept');
  CheckEqual(RemoveQuoteMark(''''), '''', 'a lone quote kept');
  Check(Abs(UTCNow - LocalTimeToUniversal(Now)) < 1 / 24 / 60, 'UTCNow is the universal time');
end;

{ A GUID column's 16 bytes from the GUID's text: the memory order of the
  GUID (the first three groups little-endian), braces optional; any other
  text stays as it is. }
procedure TestGUIDBytes;
const
  Bytes: array[0..15] of Byte = ($78, $56, $34, $12, $BC, $9A, $F0, $DE, $01, $23, $45, $67, $89, $AB, $CD, $EF);
  Others: array[0..4] of string = ('', '{autogen}', '12345678-9ABC-DEF0-0123-456789ABCDE', 'not a guid at all!!',
    '{12345678-9ABC-DEF0-0123-456789ABCDEF');
var
  Expected: string;
  I: Integer;
begin
  SetLength(Expected, 16);
  Move(Bytes[0], Expected[1], 16);
  Check(GUIDTextToBytes('{12345678-9ABC-DEF0-0123-456789ABCDEF}') = Expected, 'GUID text with braces');
  Check(GUIDTextToBytes('12345678-9abc-def0-0123-456789abcdef') = Expected, 'GUID text without braces');
  for I := Low(Others) to High(Others) do
    CheckEqual(GUIDTextToBytes(Others[I]), Others[I], 'not a GUID: ' + Others[I]);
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
  { Named after the process that started this one (the environment). }
  CheckEqual(ServerForceDebugBreakEventName, 'QDE_ServerForceDebugBreak' + IntToStr(ParentProcessId),
    'event names end with the starting process''s id');
  CheckEqual(WorkerProcessReadyEventName('Srv'), 'SrvQDE_WrokerProcessReady' + IntToStr(ParentProcessId),
    'worker event name');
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

procedure TestDocumentRecords;
var
  Form: TFormData;
  Report: TReportData;
  Server: THttpServer;
begin
  Form := Catalog.FindForm('HOME');
  Check(Form <> nil, 'a form by name, case ignored');
  if Form = nil then
    Exit;
  Check(Catalog.FindForm('home') = Form, 'one object per form');
  CheckEqual(Form.DescriptionName, 'Home.vuvi', 'description name');
  Check(Form.ServerCacheFreq = 30, 'server cache frequency');
  Check(Form.CacheMode = 2, 'a cached form with server caching is public');
  Check(Catalog.FindForm('Plain').CacheMode = 0, 'do-not-cache gives no caching whatever server caching says');
  Check(Catalog.FindForm('Auto').CacheMode = 1, 'automatic without server caching is private');
  Check((Form.ParameterCount = 1) and (Form.Parameters[0].Name = 'id') and (Form.Parameters[0].Value = '7') and
    (Form.Parameters[0].Category = 1), 'form parameter');
  Check(Form.HasExpressionField('total') and not Form.HasExpressionField('A'), 'expression fields by name');
  Report := Catalog.FindReport('invoice');
  Check(Report <> nil, 'a report by name');
  if Report <> nil then
  begin
    CheckEqual(Report.Groups[0].FieldExpression, 'CUSTOMER', 'group 1 first');
    Check(Report.Groups[0].SortOrder = 1, 'descending group');
    CheckEqual(Report.GetGroup(9 + 128).FieldExpression, 'DAY', 'band 9 takes the third group, high bit ignored');
    CheckEqual(Report.GetGroup(22).FieldExpression, '', 'band 22 takes the ninth group');
    CheckEqual(Report.GetGroup(12).FieldExpression, 'CUSTOMER', 'a detail band takes the first group');
  end;
  Check(Catalog.FindDocument('Home') is TReportData, 'reports are looked at first');
  Check((Catalog.FindDocument('Plain') = Catalog.FindForm('Plain')) and
    (Catalog.FindDocument('Plain') = Catalog.FindForm('Plain')) and (Catalog.FindDocument('PLAIN') <> nil),
    'a form without a report of its name, asked for again and in other case');
  Check(Catalog.FindDocument('Home') is TReportData, 'a report of a form''s name is found again');
  Check((Catalog.FindDocument('Nowhere') = nil) and (Catalog.FindDocument('Nowhere') = nil), 'no document');
  Check(Catalog.FindForm('Invoice') = nil, 'a report is no form');
  Server := THttpServer.Create(nil, nil);
  try
    Check(Server.GetCacheKind = ckNone, 'no caching without an item record');
    Server.ItemRecord := Form;
    Check(Server.GetCacheKind = ckPublic, 'the cache kind of the item record');
  finally
    Server.Free;
  end;
end;

{ Runs with the catalog of TestCatalog loaded (base path /shop/, identifier {G}). }
procedure TestBackground;
const
  Url = '?cls=res&xid={G}';
var
  B: TBackground;
  Image: TBackgroundImage;
  Value: string;
begin
  B := CatalogBackground;
  Check(B.GetColor('Blue') = 255, 'a theme colour, the value name''s case ignored');
  Check(B.GetColor('Missing') = WhiteColor, 'an unknown theme gives white');
  Check(B.HasImage, 'the generated background image is a resource');
  CheckEqual(B.GetCSS, 'url(''/shop/ProjectTheme/System_Styles_rttestVapp_Background.png' + Url +
    ''') repeat-x 0% 100%', 'page background without an effect height');
  CheckEqual(B.GlareImage.GetCSS, 'url(''/shop/glare.png' + Url + ''') no-repeat 0% 0%', 'glare image');
  CheckEqual(B.TextureImage.GetCSS, 'url(''/shop/wood.JPG' + Url + ''') repeat Left Top', 'texture image');
  Check(B.TextureImage.Transparency = 20, 'texture transparency');
  CheckEqual(B.CustomImage.GetCSS, '', 'no custom image');
  Check(not ResolveThemeReference('Colors.Color1', 'Blue', Value), 'no reference without the marker');
  B := TBackground.Create;
  try
    B.ImageEffectHeight := 10;
    B.ImageOverride := 'sky.jpg';
    CheckEqual(B.GetCSS, 'url(''/shop/sky.jpg' + Url + ''') repeat-x 0% 0%', 'override with an effect height');
    B.Color := '123';
    Check(B.GetColor('') = 123, 'a number colour');
    B.Color := 'red';
    Check(B.GetColor('') = WhiteColor, 'a colour that is no number gives white');
  finally
    B.Free;
  end;
  Image := TBackgroundImage.Create;
  try
    Check(Image.NeedsLayer, 'repeat needs a layer');
    Image.RepeatStyle := 'no-repeat';
    Check(not Image.NeedsLayer, 'a single image at the top needs none');
    Image.YPos := 'Bottom';
    Check(Image.NeedsLayer, 'an image lower down needs one');
    Image.FileName := 'a.PNG';
    Check(Image.IsPNG, 'png extension, case ignored');
  finally
    Image.Free;
  end;
end;

procedure TestCatalog;
const
  Description = '{"global": {"Title": "Pascal demo", "HTTPPort": 8081, "UseCompression": true, "VappType": 2,' +
    ' "BaseURL": "shop", "Background": {"ImageEffectHeight": 0, "GlareImage": {"FileName": "glare"},' +
    ' "TextureImage": {"FileName": "wood.JPG", "Transparency": 20}}},' +
    ' "themes": [{"Name": "Blue", "Values": ["Colors.Color2", "7", "colors.color1", "255"]}], "guid": "{G}",' +
    ' "forms": [{"Name": "Home", "DescriptionName": "Home.vuvi", "AllowServerCaching": true,' +
    ' "ServerCacheFreq": 30, "Expressions1": ["TOTAL=A+B"], "Parameters": [{"Name": "id", "Value": "7"}]},' +
    ' {"Name": "Plain", "BrowserCacheStyle": 1, "AllowServerCaching": true}, {"Name": "Auto", "BrowserCacheStyle": 2}],' +
    ' "reports": [{"Name": "Invoice", "Groups": [{"FieldExpression": "CUSTOMER", "SortOrder": 1}, null,' +
    ' {"FieldExpression": "DAY"}]}, {"Name": "Home"}],' +
    ' "pages": [{"Name": "item", "Params": "id", "State":' +
    ' "(Main:Orders!Index:Sub1!%22id=5%22,%22b=2%22,%22id=6%22)I(Other!P!%22x%22)"}],' +
    ' "resources": [{"Name": "images\\logo.png", "Type": "png", "Text": "PNG!"},' +
    ' {"Name": "ProjectTheme\\System_Styles_rttestVapp_Background.png", "Type": "png", "Text": "PNG"},' +
    ' {"Name": "DefaultLocale.xml", "Type": "xml", "Text": "<brn:object brn:name=\"d\" brn:class=\"TLocaleInfo\"' +
    ' NumericLocale.CurrencyCode=\"''EUR''\" DateTimeLocale.FirstDayOfTheWeek=\"2\"><Name>\"Deutsch\"</Name>' +
    '<NumericLocale.DecimalSeparator>\",\"</NumericLocale.DecimalSeparator><Unknown.Path>\"x\"</Unknown.Path>' +
    '<DateTimeLocale.ShortMonthNames>\"Jan, Feb, Mrz\"</DateTimeLocale.ShortMonthNames></brn:object>"},' +
    ' {"Name": "fr-FR.xml", "Type": "xml", "Text": "<brn:object><Name>\"Fr\"</Name>' +
    '<DateTimeLocale.FirstDayOfTheWeek>x</DateTimeLocale.FirstDayOfTheWeek><Name>\"Never\"</Name></brn:object>"}],' +
    ' "locales": ["fr-FR", "missing"]}';
var
  P: PChar;
  Len: SizeUInt;
  Bytes, Folder, FileName, Error, PageName: string;
  Stream: TFileStream;
  Parameters: TStringList;
  Logo: TResourceData;
  Page: TPageData;
  Subform: TPageSubform;
begin
  P := nil;
  Len := 0;
  Check(brv_resource_file_from_json(PChar(Description), Length(Description), nil, 0, @P, @Len) = BRV_OK,
    'the description is written');
  Bytes := TakeText(P, Len);
  { The root directory falls back to the program's folder. }
  Folder := ExtractFileDir(ExpandFileName(ParamStr(0)));
  CheckEqual(Catalog.GetRootDirectory, Folder, 'root directory');
  CheckEqual(Catalog.GetModuleFileName, Folder + '/rttest', 'module file of a stand-alone program');
  FileName := Folder + '/rttest.Bvr';
  Stream := TFileStream.Create(FileName, fmCreate);
  try
    Stream.WriteBuffer(Bytes[1], Length(Bytes));
  finally
    Stream.Free;
  end;
  SetLogDirectory(Scratch + '/catalog-log');
  ForceDirectories(Folder + '/rtcatalog-probe/sub');
  with TFileStream.Create(Folder + '/rtcatalog-probe/sub/Page.css', fmCreate) do
    Free;
  Catalog.LoadCatalog;
  CheckEqual(Catalog.Title, 'Pascal demo', 'title');
  Check(Catalog.HTTPPort = 8081, 'HTTP port');
  Check(Catalog.UseCompression, 'compression');
  Check(Catalog.VappType = wvIISPlugIn, 'application type');
  CheckEqual(Catalog.BasePath, '/shop/', 'base path of a plug-in');
  CheckEqual(Catalog.VappGUID, '{G}', 'GUID');
  Logo := Catalog.FindResource('/images/logo.png');
  Check(Logo <> nil, 'resource found by a URL path');
  if Logo <> nil then
  begin
    CheckEqual(Logo.AsString, 'PNG!', 'resource bytes');
    CheckEqual(Logo.ResourceType, 'png', 'resource type');
    Check(Catalog.FindResource('images\logo.png') = Logo, 'one object per resource');
  end;
  Check(Catalog.FindResource('logo.png') = nil, 'a miss gives nil');
  Check(Catalog.IsResourceFile('rtcatalog-probe\sub\page.css'), 'files under the root are scanned');
  Check(not Catalog.IsResourceFile('rtcatalog-probe\sub'), 'folders are not resource files');
  DeleteFile(Folder + '/rtcatalog-probe/sub/Page.css');
  RemoveDir(Folder + '/rtcatalog-probe/sub');
  RemoveDir(Folder + '/rtcatalog-probe');
  Parameters := TStringList.Create;
  try
    Check(Catalog.MatchPage('/item/42', PageName, Parameters), 'page pattern matches');
    CheckEqual(PageName, 'item', 'matched page');
    CheckEqual(Parameters.Values['id'], '42', 'page parameter');
    Check(not Catalog.MatchPage('/other', PageName, Parameters), 'no page for another path');
  finally
    Parameters.Free;
  end;
  { The sub-forms of a page's state. }
  Page := Catalog.FindPage('ITEM');
  Check(Page <> nil, 'a page by name, case ignored');
  Check(Catalog.FindPage('ITEM') = Page, 'one object per page');
  Check(Catalog.FindPage('other') = nil, 'a missing page gives nil');
  CheckEqual(Page.Name, 'item', 'page name');
  Check(Page.SubformCount = 2, 'two sub-forms');
  Subform := Page.FindSubform('index:SUB1');
  Check(Subform <> nil, 'a sub-form by path, case ignored');
  CheckEqual(Subform.Form, 'Orders', 'sub-form form');
  CheckEqual(Subform.FormQualifier, 'Main', 'sub-form qualifier');
  CheckEqual(Subform.Parameters.Find('ID').Value, '6', 'a later item replaces the value');
  CheckEqual(Subform.ParametersText, '"b=2","id=6"', 'parameter text, last first');
  CheckEqual(Page.Subforms[1].Form, 'Other', 'second sub-form');
  CheckEqual(Page.Subforms[1].ParametersText, '', 'an item without "=" gives no parameter');
  TestBackground;
  TestDocumentRecords;
  { Locales from their resources. }
  Check(Catalog.FindLocale('') = Catalog.FindLocale('defaultlocale'), 'the default locale for an empty name');
  Check(Catalog.FindLocale('') <> nil, 'the default locale is read');
  if Catalog.FindLocale('') <> nil then
    with Catalog.FindLocale('') do
    begin
      CheckEqual(Name, 'Deutsch', 'locale name from its element');
      CheckEqual(NumericLocale.CurrencyCode, 'EUR', 'a quoted attribute value');
      CheckEqual(NumericLocale.DecimalSeparator, ',', 'a dotted property path');
      Check(DateTimeLocale.FirstDayOfTheWeek = 2, 'an integer property');
      CheckEqual(DateTimeLocale.ShortMonthNames, 'Jan, Feb, Mrz', 'a list property');
    end;
  Check(Catalog.FindLocale('FR-fr') <> nil, 'a further locale by name, case ignored');
  if Catalog.FindLocale('fr-FR') <> nil then
    CheckEqual(Catalog.FindLocale('fr-FR').Name, 'Fr', 'a bad value ends the reading, what came before stays');
  Check(Catalog.FindLocale('missing') = nil, 'a locale without its resource is skipped');
  { A damaged file is refused and the catalog keeps what it held. }
  Stream := TFileStream.Create(Scratch + '/cut.Bvr', fmCreate);
  try
    Stream.WriteBuffer(Bytes[1], Length(Bytes) - 3);
  finally
    Stream.Free;
  end;
  Check(not Catalog.LoadResourceFileFrom(Scratch + '/cut.Bvr', Error), 'a cut file is refused');
  Check(Pos('ends at byte', Error) > 0, 'the refusal names the byte: ' + Error);
  CheckEqual(Catalog.Title, 'Pascal demo', 'the catalog is kept after a refusal');
  DeleteFile(FileName);
end;

procedure TestDebugModules;
const
  Modules = '{"resources": [{"Name": "scripts\\main.js", "Type": "js", "Text": "var a;"}]}';
var
  P: PChar;
  Len: SizeUInt;
  Bytes, Folder: string;
  Stream: TFileStream;
  Module: TResourceData;
  Saved: TRunMode;
begin
  P := nil;
  Len := 0;
  Check(brv_resource_file_from_json(PChar(Modules), Length(Modules), nil, 0, @P, @Len) = BRV_OK,
    'the debug modules are written');
  Bytes := TakeText(P, Len);
  Folder := Catalog.GetRootDirectory + '/_rttestBuild';
  ForceDirectories(Folder);
  Stream := TFileStream.Create(Folder + '/rttest.bdm', fmCreate);
  try
    Stream.WriteBuffer(Bytes[1], Length(Bytes));
  finally
    Stream.Free;
  end;
  Saved := RunMode;
  try
    RunMode := rmMaster;
    Catalog.LoadDebugModules;
    Check(Catalog.FindDebugModule('scripts/main.js') = nil, 'debug modules only in a debug run');
    RunMode := rmDebug;
    Catalog.LoadDebugModules;
    Module := Catalog.FindDebugModule('/scripts/main.js');
    Check(Module <> nil, 'a debug module by name, slashes read as backslashes');
    if Module <> nil then
      CheckEqual(Module.AsString, 'var a;', 'debug module bytes');
    Check(Catalog.FindResource('scripts\main.js') = nil, 'debug modules are no resources');
  finally
    RunMode := Saved;
    DeleteFile(Folder + '/rttest.bdm');
    RemoveDir(Folder);
  end;
end;

procedure TestSubformParameters;
type
  TCase = record
    Text: string;
    Parsed: Boolean;
    AsText: string;
  end;
const
  Cases: array[0..5] of TCase = (
    (Text: ' "a = 1" , "b=x\"y" '; Parsed: True; AsText: '"b=x\"y","a=1"'),
    (Text: '"k\=v=1"'; Parsed: True; AsText: '"k\=v=1"'),
    (Text: '"a=1";"b=2"'; Parsed: False; AsText: '"a=1"'),
    (Text: '"a=1",b'; Parsed: False; AsText: '"a=1"'),
    (Text: '"a=1'; Parsed: False; AsText: ''),
    (Text: ''; Parsed: True; AsText: ''));
var
  I: Integer;
  Parameters: TPageSubformParameters;
begin
  for I := Low(Cases) to High(Cases) do
  begin
    Parameters := TPageSubformParameters.Create;
    try
      Check(Parameters.Parse(Cases[I].Text) = Cases[I].Parsed, 'parse result of ' + Cases[I].Text);
      CheckEqual(Parameters.AsText, Cases[I].AsText, 'items of ' + Cases[I].Text);
    finally
      Parameters.Free;
    end;
  end;
end;

procedure TestLanguageFiles;
var
  Languages: TLanguages;
  Folder, Value: string;
  Units: TStringList;
  Table: TStringTableHolder;

  procedure WriteText(const Name, Content: string);
  var
    Lines: TStringList;
  begin
    Lines := TStringList.Create;
    try
      Lines.Text := Content;
      Lines.SaveToFile(Folder + '/' + Name);
    finally
      Lines.Free;
    end;
  end;

begin
  Folder := Scratch + '/languages';
  ForceDirectories(Folder);
  WriteText('de_main.txt', #$EF#$BB#$BF'Hello = "Hallo `Welt`"' + LineEnding + 'Path="C:\temp"' + LineEnding +
    'Bare=unquoted' + LineEnding + 'no equals sign' + LineEnding + '#b_main.Greeting="Guten Tag"' + LineEnding +
    '#b_other.Bye="Tschuess"' + LineEnding + '#s_net.Title="Titel"' + LineEnding + '#s_net.Missing="x"' + LineEnding +
    '#b_nodot="x"');
  WriteText('ab.txt', 'Hello="not a language"');
  WriteText('fr_x.txt', 'Hello="Bonjour"');
  RegisterConstTable('net', ['Caption', 'Title']);
  Languages := TLanguages.Create;
  Units := TStringList.Create;
  try
    Units.Add('main');
    Languages.LoadLanguageFiles(Folder, 'ShopApp', Units);
    Check(Languages.HasLanguage('de') and Languages.HasLanguage('FR'), 'languages from file names');
    Check(not Languages.HasLanguage('ab') and not Languages.HasLanguage(''), 'not languages');
    Check(Languages.GetString('de', 'Hello', Value), 'a key after the byte-order mark');
    CheckEqual(Value, 'Hallo \"Welt\"', 'backquotes become escaped double quotes');
    Check(Languages.GetString('de', 'Path', Value), 'path key');
    CheckEqual(Value, 'C:\\temp', 'backslashes doubled');
    Check(not Languages.GetString('de', 'Bare', Value), 'an unquoted value is ignored');
    Check(Languages.GetModuleString('de', 'ShopApp', 'Greeting', Value) and (Value = 'Guten Tag'),
      'a main-module unit becomes the application name');
    Check(Languages.GetModuleString('de', 'other', 'Bye', Value), 'browser constant of another module');
    Check(Languages.FindConstIndex('net', 'title') = 1, 'registered constant slot');
    Table := Languages.GetLocalizedStringTable('net', 'de');
    Check((Table <> nil) and (Length(Table.Table) = 2), 'string table of the module');
    if Table <> nil then
    begin
      CheckEqual(Table.Table[1], 'Titel', 'slot of the translated constant');
      CheckEqual(Table.Table[0], '', 'untranslated slot stays empty');
    end;
    Check(Languages.GetLocalizedStringTable('net', 'fr') = nil, 'no table without translations');
  finally
    Units.Free;
    Languages.Free;
  end;
end;

type
  TFakeBinding = class(THostBinding)
  public
    URL, Query, Agent, Encoding, Body, HeaderText, Since, Method, Length, LogData, Host: string;
    HeaderSends: Integer;
    function GetServerVariable(const Name: string): string; override;
    procedure SendHeaders(Headers: TStrings); override;
    procedure WriteClient(Data: Pointer; Count: Int64); override;
    procedure SetLogData(const Text: string); override;
    function GetMethod: string; override;
    function GetURL: string; override;
    function GetQueryString: string; override;
  end;

function TFakeBinding.GetServerVariable(const Name: string): string;
begin
  if Name = 'HTTP_USER_AGENT' then
    Result := Agent
  else if Name = 'HTTP_HOST' then
    Result := Host
  else if Name = 'HTTP_IF_MODIFIED_SINCE' then
    Result := Since
  else if Name = 'CONTENT_LENGTH' then
    Result := Length
  else if Name = 'HTTP_ACCEPT_ENCODING' then
    Result := Encoding
  else if Name = 'SERVER_PORT' then
    Result := '443'
  else
    Result := '';
end;

procedure TFakeBinding.SendHeaders(Headers: TStrings);
begin
  Inc(HeaderSends);
  HeaderText := Headers.Text;
end;

procedure TFakeBinding.WriteClient(Data: Pointer; Count: Int64);
var
  Part: string;
begin
  SetString(Part, PChar(Data), Count);
  Body := Body + Part;
end;

function TFakeBinding.GetMethod: string;
begin
  Result := Method;
  if Result = '' then
    Result := 'GET';
end;

procedure TFakeBinding.SetLogData(const Text: string);
begin
  LogData := Text;
end;

function TFakeBinding.GetURL: string;
begin
  Result := URL;
end;

function TFakeBinding.GetQueryString: string;
begin
  Result := Query;
end;

procedure TestRequests;
var
  Binding: TFakeBinding;
  Request: THttpRequest;
  Browser: TBrowser;

  function Make(const AURL, AQuery: string): THttpRequest;
  begin
    Binding.URL := AURL;
    Binding.Query := AQuery;
    Result := THttpRequest.Create(Binding);
  end;

begin
  CheckEqual(URLDecode('%41%4A+b'), 'AJ b', 'escapes and plus');
  CheckEqual(URLDecode('%4a'), ' 4a', 'lower-case hex is no escape');
  CheckEqual(URLDecode('100%'), '100 ', 'a percent sign at the end');
  CheckEqual(URLDecode('%4'), ' 4', 'a short escape');
  CheckEqual(URLEncode('a b/' + #$C3#$BC + '~*'), 'a%20b%2F%C3%BC~*', 'encoding');
  Check((RequestKindOf('TEST') = rkTest) and (RequestKindOf('') = rkPage) and (RequestKindOf('uplS3') = rkUploadS3)
    and (RequestKindOf('jpxy') = rkJsonProxy) and (RequestKindOf('xyz') = rkUnknown), 'request kinds');
  Check(HasV2URLMarker('a=1&v2url=1') and HasV2URLMarker('x%26v2url=1%26y') and HasV2URLMarker('a=1&v2url=1&b'),
    'v2url markers');
  Check(not HasV2URLMarker('v2url=1') and not HasV2URLMarker('a&v2url=12') and not HasV2URLMarker('av2url=1'),
    'not v2url markers');

  Binding := TFakeBinding.Create;
  try
    Request := Make('/second/item/42?lng=de', 'lng=de');
    try
      Check(Request.Kind = rkPage, 'a page request');
      CheckEqual(Request.Path, 'item/42', 'the base URL is removed from the path');
      CheckEqual(Request.PageName, 'item', 'page found by its URL pattern');
      CheckEqual(Request.GetParam('id'), '42', 'page parameter');
      Check(Request.FindParam('lng') = nil, 'a matching page replaces the query parameters');
      Check(Request.IsSecurePort, 'the HTTPS port of the catalog');
    finally
      Request.Free;
    end;
    Request := Make('/x/doc.name.html?cls=Form', 'cls=Form&tzo=1&tzo=-60&thm=a&thm=b&flag&&v=%41%4A+b&lng=fr');
    try
      Check(Request.Kind = rkForm, 'form kind');
      CheckEqual(Request.DocumentName, 'x/doc', 'document name');
      Check(Request.GetTimeZoneOffset = -60, 'the last tzo');
      CheckEqual(Request.GetThemeParam, 'b', 'the last thm');
      Check((Request.FindParam('FLAG') <> nil) and (Request.GetParam('flag') = ''), 'a parameter without value');
      CheckEqual(Request.GetParam('v'), 'AJ b', 'decoded value');
      CheckEqual(gvCurrentLanguage, 'fr', 'the thread language');
    finally
      Request.Free;
    end;
    Request := Make('/images/logo.png', '');
    try
      Check(Request.Kind = rkResource, 'a resource of the resource file');
    finally
      Request.Free;
    end;
    Request := Make('/', '');
    try
      CheckEqual(Request.PageName, '', 'the default page of an application without main form');
    finally
      Request.Free;
    end;
  finally
    Binding.Free;
  end;

  Browser := TBrowser.Create('Mozilla/5.0 (iPhone; CPU iPhone OS 10_3 like Mac OS X) AppleWebKit/603.1.30 ' +
    '(KHTML, like Gecko) Version/10.0 Mobile/14E277 Safari/602.1');
  try
    CheckEqual(Browser.Summary, 'SAFARI(SF) 602.1 MAC', 'Safari summary');
    Check(Browser.Mobile and Browser.IPhone and not Browser.IPad, 'mobile iPhone');
  finally
    Browser.Free;
  end;
  Browser := TBrowser.Create('Mozilla/5.0 (X11; Linux x86_64; rv:109.0) Gecko/20100101 Firefox/115.0');
  try
    CheckEqual(Browser.Summary, 'GECKO(GK) 2010.1 LNX', 'Gecko reads at most 4 and 2 digits');
  finally
    Browser.Free;
  end;
end;

procedure TestResponses;
var
  Binding: TFakeBinding;
  Request: THttpRequest;
  Response: THttpResponse;
  Chunk, Plain: string;
begin
  Binding := TFakeBinding.Create;
  Binding.URL := '/x';
  Binding.Query := 'cls=form';
  Binding.Encoding := 'gzip, DEFLATE';
  Request := THttpRequest.Create(Binding);
  Response := THttpResponse.Create(Binding);
  try
    Response.SetHeader('Set-Cookie', 'a=1');
    Response.SetHeader('set-cookie', 'b=2');
    Response.SetHeader('Location', '/one');
    Response.SetHeader('LOCATION', '/two');
    Check(Response.Headers.Count = 3, 'cookies add, other names replace');
    CheckEqual(Response.GetHeader('location'), ' /two', 'header value keeps its leading blank');
    Check(Response.MayCompress(Request), 'deflate accepted');
    Response.ContentType := 'APPLICATION/PDF';
    Check(not Response.MayCompress(Request), 'a PDF is never deflated');
    Response.ContentType := 'text/plain';
    Chunk := StringOfChar('a', 100);
    Response.WriteText(Chunk);
    Response.Flush(Request);
    Response.WriteText('tail!');
    Response.Send(Request);
    Check(Binding.HeaderSends = 1, 'headers go once');
    CheckEqual(Binding.Body, Chunk + 'tail!', 'the final send writes only what came after the flush');
    Check(Pos('Content-Encoding', Binding.HeaderText) = 0, 'a flushed response is not deflated');
  finally
    Response.Free;
  end;

  Binding.Body := '';
  Binding.HeaderSends := 0;
  Response := THttpResponse.Create(Binding);
  try
    Plain := StringOfChar('x', 2000);
    Response.WriteText(Plain);
    Response.Send(Request);
    Check(Pos('Content-Encoding: deflate', Binding.HeaderText) > 0, 'a deflated answer says so');
    Check(Length(Binding.Body) < 100, 'the body is deflated');
  finally
    Response.Free;
  end;

  Binding.Body := '';
  Binding.Encoding := 'gzip';
  Response := THttpResponse.Create(Binding);
  try
    Response.WriteText(Plain);
    Response.Send(Request);
    CheckEqual(Binding.Body, Plain, 'no deflate without the client asking');
    Response.WriteErrorPage('Oops', 'It broke', '/x?cls=nope');
    Check(Binding.Status = 200, 'the error page has status 200');
    CheckEqual(Response.ContentType, 'text/html', 'the error page is HTML');
    Check(Pos('<H1>Server Error in ''rttest'' Application.', Response.AsText) > 0, 'the error page names the application');
    Check(Pos('<b> Requested URL: </b>/x?cls=nope<br><br>', Response.AsText) > 0, 'the error page names the URL');
  finally
    Response.Free;
    Request.Free;
    Binding.Free;
  end;
end;

type
  TCountingServer = class(THttpServer)
  public
    Generated: Integer;
    Duration: Double;
    Fail: Boolean;
    procedure Generate; override;
    function GetCacheDuration: Double; override;
    function GetCacheKind: Integer; override;
  end;

var
  GeneratedTotal: Integer = 0;

procedure TCountingServer.Generate;
begin
  Inc(GeneratedTotal);
  if Fail then
    raise Exception.Create('generation failed');
  Response.WriteText('generated ' + IntToStr(GeneratedTotal));
end;

function TCountingServer.GetCacheDuration: Double;
begin
  Result := Duration;
end;

function TCountingServer.GetCacheKind: Integer;
begin
  Result := ckPublic;
end;

procedure TestServers;
var
  Binding: TFakeBinding;

  function Run(const Query: string; Duration: Double; Fail: Boolean; out Body, Headers: string): Integer;
  var
    Request: THttpRequest;
    Response: THttpResponse;
    Server: TCountingServer;
  begin
    Binding.URL := '/doc?' + Query;
    Binding.Query := Query;
    Binding.Body := '';
    Binding.HeaderSends := 0;
    Request := THttpRequest.Create(Binding);
    Response := THttpResponse.Create(Binding);
    Server := TCountingServer.Create(Request, Response);
    try
      Server.Duration := Duration;
      Server.Fail := Fail;
      Server.Execute;
      Response.Send(Request);
      Body := Binding.Body;
      Headers := Binding.HeaderText;
      Result := Binding.Status;
    finally
      Server.Free;
      Response.Free;
      Request.Free;
    end;
  end;

var
  Body, Headers, FirstBody, LastModified: string;
  Request: THttpRequest;
  I: Integer;
  Names: TStringList;
begin
  SetServerCacheFolder(Scratch + '/server-cache');
  Binding := TFakeBinding.Create;
  try
    Binding.Encoding := '';
    Check(Run('cls=form&id=1&sid=a', 1, False, FirstBody, Headers) = 200, 'first request generated');
    CheckEqual(FirstBody, 'generated 1', 'generated body');
    Check(Pos('Cache-Control: public , max-age=', Headers) > 0, 'public caching header');
    Run('cls=form&id=1&sid=b&cbf=x', 1, False, Body, Headers);
    CheckEqual(Body, FirstBody, 'the second request comes from the cache file');
    Check(GeneratedTotal = 1, 'nothing generated for a cache hit');
    LastModified := Copy(Headers, Pos('Last-Modified: ', Headers) + 15, 29);
    Check(Pos(' GMT', LastModified) = 26, 'Last-Modified is an HTTP date: ' + LastModified);
    Binding.Query := 'id=1';
    Request := THttpRequest.Create(Binding);
    try
      Check(Abs(StrToDateTimeOffset(LastModified, 0) - FileDateTime(ServerCacheFolder +
        ResponseCache.GetFileName(Request))) < 2 / 86400, 'Last-Modified is the file time');
    finally
      Request.Free;
    end;
    { If-Modified-Since after the content: not modified. }
    Binding.Since := 'Fri, 01 Jan 2100 00:00:00 GMT';
    Check(Run('cls=form&id=2', 0, False, Body, Headers) = 304, 'not modified');
    CheckEqual(Body, '', 'a 304 answer has no generated body');
    Binding.Since := '';
    { A failing generation is logged and answered by the error page. }
    Check(Run('cls=form&id=3', 0, True, Body, Headers) = 200, 'the error page has status 200');
    Check(Pos('generation failed', Body) > 0, 'the error page carries the message');
    Check(Pos('Last-Modified:', Headers) > 0, 'caching headers are written with the error page');
    { A POST over the catalog's limit. }
    Binding.Method := 'POST';
    Binding.Length := '11';
    Run('cls=soap', 0, False, Body, Headers);
    Check(Pos('Http Error 413 - Request too large', Body) > 0, 'a POST over the limit gets the error page');
    CheckEqual(Binding.LogData, 'Http Error 413 - Request too large', 'the host log learns why');
    Binding.Length := '9';
    Run('cls=soap', 0, False, Body, Headers);
    Check(Pos('generated', Body) = 1, 'a POST under the limit passes');
    Binding.Method := 'GET';
    Binding.Length := '';
    { The least recently used key is taken over at the limit. }
    Names := TStringList.Create;
    try
      for I := 1 to ResponseCacheLimit + 1 do
      begin
        Binding.Query := 'n=' + IntToStr(I);
        Request := THttpRequest.Create(Binding);
        try
          Names.Add(ResponseCache.GetFileName(Request));
        finally
          Request.Free;
        end;
      end;
      Check(ResponseCache.Count = ResponseCacheLimit, 'the cache stays at its limit');
    finally
      Names.Free;
    end;
  finally
    Binding.Free;
  end;
end;

type
  TSecondServer = class(THttpServer)
  public
    procedure Generate; override;
  end;

procedure TSecondServer.Generate;
begin
  Response.WriteText('second');
end;

procedure TestODBCConnectionStrings;
type
  TCase = record
    Text, Pairs: string;
  end;
const
  { The pairs as "key=value" joined with "|". }
  Cases: array[0..5] of TCase = (
    (Text: 'Driver={SQLite3};Database=/data/parts.db'; Pairs: 'Driver=SQLite3|Database=/data/parts.db'),
    (Text: ' DSN = shop ;;UID=ada;'; Pairs: 'DSN= shop |UID=ada'),
    { A braced value keeps its ";" and "="; a doubled closing brace is one. }
    (Text: 'PWD={a;b=c}}d};Port=3306'; Pairs: 'PWD=a;b=c}d|Port=3306'),
    (Text: 'Server=host'; Pairs: 'Server=host'),
    (Text: ''; Pairs: ''),
    (Text: '=orphan;Key=v'; Pairs: 'Key=v'));
var
  I: Integer;
  Pairs: TStringList;
  Connector: TODBCServiceConnector;
  Connection: TDatabaseServiceConnection;
  Raised: string;
begin
  Pairs := TStringList.Create;
  try
    for I := Low(Cases) to High(Cases) do
    begin
      SplitConnectionString(Cases[I].Text, Pairs);
      Pairs.Delimiter := '|';
      Pairs.StrictDelimiter := True;
      CheckEqual(Pairs.DelimitedText, Cases[I].Pairs, 'ODBC connection string ' + Cases[I].Text);
    end;
  finally
    Pairs.Free;
  end;
  { A value the client library would cut at its ";" is refused before any
    driver is asked. }
  Connector := TODBCServiceConnector.Create;
  Connector.ConnectorID := 'Parts';
  Connector.DBConnectionString := 'Driver=SQLite3;Database={/data/a;b.db}';
  Connection := Connector.CreateConnection as TDatabaseServiceConnection;
  Raised := '';
  try
    Connection.Connected := True;
  except
    on E: EDBError do
      Raised := E.Message;
  end;
  Check(Pos('holds a value with ";" (key Database)', Raised) > 0, 'an ODBC value with ";" is refused: ' + Raised);
  Check(not Connection.Connected, 'the refused ODBC connection stays closed');
  Check(Connector.GetCapabilities = capReadRecordsets or capRunStatements or capOpenOnFirstRow,
    'the ODBC connector reads record sets, runs statements and opens on the first row');
  Check(not Connector.SelectsPages, 'an ODBC database reads no pages itself');
  Connection.Free;
  Connector.Free;
end;

procedure TestMonitorSettings;
type
  TCase = record
    Lines: string;
    SQL, HTTP, NoBodies, SOAP, JSON: Boolean;
    MonitorGroups, StatementGroups: LongWord;
  end;
const
  Cases: array[0..3] of TCase = (
    { Three lines: the missing switches are off. }
    (Lines: 'true'#10'TRUE'#10'yes'; SQL: True; HTTP: True; NoBodies: False; SOAP: False; JSON: False;
      MonitorGroups: 0; StatementGroups: 0),
    { The first line that begins with a group's name decides it. }
    (Lines: 'True'#10'False'#10'False'#10'True'#10'True'#10'StatementInfo=True'#10'Statement=False'#10 +
      'connection=true'#10'Prepare=TRUE'#10'Prepare=False';
      SQL: True; HTTP: False; NoBodies: False; SOAP: True; JSON: True;
      MonitorGroups: mgStatement or mgConnection; StatementGroups: sgStatementInfo or sgPrepare),
    { With the SQL switch off the monitor stays silent whatever the groups. }
    (Lines: 'False'#10'True'#10'True'#10'False'#10'False'#10'Connection=True';
      SQL: False; HTTP: True; NoBodies: True; SOAP: False; JSON: False;
      MonitorGroups: mgConnection; StatementGroups: 0),
    (Lines: ''; SQL: False; HTTP: False; NoBodies: False; SOAP: False; JSON: False;
      MonitorGroups: 0; StatementGroups: 0));
var
  FileName, What: string;
  I: Integer;
  F: TStringList;
begin
  FileName := Scratch + PathDelim + 'Monitor.txt';
  for I := Low(Cases) to High(Cases) do
  begin
    What := 'monitor settings case ' + IntToStr(I) + ': ';
    { A file left from the case before must not leak into this one. }
    Vapp.SQLMonitor := True;
    Vapp.HTTPMonitor := True;
    F := TStringList.Create;
    try
      F.Text := Cases[I].Lines;
      F.SaveToFile(FileName);
    finally
      F.Free;
    end;
    Vapp.LoadMonitorSettings(FileName);
    Check(not FileExists(FileName), What + 'the file is deleted');
    if Cases[I].Lines = '' then
    begin
      Check(Vapp.SQLMonitor and Vapp.HTTPMonitor, What + 'an empty file keeps the switches');
      Check(SQLMonitorEnabled and (SQLMonitorMonitorGroups = 0), What + 'the monitor keeps the SQL switch, no groups');
      Continue;
    end;
    Check(Vapp.SQLMonitor = Cases[I].SQL, What + 'SQL');
    Check(Vapp.HTTPMonitor = Cases[I].HTTP, What + 'HTTP');
    Check(Vapp.HTTPMonitorNoBodies = Cases[I].NoBodies, What + 'headers only');
    Check(Vapp.SOAPMonitor = Cases[I].SOAP, What + 'SOAP');
    Check(Vapp.JSONMonitor = Cases[I].JSON, What + 'JSON');
    Check(SQLMonitorEnabled = Cases[I].SQL, What + 'SQL monitor on');
    CheckEqual(IntToHex(SQLMonitorMonitorGroups, 2), IntToHex(Cases[I].MonitorGroups, 2), What + 'monitor groups');
    CheckEqual(IntToHex(SQLMonitorStatementGroups, 2), IntToHex(Cases[I].StatementGroups, 2),
      What + 'statement groups');
  end;
  { No file: nothing changes. }
  Vapp.LoadMonitorSettings(FileName);
  Check(Vapp.SQLMonitor, 'without a file the switches stay');
  Vapp.SQLMonitor := False;
  Vapp.HTTPMonitor := False;
  ApplySQLMonitorSettings(False, nil);
end;

procedure TestVapp;
var
  Binding: TFakeBinding;

  function Handle(const URL, Query: string): Integer;
  begin
    Binding.URL := URL;
    Binding.Query := Query;
    Binding.Body := '';
    Binding.HeaderText := '';
    Binding.HeaderSends := 0;
    Vapp.HandleRequest(Binding);
    Result := Binding.Status;
  end;

begin
  Binding := TFakeBinding.Create;
  try
    Check(Handle('/?cls=test', 'cls=test') = 200, 'test request answered');
    Check((Binding.HeaderSends = 1) and (Binding.Body = ''), 'a test request gets headers only');
    Binding.Host := 'OLD.example:8080';
    Check(Handle('/x', '') = 302, 'forwarded host');
    Check(Pos('location: new.example', Binding.HeaderText) > 0, 'forwarding location: ' + Binding.HeaderText);
    Binding.Host := '';
    Check(Handle('/x?cls=nope', 'cls=nope') = 404, 'an unknown class gets status 404 with the error page');
    Check(Pos('<title>The resource cannot be found</title>', Binding.Body) > 0, 'unknown class error page');
    Check(Pos(UnknownRequestText + '/x?cls=nope', Binding.Body) > 0, 'the message ends with the URL');
    RegisterServerClass('FORM', TCountingServer);
    RegisterServerClass('form', TSecondServer);
    Handle('/x?cls=Form', 'cls=Form');
    CheckEqual(Binding.Body, 'second', 'the newest registration wins');
    RegisterServerClass('*', TSecondServer);
    Handle('/somepage', '');
    CheckEqual(Binding.Body, 'second', 'the "*" entry takes every request');
    Check(Vapp.ServerMode = rmPlugIn, 'a plug-in application type gives the plug-in mode');
    CheckEqual(Vapp.ServerName, 'rttest', 'the server name defaults to the application name');
  finally
    Binding.Free;
  end;
end;

{ What the plug-in host's callbacks were given for one request. }
var
  BlockStatusLine, BlockHeaders, BlockBody: string;
  BlockHeaderSends: Integer;

function BlockServerVariable(ConnID: Pointer; Name: PAnsiChar; Buffer: Pointer; Size: PQWord): LongInt; cdecl;
var
  Value: string;
begin
  Result := 0;
  if StrPas(Name) = 'URL' then
    Value := '/x'
  else
    Exit;
  if Size^ < QWord(Length(Value)) then
    Exit;
  Move(Value[1], Buffer^, Length(Value));
  Size^ := Length(Value);
  Result := 1;
end;

function BlockWriteClient(ConnID: Pointer; Buffer: Pointer; Bytes: PQWord; Reserved: LongWord): LongInt; cdecl;
var
  Text: string;
begin
  SetString(Text, PAnsiChar(Buffer), Bytes^);
  BlockBody := BlockBody + Text;
  Result := 1;
end;

function BlockServerSupport(ConnID: Pointer; Request: LongWord; Buffer: Pointer; Size: PQWord;
  DataType: Pointer): LongInt; cdecl;
begin
  Result := 0;
  if Request <> ControlBlockSendResponseHeader then
    Exit;
  Inc(BlockHeaderSends);
  BlockStatusLine := StrPas(PAnsiChar(Buffer));
  BlockHeaders := StrPas(PAnsiChar(DataType));
  Result := 1;
end;

{ The plug-in host's entry points: a request given as the host's control
  block is answered through the application object, its status line and
  headers through the server-support call, its body through WriteClient. }
procedure TestControlBlockEntry;
var
  Block: TControlBlock;
  Version: TExtensionVersion;

  function Enter(const Query: string): LongWord;
  begin
    FillChar(Block, SizeOf(Block), 0);
    Block.cbSize := SizeOf(Block);
    Block.dwVersion := 1;
    Block.lpszMethod := 'GET';
    Block.lpszQueryString := PAnsiChar(Query);
    Block.lpszPathInfo := '/x';
    Block.GetServerVariable := @BlockServerVariable;
    Block.WriteClient := @BlockWriteClient;
    Block.ServerSupportFunction := @BlockServerSupport;
    BlockStatusLine := '';
    BlockHeaders := '';
    BlockBody := '';
    BlockHeaderSends := 0;
    Result := EntryProc(@Block);
  end;

begin
  CheckEqual(IntToStr(Enter('cls=test')), '1', 'a test request succeeds');
  CheckEqual(BlockStatusLine, '200 OK', 'the test request''s status line');
  Check((BlockHeaderSends = 1) and (BlockBody = ''), 'a test request gets headers only');
  Enter('cls=nope');
  CheckEqual(BlockStatusLine, '404 Not Found', 'an unknown class''s status line');
  CheckEqual(IntToStr(Block.dwHttpStatusCode), '404', 'the status reaches the control block');
  Check(Pos('<title>The resource cannot be found</title>', BlockBody) > 0, 'the error page is the body');
  Check(Pos('Requested URL: </b>/x<', BlockBody) > 0, 'the error page names the URL the host gives');
  CheckEqual(IntToStr(EntryProc(nil)), '0', 'no control block is answered 0');
  CheckEqual(IntToStr(HttpExtensionProc(nil)), '0', 'the ISAPI name answers as EntryProc');
  FillChar(Version, SizeOf(Version), 'x');
  Check(GetExtensionVersion(@Version), 'the extension version is given');
  CheckEqual(StrPas(PAnsiChar(@Version.lpszExtensionDesc[0])), 'SysVapp', 'the extension''s description');
  Check(not GetExtensionVersion(nil), 'no version record, no version');
end;

procedure TestSettingsFile;
var
  Limits: TPostSubmitLimits;
  Settings: TStringList;
  FileName: string;
  PlugIn: TVappPlugIn;
begin
  Limits := TPostSubmitLimits.Create;
  try
    Check(not Limits.IsAllowed('SOAP', 1048576), 'a soap POST of the limit is refused');
    Check(Limits.IsAllowed('soap', 1048575), 'a soap POST under the limit passes');
    Check(Limits.IsAllowed('form', 1048575) and not Limits.IsAllowed('form', 1048576), '"*" limits other kinds');
    Check(Limits.IsAllowed('form', -1), 'an absent length passes');
    Limits.SetLimit('upl', -1);
    Check(not Limits.IsAllowed('upl', 0), 'a negative limit refuses every upload');
  finally
    Limits.Free;
  end;
  Check(IsPathPrefix('shop', '/shop?x=1') and IsPathPrefix('/shop', '/Shop/cart') and IsPathPrefix('shop', 'shop'),
    'folder prefixes');
  Check(not IsPathPrefix('shop', '/shopping') and not IsPathPrefix('', '/shop'), 'not folder prefixes');

  FileName := Catalog.GetRootDirectory + '/rttest.ini';
  Settings := TStringList.Create;
  try
    Settings.Add('[WebForwarding]');
    Settings.Add('old.example=new.example');
    Settings.Add('[VappPlugins]');
    Settings.Add('1=ShopPlugin');
    Settings.Add('2=NoTarget');
    Settings.Add('[ShopPlugin]');
    Settings.Add('Name=Shop');
    Settings.Add('Path=/nonexistent/libshop.so');
    Settings.Add('VirtualFolder=shop');
    Settings.Add('[NoTarget]');
    Settings.Add('Name=Lost');
    Settings.Add('Path=/nonexistent/liblost.so');
    Settings.Add('[PostLimits]');
    Settings.Add('form=oops');
    Settings.Add('soap=10');
    Settings.Add('[Configuration]');
    Settings.Add('BaseURLCount=3');
    Settings.Add('BaseURL1=/second');
    Settings.SaveToFile(FileName);
  finally
    Settings.Free;
  end;
  Catalog.LoadSettingsFile;
  Check(Catalog.PlugInsConfigured, 'plug-ins are configured');
  Check(Catalog.PlugIns.Count = 1, 'a plug-in without host and folder is ignored');
  CheckEqual(Catalog.WebForwarding.Values['old.example'], 'new.example', 'web forwarding');
  PlugIn := Catalog.FindPlugInForRequest('any.host:8080', '/Shop/cart');
  Check((PlugIn <> nil) and (PlugIn.Name = 'Shop'), 'plug-in found by its folder');
  Check(Catalog.FindPlugInForRequest('any.host', '/shopping') = nil, 'no plug-in for another folder');
  Catalog.LoadPlugIns;
  Check(not PlugIn.Loaded and (PlugIn.EntryProc = nil), 'a missing module stays unloaded');
  Check(not Catalog.PostLimits.IsAllowed('form', 0), 'a limit that is no number refuses every POST');
  Check(Catalog.PostLimits.IsAllowed('soap', 9) and not Catalog.PostLimits.IsAllowed('soap', 10), 'soap limit set');
  CheckEqual(Catalog.GetBaseURLs.Text, '/second' + LineEnding, 'base URLs from the settings file only');
  DeleteFile(FileName);
end;

{ The lists the generated catalog units fill: a connector added to
  ServiceConnectors is the run time's catalog's from then on, found by its
  identifier with its type; a database connector's password comes from the
  settings file, only when others may not read it. }
procedure TestCatalogUnits;
var
  SCT: TServiceConnectorType;
  FileName: string;

  function Added(const ID: string): TServiceConnector;
  begin
    Result := TIBOServiceConnector.Create;
    Result.ConnectorType := SCT;
    Result.ConnectorID := ID;
    Check(Catalog.FindConnector(ID) = nil, ID + ': no connector before the catalog units add it');
    _SystemCatalog.Catalog.ServiceConnectors.Add(Result);
    Check(Catalog.FindConnector(ID) = Result, ID + ': a connector the catalog units add is the run time''s');
  end;

begin
  SCT := TIBOConnectorType.Create;
  SCT.ConnectorTypeID := 'IBO';
  _SystemCatalog.Catalog.ServiceConnectorTypes.Add(SCT);
  FileName := Catalog.GetRootDirectory + '/rttest.ini';
  with TStringList.Create do
  try
    Add('[Connector:Orders]');
    Add('Password=s3cret');
    Add('[Connector:Shared]');
    Add('Password=open');
    SaveToFile(FileName);
  finally
    Free;
  end;
  FpChmod(FileName, &600);
  with TDatabaseServiceConnector(Added('Orders')) do
  begin
    Check(ConnectorType = SCT, 'the connector keeps its type');
    CheckEqual(DBPassword, 's3cret', 'the password of the owner''s settings file');
  end;
  FpChmod(FileName, &644);
  CheckEqual(TDatabaseServiceConnector(Added('Shared')).DBPassword, '', 'a password others may read is not taken');
  CheckEqual(TDatabaseServiceConnector(Added('Other')).DBPassword, '', 'no password for a connector without one');
  DeleteFile(FileName);
end;

begin
  if ParamCount < 1 then
  begin
    WriteLn('usage: rttest <scratch folder>');
    Halt(2);
  end;
  Scratch := ExcludeTrailingPathDelimiter(ParamStr(1));
  ForceDirectories(Scratch);
  TestUtilities;
  TestGUIDBytes;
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
  TestMonitorSettings;
  TestODBCConnectionStrings;
  TestJSON;
  TestCatalog;
  TestDebugModules;
  TestSubformParameters;
  TestSettingsFile;
  TestLanguageFiles;
  TestRequests;
  TestResponses;
  TestServers;
  { Before TestVapp, whose server class for "*" takes every request. }
  TestControlBlockEntry;
  TestVapp;
  TestCatalogUnits;
  WriteLn(Checks, ' checks, ', Failures, ' failed');
  if Failures > 0 then
    Halt(1);
end.
