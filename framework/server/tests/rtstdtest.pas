{ Checks of the standard controls' HTML: a table of one-control forms with
  the fragments each must and must not write, then the behaviours a table
  does not show (lookups, option groups per line, the calendar's locale,
  tab buttons, bands, the navigation bar). Usage: rtstdtest. Exit code 0
  when every check holds. }
program rtstdtest;

{$mode objfpc}{$H+}

uses
  cthreads, Classes, SysUtils, Contnrs, rtsupport, rtlocale, rtcontrols, rtcontrolsstd;

var
  Failures: Integer = 0;
  Checks: Integer = 0;
  Logged: TStringList;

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

function Count(const Part, Text: string): Integer;
var
  P: Integer;
begin
  Result := 0;
  P := Pos(Part, Text);
  while P > 0 do
  begin
    Inc(Result);
    P := Pos(Part, Text, P + Length(Part));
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

var
  Row: TRow;

function Desc(const Body: string): string;
begin
  Result := '<?xml version="1.0" encoding="UTF-8"?>' + LineEnding +
    '<brn:object brn:name="F" brn:class="TDoc" Width="100000" Height="100000">' + Body + '</brn:object>';
end;

{ A document made from the description as a request would make it. }
function MakeDocument(const Body, Request: string; out T: TWebDocument): TWebDocument;
var
  Values: TStringList;
begin
  T := TWebDocument.CreateDocument('F', 'F.xml', 'JavaScript');
  CheckEqual(T.LoadTemplate(Desc(Body)), '', 'template reads');
  Values := TStringList.Create;
  try
    Values.Text := Request;
    Result := TWebDocument.CreateDocument('F', 'F.xml', 'JavaScript');
    Result.LoadFromTemplate(T, Values);
  finally
    Values.Free;
  end;
  Result.MainValues := Row;
end;

function RenderDocument(D: TWebDocument): string;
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

function Render(const Body: string; const Bound: string = ''): string;
var
  T, D: TWebDocument;
begin
  D := MakeDocument(Body, '', T);
  try
    if Bound <> '' then
      D.FindControl(Bound).Bound := True;
    Result := RenderDocument(D);
  finally
    D.Free;
    T.Free;
  end;
end;

function FieldKind(Control: TWebControl): Integer;
begin
  if SameText(Control.DataField, 'Link') or SameText(Control.DataField, 'BadLink') then
    Result := FieldKindHyperLink
  else if SameText(Control.DataField, 'Photo') then
    Result := 19
  else
    Result := 1;
end;

function BlobAddress(Control: TWebControl): string;
begin
  Result := '?cls=Blob&ds=Items&cn=Photo&kn=ID&kv=7';
end;

procedure TestControlTable;
type
  TControlCase = record
    Name, Body, Bound: string;
    Wanted: array[0..2] of string;
    Unwanted: string;
  end;
const
  Box = ' Left="2650" Top="2650" Width="26500" Height="5300"';
  Cases: array[0..30] of TControlCase = (
    (Name: 'default button'; Body: '<brn:object brn:name="B" brn:class="Button" Default="True" Caption="''Go''"' + Box + '/>';
     Bound: ''; Wanted: ('type="submit" value="Go"', 'id="F_BButton"', ''); Unwanted: 'text-align'),
    (Name: 'plain button, left'; Body: '<brn:object brn:name="B" brn:class="Button" Alignment="taLeftJustify"' + Box + '/>';
     Bound: ''; Wanted: ('type="button"', 'text-align:left;', ''); Unwanted: 'submit'),
    (Name: 'legacy button name'; Body: '<brn:object brn:name="B" brn:class="TWebButton"' + Box + '/>';
     Bound: ''; Wanted: ('type="button"', '', ''); Unwanted: ''),
    (Name: 'check box'; Body: '<brn:object brn:name="C" brn:class="CheckBox" Checked="True" Caption="''Yes''"' + Box + '/>';
     Bound: ''; Wanted: ('type="checkbox"', 'checked="checked"', 'id="F_CCAP" style="height:20px;overflow:hidden">Yes</span>');
     Unwanted: 'radio'),
    (Name: 'check box bound to a field'; Body: '<brn:object brn:name="C" brn:class="CheckBox" Checked="True" DataField="Off"' + Box + '/>';
     Bound: 'C'; Wanted: ('type="checkbox"', '', ''); Unwanted: 'checked='),
    (Name: 'option button'; Body: '<brn:object brn:name="O" brn:class="TWebRadioButton"' + Box + '/>';
     Bound: ''; Wanted: ('type="radio"', 'name="F_F_0"', 'id="F_ORDB"'); Unwanted: 'checked='),
    (Name: 'label escapes its field'; Body: '<brn:object brn:name="L" brn:class="TextLabel" DataField="Evil"' + Box + '/>';
     Bound: 'L'; Wanted: ('&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;</div>', '', ''); Unwanted: '<script>'),
    (Name: 'label on a hyperlink field'; Body: '<brn:object brn:name="L" brn:class="TextLabel" DataField="Link"' + Box + '/>';
     Bound: 'L'; Wanted: ('<a class="HijaxLink" href="/orders?id=7">', '>Orders</div>', '</a>'); Unwanted: ''),
    (Name: 'label on a script link'; Body: '<brn:object brn:name="L" brn:class="TextLabel" DataField="BadLink"' + Box + '/>';
     Bound: 'L'; Wanted: ('>Click</div>', '', ''); Unwanted: '<a '),
    (Name: 'disabled label with a hint'; Body: '<brn:object brn:name="L" brn:class="TextLabel" Enabled="False" Hint="''a&quot;b''" Caption="''x&lt;''"' + Box + '/>';
     Bound: ''; Wanted: (';"  disabled="disabled" title="a&quot;b" >x&lt;</div>', '', ''); Unwanted: ''),
    (Name: 'label linking outside'; Body: '<brn:object brn:name="L" brn:class="TextLabel" Hyperlink="''http://example.org/a''" Caption="''A''"' + Box + '/>';
     Bound: ''; Wanted: ('<a href="http://example.org/a">', '', ''); Unwanted: 'HijaxLink'),
    (Name: 'rich text label'; Body: '<brn:object brn:name="L" brn:class="TextLabel" Caption="''go here &lt;now&gt;''"' +
       ' RichTextFormat="''H(3:7:http~//x:Self~_),S(3:7:T=B),#1A2B''"' + Box + '/>';
     Bound: ''; Wanted: ('>go <a target="_blank" href="http://x"><span style="font-style:normal;font-weight:bolder;',
       'text-decoration:none">here</span></a> &lt;now&gt;</div>', ''); Unwanted: '<now>'),
    (Name: 'rich text label with a script link'; Body: '<brn:object brn:name="L" brn:class="TextLabel" Caption="''go''"' +
       ' RichTextFormat="''H(0:2:java&#9;script~alert(1):Self~_),S(0:2:T=B)''"' + Box + '/>';
     Bound: ''; Wanted: (' href=""><span', '', ''); Unwanted: 'script'),
    (Name: 'bound rich text label shows its field escaped'; Body: '<brn:object brn:name="L" brn:class="TextLabel" DataField="Evil"' +
       ' Caption="''go''" RichTextFormat="''S(0:2:T=B)''"' + Box + '/>';
     Bound: 'L'; Wanted: ('&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;</div>', '', ''); Unwanted: 'bolder'),
    (Name: 'auto-sized wrapping label in a flow'; Body: '<brn:object brn:name="P" brn:class="Container" Layout="lFlow"' + Box +
       '><brn:object brn:name="L" brn:class="TextLabel" AutoSize="True" WordWrap="True" Width="26500" Height="7950"/></brn:object>';
     Bound: ''; Wanted: ('width:100px;z-Index', 'white-space:normal', ''); Unwanted: 'height:30px'),
    (Name: 'single-line edit'; Body: '<brn:object brn:name="E" brn:class="TextEdit" MaxLength="10" DataField="Evil"' + Box + '/>';
     Bound: 'E'; Wanted: ('maxlength="10"', 'type="text"', 'value="&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"');
     Unwanted: '<script>'),
    (Name: 'multi-line edit'; Body: '<brn:object brn:name="E" brn:class="TWebMemo" MultiLine="True" WordWrap="True" MaxLength="10" DataField="Evil"' + Box + '/>';
     Bound: 'E'; Wanted: ('<textarea id="F_EEdit"', ' wrap="soft" ', '&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;</textarea>');
     Unwanted: 'maxlength'),
    (Name: 'password edit'; Body: '<brn:object brn:name="E" brn:class="TextEdit" IsPassword="True" ReadOnly="True"' + Box + '/>';
     Bound: ''; Wanted: ('type="password"', 'readonly="readonly"', ''); Unwanted: 'type="text"'),
    (Name: 'list box'; Body: '<brn:object brn:name="L" brn:class="ListBox"' + Box +
       '><Items.Strings><i>''a&lt;b''</i><i>''''</i></Items.Strings></brn:object>';
     Bound: ''; Wanted: ('itemvalue="a&lt;b">a&lt;b</li>', 'height:8pt;', 'tabindex="0"'); Unwanted: 'a<b'),
    (Name: 'drop-down list combo'; Body: '<brn:object brn:name="C" brn:class="ComboBox" Style="csDropDownList"' + Box +
       '><brn:object brn:name="CE" brn:class="ComboInplaceEdit"' + Box + '/></brn:object>';
     Bound: ''; Wanted: ('readonly="readonly"', 'tabindex="0"', ''); Unwanted: ''),
    (Name: 'disabled combo disables its parts'; Body: '<brn:object brn:name="C" brn:class="ComboBox" Enabled="False"' + Box +
       '><brn:object brn:name="CB" brn:class="ComboInplaceButton"' + Box + '/></brn:object>';
     Bound: ''; Wanted: ('disabled="disabled"', '', ''); Unwanted: ''),
    (Name: 'calendar'; Body: '<brn:object brn:name="K" brn:class="Calendar" Width="74200" Height="31800"/>';
     Bound: ''; Wanted: ('id="F_KDay1"', 'id="F_KDay42"', 'top:0px;width:100%;height:20px'); Unwanted: 'F_KDay43'),
    (Name: 'calendar cells'; Body: '<brn:object brn:name="K" brn:class="Calendar" Width="74200" Height="31800"/>';
     Bound: ''; Wanted: ('width:40px;height:16px', '', ''); Unwanted: ''),
    (Name: 'tab control'; Body: '<brn:object brn:name="T" brn:class="TWebPageControl"' + Box +
       '><brn:object brn:name="S" brn:class="TabSheet"' + Box + '/></brn:object>';
     Bound: ''; Wanted: ('id="F_S"', 'z-Index:1;', ''); Unwanted: ''),
    (Name: 'sub-form without its document'; Body: '<brn:object brn:name="S" brn:class="Container"' + Box + '/>';
     Bound: ''; Wanted: ('id="F_S"', '', ''); Unwanted: ''),
    (Name: 'disabled uploader'; Body: '<brn:object brn:name="U" brn:class="FileUploader" Enabled="False"' + Box + '/>';
     Bound: ''; Wanted: (' DISABLED="disabled" ', 'name="BRN$CTRL_NAME" id="BRN$CTRL_NAME" value="U"', 'enctype="multipart/form-data"');
     Unwanted: ''),
    (Name: 'relative picture'; Body: '<brn:object brn:name="I" brn:class="Image" Picture="''pic.png''" Hint="''a&quot;b''"' + Box + '/>';
     Bound: ''; Wanted: ('src="/pic.png?cls=res&amp;xid=', 'Width:100px;Height:20px;', 'alt="a&quot;b"'); Unwanted: ''),
    (Name: 'absolute picture, not stretched'; Body: '<brn:object brn:name="I" brn:class="Image" Stretch="False" Picture="''http://x.org/p.gif''"' + Box + '/>';
     Bound: ''; Wanted: ('src="http://x.org/p.gif"', '', ''); Unwanted: 'Width:'),
    (Name: 'picture of a blob field'; Body: '<brn:object brn:name="I" brn:class="Image" DataField="Photo"' + Box + '/>';
     Bound: 'I'; Wanted: ('src="/?cls=Blob&amp;ds=Items&amp;cn=Photo&amp;kn=ID&amp;kv=7&amp;sid="', '', ''); Unwanted: ''),
    (Name: 'movie keeps its box'; Body: '<brn:object brn:name="M" brn:class="TFlash" Source="''m.swf''"' + Box + '/>';
     Bound: ''; Wanted: ('<object  id="F_M"  style="', '<embed id="M" src="/m.swf?cls=Res"', 'width="100px" height="20px"'); Unwanted: ''),
    (Name: 'page break writes nothing'; Body: '<brn:object brn:name="P" brn:class="PageBreak"' + Box + '/>';
     Bound: ''; Wanted: ('', '', ''); Unwanted: 'F_P'));
var
  I, J: Integer;
  Html: string;
begin
  for I := 0 to High(Cases) do
  begin
    Html := Render(Cases[I].Body, Cases[I].Bound);
    for J := 0 to 2 do
      if Cases[I].Wanted[J] <> '' then
        Check(Pos(Cases[I].Wanted[J], Html) > 0, Cases[I].Name + ': "' + Cases[I].Wanted[J] + '" in ' + Html);
    if Cases[I].Unwanted <> '' then
      Check(Pos(Cases[I].Unwanted, Html) = 0, Cases[I].Name + ': no "' + Cases[I].Unwanted + '" in ' + Html);
  end;
end;

procedure TestCaptionLines;
var
  T, D: TWebDocument;
  Html: string;
begin
  D := MakeDocument('<brn:object brn:name="C" brn:class="CheckBox"/>', '', T);
  try
    D.FindControl('C').Caption := 'one'#13#10'two<';
    Html := RenderDocument(D);
    Check(Pos('>one<br>two&lt;</span>', Html) > 0, 'two-line caption has one <br>: ' + Html);
  finally
    D.Free;
    T.Free;
  end;
end;

procedure TestOptionGroups;
var
  T, D: TWebDocument;
  O1, O2: OptionButton;
begin
  D := MakeDocument('<brn:object brn:name="Detail" brn:class="Band"><brn:object brn:name="P" brn:class="Container">' +
    '<brn:object brn:name="O1" brn:class="OptionButton"/><brn:object brn:name="O2" brn:class="OptionButton"/>' +
    '</brn:object></brn:object>', 'ins=Inst', T);
  try
    O1 := D.FindControl('O1') as OptionButton;
    O2 := D.FindControl('O2') as OptionButton;
    D.BandsPrinted[btDetail] := 1;
    CheckEqual(O1.GroupName, 'Inst_P_1', 'group name of the first line');
    CheckEqual(O2.GroupName, O1.GroupName, 'one group per container and line');
    D.BandsPrinted[btDetail] := 2;
    CheckEqual(O2.GroupName, 'Inst_P_2', 'the next line has its own group');
  finally
    D.Free;
    T.Free;
  end;
end;

var
  LookupRows: Integer;
  LookupFailsAt: Integer;

procedure FakeLookup(Combo: ComboBox; Values, Texts: TStrings; MaxRecords: Integer);
var
  I: Integer;
begin
  if not SameText(Combo.LookupDataSource, 'Customers') then
    raise Exception.Create('no data source "' + Combo.LookupDataSource + '"');
  for I := 1 to LookupRows do
  begin
    if (MaxRecords >= 0) and (Values.Count >= MaxRecords) then
      Break;
    if I = LookupFailsAt then
      raise Exception.Create('connection lost');
    Values.Add(IntToStr(I));
    Texts.AddObject('<Name ' + IntToStr(I) + '>', TObject(PtrInt(Values.Count - 1)));
  end;
end;

procedure CaptureLog(const Text: string);
begin
  Logged.Add(Text);
end;

procedure TestLookups;
type
  TLookupCase = record
    Source: string;
    MaxRecords, FailsAt, Items: Integer;
    Logs: Boolean;
  end;
const
  Cases: array[0..4] of TLookupCase = (
    (Source: 'Customers'; MaxRecords: 50; FailsAt: 0; Items: 50; Logs: False),
    (Source: 'Customers'; MaxRecords: -1; FailsAt: 0; Items: 100; Logs: False),
    (Source: 'Customers'; MaxRecords: 0; FailsAt: 0; Items: 0; Logs: False),
    (Source: 'Customers'; MaxRecords: 50; FailsAt: 4; Items: 3; Logs: True),
    (Source: 'Missing'; MaxRecords: 50; FailsAt: 0; Items: 0; Logs: True));
var
  I: Integer;
  Html: string;
begin
  ComboLookupHook := @FakeLookup;
  StdControlLog := @CaptureLog;
  LookupRows := 100;
  for I := 0 to High(Cases) do
  begin
    LookupFailsAt := Cases[I].FailsAt;
    Logged.Clear;
    Html := Render('<brn:object brn:name="C" brn:class="ComboBox" LookupDataSource="''' + Cases[I].Source +
      '''" LookupDataField="''ID''" LookupTextField="''Name''" LookupMaxRecords="' + IntToStr(Cases[I].MaxRecords) +
      '"><brn:object brn:name="PL" brn:class="PopupListbox"/></brn:object>');
    Check(Count('<li ', Html) = Cases[I].Items, 'lookup case ' + IntToStr(I) + ': ' + IntToStr(Count('<li ', Html)) +
      ' items');
    Check(Pos('</ul>', Html) > 0, 'lookup case ' + IntToStr(I) + ': page written');
    Check((Logged.Count > 0) = Cases[I].Logs, 'lookup case ' + IntToStr(I) + ': log line ' + Logged.Text);
    if Cases[I].Items > 0 then
      Check(Pos('itemvalue="1">&lt;Name 1&gt;</li>', Html) > 0, 'lookup case ' + IntToStr(I) + ': value and text');
  end;
  ComboLookupHook := nil;
  StdControlLog := nil;
end;

var
  MondayLocale, BareLocale, DottedLocale: TLocaleInfo;

function FindTestLocale(const Name: string): TLocaleInfo;
begin
  if Name = 'monday' then
    Exit(MondayLocale);
  if Name = 'bare' then
    Exit(BareLocale);
  if Name = 'dotted' then
    Exit(DottedLocale);
  Result := nil;
end;

procedure TestCalendarNames;
type
  TNameCase = record
    Locale, First, Last, Today: string;
  end;
const
  Names: array[0..6] of string = ('Su', 'Mo', 'Tu', 'We', 'Th', 'Fr', 'Sa');
  Cases: array[0..2] of TNameCase = (
    (Locale: ''; First: '>S</div>'; Last: '>S</div>'; Today: '>Today</div>'),
    (Locale: 'monday'; First: '>Mo</div>'; Last: '>Su</div>'; Today: '>Heute</div>'),
    (Locale: 'bare'; First: '>M</div>'; Last: '>S</div>'; Today: '>Today</div>'));
var
  I, P1, P2: Integer;
  T, D: TWebDocument;
  Html, Days: string;
begin
  MondayLocale := TLocaleInfo.Create;
  BareLocale := TLocaleInfo.Create;
  for I := 0 to 6 do
  begin
    MondayLocale.DateTimeLocale.ShortDays[I] := Names[I];
    BareLocale.DateTimeLocale.ShortDays[I] := '';
  end;
  MondayLocale.DateTimeLocale.FirstDayOfTheWeek := 1;
  MondayLocale.DateTimeLocale.TodayName := 'Heute';
  BareLocale.DateTimeLocale.FirstDayOfTheWeek := 1;
  BareLocale.DateTimeLocale.TodayName := '';
  LocaleResolver := @FindTestLocale;
  try
    for I := 0 to High(Cases) do
    begin
      D := MakeDocument('<brn:object brn:name="K" brn:class="Calendar" Width="74200" Height="42400">' +
        '<brn:object brn:name="H" brn:class="CalendarHeader" Width="74200" Height="5300"/>' +
        '<brn:object brn:name="N" brn:class="CalendarDayNames" Width="74200" Height="5300"/>' +
        '<brn:object brn:name="Y" brn:class="CalendarDayToday" Width="74200" Height="5300"/></brn:object>',
        'loc=' + Cases[I].Locale, T);
      try
        Html := RenderDocument(D);
      finally
        D.Free;
        T.Free;
      end;
      P1 := Pos('vertical-align:middle">', Html);
      P2 := Pos('<div style="position:absolute;left:0px;top:0px;width:100%;height:100%;">', Html);
      Days := Copy(Html, P1, P2 - P1);
      Check(Pos('vertical-align:middle"' + Cases[I].First, Days) = Pos('vertical-align:middle">', Days),
        'calendar case ' + IntToStr(I) + ' starts with ' + Cases[I].First + ': ' + Days);
      Check(Count('</div>', Days) >= 7, 'calendar case ' + IntToStr(I) + ': seven names');
      Check(Pos(Cases[I].Today, Html) > 0, 'calendar case ' + IntToStr(I) + ': today text');
      { The first row starts below the header and the day names. }
      Check(Pos('top:40px;width:100%;height:', Html) > 0, 'calendar case ' + IntToStr(I) + ': first row');
    end;
  finally
    LocaleResolver := nil;
    MondayLocale.Free;
    BareLocale.Free;
  end;
end;

procedure TestDateEditor;
type
  TDateCase = record
    Format, Mode, Field, Locale, Wanted: string;
  end;
const
  { Due holds Thursday 5 March 2026, 14:07:09. }
  Cases: array[0..9] of TDateCase = (
    (Format: 'dfLong'; Mode: 'eDate'; Field: 'Due'; Locale: ''; Wanted: 'Thursday, 5 Mar 2026'),
    (Format: 'dfMedium'; Mode: 'eDate'; Field: 'Due'; Locale: ''; Wanted: '5 Mar 2026'),
    (Format: 'DFSHORT'; Mode: 'eDate'; Field: 'Due'; Locale: ''; Wanted: '5/3/2026'),
    (Format: 'dfShortMMDDYYYY'; Mode: 'eDate'; Field: 'Due'; Locale: ''; Wanted: '3/5/2026'),
    (Format: 'dfShort'; Mode: 'eTime'; Field: 'Due'; Locale: ''; Wanted: '14:07'),
    (Format: 'dfMedium'; Mode: 'eTimeStamp'; Field: 'Due'; Locale: ''; Wanted: '5 Mar 2026 02:07 PM'),
    (Format: 'yyyy"."mm"."dd'; Mode: 'eDate'; Field: 'Due'; Locale: ''; Wanted: '2026.03.05'),
    (Format: 'dfMedium'; Mode: 'eDate'; Field: 'Due'; Locale: 'dotted'; Wanted: '05.03.2026'),
    (Format: 'dfMedium'; Mode: 'eDate'; Field: 'Evil'; Locale: '';
     Wanted: '&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;'),
    (Format: 'dfMedium'; Mode: 'eDate'; Field: 'Never'; Locale: ''; Wanted: ''));
var
  I: Integer;
  T, D: TWebDocument;
  Html: string;
begin
  DottedLocale := TLocaleInfo.Create;
  DottedLocale.DateTimeLocale.DatePatterns[1] := 'dd.MM.yyyy';
  DottedLocale.DateTimeLocale.TimePatterns[1] := 'HH:mm';
  LocaleResolver := @FindTestLocale;
  try
    for I := 0 to High(Cases) do
    begin
      D := MakeDocument('<brn:object brn:name="E" brn:class="DateTimeEdit" DataField="' + Cases[I].Field +
        '" Format="''' + StringReplace(Cases[I].Format, '"', '&quot;', [rfReplaceAll]) + '''" Mode="' +
        Cases[I].Mode + '" Width="26500" Height="5300"><brn:object brn:name="EE" brn:class="DateTimeInplaceEdit"' +
        ' Width="21200" Height="5300"/></brn:object>', 'loc=' + Cases[I].Locale, T);
      try
        D.FindControl('E').Bound := True;
        Html := RenderDocument(D);
      finally
        D.Free;
        T.Free;
      end;
      Check(Pos('id="F_EEEdit"', Html) > 0, 'date case ' + IntToStr(I) + ': the editor part is written');
      Check(Pos(' value="' + Cases[I].Wanted + '" ', Html) > 0,
        'date case ' + IntToStr(I) + ': value "' + Cases[I].Wanted + '" in ' + Html);
    end;
  finally
    LocaleResolver := nil;
    DottedLocale.Free;
  end;
end;

procedure TestTabButtonMoves;
var
  T, D: TWebDocument;
  B: TWebControl;
begin
  D := MakeDocument('<brn:object brn:name="T" brn:class="TabControl" Color="255">' +
    '<brn:object brn:name="S" brn:class="TabSheet"><brn:object brn:name="B" brn:class="TabButton" Color="clNone"/>' +
    '</brn:object></brn:object>', '', T);
  try
    B := D.FindControl('B');
    Check((B <> nil) and (B.Parent = D.FindControl('T')), 'tab button moved into the tab control');
    Check(B.Color = 255, 'tab button takes the tab control''s colour');
  finally
    D.Free;
    T.Free;
  end;
end;

var
  RowCount: Integer;

procedure RepeaterRows(R: Repeater; Rows: TFPObjectList);
var
  I: Integer;
begin
  for I := 1 to RowCount do
    Rows.Add(TRow.Create(['Item=Item <' + IntToStr(I) + '>']));
end;

procedure TestRepeater;
type
  TRepeatCase = record
    MaxRepeats, Available, Shown: Integer;
  end;
const
  Cases: array[0..4] of TRepeatCase = ((MaxRepeats: 0; Available: 10; Shown: 10),
    (MaxRepeats: -5; Available: 10; Shown: 10), (MaxRepeats: 3; Available: 10; Shown: 3),
    (MaxRepeats: 3; Available: 2; Shown: 2), (MaxRepeats: 1; Available: 0; Shown: 0));
var
  R: Repeater;
  I: Integer;
  Html: string;
begin
  R := Repeater.Create;
  try
    for I := 0 to High(Cases) do
    begin
      R.MaxRepeats := Cases[I].MaxRepeats;
      Check(R.RepeatCount(Cases[I].Available) = Cases[I].Shown, 'repeat case ' + IntToStr(I));
    end;
  finally
    R.Free;
  end;
  RowCount := 0;
  Html := Render('<brn:object brn:name="R" brn:class="Repeater" MaxRepeats="-1"><brn:object brn:name="L" ' +
    'brn:class="TextLabel"/></brn:object>');
  Check(Pos('<div  id="F_R"  style="display:none">'#13'<div  id="F_R_Container"  style="display:none">'#13 +
    '</div>'#13'</div>', Html) > 0, 'a repeater without rows writes two hidden divisions: ' + Html);
  for I := 0 to High(Cases) do
  begin
    RowCount := Cases[I].Available;
    Html := Render('<brn:object brn:name="Detail" brn:class="Band"><brn:object brn:name="R" brn:class="Repeater" ' +
      'Width="26500" Height="5300" MaxRepeats="' + IntToStr(Cases[I].MaxRepeats) + '">' +
      '<brn:object brn:name="L" brn:class="TextLabel" DataField="Item"/></brn:object></brn:object>');
    Check(Count('>Item &lt;', Html) = Cases[I].Shown, 'repeat case ' + IntToStr(I) + ' renders ' +
      IntToStr(Count('>Item &lt;', Html)) + ' rows: ' + Html);
    if Cases[I].Shown >= 2 then
      Check((Pos('id="F_L"', Html) > 0) and (Pos('id="F_L__2"', Html) > 0) and
        (Pos('>Item &lt;2&gt;</div>', Html) > 0), 'repeat case ' + IntToStr(I) + ': rows numbered: ' + Html);
  end;
  RowCount := 0;
end;

{ Whether the division around a band's own is hidden. }
function WrappedHidden(const Html, Id: string): Boolean;
var
  P: Integer;
  Before: string;
begin
  P := Pos('<div  id="' + Id + '"', Html);
  Before := Copy(Html, 1, P - 1);
  Before := Copy(Before, LastDelimiter('<', Copy(Before, 1, Length(Before) - 1)), MaxInt);
  Result := (P > 0) and (Pos('display:none;', Before) > 0);
end;

procedure RecordFields(Document: TWebDocument; Fields: TStrings);
begin
  Fields.Add('ID=7');
  Fields.Add('NAME=A&B "c" é');
  Fields.Add('PHOTO=' + #1 + '?cls=Blob&ds=T');
end;

procedure TestRecordFields;
var
  T, D: TWebDocument;
  Html: string;
  B: Band;
begin
  RecordFieldsHook := @RecordFields;
  D := MakeDocument('<brn:object brn:name="Detail" brn:class="Band" Width="26500" Height="5300"/>',
    'ViewMode=vmContinuousEditable', T);
  try
    D.DataSource := 'T';
    D.ViewMode := vmContinuousEditable;
    Html := RenderDocument(D);
    Check(Pos('<input  id="F_DetailID"  type="hidden" value="7"/>'#13'<input  id="F_DetailNAME"  type="hidden" ' +
      'value="A%26B%20%22c%22%20%C3%A9"/>'#13'<input  id="F_DetailPHOTO"  type="hidden" value="?cls=Blob&amp;ds=T"/>' +
      #13'<div', Html) > 0, 'hidden fields of the record before the detail band: ' + Html);
    B := D.FindControl('Detail') as Band;
    B.BlankRecord := True;
    Html := RenderDocument(D);
    Check((Pos('type="hidden"', Html) = 0) and (Pos('<div style="display:none;', Html) > 0),
      'a blank record is hidden without fields: ' + Html);
    D.ViewMode := vmContinuous;
    B.BlankRecord := False;
    Check(Pos('type="hidden"', RenderDocument(D)) = 0, 'no fields outside an editable form');
  finally
    RecordFieldsHook := nil;
    D.Free;
    T.Free;
  end;
end;

procedure TestBands;
type
  TBandCase = record
    Request: string;
    HeaderHidden: Boolean;
  end;
const
  Cases: array[0..2] of TBandCase = ((Request: 'CE=True'; HeaderHidden: True), (Request: 'CE=true';
    HeaderHidden: True), (Request: 'CE=False'; HeaderHidden: False));
var
  I: Integer;
  T, D: TWebDocument;
  Html: string;
begin
  for I := 0 to High(Cases) do
  begin
    D := MakeDocument('<brn:object brn:name="PageHeader" brn:class="Band" Width="26500" Height="5300"/>' +
      '<brn:object brn:name="Detail" brn:class="Band" Width="26500" Height="5300"/>', Cases[I].Request, T);
    try
      Html := RenderDocument(D);
      Check(WrappedHidden(Html, 'F_PageHeader') = Cases[I].HeaderHidden, 'band case ' + IntToStr(I) + ': header ' +
        Html);
      Check(not WrappedHidden(Html, 'F_Detail'), 'band case ' + IntToStr(I) + ': detail shown');
    finally
      D.Free;
      T.Free;
    end;
  end;
end;

function NavBody(const Settings: string): string;
begin
  Result := '<brn:object brn:name="PageHeader" brn:class="Band" Width="100000" Height="10000" NavigationBar="''' +
    Settings + '''"><brn:object brn:name="__NavigationPanel" brn:class="Container" Width="100000" Height="10000"/>' +
    '</brn:object>';
end;

procedure TestNavigationBar;
type
  TNavCase = record
    Settings: string;
    Names: string;
  end;
const
  Cases: array[0..4] of TNavCase = (
    (Settings: 'visible:true;Buttons:FirstRecord,Space,NextRecord';
     Names: 'F__HImgSFirstRecord@3@SFirstRecord_Round_FFFFFF.png,F__HImgSNextRecord@38@SNextRecord_Round_FFFFFF.png'),
    (Settings: 'Buttons:FirstRecord'; Names: ''),
    (Settings: 'visible:true;Buttons:Separator,Separator';
     Names: 'F__HImgSSeparator@3@SSeparator_Round_FFFFFF.png,F__HImgSSeparator1@28@SSeparator_Round_FFFFFF.png'),
    { Unknown keys and numbers that do not parse keep what was there. }
    (Settings: 'visible:true;Margin:7px;Colour:1;Margin:abc;Spacing:x;Buttons:Refresh,Refresh;Nothing';
     Names: 'F__HImgSRefresh@8@SRefresh_Round_FFFFFF.png,F__HImgSRefresh1@33@SRefresh_Round_FFFFFF.png'),
    (Settings: 'visible:TRUE;SmallImages:false;Color:255;BorderStyle:bsNone;Buttons:RecordCount,CurrentPage';
     Names: 'F__HImgLRecordCount@2@LRecordCount_Round_FF0000.png,F__HLblLRecordCount@8@,' +
       'F__HImgLCurrentPage@67@LCurrentPage_Round_FF0000.png,F__HEdtLCurrentPage@73@'));
var
  I, J: Integer;
  T, D: TWebDocument;
  Panel, C: TWebControl;
  Got, Picture: string;
begin
  for I := 0 to High(Cases) do
  begin
    D := MakeDocument(NavBody(Cases[I].Settings), '', T);
    try
      Panel := (D.FindControl('PageHeader') as Band).NavigationContainer;
      Got := '';
      if Panel <> nil then
        for J := 0 to Panel.ChildCount - 1 do
        begin
          C := Panel.Children[J];
          Picture := '';
          if C is Image then
            Picture := ExtractFileName(Image(C).Picture);
          if Got <> '' then
            Got := Got + ',';
          Got := Got + C.Name + '@' + IntToStr(MicronsToPixels(C.Left)) + '@' + Picture;
        end;
      CheckEqual(Got, Cases[I].Names, 'navigation case ' + IntToStr(I));
    finally
      D.Free;
      T.Free;
    end;
  end;
end;

procedure TestSlicedBackground;
type
  TSliceCase = record
    Browser: string;
    Version: Integer;
    Wanted, Unwanted: string;
  end;
const
  Names: array[0..8] of string = ('A3', 'B2', 'B3', 'B4', 'C2', 'C3', 'C4', 'D2', 'D4');
  Cases: array[0..2] of TSliceCase = (
    (Browser: 'GK'; Version: 0; Wanted: 'left:10px;top:10px;background-color:#0000FF;'; Unwanted: 'expression'),
    (Browser: 'MS'; Version: 7; Wanted: 'width:expression(parentNode.clientWidth - 20);'; Unwanted: 'right:10px;bottom'),
    (Browser: 'MS'; Version: 8; Wanted: 'right:10px;bottom:10px;'; Unwanted: 'expression'));
var
  Bundle: TImageBundle;
  Obj: TBackgroundObject;
  D: TWebDocument;
  C: Container;
  I, K, P, Last: Integer;
  Html: string;
  InOrder: Boolean;
begin
  Bundle := TImageBundle.Create;
  try
    Obj := TBackgroundObject(Bundle.Images.Add);
    Obj.ImageName := 'frame.png';
    Obj.BundleFileName := 'frame_all.png';
    for I := 0 to High(Names) do
    begin
      Obj := TBackgroundObject(Bundle.Images.Add);
      Obj.ImageName := 'frame.png';
      Obj.SliceName := Names[I];
      Obj.BundleFileName := 'frame_all.png';
      Obj.Width := 10;
      Obj.Height := 10;
      Obj.BackColor := $FF0000;
      if Names[I] = 'A3' then
        Obj.Height := 4;
    end;
    for K := 0 to High(Cases) do
    begin
      D := TWebDocument.CreateDocument('F', 'F.xml', 'JavaScript');
      try
        D.ImageBundle := Bundle;
        D.BrowserName := Cases[K].Browser;
        D.BrowserVersion := Cases[K].Version;
        C := Container.CreateChild(D, 'C');
        C.ControlBackground.BackgroundImage := 'frame.png';
        C.Loaded;
        Html := (C.ControlBackground as ContainerBackground).SlicesHtml;
        Last := 0;
        InOrder := True;
        for I := 0 to 8 do
        begin
          P := Pos('<div id="' + Copy('B2B4A3B3C2C4C3D2D4', 2 * I + 1, 2) + '"', Html);
          InOrder := InOrder and (P > Last);
          Last := P;
        end;
        Check(InOrder, 'slice case ' + IntToStr(K) + ': pieces in order B2 B4 A3 B3 C2 C4 C3 D2 D4: ' + Html);
        Check(Pos(Cases[K].Wanted, Html) > 0, 'slice case ' + IntToStr(K) + ': ' + Cases[K].Wanted + ' in ' + Html);
        Check(Pos(Cases[K].Unwanted, Html) = 0, 'slice case ' + IntToStr(K) + ': no ' + Cases[K].Unwanted);
        Check(Pos('<div id="B3" style="position:absolute;overflow:hidden;top:4px;height:6px;', Html) > 0,
          'slice case ' + IntToStr(K) + ': the top strip below the top piece');
      finally
        D.Free;
      end;
    end;
  finally
    Bundle.Free;
  end;
end;

{ A drop container's second background: the images of its background's
  name with "__Drop", written before its own background, reaching over the
  bordered sides; without such images nothing more is written. }
procedure TestDropBackground;
type
  TDropCase = record
    Image: string;
    Bordered, UsesBackground: Boolean;
    Wanted, Unwanted: string;
  end;
const
  Cases: array[0..3] of TDropCase = (
    (Image: 'menu.png'; Bordered: False; UsesBackground: False;
     Wanted: '_DDropBackground"  style="border:none;line-height:0px;overflow:hidden;cursor:default;background-color:#0000FF;' +
       'position:absolute;left:-1px;top:0px;right:-1px;bottom:-6px;'; Unwanted: 'overflow:visible'),
    (Image: 'menu.png'; Bordered: True; UsesBackground: False;
     Wanted: 'position:absolute;left:-3px;top:-2px;right:-3px;bottom:-8px;'; Unwanted: 'overflow:visible'),
    (Image: 'menu.png'; Bordered: False; UsesBackground: True; Wanted: 'overflow:visible;'; Unwanted: ''),
    (Image: 'plain.png'; Bordered: False; UsesBackground: False; Wanted: '_DBackground"';
     Unwanted: 'DropBackground'));
var
  Bundle: TImageBundle;
  Obj: TBackgroundObject;
  T, D: TWebDocument;
  C: DropContainer;
  Html: string;
  I: Integer;

  procedure AddImage(const Name: string; Color: Integer);
  begin
    Obj := TBackgroundObject(Bundle.Images.Add);
    Obj.ImageName := Name;
    Obj.BundleFileName := 'menu_all.png';
    Obj.Width := 10;
    Obj.Height := 10;
    Obj.BackColor := Color;
  end;

begin
  for I := 0 to High(Cases) do
  begin
    Bundle := TImageBundle.Create;
    T := TWebDocument.CreateDocument('F', 'F.xml', 'JavaScript');
    D := TWebDocument.CreateDocument('F', 'F.xml', 'JavaScript');
    try
      AddImage('menu.png', $00FF00);
      AddImage('plain.png', $00FF00);
      AddImage('menu__Drop.png', $FF0000);
      Obj.OffsetLeft := 1;
      Obj.OffsetRight := 1;
      Obj.OffsetBottom := 6;
      Obj.UseBackground := Cases[I].UsesBackground;
      T.ImageBundle := Bundle;
      D.ImageBundle := Bundle;
      C := DropContainer.CreateChild(T, 'D');
      C.Width := 26500;
      C.Height := 5300;
      C.CanGrow := Yes;
      if Cases[I].Bordered then
      begin
        C.BorderStyle := bsSingle;
        C.BorderWidth := 529;
      end;
      C.ControlBackground.BackgroundImage := Cases[I].Image;
      C.Loaded;
      { A request's copy keeps the drop background of its template. }
      D.LoadFromTemplate(T, nil);
      Html := RenderDocument(D);
      Check(Pos(Cases[I].Wanted, Html) > 0, 'drop case ' + IntToStr(I) + ': ' + Cases[I].Wanted + ' in ' + Html);
      if Cases[I].Unwanted <> '' then
        Check(Pos(Cases[I].Unwanted, Html) = 0, 'drop case ' + IntToStr(I) + ': no ' + Cases[I].Unwanted + ' in ' + Html);
      if Pos('DropBackground', Html) > 0 then
        Check(Pos('_DDropBackground"', Html) < Pos('_DBackground"', Html),
          'drop case ' + IntToStr(I) + ': the drop background comes first: ' + Html);
    finally
      D.Free;
      T.Free;
      Bundle.Free;
    end;
  end;
end;

procedure TestFactoryNames;
const
  Names: array[0..5, 0..1] of string = (('Band', 'Band'), ('TWebRadioButton', 'OptionButton'),
    ('TWebPageControl', 'TabControl'), ('TFlash', 'Flash'), ('TWebLabel', 'TextLabel'), ('FileUploader', 'FileUploader'));
var
  I: Integer;
  C: TWebControl;
begin
  for I := 0 to High(Names) do
  begin
    C := ControlFactory.CreateControl(Names[I, 0]);
    try
      Check((C <> nil) and (C.ClassName = Names[I, 1]), Names[I, 0] + ' makes a ' + Names[I, 1]);
    finally
      C.Free;
    end;
  end;
  C := ControlFactory.CreateControl('Band');
  try
    Check(C is rtcontrolsstd.Band, 'the band of the standard set replaces the base band');
  finally
    C.Free;
  end;
end;

begin
  Logged := TStringList.Create;
  Row := TRow.Create(['Evil=<script>alert("x")</script>', 'Off=0', 'Link=Orders#orders?id=7',
    'BadLink=Click#javascript:alert(1)', 'Photo=x', 'Due=2026-03-05 14:07:09', 'Never=']);
  BoundFieldKind := @FieldKind;
  BoundBlobAddress := @BlobAddress;
  RepeaterRowsHook := @RepeaterRows;
  try
    TestControlTable;
    TestCaptionLines;
    TestOptionGroups;
    TestLookups;
    TestCalendarNames;
    TestDateEditor;
    TestTabButtonMoves;
    TestRepeater;
    TestBands;
    TestRecordFields;
    TestNavigationBar;
    TestSlicedBackground;
    TestDropBackground;
    TestFactoryNames;
  finally
    Row.Free;
    Logged.Free;
  end;
  WriteLn(Checks, ' checks, ', Failures, ' failed');
  if Failures > 0 then
    Halt(1);
end.
