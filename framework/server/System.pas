{ The System unit of the server side: the base types, TObject, exceptions,
  strings, sets and the standard routines that every unit sees. These are
  declarations only: Free Pascal's own System, SysUtils, Classes and Math
  units implement them, as each declaration's External attribute names. }
unit System; ['External=System'];

interface

type
  { Ordinal and real types }
  Integer = Primitive; ['External=System'];
  Cardinal = Primitive; ['External=System'];
  ShortInt = Primitive; ['External=System'];
  SmallInt = Primitive; ['External=System'];
  LongInt = Primitive; ['External=System'];
  Int64 = Primitive; ['External=System'];
  Byte = Primitive; ['External=System'];
  Word = Primitive; ['External=System'];
  LongWord = Primitive; ['External=System'];
  NativeInt = Primitive; ['External=System', 'MappedTo=Int64'];
  PtrInt = Primitive; ['External=System', 'MappedTo=Int64'];
  SizeInt = Primitive; ['External=System', 'MappedTo=Int64'];
  Real = Primitive; ['External=System'];
  Single = Primitive; ['External=System'];
  Double = Primitive; ['External=System'];
  Extended = Primitive; ['External=System'];
  Comp = Primitive; ['External=System'];
  Currency = Primitive; ['External=System'];
  Boolean = (False, True); ['External=System'];
  ByteBool = Primitive; ['External=System'];
  WordBool = Primitive; ['External=System'];
  LongBool = Primitive; ['External=System'];

  { Characters and strings }
  Char = Primitive; ['External=System'];
  AnsiChar = Primitive; ['External=System'];
  WideChar = Primitive; ['External=System'];
  String = Primitive; ['External=System'];
  ShortString = Primitive; ['External=System'];
  AnsiString = Primitive; ['External=System'];
  WideString = Primitive; ['External=System'];
  UnicodeString = Primitive; ['External=System'];

  { Pointers, variants, files }
  Pointer = Primitive; ['External=System'];
  PChar = Primitive; ['External=System'];
  PAnsiChar = Primitive; ['External=System'];
  PWideChar = Primitive; ['External=System'];
  Variant = Primitive; ['External=System'];
  Text = Primitive; ['External=System'];
  TextFile = Primitive; ['External=System'];

  { Dates and times: days since 1899-12-30, numbers as Double is }
  TDateTime = Primitive; ['External=System', 'Compatibility=Double'];
  TDate = Primitive; ['External=System', 'Compatibility=Double'];
  TTime = Primitive; ['External=System', 'Compatibility=Double'];

  { What the compiler itself types with: an untyped parameter, the empty set
    and the bounds of an ordinal type or array }
  MetaType = Primitive;
  EmptySet = Primitive;
  Low = Primitive; ['LowHigh', 'External=System'];
  High = Primitive; ['LowHigh', 'External=System'];

  { Sets and arrays of the base types }
  TReplaceFlag = (rfReplaceAll, rfIgnoreCase); ['External=SysUtils'];
  TFloatFormat = (ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency); ['External=SysUtils'];
  TReplaceFlags = set of TReplaceFlag; ['External=SysUtils'];
  TSysCharSet = set of Char; ['External=SysUtils'];
  TIntegerDynArray = array of Integer; ['External=Types'];
  TStringDynArray = array of String; ['External=Types'];
  TBytes = array of Byte; ['External=SysUtils'];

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
  end; ['External=System'];
  TClass = class of TObject; ['External=System'];

  { The other dialects' spellings of the base types. Each is offered only to
    units of the dialects that its Language attribute names, answers to the
    type that it is mapped to, and is written as that type; C#'s object and
    Java's Object name TObject. }
  int = Primitive; ['External=System', 'MappedTo=LongInt', 'MapTo=LongInt', 'Language=CSharp,Java'];
  uint = Primitive; ['External=System', 'MappedTo=Cardinal', 'MapTo=Cardinal', 'Language=CSharp'];
  long = Primitive; ['External=System', 'MappedTo=Int64', 'MapTo=Int64', 'Language=Basic,CSharp,Java'];
  ulong = Primitive; ['External=System', 'MappedTo=Int64', 'MapTo=Int64', 'Language=Basic,CSharp'];
  short = Primitive; ['External=System', 'MappedTo=SmallInt', 'MapTo=SmallInt', 'Language=Basic,CSharp,Java'];
  ushort = Primitive; ['External=System', 'MappedTo=Word', 'MapTo=Word', 'Language=Basic,CSharp'];
  sbyte = Primitive; ['External=System', 'MappedTo=ShortInt', 'MapTo=ShortInt', 'Language=Basic,CSharp'];
  uinteger = Primitive; ['External=System', 'MappedTo=Cardinal', 'MapTo=Cardinal', 'Language=Basic'];
  float = Primitive; ['External=System', 'MappedTo=Single', 'MapTo=Single', 'Language=CSharp,Java'];
  decimal = Primitive; ['External=System', 'MappedTo=Currency', 'MapTo=Currency', 'Language=Basic,CSharp'];
  bool = Primitive; ['External=System', 'MappedTo=Boolean', 'MapTo=Boolean', 'Language=CSharp'];
  Date = Primitive; ['External=System', 'MappedTo=TDateTime', 'MapTo=TDateTime', 'Language=Basic'];
  void = Primitive; ['External=System', 'Language=CSharp,Java'];
  "object" = TObject; ['External=System', 'MapTo=TObject'];

  IUnknown = interface
    function _AddRef: LongInt;
    function _Release: LongInt;
  end; ['External=System'];
  IInterface = IUnknown; ['External=System'];

  TInterfacedObject = class(TObject)
  protected
    FRefCount: LongInt;
  public
    property RefCount: LongInt read FRefCount;
  end; ['External=System'];

  TGUID = record
    D1: LongWord;
    D2: Word;
    D3: Word;
    D4: array[0..7] of Byte;
  end; ['External=System'];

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
  end; ['External=rtserial'];
  TSerializableClass = class of TSerializable; ['External=rtserial'];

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
    { A list of members of the class, which it frees on Clear when told so
      (the typed lists' own Create takes their member class). }
    constructor Create(AMemberClass: TClass = nil; AFreeOnClear: Boolean = False);
  end; ['External=rtserial'];

  TSerializer = class(TSerializable)
  private
    FEncoded: Boolean;
  public
    ISODates: Boolean;
    PlainNames: Boolean;
    WriteTypes: Boolean;
    { SOAP encoding: the values written with their xsi:type attributes }
    property Encoded: Boolean read FEncoded write FEncoded;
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
    { An object of the class its element's xsi:type names (DefaultClass
      when it names none), and one written with its own class's type }
    function ReadPolyObject(const Name: String; DefaultClass: TClass): TObject; virtual;
    procedure WritePolyObject(const Name: String; Obj: TObject); virtual;
    procedure ReadList(const Name: String; List: TAbstractList); virtual;
    procedure WriteList(const Name: String; List: TAbstractList); virtual;
    procedure ReadPolyList(const Name: String; List: TAbstractList); virtual;
    procedure WritePolyList(const Name: String; List: TAbstractList); virtual;
    procedure ReadEncodedArray(const Name: String; List: TAbstractList); virtual;
    procedure WriteEncodedArray(const Name: String; List: TAbstractList); virtual;
    { Strings is a string list }
    procedure ReadStrings(const Name: String; Strings: TObject); virtual;
    procedure WriteStrings(const Name: String; Strings: TObject); virtual;
    { The strings as the children of one element }
    procedure ReadEncodedStrings(const Name: String; Strings: TObject); virtual;
    procedure WriteEncodedStrings(const Name: String; Strings: TObject); virtual;
  end; ['External=rtserial'];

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
  end; ['External=SysUtils'];
  ExceptClass = class of Exception; ['External=SysUtils'];

  EAbort = class(Exception); ['External=SysUtils'];
  EConvertError = class(Exception); ['External=SysUtils'];
  EExternal = class(Exception); ['External=SysUtils'];
  EAccessViolation = class(EExternal); ['External=SysUtils'];
  EIntError = class(EExternal); ['External=SysUtils'];
  EDivByZero = class(EIntError); ['External=SysUtils'];
  ERangeError = class(EIntError); ['External=SysUtils'];
  EIntOverflow = class(EIntError); ['External=SysUtils'];
  EMathError = class(EExternal); ['External=SysUtils'];
  EInvalidOp = class(EMathError); ['External=SysUtils'];
  EZeroDivide = class(EMathError); ['External=SysUtils'];
  EOverflow = class(EMathError); ['External=SysUtils'];
  EUnderflow = class(EMathError); ['External=SysUtils'];
  EInvalidCast = class(Exception); ['External=SysUtils'];
  EInvalidPointer = class(Exception); ['External=SysUtils'];
  EOutOfMemory = class(Exception); ['External=SysUtils'];
  EInOutError = class(Exception)
  public
    ErrorCode: Integer;
  end; ['External=SysUtils'];
  EVariantError = class(Exception); ['External=SysUtils'];
  EArgumentException = class(Exception); ['External=SysUtils'];
  EArgumentOutOfRangeException = class(EArgumentException); ['External=SysUtils'];
  ENotImplemented = class(Exception); ['External=SysUtils'];
  ENotSupportedException = class(Exception); ['External=SysUtils'];

  { The exceptions under their C# and Java names, written as the
    exceptions they name }
  ArgumentException = EArgumentException; ['External=SysUtils', 'MapTo=EArgumentException'];
  ArgumentOutOfRangeException = EArgumentOutOfRangeException; ['External=SysUtils', 'MapTo=EArgumentOutOfRangeException'];
  FormatException = EConvertError; ['External=SysUtils', 'MapTo=EConvertError'];
  DivideByZeroException = EDivByZero; ['External=SysUtils', 'MapTo=EDivByZero'];
  OverflowException = EIntOverflow; ['External=SysUtils', 'MapTo=EIntOverflow'];
  IndexOutOfRangeException = ERangeError; ['External=SysUtils', 'MapTo=ERangeError'];
  InvalidCastException = EInvalidCast; ['External=SysUtils', 'MapTo=EInvalidCast'];
  OutOfMemoryException = EOutOfMemory; ['External=SysUtils', 'MapTo=EOutOfMemory'];
  NotImplementedException = ENotImplemented; ['External=SysUtils', 'MapTo=ENotImplemented'];
  NotSupportedException = ENotSupportedException; ['External=SysUtils', 'MapTo=ENotSupportedException'];
  RuntimeException = Exception; ['External=SysUtils', 'MapTo=Exception'];
  IllegalArgumentException = EArgumentException; ['External=SysUtils', 'MapTo=EArgumentException'];
  NumberFormatException = EConvertError; ['External=SysUtils', 'MapTo=EConvertError'];
  ArithmeticException = EIntError; ['External=SysUtils', 'MapTo=EIntError'];
  IndexOutOfBoundsException = ERangeError; ['External=SysUtils', 'MapTo=ERangeError'];
  ClassCastException = EInvalidCast; ['External=SysUtils', 'MapTo=EInvalidCast'];
  UnsupportedOperationException = ENotSupportedException; ['External=SysUtils', 'MapTo=ENotSupportedException'];

const
  MaxInt = 2147483647; ['External=System'];
  MaxLongInt = 2147483647; ['External=System'];
  PathDelim = '/'; ['External=SysUtils'];
  LineEnding = #10; ['External=System'];

{ Ordinals }
procedure Inc(var X; N: Integer = 1); ['External=System'];
procedure Dec(var X; N: Integer = 1); ['External=System'];
function Ord(const X): Int64; ['External=System'];
function Chr(X: Byte): Char; ['External=System'];
function Odd(X: Int64): Boolean; ['External=System'];
{ Succ and Pred take a value of any ordinal type and give one of that type }
function Succ(X: Int64): Int64; ['Ordinal', 'External=System'];
function Pred(X: Int64): Int64; ['Ordinal', 'External=System'];
function SizeOf(const X): Integer; ['External=System'];

{ Sets }
procedure Include(var S; const Element); ['External=System'];
procedure Exclude(var S; const Element); ['External=System'];

{ Strings and arrays }
function Length(const S): Integer; ['External=System'];
{ A dynamic array of arrays takes one length per dimension }
procedure SetLength(var S; NewLength: Integer); overload; ['External=System'];
procedure SetLength(var S; Length1, Length2: Integer); overload; ['External=System'];
procedure SetLength(var S; Length1, Length2, Length3: Integer); overload; ['External=System'];
procedure SetLength(var S; Length1, Length2, Length3, Length4: Integer); overload; ['External=System'];
function Copy(const S: String; Index, Count: Integer): String; ['External=System'];
function Pos(const SubStr, S: String; Offset: Integer = 1): Integer; ['External=System'];
procedure Insert(const Source: String; var S: String; Index: Integer); ['External=System'];
procedure Delete(var S: String; Index, Count: Integer); ['External=System'];
function UpCase(C: Char): Char; ['External=System'];
function StringOfChar(C: Char; Count: Integer): String; ['External=System'];
procedure Val(const S: String; var V; var Code: Integer); ['External=System'];
procedure Str(const X; var S: String); ['External=System'];

{ Memory and objects }
function Assigned(const P): Boolean; ['External=System'];
procedure New(var P); ['External=System'];
procedure Dispose(var P); ['External=System'];
procedure FillChar(var X; Count: Integer; Value: Byte); ['External=System'];
procedure Move(const Source; var Dest; Count: Integer); ['External=System'];
procedure FreeAndNil(var Obj); ['External=SysUtils'];
function Supports(const Instance: IInterface; const IID: TGUID): Boolean; ['External=SysUtils'];

{ Numbers }
function Abs(X: Int64): Int64; overload; ['External=System'];
function Abs(X: Double): Double; overload; ['External=System'];
function Sqr(X: Int64): Int64; overload; ['External=System'];
function Sqr(X: Double): Double; overload; ['External=System'];
function Sqrt(X: Double): Double; ['External=System'];
function Round(X: Double): Int64; ['External=System'];
function Trunc(X: Double): Int64; ['External=System'];
function Int(X: Double): Double; ['External=System'];
function Frac(X: Double): Double; ['External=System'];
function Exp(X: Double): Double; ['External=System'];
function Ln(X: Double): Double; ['External=System'];
function Sin(X: Double): Double; ['External=System'];
function Cos(X: Double): Double; ['External=System'];
function ArcTan(X: Double): Double; ['External=System'];
function Pi: Double; ['External=System'];
function Random(Range: Integer): Integer; overload; ['External=System'];
function Random: Double; overload; ['External=System'];
procedure Randomize; ['External=System'];

{ Conversions }
function IntToStr(Value: Int64): String; ['External=SysUtils'];
function IntToHex(Value: Int64; Digits: Integer): String; ['External=SysUtils'];
function StrToInt(const S: String): Integer; ['External=SysUtils'];
function StrToIntDef(const S: String; Default: Integer): Integer; ['External=SysUtils'];
function TryStrToInt(const S: String; out Value: Integer): Boolean; ['External=SysUtils'];
function StrToInt64(const S: String): Int64; ['External=SysUtils'];
function FloatToStr(Value: Double): String; ['External=SysUtils'];
function StrToFloat(const S: String): Double; ['External=SysUtils'];
function StrToFloatDef(const S: String; Default: Double): Double; ['External=SysUtils'];
function TryStrToFloat(const S: String; out Value: Double): Boolean; ['External=SysUtils'];
function BoolToStr(B: Boolean; UseBoolStrs: Boolean = False): String; ['External=SysUtils'];
function StrToBool(const S: String): Boolean; ['External=SysUtils'];
function Format(const Fmt: String; const Args: array of const): String; ['External=SysUtils'];
function FormatFloat(const Fmt: String; Value: Double): String; ['External=SysUtils'];
function FloatToStrF(Value: Double; Format: TFloatFormat; Precision, Digits: Integer): String; ['External=SysUtils'];
function CurrToStr(Value: Currency): String; ['External=SysUtils'];
function StrToCurr(const S: String): Currency; ['External=SysUtils'];
function UIntToStr(Value: Int64): String; ['External=SysUtils'];

{ String operations }
function Trim(const S: String): String; ['External=SysUtils'];
function TrimLeft(const S: String): String; ['External=SysUtils'];
function TrimRight(const S: String): String; ['External=SysUtils'];
function UpperCase(const S: String): String; ['External=SysUtils'];
function LowerCase(const S: String): String; ['External=SysUtils'];
function CompareStr(const S1, S2: String): Integer; ['External=SysUtils'];
function CompareText(const S1, S2: String): Integer; ['External=SysUtils'];
function SameText(const S1, S2: String): Boolean; ['External=SysUtils'];
function QuotedStr(const S: String): String; ['External=SysUtils'];
function StringReplace(const S, OldPattern, NewPattern: String; Flags: TReplaceFlags): String; ['External=SysUtils'];
function IsValidIdent(const Ident: String): Boolean; ['External=SysUtils'];
function AnsiUpperCase(const S: String): String; ['External=SysUtils'];
function AnsiLowerCase(const S: String): String; ['External=SysUtils'];
function AnsiCompareStr(const S1, S2: String): Integer; ['External=SysUtils'];
function AnsiCompareText(const S1, S2: String): Integer; ['External=SysUtils'];
function AnsiSameText(const S1, S2: String): Boolean; ['External=SysUtils'];
function AnsiPos(const SubStr, S: String): Integer; ['External=SysUtils'];
function LastDelimiter(const Delimiters, S: String): Integer; ['External=SysUtils'];

{ Dates and times }
function Now: TDateTime; ['External=SysUtils'];
function Date: TDateTime; ['External=SysUtils'];
function Time: TDateTime; ['External=SysUtils'];
function EncodeDate(Year, Month, Day: Word): TDateTime; ['External=SysUtils'];
function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime; ['External=SysUtils'];
procedure DecodeDate(const DateTime: TDateTime; out Year, Month, Day: Word); ['External=SysUtils'];
procedure DecodeTime(const DateTime: TDateTime; out Hour, Min, Sec, MSec: Word); ['External=SysUtils'];
function DayOfWeek(const DateTime: TDateTime): Integer; ['External=SysUtils'];
function DateToStr(const DateTime: TDateTime): String; ['External=SysUtils'];
function TimeToStr(const DateTime: TDateTime): String; ['External=SysUtils'];
function DateTimeToStr(const DateTime: TDateTime): String; ['External=SysUtils'];
function StrToDate(const S: String): TDateTime; ['External=SysUtils'];
function StrToDateTime(const S: String): TDateTime; ['External=SysUtils'];
function FormatDateTime(const Fmt: String; DateTime: TDateTime): String; ['External=SysUtils'];
function StrToDateDef(const S: String; const Default: TDateTime): TDateTime; ['External=SysUtils'];
function TryStrToDate(const S: String; out Value: TDateTime): Boolean; ['External=SysUtils'];
function IncMonth(const Value: TDateTime; Months: Integer = 1): TDateTime; ['External=SysUtils'];
function IsLeapYear(Year: Word): Boolean; ['External=SysUtils'];

{ Files }
function FileExists(const FileName: String): Boolean; ['External=SysUtils'];
function DirectoryExists(const Directory: String): Boolean; ['External=SysUtils'];
function ExtractFileName(const FileName: String): String; ['External=SysUtils'];
function ExtractFilePath(const FileName: String): String; ['External=SysUtils'];
function ExtractFileExt(const FileName: String): String; ['External=SysUtils'];
function ChangeFileExt(const FileName, Extension: String): String; ['External=SysUtils'];
function IncludeTrailingPathDelimiter(const Path: String): String; ['External=SysUtils'];

{ Console output of a stand-alone program: any number of values of any
  simple type, the first of which may be a text file }
procedure Write; openparameter; ['External=System'];
procedure WriteLn; openparameter; ['External=System'];
procedure Read; openparameter; ['External=System'];
procedure ReadLn; openparameter; ['External=System'];
procedure Halt(ExitCode: Integer = 0); ['External=System'];

implementation

end.
