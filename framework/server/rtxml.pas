{ The run time's XML object model: element tree, sections, document, the
  line-oriented text writer and token reader, and the XML forms of the
  serializer's operations. 8-bit text; no character set conversion. }
unit rtxml;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, rtapi, rtos, rtserial, rtdebug;

const
  EndOfInput = #26;
  XsdNamespace = 'http://www.w3.org/2001/XMLSchema';
  XsiNamespace = 'http://www.w3.org/2001/XMLSchema-instance';

type
  EXMLParseError = class(Exception);

  TXMLAttribute = class(TObject)
  public
    Name: string;
    Value: string;
  end;

  TXMLAttributes = class(TSerializable)
  private
    FItems: TList;
    function GetItem(Index: Integer): TXMLAttribute;
  public
    destructor Destroy; override;
    procedure Serialize(S: TSerializer); override;
    procedure DeSerialize(S: TSerializer); override;
    function Count: Integer;
    function Add(const AName, AValue: string): TXMLAttribute;
    procedure Clear;
    property Items[Index: Integer]: TXMLAttribute read GetItem; default;
  end;

  TXMLElement = class;
  TXMLElementClass = class of TXMLElement;

  TXMLElement = class(TSerializer)
  private
    FAttributes: TXMLAttributes;
    FChildren: TList;
    FText: string;
    FName: string;
    FParent: TXMLElement;
    FTyped: Boolean;
    function Matches(Child: TXMLElement; const Key: string; Qualified: Boolean): Boolean;
    procedure ReadListItems(const AName: string; List: TAbstractList; Poly: Boolean);
    procedure WriteListItems(const AName: string; List: TAbstractList; Poly: Boolean);
  protected
    { An encoded element writes its own type attributes and its children's. }
    procedure SetEncoded(Value: Boolean); override;
    { The children FindChildAt would give for 0, 1, ... in one pass. }
    procedure MatchingChildren(const AName: string; Found: TList);
    function NewChild(const AName, AText: string): TXMLElement;
    function FindOrAddChild(const AName: string): TXMLElement;
  public
    constructor Create(const AName: string; AParent: TXMLElement; const AText: string); virtual; overload;
    constructor Create; override; overload;
    destructor Destroy; override;
    procedure Serialize(S: TSerializer); override;
    procedure DeSerialize(S: TSerializer); override;
    function TypeName: string; override;
    function ChildExist(const AName: string): Boolean; override;
    procedure ReadString(const AName: string; var Value: string); override;
    procedure WriteString(const AName, Value: string); override;
    procedure ReadObject(const AName: string; Obj: TObject); override;
    procedure WriteObject(const AName: string; Obj: TObject); override;
    function ReadPolyObject(const AName: string; DefaultClass: TClass): TObject; override;
    procedure WritePolyObject(const AName: string; Obj: TObject); override;
    procedure WriteEncodedArray(const AName: string; List: TAbstractList); override;
    procedure ReadEncodedArray(const AName: string; List: TAbstractList); override;
    procedure ReadList(const AName: string; List: TAbstractList); override;
    procedure WriteList(const AName: string; List: TAbstractList); override;
    procedure ReadPolyList(const AName: string; List: TAbstractList); override;
    procedure WritePolyList(const AName: string; List: TAbstractList); override;
    procedure ReadStrings(const AName: string; Strings: TStrings); override;
    procedure WriteStrings(const AName: string; Strings: TStrings); override;
    procedure WriteEncodedStrings(const AName: string; Strings: TStrings); override;
    procedure ReadEncodedStrings(const AName: string; Strings: TStrings); override;
    procedure ReadChildNames(Strings: TStrings); override;
    procedure ReadNameValues(Strings: TStrings); override;
    procedure Clear; virtual;

    function LocalName: string;
    function FindChild(const AName: string): TXMLElement;
    function FindChildAt(const AName: string; N: Integer): TXMLElement;
    function CountChildren(const AName: string): Integer;
    function GetChild(Index: Integer): TXMLElement;
    function ChildCount: Integer;
    function AttributeCount: Integer;
    function GetAttributeByIndex(Index: Integer): TXMLAttribute;
    function AddChild(const AName, AText: string): TXMLElement;
    function GetChildText(const AName: string): string;
    procedure SetChildText(const AName, AText: string);
    function FindAttribute(const AName: string): TXMLAttribute;
    function GetAttribute(const AName: string): string;
    procedure SetAttribute(const AName, AValue: string);
    procedure ParseAttributes(const Text: string);
    function GetText: string;
    procedure SetText(const AText: string);
    function AddCData(const AText: string): TXMLElement;
    function AddComment(const AText: string): TXMLElement;
    function AsText: string;
    procedure LoadFromText(const AText: string);
    function TypedName(const AName: string; Obj: TObject): string;
    function ChildClass(const AName: string; Default: TClass): TClass;
    { Makes the Children list exist (written with a separate end tag). }
    procedure EnsureChildren;

    property Name: string read FName write FName;
    property Text: string read FText write FText;
    property Parent: TXMLElement read FParent;
    property Typed: Boolean read FTyped write FTyped;
    property Attributes: TXMLAttributes read FAttributes;
  end;

  TXMLCDataSection = class(TXMLElement)
  public
    Raw: Boolean;
    procedure Serialize(S: TSerializer); override;
    procedure DeSerialize(S: TSerializer); override;
  end;

  TXmlCommentSection = class(TXMLElement)
  public
    procedure Serialize(S: TSerializer); override;
    procedure DeSerialize(S: TSerializer); override;
  end;

  TXMLDocument = class(TXMLElement)
  private
    FProlog: TList;
  public
    Encoding: string;
    constructor Create(const RootName: string); reintroduce; overload;
    constructor Create; override; overload;
    procedure Serialize(S: TSerializer); override;
    procedure DeSerialize(S: TSerializer); override;
    procedure Clear; override;
    function PrologCount: Integer;
    function PrologItem(Index: Integer): TXmlCommentSection;
  end;

  TXMLTextSerializer = class(TSerializer)
  private
    FPendingLine: string;
    FParser: Pointer;
    FToken: string;
  protected
    procedure SetSource(const AText: string);
    { The two sinks: a whole line, and a remainder without a line end. }
    procedure EmitWholeLine(const ALine: string); virtual;
    procedure EmitRemainder(const ARest: string); virtual;
  public
    constructor Create; override;
    destructor Destroy; override;
    procedure Write(const AText: string); override;
    procedure WriteLine(const AText: string); override;
    procedure Flush; override;
    function Token: string; override;
    function NextToken: string; override;
    function RawToken: string; override;
    procedure Error(const Message: string); override;
    procedure Advance;
    procedure Expect(const AText: string);
    function Accept(const AText: string): Boolean;
    procedure SkipProlog;
    { Streaming forms. }
    procedure WriteString(const AName, Value: string); override;
    procedure WriteObject(const AName: string; Obj: TObject); override;
    procedure WriteList(const AName: string; List: TAbstractList); override;
    procedure WriteStrings(const AName: string; Strings: TStrings); override;
    procedure ReadString(const AName: string; var Value: string); override;
    procedure ReadObject(const AName: string; Obj: TObject); override;
  end;

  TXMLStringSerializer = class(TXMLTextSerializer)
  private
    FText: string;
    FUsed: SizeInt;
    FLines: TStringList;
    procedure Append(const Piece: string);
    function GetText: string;
  protected
    procedure EmitWholeLine(const ALine: string); override;
    procedure EmitRemainder(const ARest: string); override;
  public
    destructor Destroy; override;
    procedure SetText(const AText: string);
    property Text: string read GetText;
  end;

  TXMLTextStreamReader = class(TXMLTextSerializer)
  private
    FLines: TStringList;
  public
    constructor Create(Stream: TStream); reintroduce;
    destructor Destroy; override;
    property Lines: TStringList read FLines;
  end;

  TXMLVariantSchema = class(TSerializable)
  private
    FSchemaText: string;
    FElement: TXMLElement;
    procedure SetSchemaText(const Value: string);
    function GetElement: TXMLElement;
  public
    destructor Destroy; override;
    procedure Serialize(S: TSerializer); override;
    procedure DeSerialize(S: TSerializer); override;
    property SchemaText: string read FSchemaText write SetSchemaText;
    property Element: TXMLElement read GetElement;
  end;

function XMLEscape(const Text: string): string;
function XMLUnescape(const Text: string): string;
function IsIdentStart(const Text: string): Boolean;
function StripQuotes(const Text: string): string;

implementation

{ Text helpers }

function XMLEscape(const Text: string): string;
var
  I: Integer;
begin
  if (Pos('&', Text) = 0) and (Pos('<', Text) = 0) and (Pos('>', Text) = 0) then
    Exit(Text);
  Result := '';
  for I := 1 to Length(Text) do
    case Text[I] of
      '&': Result := Result + '&amp;';
      '<': Result := Result + '&lt;';
      '>': Result := Result + '&gt;';
    else
      Result := Result + Text[I];
    end;
end;

function XMLUnescape(const Text: string): string;
const
  Entities: array[0..4] of string = ('&amp;', '&lt;', '&gt;', '&apos;', '&quot;');
  Chars: array[0..4] of Char = ('&', '<', '>', '''', '"');
var
  I, K: Integer;
begin
  Result := Text;
  if Pos('&', Text) = 0 then
    Exit;
  { From the end towards the start: the "&" a replacement leaves lies
    behind the scan and never starts a second replacement. }
  for I := Length(Result) downto 1 do
    if Result[I] = '&' then
      for K := 0 to High(Entities) do
        if Copy(Result, I, Length(Entities[K])) = Entities[K] then
        begin
          Result := Copy(Result, 1, I - 1) + Chars[K] + Copy(Result, I + Length(Entities[K]), MaxInt);
          Break;
        end;
end;

function IsIdentStart(const Text: string): Boolean;
begin
  Result := (Text <> '') and (Text[1] in ['A'..'Z', 'a'..'z', '_']);
end;

function StripQuotes(const Text: string): string;
begin
  Result := Text;
  if (Length(Result) >= 1) and (Result[1] in ['"', '''']) and (Result[Length(Result)] in ['"', '''']) then
    Result := Copy(Result, 2, Length(Result) - 2);
end;

{ Lines of a text, split at CR LF, LF or CR. }
procedure SplitLines(const Text: string; Lines: TStrings);
var
  I, Start: Integer;
begin
  Lines.Clear;
  Start := 1;
  I := 1;
  while I <= Length(Text) do
  begin
    if Text[I] in [#13, #10] then
    begin
      Lines.Add(Copy(Text, Start, I - Start));
      if (Text[I] = #13) and (I < Length(Text)) and (Text[I + 1] = #10) then
        Inc(I);
      Start := I + 1;
    end;
    Inc(I);
  end;
  Lines.Add(Copy(Text, Start, MaxInt));
end;

{ The content of a section token: after the opening marker, before the last
  three characters, without the line breaks right inside the markers. }
function SectionContent(const Token, Opening: string): string;
begin
  Result := Copy(Token, Length(Opening) + 1, Length(Token) - Length(Opening) - 3);
  while (Result <> '') and (Result[1] in [#13, #10]) do
    Delete(Result, 1, 1);
  while (Result <> '') and (Result[Length(Result)] in [#13, #10]) do
    Delete(Result, Length(Result), 1);
end;

{ TXMLAttributes }

destructor TXMLAttributes.Destroy;
begin
  Clear;
  FItems.Free;
  inherited Destroy;
end;

function TXMLAttributes.GetItem(Index: Integer): TXMLAttribute;
begin
  Result := TXMLAttribute(FItems[Index]);
end;

function TXMLAttributes.Count: Integer;
begin
  if FItems = nil then
    Result := 0
  else
    Result := FItems.Count;
end;

function TXMLAttributes.Add(const AName, AValue: string): TXMLAttribute;
begin
  if FItems = nil then
    FItems := TList.Create;
  Result := TXMLAttribute.Create;
  Result.Name := AName;
  Result.Value := AValue;
  FItems.Add(Result);
end;

procedure TXMLAttributes.Clear;
var
  I: Integer;
begin
  if FItems = nil then
    Exit;
  for I := 0 to FItems.Count - 1 do
    TObject(FItems[I]).Free;
  FItems.Clear;
end;

procedure TXMLAttributes.Serialize(S: TSerializer);
var
  I, Sum, Written: Integer;
  A: TXMLAttribute;
  Wrap: Boolean;
begin
  Sum := 0;
  for I := 0 to Count - 1 do
  begin
    A := Items[I];
    if (Pos('xsi:type', A.Name) > 0) and not S.WriteTypes then
      Continue;
    Inc(Sum, Length(A.Name) + Length(A.Value) + 4);
  end;
  Wrap := Sum > 80;
  Written := 0;
  for I := 0 to Count - 1 do
  begin
    A := Items[I];
    if (Pos('xsi:type', A.Name) > 0) and not S.WriteTypes then
      Continue;
    if Wrap and (Written > 0) then
    begin
      S.WriteLine('');
      S.Write(S.Indent + A.Name + '="' + A.Value + '"');
    end
    else
      S.Write(' ' + A.Name + '="' + A.Value + '"');
    Inc(Written);
  end;
end;

procedure TXMLAttributes.DeSerialize(S: TSerializer);
begin
end;

{ TXMLElement }

constructor TXMLElement.Create(const AName: string; AParent: TXMLElement; const AText: string);
var
  P: Integer;
begin
  inherited Create;
  P := Pos(' ', AName);
  if P = 0 then
    FName := AName
  else
  begin
    FName := Copy(AName, 1, P - 1);
    ParseAttributes(Copy(AName, P + 1, MaxInt));
  end;
  FParent := AParent;
  FText := AText;
end;

constructor TXMLElement.Create;
begin
  Create('', nil, '');
end;

destructor TXMLElement.Destroy;
begin
  Clear;
  FreeAndNil(FChildren);
  inherited Destroy;
end;

procedure TXMLElement.Clear;
var
  I: Integer;
begin
  if FChildren <> nil then
  begin
    for I := 0 to FChildren.Count - 1 do
      TObject(FChildren[I]).Free;
    FreeAndNil(FChildren);
  end;
  FreeAndNil(FAttributes);
end;

procedure TXMLElement.EnsureChildren;
begin
  if FChildren = nil then
    FChildren := TList.Create;
end;

function TXMLElement.TypeName: string;
begin
  Result := LocalName;
end;

function TXMLElement.LocalName: string;
var
  P: Integer;
begin
  P := Pos(':', FName);
  if P = 0 then
    Result := FName
  else
    Result := Copy(FName, P + 1, MaxInt);
end;

function TXMLElement.Matches(Child: TXMLElement; const Key: string; Qualified: Boolean): Boolean;
begin
  if Qualified then
    Result := Child.FName = Key
  else
    Result := Child.LocalName = Key;
end;

function TXMLElement.FindChildAt(const AName: string; N: Integer): TXMLElement;
var
  Key: string;
  Qualified: Boolean;
  I: Integer;
begin
  Result := nil;
  if FChildren = nil then
    Exit;
  Key := CutAtBlank(AName);
  Qualified := Pos(':', Key) > 0;
  for I := 0 to FChildren.Count - 1 do
    if Matches(TXMLElement(FChildren[I]), Key, Qualified) then
    begin
      if N = 0 then
        Exit(TXMLElement(FChildren[I]));
      Dec(N);
    end;
end;

procedure TXMLElement.MatchingChildren(const AName: string; Found: TList);
var
  Key: string;
  Qualified: Boolean;
  I: Integer;
begin
  Found.Clear;
  if FChildren = nil then
    Exit;
  Key := CutAtBlank(AName);
  Qualified := Pos(':', Key) > 0;
  for I := 0 to FChildren.Count - 1 do
    if Matches(TXMLElement(FChildren[I]), Key, Qualified) then
      Found.Add(FChildren[I]);
end;

function TXMLElement.FindChild(const AName: string): TXMLElement;
begin
  Result := FindChildAt(AName, 0);
end;

function TXMLElement.CountChildren(const AName: string): Integer;
var
  Key: string;
  Qualified: Boolean;
  I: Integer;
begin
  Result := 0;
  if FChildren = nil then
    Exit;
  Key := CutAtBlank(AName);
  Qualified := Pos(':', Key) > 0;
  for I := 0 to FChildren.Count - 1 do
    if Matches(TXMLElement(FChildren[I]), Key, Qualified) then
      Inc(Result);
end;

function TXMLElement.GetChild(Index: Integer): TXMLElement;
begin
  Result := TXMLElement(FChildren[Index]);
end;

function TXMLElement.ChildCount: Integer;
begin
  if FChildren = nil then
    Result := 0
  else
    Result := FChildren.Count;
end;

function TXMLElement.AttributeCount: Integer;
begin
  if FAttributes = nil then
    Result := 0
  else
    Result := FAttributes.Count;
end;

procedure TXMLElement.SetEncoded(Value: Boolean);
begin
  inherited SetEncoded(Value);
  FTyped := Value;
end;

function TXMLElement.GetAttributeByIndex(Index: Integer): TXMLAttribute;
begin
  Result := FAttributes[Index];
end;

function TXMLElement.NewChild(const AName, AText: string): TXMLElement;
begin
  Result := TXMLElement.Create(AName, Self, AText);
  Result.WriteTypes := WriteTypes;
  EnsureChildren;
  FChildren.Add(Result);
end;

function TXMLElement.AddChild(const AName, AText: string): TXMLElement;
begin
  Result := NewChild(AName, AText);
end;

function TXMLElement.FindOrAddChild(const AName: string): TXMLElement;
begin
  Result := FindChild(AName);
  if Result = nil then
    Result := NewChild(AName, '');
end;

function TXMLElement.GetChildText(const AName: string): string;
var
  Child: TXMLElement;
begin
  Child := FindChild(AName);
  if Child = nil then
    Result := ''
  else
    Result := Child.FText;
end;

procedure TXMLElement.SetChildText(const AName, AText: string);
var
  Child: TXMLElement;
begin
  Child := FindChild(AName);
  if Child = nil then
    NewChild(AName, AText)
  else
    Child.FText := AText;
end;

function TXMLElement.FindAttribute(const AName: string): TXMLAttribute;
var
  I: Integer;
begin
  for I := 0 to AttributeCount - 1 do
    if FAttributes[I].Name = AName then
      Exit(FAttributes[I]);
  Result := nil;
end;

function TXMLElement.GetAttribute(const AName: string): string;
var
  A: TXMLAttribute;
begin
  A := FindAttribute(AName);
  if A = nil then
    Result := ''
  else
    Result := A.Value;
end;

procedure TXMLElement.SetAttribute(const AName, AValue: string);
var
  A: TXMLAttribute;
begin
  A := FindAttribute(AName);
  if A <> nil then
    A.Value := AValue
  else
  begin
    if FAttributes = nil then
      FAttributes := TXMLAttributes.Create;
    FAttributes.Add(AName, AValue);
  end;
end;

procedure TXMLElement.ParseAttributes(const Text: string);
var
  Words: TStringList;
  I, P: Integer;
  Word, AName, AValue, PreviousName: string;
begin
  if Text = '' then
    Exit;
  if FAttributes = nil then
    FAttributes := TXMLAttributes.Create
  else
    FAttributes.Clear;
  Words := TStringList.Create;
  try
    Words.StrictDelimiter := True;
    Words.Delimiter := ' ';
    Words.QuoteChar := #0;
    Words.DelimitedText := Text;
    PreviousName := '';
    for I := 0 to Words.Count - 1 do
    begin
      Word := Words[I];
      if Word = '' then
      begin
        FAttributes.Add(PreviousName, '');
        Continue;
      end;
      P := Pos('=', Word);
      if P = 0 then
      begin
        AName := Word;
        AValue := '';
      end
      else
      begin
        AName := Copy(Word, 1, P - 1);
        AValue := Copy(Word, P + 1, MaxInt);
      end;
      if (Length(AValue) >= 2) and (AValue[1] = '"') and (AValue[Length(AValue)] = '"') then
        AValue := Copy(AValue, 2, Length(AValue) - 2);
      FAttributes.Add(AName, AValue);
      PreviousName := AName;
    end;
  finally
    Words.Free;
  end;
end;

function TXMLElement.GetText: string;
begin
  Result := FText;
end;

procedure TXMLElement.SetText(const AText: string);
begin
  FText := AText;
end;

function TXMLElement.AddCData(const AText: string): TXMLElement;
begin
  Result := TXMLCDataSection.Create('', Self, AText);
  EnsureChildren;
  FChildren.Add(Result);
end;

function TXMLElement.AddComment(const AText: string): TXMLElement;
begin
  Result := TXmlCommentSection.Create('', Self, AText);
  EnsureChildren;
  FChildren.Add(Result);
end;

function TXMLElement.AsText: string;
var
  S: TXMLStringSerializer;
begin
  S := TXMLStringSerializer.Create;
  try
    Serialize(S);
    S.Flush;
    Result := S.Text;
  finally
    S.Free;
  end;
end;

procedure TXMLElement.LoadFromText(const AText: string);
var
  S: TXMLStringSerializer;
begin
  S := TXMLStringSerializer.Create;
  try
    S.SetText(AText);
    DeSerialize(S);
  finally
    S.Free;
  end;
end;

procedure TXMLElement.Serialize(S: TSerializer);
var
  Saved: Boolean;
  I: Integer;
begin
  S.Write(S.Indent + '<' + FName);
  if (FAttributes <> nil) and not S.PlainNames then
  begin
    S.Level := S.Level + 1;
    Saved := S.WriteTypes;
    S.WriteTypes := WriteTypes or FTyped;
    try
      FAttributes.Serialize(S);
    finally
      S.WriteTypes := Saved;
      S.Level := S.Level - 1;
    end;
  end;
  if FChildren <> nil then
  begin
    S.WriteLine('>' + XMLEscape(FText));
    S.Level := S.Level + 1;
    try
      { A value given no element name has no element to be written as:
        "<>" would make the whole text unreadable. }
      for I := 0 to FChildren.Count - 1 do
        if TXMLElement(FChildren[I]).FName <> '' then
          TXMLElement(FChildren[I]).Serialize(S);
    finally
      S.Level := S.Level - 1;
    end;
    S.WriteLine(S.Indent + '</' + FName + '>');
  end
  else if FText <> '' then
    S.WriteLine('>' + XMLEscape(FText) + '</' + FName + '>')
  else
    S.WriteLine(' />');
end;

const
  { The deepest nesting of elements a text may have (as the run time's
    XML data sources). }
  MaxXMLNesting = 500;

threadvar
  GLoadDepth: Integer;

{ A token as an error message quotes it: long ones cut. }
function Quoted(const Token: string): string;
begin
  if Length(Token) > 64 then
    Result := '"' + Copy(Token, 1, 64) + '..."'
  else
    Result := '"' + Token + '"';
end;

procedure SkipInstructions(R: TXMLTextSerializer);
begin
  while R.Token = '<?' do
  begin
    while (R.Token <> '?>') and (R.Token <> EndOfInput) do
      R.Advance;
    if R.Token = '?>' then
      R.Advance;
  end;
end;

procedure RequireToken(R: TXMLTextSerializer; const Expected: string);
begin
  if R.Token <> Expected then
    R.Error('expecting "' + Expected + '" but found ' + Quoted(R.Token));
  R.Advance;
end;

procedure TXMLElement.DeSerialize(S: TSerializer);
var
  R: TXMLTextSerializer;
  I: Integer;
  AName, AValue: string;
  Child: TXMLElement;
begin
  { Elements read each other recursively: the depth is bounded so that a
    small text nested deeply cannot end the thread's stack. }
  Inc(GLoadDepth);
  try
    if not (S is TXMLTextSerializer) then
      Exit;
    R := TXMLTextSerializer(S);
    if GLoadDepth > MaxXMLNesting then
      R.Error(Format('Elements are nested more than %d deep', [MaxXMLNesting]));
    if R.Token = '' then
      R.Advance;
    SkipInstructions(R);
    RequireToken(R, '<');
    if (FName = '') and not IsIdentStart(R.Token) then
      R.Error('Identifier expected.');
    FName := R.Token;
    R.Advance;
    if (R.Token <> '>') and (R.Token <> '/>') then
    begin
      FreeAndNil(FAttributes);
      while (R.Token <> '>') and (R.Token <> '/>') and (R.Token <> EndOfInput) do
      begin
        if not IsIdentStart(R.Token) then
          R.Error('identifier expected.');
        AName := R.Token;
        R.Advance;
        if R.Token <> '=' then
          R.Error('expected "="');
        R.Advance;
        AValue := R.Token;
        if (Length(AValue) >= 2) and (AValue[1] in ['"', '''']) and (AValue[Length(AValue)] = AValue[1]) then
          AValue := Copy(AValue, 2, Length(AValue) - 2);
        if FAttributes = nil then
          FAttributes := TXMLAttributes.Create;
        FAttributes.Add(AName, AValue);
        R.Advance;
      end;
    end;
    if R.Token = '/>' then
    begin
      R.Advance;
      Exit;
    end;
    RequireToken(R, '>');
    { Read again, an element takes the text it reads now. }
    FText := '';
    { Children already there are reused position by position. }
    I := 0;
    SkipInstructions(R);
    while (R.Token <> '</') and (R.Token <> EndOfInput) do
    begin
      if Copy(R.Token, 1, 9) = '<![CDATA[' then
      begin
        Child := TXMLCDataSection.Create('', Self, '');
        EnsureChildren;
        FChildren.Add(Child);
        Child.DeSerialize(R);
        R.Advance;
        Inc(I);
      end
      else if Copy(R.Token, 1, 4) = '<!--' then
      begin
        Child := TXmlCommentSection.Create('', Self, '');
        EnsureChildren;
        FChildren.Add(Child);
        Child.DeSerialize(R);
        R.Advance;
        Inc(I);
      end
      else if R.Token <> '<' then
      begin
        FText := FText + XMLUnescape(R.Token);
        R.Advance;
      end
      else
      begin
        if I >= ChildCount then
          NewChild('', '');
        GetChild(I).DeSerialize(R);
        Inc(I);
      end;
      SkipInstructions(R);
    end;
    EnsureChildren;
    RequireToken(R, '</');
    RequireToken(R, FName);
    RequireToken(R, '>');
  finally
    Dec(GLoadDepth);
  end;
end;

{ Tree forms of the serializer's operations }

function TXMLElement.ChildExist(const AName: string): Boolean;
begin
  Result := FindChild(AName) <> nil;
end;

procedure TXMLElement.ReadString(const AName: string; var Value: string);
begin
  if AName = ListItemName then
    Value := FText
  else
    Value := GetChildText(AName);
end;

procedure TXMLElement.WriteString(const AName, Value: string);
begin
  if Value = NilMark then
    Exit;
  if AName = ListItemName then
    FText := Value
  else
    SetChildText(AName, Value);
end;

procedure TXMLElement.ReadObject(const AName: string; Obj: TObject);
var
  Child: TXMLElement;
begin
  Child := FindChild(AName);
  if (Child <> nil) and (Obj is TSerializable) then
    TSerializable(Obj).DeSerialize(Child);
end;

procedure TXMLElement.WriteObject(const AName: string; Obj: TObject);
begin
  if Obj = nil then
    Exit;
  if Obj is TSerializable then
    TSerializable(Obj).Serialize(FindOrAddChild(AName))
  else
    FindOrAddChild(AName);
end;

{ The value of the attribute Name="..." in Text (the attributes written
  after an element's name), and where it starts; 0 when there is none. }
function AttributeIn(const Text, Name: string; out Value: string): Integer;
var
  Stop: Integer;
begin
  Value := '';
  Result := Pos(' ' + Name + '="', Text);
  if Result = 0 then
    Exit;
  Stop := Result + Length(Name) + 3;
  while (Stop <= Length(Text)) and (Text[Stop] <> '"') do
    Inc(Stop);
  Value := Copy(Text, Result + Length(Name) + 3, Stop - Result - Length(Name) - 3);
end;

function TXMLElement.TypedName(const AName: string; Obj: TObject): string;
var
  Registered, Rest, Declared, Space: string;
  At: Integer;
begin
  Registered := SerializableName(Obj);
  if Registered = '' then
    Exit(AName);
  Result := CutAtBlank(AName);
  Rest := Copy(AName, Length(Result) + 1, MaxInt);
  { The object's own type replaces the declared one; the name's other
    attributes stay. }
  At := AttributeIn(Rest, 'xsi:type', Declared);
  if At > 0 then
    Delete(Rest, At, Length(' xsi:type="') + Length(Declared) + 1);
  Result := Result + ' xsi:type="ns1:' + Registered + '"' + Rest;
  { A name in a namespace of its own names the type in it: the prefix is
    declared there unless the name declares it. }
  if (AttributeIn(Rest, 'xmlns', Space) > 0) and (AttributeIn(Rest, 'xmlns:ns1', Declared) = 0) then
    Result := Result + ' xmlns:ns1="' + Space + '"';
end;

{ The registered class named by the element's "xsi:type", else Default. }
function ClassOfElement(Child: TXMLElement; Default: TClass): TClass;
var
  TypeText: string;
  P: Integer;
begin
  Result := Default;
  if Child = nil then
    Exit;
  TypeText := CutAtBlank(Child.GetAttribute('xsi:type'));
  P := Pos(':', TypeText);
  if P > 0 then
    TypeText := Copy(TypeText, P + 1, MaxInt);
  if TypeText <> '' then
    Result := FindSerializableClass(TypeText, Default);
end;

function TXMLElement.ChildClass(const AName: string; Default: TClass): TClass;
begin
  Result := ClassOfElement(FindChild(AName), Default);
end;

function TXMLElement.ReadPolyObject(const AName: string; DefaultClass: TClass): TObject;
begin
  Result := CreateInstance(ChildClass(AName, DefaultClass));
  ReadObject(AName, Result);
end;

procedure TXMLElement.WritePolyObject(const AName: string; Obj: TObject);
var
  Child: TXMLElement;
begin
  if Obj = nil then
    Exit;
  Child := FindChild(AName);
  if Child = nil then
    Child := NewChild(TypedName(AName, Obj), '');
  Child.Typed := True;
  if Obj is TSerializable then
    TSerializable(Obj).Serialize(Child);
end;

procedure TXMLElement.WriteEncodedArray(const AName: string; List: TAbstractList);
var
  Child, Item: TXMLElement;
  I: Integer;
begin
  Child := FindOrAddChild(AName);
  Child.Clear;
  Child.EnsureChildren;
  for I := 0 to List.Count - 1 do
  begin
    Item := Child.NewChild('item', '');
    List.SerializeItem(ListItemName, I, Item);
  end;
end;

procedure TXMLElement.ReadEncodedArray(const AName: string; List: TAbstractList);
var
  Child: TXMLElement;
  I, Index: Integer;
begin
  List.Clear;
  Child := FindChild(AName);
  if Child = nil then
    Exit;
  for I := 0 to Child.ChildCount - 1 do
  begin
    Index := List.AddNewItem;
    List.DeSerializeItem(ListItemName, Index, Child.GetChild(I));
  end;
end;

{ Appends Obj to List in a new last slot. }
procedure AppendToList(List: TAbstractList; Obj: TObject);
begin
  List.SetCount(List.Count + 1);
  PPointer(List.AddressOf(List.Count - 1))^ := Obj;
end;

{ Reads the children named AName into List, emptied first (its members
  freed); with Poly each item takes the class its own element names, and an
  element naming no class known is passed over. }
procedure TXMLElement.ReadListItems(const AName: string; List: TAbstractList; Poly: Boolean);
var
  Saved: Boolean;
  I: Integer;
  Item: TObject;
  ItemClass: TClass;
  Found: TList;
begin
  Saved := List.FreeOnClear;
  List.FreeOnClear := True;
  try
    List.Clear;
  finally
    List.FreeOnClear := Saved;
  end;
  Found := TList.Create;
  try
    MatchingChildren(AName, Found);
    for I := 0 to Found.Count - 1 do
    begin
      ItemClass := List.MemberClass;
      if Poly then
      begin
        ItemClass := ClassOfElement(TXMLElement(Found[I]), ItemClass);
        if ItemClass = nil then
          Continue;
      end;
      Item := CreateInstance(ItemClass);
      if Item is TSerializable then
        TSerializable(Item).DeSerialize(TXMLElement(Found[I]));
      AppendToList(List, Item);
    end;
  finally
    Found.Free;
  end;
end;

{ Writes List's items into the children named AName, reusing those there
  are and adding the rest; with Poly each element names its item's class. }
procedure TXMLElement.WriteListItems(const AName: string; List: TAbstractList; Poly: Boolean);
var
  I: Integer;
  Child: TXMLElement;
  Found: TList;
begin
  Found := TList.Create;
  try
    MatchingChildren(AName, Found);
    for I := 0 to List.Count - 1 do
    begin
      if I < Found.Count then
        Child := TXMLElement(Found[I])
      else if Poly then
        Child := NewChild(TypedName(AName, List.ObjectAt(I)), '')
      else
        Child := NewChild(AName, '');
      if Poly then
        Child.Typed := True;
      List.SerializeItem(ListItemName, I, Child);
    end;
  finally
    Found.Free;
  end;
end;

procedure TXMLElement.ReadList(const AName: string; List: TAbstractList);
begin
  ReadListItems(AName, List, False);
end;

procedure TXMLElement.WriteList(const AName: string; List: TAbstractList);
begin
  WriteListItems(AName, List, False);
end;

procedure TXMLElement.ReadPolyList(const AName: string; List: TAbstractList);
begin
  ReadListItems(AName, List, True);
end;

procedure TXMLElement.WritePolyList(const AName: string; List: TAbstractList);
begin
  WriteListItems(AName, List, True);
end;

procedure TXMLElement.ReadStrings(const AName: string; Strings: TStrings);
var
  I: Integer;
  Found: TList;
begin
  Strings.Clear;
  Found := TList.Create;
  try
    MatchingChildren(AName, Found);
    for I := 0 to Found.Count - 1 do
      Strings.Add(TXMLElement(Found[I]).FText);
  finally
    Found.Free;
  end;
end;

procedure TXMLElement.WriteStrings(const AName: string; Strings: TStrings);
var
  I: Integer;
  Found: TList;
begin
  Found := TList.Create;
  try
    MatchingChildren(AName, Found);
    for I := 0 to Strings.Count - 1 do
      if I < Found.Count then
        TXMLElement(Found[I]).FText := Strings[I]
      else
        NewChild(AName, Strings[I]);
  finally
    Found.Free;
  end;
end;

procedure TXMLElement.WriteEncodedStrings(const AName: string; Strings: TStrings);
var
  Child: TXMLElement;
  I: Integer;
begin
  Child := FindOrAddChild(AName);
  Child.Clear;
  Child.EnsureChildren;
  for I := 0 to Strings.Count - 1 do
    Child.NewChild('item', Strings[I]);
end;

procedure TXMLElement.ReadEncodedStrings(const AName: string; Strings: TStrings);
var
  Child: TXMLElement;
  I: Integer;
begin
  Strings.Clear;
  Child := FindChild(AName);
  if Child = nil then
    Exit;
  for I := 0 to Child.ChildCount - 1 do
    Strings.Add(Child.GetChild(I).FText);
end;

procedure TXMLElement.ReadChildNames(Strings: TStrings);
var
  I: Integer;
begin
  Strings.Clear;
  for I := 0 to ChildCount - 1 do
    Strings.Add(GetChild(I).FName);
end;

procedure TXMLElement.ReadNameValues(Strings: TStrings);
var
  I: Integer;
begin
  Strings.Clear;
  for I := 0 to ChildCount - 1 do
    Strings.Add(GetChild(I).FName + '=' + GetChild(I).FText);
end;

{ TXMLCDataSection }

procedure TXMLCDataSection.Serialize(S: TSerializer);
var
  Lines: TStringList;
  I: Integer;
begin
  Lines := TStringList.Create;
  try
    SplitLines(FText, Lines);
    if Raw then
    begin
      for I := 0 to Lines.Count - 2 do
        S.WriteLine(Lines[I]);
      S.Write(Lines[Lines.Count - 1]);
      S.Flush;
      Exit;
    end;
    S.WriteLine(S.Indent + '<![CDATA[');
    for I := 0 to Lines.Count - 1 do
      if Lines[I] <> '' then
        S.WriteLine(S.Indent + Lines[I])
      else
        S.WriteLine('');
    S.Flush;
    S.WriteLine(S.Indent + ']]>');
  finally
    Lines.Free;
  end;
end;

procedure TXMLCDataSection.DeSerialize(S: TSerializer);
begin
  FText := SectionContent(S.Token, '<![CDATA[');
end;

{ TXmlCommentSection }

procedure TXmlCommentSection.Serialize(S: TSerializer);
var
  Lines: TStringList;
  I: Integer;
begin
  Lines := TStringList.Create;
  try
    SplitLines(FText, Lines);
    S.WriteLine(S.Indent + '<!--');
    for I := 0 to Lines.Count - 1 do
      S.WriteLine(S.Indent + Lines[I]);
    S.WriteLine(S.Indent + '-->');
  finally
    Lines.Free;
  end;
end;

procedure TXmlCommentSection.DeSerialize(S: TSerializer);
begin
  FText := SectionContent(S.Token, '<!--');
end;

{ TXMLDocument }

constructor TXMLDocument.Create(const RootName: string);
begin
  inherited Create(RootName, nil, '');
  Encoding := 'utf-8';
  SetAttribute('xmlns:xsd', XsdNamespace);
  SetAttribute('xmlns:xsi', XsiNamespace);
end;

constructor TXMLDocument.Create;
begin
  inherited Create('', nil, '');
  Encoding := 'utf-8';
end;

procedure TXMLDocument.Clear;
var
  I: Integer;
begin
  if FProlog <> nil then
  begin
    for I := 0 to FProlog.Count - 1 do
      TObject(FProlog[I]).Free;
    FreeAndNil(FProlog);
  end;
  inherited Clear;
end;

function TXMLDocument.PrologCount: Integer;
begin
  if FProlog = nil then
    Result := 0
  else
    Result := FProlog.Count;
end;

function TXMLDocument.PrologItem(Index: Integer): TXmlCommentSection;
begin
  Result := TXmlCommentSection(FProlog[Index]);
end;

procedure TXMLDocument.Serialize(S: TSerializer);
var
  I: Integer;
begin
  S.WriteLine('<?xml version="1.0" encoding="' + Encoding + '"?>');
  for I := 0 to PrologCount - 1 do
    PrologItem(I).Serialize(S);
  inherited Serialize(S);
end;

procedure TXMLDocument.DeSerialize(S: TSerializer);
var
  R: TXMLTextSerializer;
  Comment: TXmlCommentSection;
begin
  if not (S is TXMLTextSerializer) then
    Exit;
  R := TXMLTextSerializer(S);
  R.Advance;
  while R.Token = '<?' do
  begin
    R.Advance;
    while (R.Token <> '?>') and (R.Token <> EndOfInput) do
    begin
      if R.Token = 'encoding' then
      begin
        R.Advance;
        if R.Token = '=' then
        begin
          R.Advance;
          Encoding := StripQuotes(R.Token);
        end
        else
          Continue;
      end;
      R.Advance;
    end;
    R.Advance;
  end;
  while Copy(R.Token, 1, 4) = '<!--' do
  begin
    Comment := TXmlCommentSection.Create('', nil, '');
    if FProlog = nil then
      FProlog := TList.Create;
    FProlog.Add(Comment);
    Comment.DeSerialize(R);
    R.Advance;
  end;
  inherited DeSerialize(R);
end;

{ TXMLTextSerializer }

constructor TXMLTextSerializer.Create;
begin
  inherited Create;
  FParser := brv_xml_reader_create;
  if FParser = nil then
    raise EOutOfMemory.Create(LastRuntimeError);
end;

destructor TXMLTextSerializer.Destroy;
begin
  Flush;
  brv_xml_reader_free(FParser);
  inherited Destroy;
end;

procedure TXMLTextSerializer.SetSource(const AText: string);
begin
  if brv_xml_reader_set_text(FParser, PChar(AText), Length(AText)) <> BRV_OK then
    raise EXMLParseError.Create(LastRuntimeError);
  FToken := '';
end;

procedure TXMLTextSerializer.EmitWholeLine(const ALine: string);
begin
end;

procedure TXMLTextSerializer.EmitRemainder(const ARest: string);
begin
end;

procedure TXMLTextSerializer.Write(const AText: string);
begin
  FPendingLine := FPendingLine + AText;
end;

procedure TXMLTextSerializer.WriteLine(const AText: string);
begin
  EmitWholeLine(FPendingLine + AText);
  FPendingLine := '';
end;

procedure TXMLTextSerializer.Flush;
begin
  if FPendingLine <> '' then
  begin
    EmitRemainder(FPendingLine);
    FPendingLine := '';
  end;
end;

function TXMLTextSerializer.Token: string;
begin
  Result := FToken;
end;

procedure TXMLTextSerializer.Advance;
var
  P: PChar;
  Len: SizeUInt;
  Found: Integer;
begin
  Found := brv_xml_reader_next(FParser, @P, @Len);
  if Found = 1 then
  begin
    { The token's string is reused while nobody else holds it: one string
      per token would make most of the reader's cost allocation. }
    SetLength(FToken, Len);
    UniqueString(FToken);
    if Len > 0 then
      Move(P^, FToken[1], Len);
  end
  else if Found = 0 then
    FToken := EndOfInput
  else
    raise EXMLParseError.Create(LastRuntimeError);
end;

function TXMLTextSerializer.NextToken: string;
begin
  Advance;
  Result := FToken;
end;

function TXMLTextSerializer.RawToken: string;
begin
  Result := FToken;
end;

procedure TXMLTextSerializer.Error(const Message: string);
var
  Index: Integer;
  P: PChar;
  Len: SizeUInt;
  Line, Text: string;
begin
  Index := 0;
  Line := '';
  if brv_xml_reader_line(FParser, @Index, @P, @Len) = BRV_OK then
  begin
    { A line quoted in a message is cut: the source may be one huge line. }
    if Len > 200 then
      Len := 200;
    SetString(Line, P, Len);
  end;
  Text := Format('XML Parse error ( %s ) in line : %d:', [Message, Index]) + #13#10'<<' + Line + '>>';
  SendToEnvironment(Text);
  raise EXMLParseError.Create(Text);
end;

procedure TXMLTextSerializer.Expect(const AText: string);
begin
  if FToken <> AText then
    Error('Expected : ' + AText);
  Advance;
end;

function TXMLTextSerializer.Accept(const AText: string): Boolean;
begin
  Result := FToken = AText;
  if Result then
    Advance;
end;

procedure TXMLTextSerializer.SkipProlog;
begin
  while (FToken = '<?') or (Copy(FToken, 1, 4) = '<!--') do
    if FToken = '<?' then
    begin
      while (FToken <> '?>') and (FToken <> EndOfInput) do
        Advance;
      if FToken = '?>' then
        Advance;
    end
    else
      Advance;
end;

procedure TXMLTextSerializer.WriteString(const AName, Value: string);
begin
  if Value = '' then
    WriteLine(Indent + '<' + NameOf(AName) + ' />')
  else
    WriteLine(Indent + '<' + NameOf(AName) + '>' + XMLEscape(Value) + '</' + CutAtBlank(AName) + '>');
end;

procedure TXMLTextSerializer.WriteObject(const AName: string; Obj: TObject);
begin
  if Obj = nil then
    Exit;
  WriteLine(Indent + '<' + NameOf(AName) + '>');
  Level := Level + 1;
  try
    if Obj is TSerializable then
      TSerializable(Obj).Serialize(Self);
  finally
    Level := Level - 1;
    WriteLine(Indent + '</' + CutAtBlank(AName) + '>');
  end;
end;

procedure TXMLTextSerializer.WriteList(const AName: string; List: TAbstractList);
var
  I: Integer;
begin
  WriteLine(Indent + '<' + NameOf(AName) + '>');
  Level := Level + 1;
  try
    for I := 0 to List.Count - 1 do
      WriteObject(AName, List.ObjectAt(I));
  finally
    Level := Level - 1;
    WriteLine(Indent + '</' + CutAtBlank(AName) + '>');
  end;
end;

procedure TXMLTextSerializer.WriteStrings(const AName: string; Strings: TStrings);
var
  I: Integer;
begin
  for I := 0 to Strings.Count - 1 do
    WriteString(AName, Strings[I]);
end;

procedure TXMLTextSerializer.ReadString(const AName: string; var Value: string);
var
  Matched: Boolean;
  Collected, TagName: string;
begin
  if FToken = '' then
    Advance;
  repeat
    SkipProlog;
    { Texts and end tags of the tags passed over. }
    while (FToken <> '<') and (FToken <> '<?') and (Copy(FToken, 1, 4) <> '<!--') and (FToken <> EndOfInput) do
      Advance;
    if (FToken = '<?') or (Copy(FToken, 1, 4) = '<!--') then
      Continue;
    if FToken = EndOfInput then
      Error('Reached EOF - Unable to find string tag name "' + AName + '"');
    Expect('<');
    TagName := FToken;
    Matched := TagName = CutAtBlank(AName);
    Advance;
    if FToken = '/>' then
    begin
      Advance;
      if Matched then
      begin
        Value := '';
        Exit;
      end;
      Continue;
    end;
    Expect('>');
    if not Matched then
      Continue;
    Collected := '';
    while (FToken <> '</') and (FToken <> '<') and (FToken <> EndOfInput) do
    begin
      Collected := Collected + XMLUnescape(FToken);
      Advance;
    end;
    Expect('</');
    Expect(TagName);
    Expect('>');
    Value := Collected;
    Exit;
  until False;
end;

procedure TXMLTextSerializer.ReadObject(const AName: string; Obj: TObject);
var
  Key: string;
begin
  if FToken = '' then
    Advance;
  Key := CutAtBlank(AName);
  repeat
    SkipProlog;
    if FToken = EndOfInput then
      Error('Reached EOF - Unable to find object tag name "' + AName + '"');
    if FToken = '</' then
    begin
      { An end tag of an enclosing element passed over on the way. }
      Advance;
      Advance;
      Expect('>');
      Continue;
    end;
    if FToken <> '<' then
    begin
      Advance;
      Continue;
    end;
    Advance;
    if FToken = Key then
    begin
      Advance;
      while (FToken <> '>') and (FToken <> '/>') and (FToken <> EndOfInput) do
        Advance;
      if FToken = '/>' then
      begin
        Advance;
        Exit;
      end;
      Expect('>');
      Break;
    end;
    while (FToken <> '>') and (FToken <> '/>') and (FToken <> EndOfInput) do
      Advance;
    if FToken <> EndOfInput then
      Advance;
  until False;
  if Obj is TSerializable then
    TSerializable(Obj).DeSerialize(Self);
  SkipProlog;
  Expect('</');
  Expect(Key);
  Expect('>');
end;

{ TXMLStringSerializer }

destructor TXMLStringSerializer.Destroy;
begin
  inherited Destroy;
  FLines.Free;
end;

procedure TXMLStringSerializer.Append(const Piece: string);
var
  Capacity: SizeInt;
begin
  if Piece = '' then
    Exit;
  Capacity := Length(FText);
  if FUsed + Length(Piece) > Capacity then
  begin
    if Capacity < 256 then
      Capacity := 256;
    while FUsed + Length(Piece) > Capacity do
      Capacity := Capacity * 2;
    SetLength(FText, Capacity);
  end;
  Move(Piece[1], FText[FUsed + 1], Length(Piece));
  Inc(FUsed, Length(Piece));
end;

function TXMLStringSerializer.GetText: string;
begin
  if Length(FText) <> FUsed then
    SetLength(FText, FUsed);
  Result := FText;
end;

procedure TXMLStringSerializer.EmitWholeLine(const ALine: string);
begin
  Append(ALine);
  Append(#13#10);
end;

procedure TXMLStringSerializer.EmitRemainder(const ARest: string);
begin
  Append(ARest);
end;

procedure TXMLStringSerializer.SetText(const AText: string);
begin
  FText := AText;
  FUsed := Length(AText);
  if FLines = nil then
    FLines := TStringList.Create;
  SetSource(AText);
end;

{ TXMLTextStreamReader }

constructor TXMLTextStreamReader.Create(Stream: TStream);
var
  Content: string;
begin
  inherited Create;
  FLines := TStringList.Create;
  Content := '';
  SetLength(Content, Stream.Size - Stream.Position);
  if Content <> '' then
    Stream.ReadBuffer(Content[1], Length(Content));
  SplitLines(Content, FLines);
  SetSource(Content);
end;

destructor TXMLTextStreamReader.Destroy;
begin
  inherited Destroy;
  FLines.Free;
end;

{ TXMLVariantSchema }

destructor TXMLVariantSchema.Destroy;
begin
  FElement.Free;
  inherited Destroy;
end;

procedure TXMLVariantSchema.SetSchemaText(const Value: string);
begin
  if Value = FSchemaText then
    Exit;
  FSchemaText := Value;
  FreeAndNil(FElement);
end;

function TXMLVariantSchema.GetElement: TXMLElement;
begin
  if FElement = nil then
  begin
    FElement := TXMLElement.Create('', nil, '');
    if FSchemaText <> '' then
      FElement.LoadFromText(FSchemaText);
  end;
  Result := FElement;
end;

procedure TXMLVariantSchema.Serialize(S: TSerializer);
begin
  Element.Serialize(S);
end;

procedure TXMLVariantSchema.DeSerialize(S: TSerializer);
var
  Writer: TXMLStringSerializer;
begin
  Writer := TXMLStringSerializer.Create;
  try
    S.Serialize(Writer);
    Writer.Flush;
    SchemaText := Writer.Text;
  finally
    Writer.Free;
  end;
end;

initialization
  RegisterSerializable('schema', TXMLVariantSchema);

end.
