{ Persistent objects, components, lists and string lists.

  Declarations only: the JavaScript run-time library's file systemclasses.js
  implements them under these names. }
unit SystemClasses; ['External=systemclasses'];

interface

type
  TNotifyEvent = procedure(Sender: TObject) of object; ['External=systemclasses'];
  TDuplicates = (dupIgnore, dupAccept, dupError); ['External=systemclasses'];
  EListError = class(Exception); ['External=systemclasses'];
  EStringListError = class(Exception); ['External=systemclasses'];

  TPersistent = class(TObject)
  public
    procedure Assign(Source: TPersistent); virtual;
  end; ['External=systemclasses'];

  TComponent = class(TPersistent)
  private
    FName: String;
    FTag: PtrInt;
    FOwner: TComponent;
  public
    constructor Create(AOwner: TComponent); virtual;
    property Name: String read FName write FName;
    property Tag: PtrInt read FTag write FTag;
    property Owner: TComponent read FOwner;
  end; ['External=systemclasses'];

  TList = class(TObject)
  private
    function Get(Index: Integer): Pointer;
    procedure Put(Index: Integer; Item: Pointer);
    function GetCount: Integer;
  public
    function Add(Item: Pointer): Integer;
    procedure Insert(Index: Integer; Item: Pointer);
    procedure Delete(Index: Integer);
    function Remove(Item: Pointer): Integer;
    function IndexOf(Item: Pointer): Integer;
    procedure Clear; virtual;
    procedure Exchange(Index1, Index2: Integer);
    function First: Pointer;
    function Last: Pointer;
    property Count: Integer read GetCount;
    property Items[Index: Integer]: Pointer read Get write Put; default;
  end; ['External=systemclasses'];

  TStrings = class(TPersistent)
  private
    function Get(Index: Integer): String;
    procedure Put(Index: Integer; const S: String);
    function GetObject(Index: Integer): TObject;
    procedure PutObject(Index: Integer; AObject: TObject);
    function GetName(Index: Integer): String;
    function GetValue(const Name: String): String;
    procedure SetValue(const Name, Value: String);
    function GetCount: Integer;
    function GetText: String;
    procedure SetText(const Value: String);
    function GetCommaText: String;
    procedure SetCommaText(const Value: String);
    function GetDelimitedText: String;
    procedure SetDelimitedText(const Value: String);
  public
    Delimiter: Char;
    QuoteChar: Char;
    StrictDelimiter: Boolean;
    function Add(const S: String): Integer; virtual;
    function AddObject(const S: String; AObject: TObject): Integer; virtual;
    procedure AddStrings(Strings: TStrings); virtual;
    procedure Insert(Index: Integer; const S: String); virtual;
    procedure Delete(Index: Integer); virtual;
    procedure Clear; virtual;
    function IndexOf(const S: String): Integer; virtual;
    function IndexOfName(const Name: String): Integer; virtual;
    procedure Exchange(Index1, Index2: Integer); virtual;
    procedure Move(CurIndex, NewIndex: Integer); virtual;
    procedure BeginUpdate;
    procedure EndUpdate;
    procedure LoadFromFile(const FileName: String); virtual;
    procedure SaveToFile(const FileName: String); virtual;
    property Count: Integer read GetCount;
    property Strings[Index: Integer]: String read Get write Put; default;
    property Objects[Index: Integer]: TObject read GetObject write PutObject;
    property Names[Index: Integer]: String read GetName;
    property Values[const Name: String]: String read GetValue write SetValue;
    property Text: String read GetText write SetText;
    property CommaText: String read GetCommaText write SetCommaText;
    property DelimitedText: String read GetDelimitedText write SetDelimitedText;
  end; ['External=systemclasses'];

  TStringList = class(TStrings)
  public
    Sorted: Boolean;
    Duplicates: TDuplicates;
    CaseSensitive: Boolean;
    constructor Create;
    procedure Sort; virtual;
    function Find(const S: String; var Index: Integer): Boolean; virtual;
  end; ['External=systemclasses'];

  { A list that holds objects and, when it owns them, frees them as they
    leave it }
  TObjectList = class(TList)
  private
    function GetItem(Index: Integer): TObject;
    procedure SetItem(Index: Integer; AObject: TObject);
  public
    OwnsObjects: Boolean;
    constructor Create; overload;
    constructor Create(AOwnsObjects: Boolean); overload;
    function Add(AObject: TObject): Integer;
    function Remove(AObject: TObject): Integer;
    function IndexOf(AObject: TObject): Integer;
    procedure Insert(Index: Integer; AObject: TObject);
    function Extract(Item: TObject): TObject;
    property Items[Index: Integer]: TObject read GetItem write SetItem; default;
  end; ['External=systemclasses'];

  { The bases of the provider classes that table and query items declare.
    The browser reads and stores a table's records through the item's web
    methods; its provider class only carries the item's attributes. }
  TableProvider = class(TObject)
  end; ['External=systemclasses'];
  QueryProvider = class(TObject)
  end; ['External=systemclasses'];

implementation

end.
