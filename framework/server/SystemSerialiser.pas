{ Serialisable objects and the serialiser that writes and reads them as
  XML and JSON.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemSerialiser; ['External=rtserial'];

interface

uses
  SystemClasses;

type
  TSerializer = class;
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
  end; ['External=rtserial'];

  TSerializer = class(TSerializable)
  public
    ISODates: Boolean;
    PlainNames: Boolean;
    WriteTypes: Boolean;
    procedure ReadString(const Name: String; var Value: String); virtual;
    procedure WriteString(const Name, Value: String); virtual;
    procedure ReadInteger(const Name: String; var Value: Integer); virtual;
    procedure WriteInteger(const Name: String; Value: Integer); virtual;
    procedure ReadBoolean(const Name: String; var Value: Boolean); virtual;
    procedure WriteBoolean(const Name: String; Value: Boolean); virtual;
    procedure ReadDouble(const Name: String; var Value: Double); virtual;
    procedure WriteDouble(const Name: String; Value: Double); virtual;
    procedure ReadDateTime(const Name: String; var Value: TDateTime); virtual;
    procedure WriteDateTime(const Name: String; Value: TDateTime); virtual;
    procedure ReadInt64(const Name: String; var Value: Int64); virtual;
    procedure WriteInt64(const Name: String; Value: Int64); virtual;
    procedure ReadCurrency(const Name: String; var Value: Currency); virtual;
    procedure WriteCurrency(const Name: String; Value: Currency); virtual;
    procedure ReadObject(const Name: String; Obj: TObject); virtual;
    procedure WriteObject(const Name: String; Obj: TObject); virtual;
    procedure ReadList(const Name: String; List: TAbstractList); virtual;
    procedure WriteList(const Name: String; List: TAbstractList); virtual;
    procedure ReadStrings(const Name: String; Strings: TStrings); virtual;
    procedure WriteStrings(const Name: String; Strings: TStrings); virtual;
  end; ['External=rtserial'];

procedure RegisterSerializable(const Name: String; AClass: TClass); ['External=rtserial'];
function FindSerializableClass(const Name: String; Default: TClass): TClass; ['External=rtserial'];

implementation

end.
