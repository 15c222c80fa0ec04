{ The run-time serialiser: serialisable objects, the serializer's value
  operations and their text forms, typed-list base, the registry of
  serialisable classes and the JSON helpers. }
unit rtserial;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, Variants, DB, fpjson, jsonparser, rtos;

const
  NilMark = #255'NIL'#255;
  { The name generated code gives the mark of a text never given. }
  NilString = NilMark;
  NilInteger = Low(Int32);
  NilBoolean = 255;
  NilReal = -1.17e38;
  ListItemName = '_listitem_';

type
  TSerializer = class;
  TSerializable = class;
  TSerializableClass = class of TSerializable;

  TSerializable = class(TObject)
  private
    FOnDestroy: TNotifyEvent;
  public
    constructor Create; virtual;
    destructor Destroy; override;
    procedure AutoInitialize; virtual;
    procedure AutoFinalize; virtual;
    procedure Serialize(S: TSerializer); virtual;
    procedure DeSerialize(S: TSerializer); virtual;
    procedure SerializeJSON(J: TJSONObject); virtual;
    procedure DeSerializeJSON(J: TJSONObject); virtual;
    function TypeName: string; virtual;
    property OnDestroy: TNotifyEvent read FOnDestroy write FOnDestroy;
  end;

  { Base of the typed lists that generated code emits for each item class. }
  TAbstractList = class(TSerializable)
  public
    MemberClass: TClass;
    MemberTypeName: string;
    FreeOnClear: Boolean;
    constructor Create(AMemberClass: TClass; AFreeOnClear: Boolean); virtual; overload;
    constructor Create; override; overload;
    destructor Destroy; override;
    procedure Clear; virtual; abstract;
    function AddNewItem: Integer; virtual; abstract;
    function AddressOf(Index: Integer): Pointer; virtual; abstract;
    procedure Delete(Index: Integer); virtual; abstract;
    procedure SerializeItem(const Name: string; Index: Integer; S: TSerializer); virtual; abstract;
    procedure DeSerializeItem(const Name: string; Index: Integer; S: TSerializer); virtual; abstract;
    procedure SerializeItemJSON(Index: Integer; J: TJSONArray); virtual; abstract;
    procedure DeSerializeItemJSON(Index: Integer; J: TJSONObject); virtual; abstract;
    function Count: Integer; virtual; abstract;
    procedure SetCount(ACount: Integer); virtual; abstract;
    { The object in slot Index (nil for an empty slot). }
    function ObjectAt(Index: Integer): TObject;
  end;

  TSerializer = class(TSerializable)
  private
    FEncoded: Boolean;
  protected
    procedure SetEncoded(Value: Boolean); virtual;
    { The text ReadString gives for Name (empty when there is none);
      whether there is one. }
    function ReadText(const Name: string; var Text: string): Boolean;
  public
    ISODates: Boolean;
    PlainNames: Boolean;
    WriteTypes: Boolean;
    Level: Int32;
    constructor Create; override;
    function Token: string; virtual;
    procedure Write(const Text: string); virtual;
    procedure WriteLine(const Text: string); virtual;
    function NextToken: string; virtual;
    procedure LineQuery(Number: Integer); virtual;
    function RawToken: string; virtual;
    function CurrentLine(out Line: string): Boolean; virtual;
    function EmitLine(const Text: string): Integer; virtual;
    function EmitText(const Text: string): Integer; virtual;
    procedure Error(const Message: string); virtual;
    procedure Flush; virtual;
    function DateTimeToText(Kind: Integer; Value: TDateTime): string; virtual;
    function TextToDateTime(const Text: string; Kind: Integer): TDateTime; virtual;
    function ChildExist(const Name: string): Boolean; virtual;
    procedure ReadString(const Name: string; var Value: string); virtual;
    procedure WriteString(const Name, Value: string); virtual;
    procedure ReadInteger(const Name: string; var Value: Integer); virtual;
    procedure WriteInteger(const Name: string; Value: Integer); virtual;
    procedure ReadBoolean(const Name: string; var Value: Boolean); virtual;
    procedure WriteBoolean(const Name: string; Value: Boolean); virtual;
    procedure ReadFloat(const Name: string; var Value: Single); virtual;
    procedure WriteFloat(const Name: string; Value: Single); virtual;
    procedure ReadDouble(const Name: string; var Value: Double); virtual;
    procedure WriteDouble(const Name: string; Value: Double); virtual;
    procedure ReadDateTime(const Name: string; var Value: TDateTime); virtual;
    procedure WriteDateTime(const Name: string; Value: TDateTime); virtual;
    procedure ReadDate(const Name: string; var Value: TDateTime); virtual;
    procedure WriteDate(const Name: string; Value: TDateTime); virtual;
    procedure ReadTime(const Name: string; var Value: TDateTime); virtual;
    procedure WriteTime(const Name: string; Value: TDateTime); virtual;
    procedure ReadEnum(const Name: string; var Value: Integer; const Names: string); virtual;
    procedure WriteEnum(const Name: string; Value: Integer; const Names: string); virtual;
    procedure ReadInt64(const Name: string; var Value: Int64); virtual;
    procedure WriteInt64(const Name: string; Value: Int64); virtual;
    procedure ReadCurrency(const Name: string; var Value: Currency); virtual;
    procedure WriteCurrency(const Name: string; Value: Currency); virtual;
    procedure ReadObject(const Name: string; Obj: TObject); virtual;
    procedure WriteObject(const Name: string; Obj: TObject); virtual;
    function ReadPolyObject(const Name: string; DefaultClass: TClass): TObject; virtual;
    procedure WritePolyObject(const Name: string; Obj: TObject); virtual;
    procedure WriteEncodedArray(const Name: string; List: TAbstractList); virtual;
    procedure ReadEncodedArray(const Name: string; List: TAbstractList); virtual;
    procedure ReadList(const Name: string; List: TAbstractList); virtual;
    procedure WriteList(const Name: string; List: TAbstractList); virtual;
    procedure ReadPolyList(const Name: string; List: TAbstractList); virtual;
    procedure WritePolyList(const Name: string; List: TAbstractList); virtual;
    procedure ReadStrings(const Name: string; Strings: TStrings); virtual;
    procedure WriteStrings(const Name: string; Strings: TStrings); virtual;
    procedure WriteEncodedStrings(const Name: string; Strings: TStrings); virtual;
    procedure ReadEncodedStrings(const Name: string; Strings: TStrings); virtual;
    procedure ReadChildNames(Strings: TStrings); virtual;
    procedure ReadNameValues(Strings: TStrings); virtual;
    function Indent: string;
    function NameOf(const Name: string): string;
    { SOAP encoding (RPC/encoded messages): values are written with their
      xsi:type attributes. }
    property Encoded: Boolean read FEncoded write SetEncoded;
  end;

  TSerializableRegistration = class(TObject)
  public
    Name: string;
    ClassRef: TClass;
  end;

procedure RegisterSerializable(const Name: string; AClass: TClass);
function FindSerializableClass(const Name: string; Default: TClass): TClass;
function SerializableName(Obj: TObject): string;
{ An instance of AClass, through the virtual constructor for serialisable
  classes. }
function CreateInstance(AClass: TClass): TObject;

function ObjectToJSON(Obj: TObject): TJSONObject;
procedure ObjectFromJSON(J: TJSONObject; Obj: TObject);
function ParseJSONObject(const Text: string): TJSONObject;
const
  { The deepest nesting of arrays and objects a parse accepts: the parser
    recurses per level, so a small text nested deeper would end the
    thread's stack. }
  MaxJSONNesting = 500;
{ The deepest nesting of arrays and objects in a JSON text (brackets inside
  strings do not count). }
function JSONNesting(const Text: string): Integer;
{ GetJSON of a text nested at most MaxJSONNesting deep; EJSON with "Values
  are nested more than 500 deep" otherwise. }
function ParseJSON(const Text: string): TJSONData;
function JSONToText(J: TJSONData): string;
function VariantToInteger(const V: Variant): Integer;
function FieldToInteger(Field: TField): Integer;

{ The part of a name before its first blank. }
function CutAtBlank(const Name: string): string;

implementation

var
  Registry: TList;

function CutAtBlank(const Name: string): string;
var
  P: Integer;
begin
  P := Pos(' ', Name);
  if P = 0 then
    Result := Name
  else
    Result := Copy(Name, 1, P - 1);
end;

{ Registry }

procedure RegisterSerializable(const Name: string; AClass: TClass);
var
  R: TSerializableRegistration;
begin
  if Registry = nil then
    Registry := TList.Create;
  R := TSerializableRegistration.Create;
  R.Name := Name;
  R.ClassRef := AClass;
  Registry.Add(R);
end;

function FindSerializableClass(const Name: string; Default: TClass): TClass;
var
  I: Integer;
begin
  if Registry <> nil then
    for I := 0 to Registry.Count - 1 do
      if TSerializableRegistration(Registry[I]).Name = Name then
        Exit(TSerializableRegistration(Registry[I]).ClassRef);
  Result := Default;
end;

function SerializableName(Obj: TObject): string;
var
  I: Integer;
begin
  Result := '';
  if (Obj = nil) or (Registry = nil) then
    Exit;
  for I := 0 to Registry.Count - 1 do
    if TSerializableRegistration(Registry[I]).ClassRef = Obj.ClassType then
      Exit(TSerializableRegistration(Registry[I]).Name);
end;

function CreateInstance(AClass: TClass): TObject;
begin
  if AClass = nil then
    Exit(nil);
  if AClass.InheritsFrom(TSerializable) then
    Result := TSerializableClass(AClass).Create
  else
    Result := AClass.Create;
end;

procedure FreeRegistry;
var
  I: Integer;
begin
  if Registry = nil then
    Exit;
  for I := 0 to Registry.Count - 1 do
    TObject(Registry[I]).Free;
  FreeAndNil(Registry);
end;

{ JSON }

function ObjectToJSON(Obj: TObject): TJSONObject;
begin
  Result := TJSONObject.Create;
  if Obj is TSerializable then
    TSerializable(Obj).SerializeJSON(Result);
end;

procedure ObjectFromJSON(J: TJSONObject; Obj: TObject);
begin
  if Obj is TSerializable then
    TSerializable(Obj).DeSerializeJSON(J);
end;

function JSONNesting(const Text: string): Integer;
var
  I, Depth: SizeInt;
  Quote: Char;
begin
  Result := 0;
  Depth := 0;
  { The parser's strings: double or single quotes, a backslash escaping the
    next character, a zero byte ending them too. }
  Quote := #0;
  I := 1;
  while I <= Length(Text) do
  begin
    if Quote <> #0 then
    begin
      if Text[I] = '\' then
        Inc(I)
      else if (Text[I] = Quote) or (Text[I] = #0) then
        Quote := #0;
    end
    else
      case Text[I] of
        '"', '''': Quote := Text[I];
        '[', '{':
          begin
            Inc(Depth);
            if Depth > Result then
              Result := Depth;
          end;
        ']', '}': if Depth > 0 then
            Dec(Depth);
      end;
    Inc(I);
  end;
end;

function ParseJSON(const Text: string): TJSONData;
begin
  if JSONNesting(Text) > MaxJSONNesting then
    raise EJSON.CreateFmt('Values are nested more than %d deep', [MaxJSONNesting]);
  Result := GetJSON(Text);
end;

function ParseJSONObject(const Text: string): TJSONObject;
var
  Data: TJSONData;
begin
  Data := ParseJSON(Text);
  if not (Data is TJSONObject) then
  begin
    Data.Free;
    raise EJSON.Create('Not a JSON object');
  end;
  Result := TJSONObject(Data);
end;

function JSONToText(J: TJSONData): string;
begin
  if J = nil then
    Result := 'null'
  else
    Result := J.AsJSON;
end;

function VariantToInteger(const V: Variant): Integer;
begin
  if VarIsNull(V) or VarIsEmpty(V) then
    Exit(NilInteger);
  if VarIsStr(V) and (VarToStr(V) = '') then
    Exit(NilInteger);
  Result := V;
end;

function FieldToInteger(Field: TField): Integer;
begin
  if Field = nil then
    Result := NilInteger
  else
    Result := VariantToInteger(Field.Value);
end;

{ TSerializable }

constructor TSerializable.Create;
begin
  inherited Create;
  AutoInitialize;
end;

destructor TSerializable.Destroy;
begin
  if Assigned(FOnDestroy) then
    FOnDestroy(Self);
  AutoFinalize;
  inherited Destroy;
end;

procedure TSerializable.AutoInitialize;
begin
end;

procedure TSerializable.AutoFinalize;
begin
end;

procedure TSerializable.Serialize(S: TSerializer);
begin
end;

procedure TSerializable.DeSerialize(S: TSerializer);
begin
end;

procedure TSerializable.SerializeJSON(J: TJSONObject);
begin
end;

procedure TSerializable.DeSerializeJSON(J: TJSONObject);
begin
end;

function TSerializable.TypeName: string;
begin
  Result := 'XML' + ClassName;
end;

{ TAbstractList }

constructor TAbstractList.Create(AMemberClass: TClass; AFreeOnClear: Boolean);
begin
  Create;
  MemberClass := AMemberClass;
  FreeOnClear := AFreeOnClear;
end;

constructor TAbstractList.Create;
begin
  inherited Create;
  FreeOnClear := False;
  Clear;
  MemberClass := TObject;
  MemberTypeName := 'TObject';
end;

destructor TAbstractList.Destroy;
begin
  Clear;
  inherited Destroy;
end;

function TAbstractList.ObjectAt(Index: Integer): TObject;
begin
  Result := TObject(PPointer(AddressOf(Index))^);
end;

{ TSerializer }

constructor TSerializer.Create;
begin
  ISODates := True;
  inherited Create;
end;

function TSerializer.Token: string;
begin
  Result := '';
end;

procedure TSerializer.Write(const Text: string);
begin
end;

procedure TSerializer.WriteLine(const Text: string);
begin
end;

function TSerializer.NextToken: string;
begin
  Result := '';
end;

procedure TSerializer.LineQuery(Number: Integer);
begin
end;

function TSerializer.RawToken: string;
begin
  Result := '';
end;

function TSerializer.CurrentLine(out Line: string): Boolean;
begin
  Line := '';
  Result := True;
end;

function TSerializer.EmitLine(const Text: string): Integer;
begin
  Result := 0;
end;

function TSerializer.EmitText(const Text: string): Integer;
begin
  Result := 0;
end;

procedure TSerializer.Error(const Message: string);
begin
end;

procedure TSerializer.Flush;
begin
end;

function TSerializer.DateTimeToText(Kind: Integer; Value: TDateTime): string;
begin
  if Value = 0 then
    Exit(NilMark);
  if ISODates then
    case Kind of
      0: Result := FormatDateTime('yyyy-mm-dd"T"hh:nn:ss.zzz"Z"', Value);
      1: Result := FormatDateTime('yyyy-mm-dd"T"', Value);
    else
      Result := FormatDateTime('hh:nn:ss.zzz"Z"', Value);
    end
  else if Kind = 2 then
    Result := FormatDateTime(DefaultFormatSettings.LongTimeFormat, Value)
  else
    Result := FormatDateTime('yyyy/mm/dd hh:mm:ss', Value);
end;

{ ISO date "yyyy-mm-dd"; the current date and time when it is no date. }
function ISODate(const Text: string): TDateTime;
var
  Rest: string;
  Y, M, D: Integer;
begin
  if Text = '' then
    Exit(Now);
  Rest := Text;
  Y := StrToIntSafe(SplitAt(Rest, '-'));
  M := StrToIntSafe(SplitAt(Rest, '-'));
  D := StrToIntSafe(Rest);
  if not TryEncodeDate(Y, M, D, Result) then
    Result := Now;
end;

{ ISO time "hh:nn:ss[.fff][Z]"; 0 when it is no time. }
function ISOTime(const Text: string): TDateTime;
var
  Rest, Seconds, Fraction: string;
  H, N, S, I: Integer;
begin
  Result := 0;
  if Text = '' then
    Exit;
  Rest := Text;
  H := StrToIntSafe(SplitAt(Rest, ':'));
  N := StrToIntSafe(SplitAt(Rest, ':'));
  I := 1;
  while (I <= Length(Rest)) and not (Rest[I] in ['.', 'Z']) do
    Inc(I);
  Seconds := Copy(Rest, 1, I - 1);
  S := StrToIntSafe(Seconds);
  Fraction := '';
  if (I <= Length(Rest)) and (Rest[I] = '.') then
  begin
    Inc(I);
    while (I <= Length(Rest)) and (Rest[I] in ['0'..'9']) and (Length(Fraction) < 3) do
    begin
      Fraction := Fraction + Rest[I];
      Inc(I);
    end;
  end;
  while Length(Fraction) < 3 do
    Fraction := Fraction + '0';
  if not TryEncodeTime(H, N, S, StrToIntSafe(Fraction), Result) then
    Result := 0;
end;

function TSerializer.TextToDateTime(const Text: string; Kind: Integer): TDateTime;
var
  DatePart, TimePart: string;
  P: Integer;
begin
  Result := 0;
  if (Text = NilMark) or (Text = '') then
    Exit;
  try
    if ISODates then
    begin
      P := Pos('T', Text);
      if P = 0 then
      begin
        DatePart := Text;
        TimePart := '';
      end
      else
      begin
        DatePart := Copy(Text, 1, P - 1);
        TimePart := Copy(Text, P + 1, MaxInt);
      end;
      case Kind of
        0:
          if Pos('-', DatePart) = 0 then
            Result := ISOTime(DatePart)
          else if TimePart = '' then
            Result := ISODate(DatePart)
          else
            Result := ComposeDateTime(ISODate(DatePart), ISOTime(TimePart));
        1: Result := ISODate(DatePart);
      else
        Result := ISOTime(Text);
      end;
    end
    else if Kind = 2 then
      Result := StrToTimeOffset(Text, 0)
    else
      Result := StrToDateTimeOffset(Text, 0);
  except
    Result := 0;
  end;
end;

function TSerializer.ChildExist(const Name: string): Boolean;
begin
  Result := True;
end;

procedure TSerializer.ReadString(const Name: string; var Value: string);
begin
end;

procedure TSerializer.WriteString(const Name, Value: string);
begin
end;

function TSerializer.ReadText(const Name: string; var Text: string): Boolean;
begin
  Text := '';
  ReadString(Name, Text);
  Result := Text <> '';
end;

procedure TSerializer.ReadInteger(const Name: string; var Value: Integer);
var
  S: string;
begin
  if not ReadText(Name, S) then
    Exit;
  if S = NilMark then
    Value := NilInteger
  else
    Value := StrToIntSafe(S);
end;

procedure TSerializer.WriteInteger(const Name: string; Value: Integer);
begin
  if Value = NilInteger then
    WriteString(Name, NilMark)
  else
    WriteString(Name, IntToStr(Value));
end;

procedure TSerializer.ReadBoolean(const Name: string; var Value: Boolean);
var
  S: string;
begin
  if not ReadText(Name, S) then
    Exit;
  if S = NilMark then
    PByte(@Value)^ := NilBoolean
  else
    Value := (S = 'true') or (S = '1');
end;

procedure TSerializer.WriteBoolean(const Name: string; Value: Boolean);
begin
  if Byte(Value) = NilBoolean then
    WriteString(Name, NilMark)
  else if Value then
    WriteString(Name, 'true')
  else
    WriteString(Name, 'false');
end;

procedure TSerializer.ReadFloat(const Name: string; var Value: Single);
var
  S: string;
begin
  if not ReadText(Name, S) then
    Exit;
  if S = NilMark then
    Value := NilReal
  else
    Value := StrToFloatSafe(S);
end;

procedure TSerializer.WriteFloat(const Name: string; Value: Single);
begin
  if Value = Single(NilReal) then
    WriteString(Name, NilMark)
  else
    WriteString(Name, FloatToText(Value, True));
end;

procedure TSerializer.ReadDouble(const Name: string; var Value: Double);
var
  S: string;
begin
  if not ReadText(Name, S) then
    Exit;
  if S = NilMark then
    Value := NilReal
  else
    Value := StrToFloatSafe(S);
end;

procedure TSerializer.WriteDouble(const Name: string; Value: Double);
var
  S: string;
begin
  S := FloatToText(Value);
  if S = FloatToText(NilReal) then
    WriteString(Name, NilMark)
  else
    WriteString(Name, S);
end;

procedure TSerializer.ReadDateTime(const Name: string; var Value: TDateTime);
var
  S: string;
begin
  if ReadText(Name, S) then
    Value := TextToDateTime(S, 0);
end;

procedure TSerializer.WriteDateTime(const Name: string; Value: TDateTime);
begin
  WriteString(Name, DateTimeToText(0, Value));
end;

procedure TSerializer.ReadDate(const Name: string; var Value: TDateTime);
var
  S: string;
begin
  if ReadText(Name, S) then
    Value := TextToDateTime(S, 1);
end;

procedure TSerializer.WriteDate(const Name: string; Value: TDateTime);
begin
  WriteString(Name, DateTimeToText(1, Value));
end;

procedure TSerializer.ReadTime(const Name: string; var Value: TDateTime);
var
  S: string;
begin
  if ReadText(Name, S) then
    Value := TextToDateTime(S, 2);
end;

procedure TSerializer.WriteTime(const Name: string; Value: TDateTime);
begin
  WriteString(Name, DateTimeToText(2, Value));
end;

procedure TSerializer.ReadEnum(const Name: string; var Value: Integer; const Names: string);
var
  S, Rest: string;
  I: Integer;
begin
  if not ReadText(Name, S) then
    Exit;
  Rest := Names;
  I := 0;
  while Rest <> '' do
  begin
    if SplitAt(Rest, '|') = S then
    begin
      Value := I;
      Exit;
    end;
    Inc(I);
  end;
  Value := 0;
end;

procedure TSerializer.WriteEnum(const Name: string; Value: Integer; const Names: string);
var
  Rest, Item: string;
  I: Integer;
begin
  Rest := Names;
  Item := '';
  I := 0;
  while Rest <> '' do
  begin
    Item := SplitAt(Rest, '|');
    if I = Value then
      Break;
    Inc(I);
  end;
  WriteString(Name, Item);
end;

procedure TSerializer.ReadInt64(const Name: string; var Value: Int64);
var
  S: string;
begin
  if ReadText(Name, S) then
    Value := StrToInt64Safe(S);
end;

procedure TSerializer.WriteInt64(const Name: string; Value: Int64);
begin
  WriteString(Name, IntToStr(Value));
end;

procedure TSerializer.ReadCurrency(const Name: string; var Value: Currency);
var
  S: string;
begin
  if ReadText(Name, S) then
    if not TryStrToCurr(S, Value, DefaultFormatSettings) then
      Value := 0;
end;

procedure TSerializer.WriteCurrency(const Name: string; Value: Currency);
begin
  WriteString(Name, CurrToStr(Value, DefaultFormatSettings));
end;

procedure TSerializer.ReadObject(const Name: string; Obj: TObject);
begin
end;

procedure TSerializer.WriteObject(const Name: string; Obj: TObject);
begin
end;

function TSerializer.ReadPolyObject(const Name: string; DefaultClass: TClass): TObject;
begin
  Result := nil;
end;

procedure TSerializer.WritePolyObject(const Name: string; Obj: TObject);
begin
end;

procedure TSerializer.WriteEncodedArray(const Name: string; List: TAbstractList);
begin
end;

procedure TSerializer.ReadEncodedArray(const Name: string; List: TAbstractList);
begin
end;

procedure TSerializer.ReadList(const Name: string; List: TAbstractList);
begin
end;

procedure TSerializer.WriteList(const Name: string; List: TAbstractList);
begin
end;

procedure TSerializer.ReadPolyList(const Name: string; List: TAbstractList);
begin
end;

procedure TSerializer.WritePolyList(const Name: string; List: TAbstractList);
begin
end;

procedure TSerializer.ReadStrings(const Name: string; Strings: TStrings);
begin
end;

procedure TSerializer.WriteStrings(const Name: string; Strings: TStrings);
begin
end;

procedure TSerializer.WriteEncodedStrings(const Name: string; Strings: TStrings);
begin
end;

procedure TSerializer.ReadEncodedStrings(const Name: string; Strings: TStrings);
begin
end;

procedure TSerializer.ReadChildNames(Strings: TStrings);
begin
end;

procedure TSerializer.ReadNameValues(Strings: TStrings);
begin
end;

function TSerializer.Indent: string;
begin
  if Level > 0 then
    Result := StringOfChar(' ', Level * 4)
  else
    Result := '';
end;

procedure TSerializer.SetEncoded(Value: Boolean);
begin
  FEncoded := Value;
  WriteTypes := Value;
end;

function TSerializer.NameOf(const Name: string): string;
begin
  if PlainNames then
    Result := CutAtBlank(Name)
  else
    Result := Name;
end;

finalization
  FreeRegistry;

end.
