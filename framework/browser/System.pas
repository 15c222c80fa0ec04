{ The System unit of the browser side: the base types, TObject, exceptions,
  strings, sets and the standard routines that every unit sees. These are
  declarations only: the JavaScript run-time library's file system.js
  implements them under these names. }
unit System; ['External=system'];

interface

type
  { Ordinal and real types }
  Integer = Primitive; ['External=system'];
  Cardinal = Primitive; ['External=system'];
  ShortInt = Primitive; ['External=system'];
  SmallInt = Primitive; ['External=system'];
  LongInt = Primitive; ['External=system'];
  Int64 = Primitive; ['External=system'];
  Byte = Primitive; ['External=system'];
  Word = Primitive; ['External=system'];
  LongWord = Primitive; ['External=system'];
  NativeInt = Primitive; ['External=system'];
  PtrInt = Primitive; ['External=system'];
  SizeInt = Primitive; ['External=system'];
  Real = Primitive; ['External=system'];
  Single = Primitive; ['External=system'];
  Double = Primitive; ['External=system'];
  Extended = Primitive; ['External=system'];
  Comp = Primitive; ['External=system'];
  Currency = Primitive; ['External=system'];
  Boolean = (False, True); ['External=system'];
  ByteBool = Primitive; ['External=system'];
  WordBool = Primitive; ['External=system'];
  LongBool = Primitive; ['External=system'];

  { Characters and strings }
  Char = Primitive; ['External=system'];
  AnsiChar = Primitive; ['External=system'];
  WideChar = Primitive; ['External=system'];
  String = Primitive; ['External=system'];
  ShortString = Primitive; ['External=system'];
  AnsiString = Primitive; ['External=system'];
  WideString = Primitive; ['External=system'];
  UnicodeString = Primitive; ['External=system'];

  { Pointers, variants, files }
  Pointer = Primitive; ['External=system'];
  PChar = Primitive; ['External=system'];
  PAnsiChar = Primitive; ['External=system'];
  PWideChar = Primitive; ['External=system'];
  Variant = Primitive; ['External=system'];

  { Dates and times: days since 1899-12-30, numbers as Double is }
  TDateTime = Primitive; ['External=system', 'Compatibility=Double'];
  TDate = Primitive; ['External=system', 'Compatibility=Double'];
  TTime = Primitive; ['External=system', 'Compatibility=Double'];

  { What the compiler itself types with: an untyped parameter, the empty set
    and the bounds of an ordinal type or array }
  MetaType = Primitive;
  EmptySet = Primitive;
  Low = Primitive; ['LowHigh', 'External=system'];
  High = Primitive; ['LowHigh', 'External=system'];

  { Sets and arrays of the base types }
  TReplaceFlag = (rfReplaceAll, rfIgnoreCase); ['External=system'];
  TFloatFormat = (ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency); ['External=system'];
  TReplaceFlags = set of TReplaceFlag; ['External=system'];
  TSysCharSet = set of Char; ['External=system'];
  TIntegerDynArray = array of Integer; ['External=system'];
  TStringDynArray = array of String; ['External=system'];
  TBytes = array of Byte; ['External=system'];

  { Objects }
  TObject = class
  public
    constructor Create;
    destructor Destroy; virtual;
    procedure Free;
    procedure AfterConstruction; virtual;
    procedure BeforeDestruction; virtual;
    class function ClassName: String;
    class function ClassNameIs(const Name: String): Boolean;
    class function ClassParent: TClass;
    class function InheritsFrom(AClass: TClass): Boolean;
    class function NewInstance: TObject; virtual;
    function ClassType: TClass;
    function Equals(Obj: TObject): Boolean; virtual;
    function GetHashCode: PtrInt; virtual;
    function ToString: String; virtual;
  end; ['External=system'];
  TClass = class of TObject; ['External=system'];

  { The other dialects' spellings of the base types. Each is offered only to
    units of the dialects that its Language attribute names, and answers to
    the type that it is mapped to; C#'s object and Java's Object name
    TObject. }
  int = Primitive; ['External=system', 'MappedTo=LongInt', 'Language=CSharp,Java'];
  uint = Primitive; ['External=system', 'MappedTo=Cardinal', 'Language=CSharp'];
  long = Primitive; ['External=system', 'MappedTo=Int64', 'Language=Basic,CSharp,Java'];
  ulong = Primitive; ['External=system', 'MappedTo=Int64', 'Language=Basic,CSharp'];
  short = Primitive; ['External=system', 'MappedTo=SmallInt', 'Language=Basic,CSharp,Java'];
  ushort = Primitive; ['External=system', 'MappedTo=Word', 'Language=Basic,CSharp'];
  sbyte = Primitive; ['External=system', 'MappedTo=ShortInt', 'Language=Basic,CSharp'];
  uinteger = Primitive; ['External=system', 'MappedTo=Cardinal', 'Language=Basic'];
  float = Primitive; ['External=system', 'MappedTo=Single', 'Language=CSharp,Java'];
  decimal = Primitive; ['External=system', 'MappedTo=Currency', 'Language=Basic,CSharp'];
  bool = Primitive; ['External=system', 'MappedTo=Boolean', 'Language=CSharp'];
  Date = Primitive; ['External=system', 'MappedTo=TDateTime', 'Language=Basic'];
  void = Primitive; ['External=system', 'Language=CSharp,Java'];
  "object" = TObject; ['External=system'];

  { A plain JavaScript object, and one used as an array or a map }
  TJObject = class(TObject)
  end; ['External=system'];

  TArray = class(TJObject)
  private
    function GetItem(Index: MetaType): Variant;
    procedure SetItem(Index: MetaType; const Value: Variant);
  public
    function Length: Integer;
    procedure push(const Value);
    property Items[Index: MetaType]: Variant read GetItem write SetItem; default;
  end; ['External=system'];

  IUnknown = interface
    function _AddRef: LongInt;
    function _Release: LongInt;
  end; ['External=system'];
  IInterface = IUnknown; ['External=system'];

  TInterfacedObject = class(TObject)
  protected
    FRefCount: LongInt;
  public
    property RefCount: LongInt read FRefCount;
  end; ['External=system'];

  TGUID = record
    D1: LongWord;
    D2: Word;
    D3: Word;
    D4: array[0..7] of Byte;
  end; ['External=system'];

  { Serialisable objects: the base of records, lists and web methods, and
    the serialiser that writes and reads them }

  TSerializable = class(TObject)
  public
    constructor Create; virtual;
    procedure AutoInitialize; virtual;
    procedure AutoFinalize; virtual;
    procedure Serialize(S: TSerializer); virtual;
    procedure DeSerialize(S: TSerializer); virtual;
    function TypeName: String; virtual;
  end; ['External=system'];
  TSerializableClass = class of TSerializable; ['External=system'];

  TAbstractList = class(TSerializable)
  public
    MemberClass: TClass;
    MemberTypeName: String;
    FreeOnClear: Boolean;
    procedure Clear; virtual; abstract;
    function AddNewItem: Integer; virtual; abstract;
    function AddressOf(Index: Integer): Pointer; virtual; abstract;
    procedure Delete(Index: Integer); virtual; abstract;
    procedure SerializeItem(const Name: String; Index: Integer; S: TSerializer); virtual; abstract;
    procedure DeSerializeItem(const Name: String; Index: Integer; S: TSerializer); virtual; abstract;
    function Count: Integer; virtual; abstract;
    procedure SetCount(ACount: Integer); virtual; abstract;
    function ObjectAt(Index: Integer): TObject;
  end; ['External=system'];

  TSerializer = class(TSerializable)
  public
    ISODates: Boolean;
    PlainNames: Boolean;
    WriteTypes: Boolean;
    procedure ReadString(const Name: String; var Value: String); virtual;
    procedure WriteString(const Name, Value: String); virtual;
    procedure ReadInteger(const Name: String; var Value: Integer); virtual;
    procedure WriteInteger(const Name: String; Value: Integer); virtual;
    procedure ReadInt64(const Name: String; var Value: Int64); virtual;
    procedure WriteInt64(const Name: String; Value: Int64); virtual;
    procedure ReadBoolean(const Name: String; var Value: Boolean); virtual;
    procedure WriteBoolean(const Name: String; Value: Boolean); virtual;
    procedure ReadFloat(const Name: String; var Value: Single); virtual;
    procedure WriteFloat(const Name: String; Value: Single); virtual;
    procedure ReadDouble(const Name: String; var Value: Double); virtual;
    procedure WriteDouble(const Name: String; Value: Double); virtual;
    procedure ReadCurrency(const Name: String; var Value: Currency); virtual;
    procedure WriteCurrency(const Name: String; Value: Currency); virtual;
    procedure ReadDateTime(const Name: String; var Value: TDateTime); virtual;
    procedure WriteDateTime(const Name: String; Value: TDateTime); virtual;
    procedure ReadDate(const Name: String; var Value: TDateTime); virtual;
    procedure WriteDate(const Name: String; Value: TDateTime); virtual;
    procedure ReadTime(const Name: String; var Value: TDateTime); virtual;
    procedure WriteTime(const Name: String; Value: TDateTime); virtual;
    procedure ReadEnum(const Name: String; var Value: Integer; const Names: String); virtual;
    procedure WriteEnum(const Name: String; Value: Integer; const Names: String); virtual;
    procedure ReadObject(const Name: String; Obj: TObject); virtual;
    procedure WriteObject(const Name: String; Obj: TObject); virtual;
    procedure ReadList(const Name: String; List: TAbstractList); virtual;
    procedure WriteList(const Name: String; List: TAbstractList); virtual;
    procedure ReadEncodedArray(const Name: String; List: TAbstractList); virtual;
    procedure WriteEncodedArray(const Name: String; List: TAbstractList); virtual;
    { Strings is a string list }
    procedure ReadStrings(const Name: String; Strings: TObject); virtual;
    procedure WriteStrings(const Name: String; Strings: TObject); virtual;
  end; ['External=system'];

  { Exceptions }
  Exception = class(TObject)
  private
    FMessage: String;
    FHelpContext: LongInt;
  public
    constructor Create(const Msg: String);
    constructor CreateFmt(const Msg: String; const Args: array of const);
    constructor CreateHelp(const Msg: String; AHelpContext: LongInt);
    property Message: String read FMessage write FMessage;
    property HelpContext: LongInt read FHelpContext write FHelpContext;
  end; ['External=system'];
  ExceptClass = class of Exception; ['External=system'];

  EAbort = class(Exception); ['External=system'];
  EConvertError = class(Exception); ['External=system'];
  EExternal = class(Exception); ['External=system'];
  EAccessViolation = class(EExternal); ['External=system'];
  EIntError = class(EExternal); ['External=system'];
  EDivByZero = class(EIntError); ['External=system'];
  ERangeError = class(EIntError); ['External=system'];
  EIntOverflow = class(EIntError); ['External=system'];
  EMathError = class(EExternal); ['External=system'];
  EInvalidOp = class(EMathError); ['External=system'];
  EZeroDivide = class(EMathError); ['External=system'];
  EOverflow = class(EMathError); ['External=system'];
  EUnderflow = class(EMathError); ['External=system'];
  EInvalidCast = class(Exception); ['External=system'];
  EInvalidPointer = class(Exception); ['External=system'];
  EOutOfMemory = class(Exception); ['External=system'];
  EInOutError = class(Exception)
  public
    ErrorCode: Integer;
  end; ['External=system'];
  EVariantError = class(Exception); ['External=system'];
  EArgumentException = class(Exception); ['External=system'];
  EArgumentOutOfRangeException = class(EArgumentException); ['External=system'];
  ENotImplemented = class(Exception); ['External=system'];
  ENotSupportedException = class(Exception); ['External=system'];

  { The exceptions under their C# and Java names }
  ArgumentException = EArgumentException; ['External=system'];
  ArgumentOutOfRangeException = EArgumentOutOfRangeException; ['External=system'];
  FormatException = EConvertError; ['External=system'];
  DivideByZeroException = EDivByZero; ['External=system'];
  OverflowException = EIntOverflow; ['External=system'];
  IndexOutOfRangeException = ERangeError; ['External=system'];
  InvalidCastException = EInvalidCast; ['External=system'];
  OutOfMemoryException = EOutOfMemory; ['External=system'];
  NotImplementedException = ENotImplemented; ['External=system'];
  NotSupportedException = ENotSupportedException; ['External=system'];
  RuntimeException = Exception; ['External=system'];
  IllegalArgumentException = EArgumentException; ['External=system'];
  NumberFormatException = EConvertError; ['External=system'];
  ArithmeticException = EIntError; ['External=system'];
  IndexOutOfBoundsException = ERangeError; ['External=system'];
  ClassCastException = EInvalidCast; ['External=system'];
  UnsupportedOperationException = ENotSupportedException; ['External=system'];

const
  MaxInt = 2147483647; ['External=system'];
  MaxLongInt = 2147483647; ['External=system'];
  LineEnding = #10; ['External=system'];

{ Ordinals }
procedure Inc(var X; N: Integer = 1); ['External=system'];
procedure Dec(var X; N: Integer = 1); ['External=system'];
function Ord(const X): Int64; ['External=system'];
function Chr(X: Byte): Char; ['External=system'];
function Odd(X: Int64): Boolean; ['External=system'];
{ Succ and Pred take a value of any ordinal type and give one of that type }
function Succ(X: Int64): Int64; ['Ordinal', 'External=system'];
function Pred(X: Int64): Int64; ['Ordinal', 'External=system'];
function SizeOf(const X): Integer; ['External=system'];

{ Sets }
procedure Include(var S; const Element); ['External=system'];
procedure Exclude(var S; const Element); ['External=system'];

{ Strings and arrays }
function Length(const S): Integer; ['External=system'];
{ A dynamic array of arrays takes one length per dimension }
procedure SetLength(var S; NewLength: Integer); overload; ['External=system'];
procedure SetLength(var S; Length1, Length2: Integer); overload; ['External=system'];
procedure SetLength(var S; Length1, Length2, Length3: Integer); overload; ['External=system'];
procedure SetLength(var S; Length1, Length2, Length3, Length4: Integer); overload; ['External=system'];
function Copy(const S: String; Index, Count: Integer): String; ['External=system'];
function Pos(const SubStr, S: String; Offset: Integer = 1): Integer; ['External=system'];
procedure Insert(const Source: String; var S: String; Index: Integer); ['External=system'];
procedure Delete(var S: String; Index, Count: Integer); ['External=system'];
function UpCase(C: Char): Char; ['External=system'];
function StringOfChar(C: Char; Count: Integer): String; ['External=system'];
procedure Val(const S: String; var V; var Code: Integer); ['External=system'];
procedure Str(const X; var S: String); ['External=system'];

{ Console output: the texts of any number of values of any simple type on
  one line (console.log) }
procedure Write; openparameter; ['External=system'];
procedure WriteLn; openparameter; ['External=system'];

{ Memory and objects }
function Assigned(const P): Boolean; ['External=system'];
procedure FreeAndNil(var Obj); ['External=system'];

{ Numbers }
function Abs(X: Int64): Int64; overload; ['External=system'];
function Abs(X: Double): Double; overload; ['External=system'];
function Sqr(X: Int64): Int64; overload; ['External=system'];
function Sqr(X: Double): Double; overload; ['External=system'];
function Sqrt(X: Double): Double; ['External=system'];
function Round(X: Double): Int64; ['External=system'];
function Trunc(X: Double): Int64; ['External=system'];
function Int(X: Double): Double; ['External=system'];
function Frac(X: Double): Double; ['External=system'];
function Exp(X: Double): Double; ['External=system'];
function Ln(X: Double): Double; ['External=system'];
function Sin(X: Double): Double; ['External=system'];
function Cos(X: Double): Double; ['External=system'];
function ArcTan(X: Double): Double; ['External=system'];
function Pi: Double; ['External=system'];
function Random(Range: Integer): Integer; overload; ['External=system'];
function Random: Double; overload; ['External=system'];
procedure Randomize; ['External=system'];

{ Conversions }
function IntToStr(Value: Int64): String; ['External=system'];
function IntToHex(Value: Int64; Digits: Integer): String; ['External=system'];
function StrToInt(const S: String): Integer; ['External=system'];
function StrToIntDef(const S: String; Default: Integer): Integer; ['External=system'];
function TryStrToInt(const S: String; out Value: Integer): Boolean; ['External=system'];
function StrToInt64(const S: String): Int64; ['External=system'];
function FloatToStr(Value: Double): String; ['External=system'];
function StrToFloat(const S: String): Double; ['External=system'];
function StrToFloatDef(const S: String; Default: Double): Double; ['External=system'];
function TryStrToFloat(const S: String; out Value: Double): Boolean; ['External=system'];
function BoolToStr(B: Boolean; UseBoolStrs: Boolean = False): String; ['External=system'];
function StrToBool(const S: String): Boolean; ['External=system'];
function Format(const Fmt: String; const Args: array of const): String; ['External=system'];
function FormatFloat(const Fmt: String; Value: Double): String; ['External=system'];
function FloatToStrF(Value: Double; Format: TFloatFormat; Precision, Digits: Integer): String; ['External=system'];
function CurrToStr(Value: Currency): String; ['External=system'];
function StrToCurr(const S: String): Currency; ['External=system'];
function UIntToStr(Value: Int64): String; ['External=system'];

{ String operations }
function Trim(const S: String): String; ['External=system'];
function TrimLeft(const S: String): String; ['External=system'];
function TrimRight(const S: String): String; ['External=system'];
function UpperCase(const S: String): String; ['External=system'];
function LowerCase(const S: String): String; ['External=system'];
function CompareStr(const S1, S2: String): Integer; ['External=system'];
function CompareText(const S1, S2: String): Integer; ['External=system'];
function SameText(const S1, S2: String): Boolean; ['External=system'];
function QuotedStr(const S: String): String; ['External=system'];
function StringReplace(const S, OldPattern, NewPattern: String; Flags: TReplaceFlags): String; ['External=system'];
function IsValidIdent(const Ident: String): Boolean; ['External=system'];
function AnsiUpperCase(const S: String): String; ['External=system'];
function AnsiLowerCase(const S: String): String; ['External=system'];
function AnsiCompareStr(const S1, S2: String): Integer; ['External=system'];
function AnsiCompareText(const S1, S2: String): Integer; ['External=system'];
function AnsiSameText(const S1, S2: String): Boolean; ['External=system'];
function AnsiPos(const SubStr, S: String): Integer; ['External=system'];
function LastDelimiter(const Delimiters, S: String): Integer; ['External=system'];

{ Dates and times }
function Now: TDateTime; ['External=system'];
function Date: TDateTime; ['External=system'];
function Time: TDateTime; ['External=system'];
function EncodeDate(Year, Month, Day: Word): TDateTime; ['External=system'];
function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime; ['External=system'];
procedure DecodeDate(const DateTime: TDateTime; out Year, Month, Day: Word); ['External=system'];
procedure DecodeTime(const DateTime: TDateTime; out Hour, Min, Sec, MSec: Word); ['External=system'];
function DayOfWeek(const DateTime: TDateTime): Integer; ['External=system'];
function DateToStr(const DateTime: TDateTime): String; ['External=system'];
function TimeToStr(const DateTime: TDateTime): String; ['External=system'];
function DateTimeToStr(const DateTime: TDateTime): String; ['External=system'];
function StrToDate(const S: String): TDateTime; ['External=system'];
function StrToDateTime(const S: String): TDateTime; ['External=system'];
function FormatDateTime(const Fmt: String; DateTime: TDateTime): String; ['External=system'];
function StrToDateDef(const S: String; const Default: TDateTime): TDateTime; ['External=system'];
function TryStrToDate(const S: String; out Value: TDateTime): Boolean; ['External=system'];
function IncMonth(const Value: TDateTime; Months: Integer = 1): TDateTime; ['External=system'];
function IsLeapYear(Year: Word): Boolean; ['External=system'];

implementation

end.
