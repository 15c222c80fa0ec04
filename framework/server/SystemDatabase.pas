{ Records of tables and queries, their fields and parameters, and the
  data providers that load and store pages of records.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemDatabase; ['External=rtdatabase'];

interface

uses
  SystemClasses, SystemSerialiser, SystemConnectors;

type
  TDBOperation = (soInsert, soUpdate, soDelete); ['External=rtdatabase'];
  TDBObjectStatus = (dbsModified, dbsDeleted, dbsNew, dbsUnChanged); ['External=rtdatabase'];
  TDBObjectUpdateStatus = (dusUnchanged, dusModifiedByOthers, dusDeletedByOthers); ['External=rtdatabase'];

  { A picture column's value: the address of its blob. }
  TPicture = String; ['External=rtdatabase'];

  TAnyDBField = class(TObject)
  public
    Name: String;
    AsString: String;
    AsInteger: Integer;
    AsSmallInt: SmallInt;
    AsInt64: Int64;
    AsFloat: Double;
    AsDouble: Double;
    AsCurrency: Currency;
    AsBoolean: Boolean;
    AsDate: TDateTime;
    AsTime: TDateTime;
    AsDateTime: TDateTime;
    AsVariant: Variant;
    IsNull: Boolean;
  end; ['External=rtdatabase'];

  TAnyDBParameter = class(TAnyDBField); ['External=rtdatabase'];

  TAnyDBRecordset = class(TObject)
  private
    function GetField(Index: Integer): TAnyDBField;
  public
    SQL: TStrings;
    function FieldCount: Integer;
    function FieldByName(const Name: String): TAnyDBField;
    function ParamCount: Integer;
    function ParamName(Index: Integer): String;
    function ParamByName(const Name: String): TAnyDBParameter;
    function Eof: Boolean;
    procedure Next;
    procedure Open;
    procedure Close;
    procedure ExecSQL;
    property Fields[Index: Integer]: TAnyDBField read GetField;
  end; ['External=rtdatabase'];

  TDBProvider = class;

  TDBObject = class(TSerializable)
  public
    Status: TDBObjectStatus;
    UpdateStatus: TDBObjectUpdateStatus;
  end; ['Serializable=True', 'External=rtdatabase'];

  TDBRecord = class(TDBObject)
  public
    function BravelGUID: String; virtual;
    function BravelLMTS: TDateTime; virtual;
    procedure Load(DBProvider: TDBProvider; Recordset: TAnyDBRecordset); virtual;
    procedure Bind(DBProvider: TDBProvider; Recordset: TAnyDBRecordset; Operation: TDBOperation); virtual;
  end; ['External=rtdatabase'];
  TDBRecordClass = class of TDBRecord; ['External=rtdatabase'];

  TDBProvider = class(TObject)
  public
    DBServiceConnection: TDBServiceConnection;
    SQLWhere: TStringList;
    SQLOrderBy: TStringList;
    SQLFilter: String;
    Parameters: String;
    OnBeforeGetData: TNotifyEvent;
    OnAfterGetData: TNotifyEvent;
    OnBeforeUpdateData: TNotifyEvent;
    OnAfterUpdateData: TNotifyEvent;
    OnUpdateError: TNotifyEvent;
    OnLoadData: TNotifyEvent;
    OnSaveData: TNotifyEvent;
    constructor Create(SoapServer: Pointer; RecordClass: TDBRecordClass; const TableName: String; DataPage: Pointer);
    procedure Initialize; virtual;
    procedure Load(StartingOffset, PageSize: Integer; var RecordCount: Integer); virtual;
    procedure Update(ForceSubmit: Boolean); virtual;
  end; ['External=rtdatabase'];

function ChangeEncoding(const Text, FromCharSet, ToCharSet: String): String; ['External=rtdatabase'];
function BrowserCharSetToDatabaseCharSet(const CharSet: String): String; ['External=rtdatabase'];
function GetBlobFieldAsBravelURL(Recordset: TAnyDBRecordset; const ColumnName: String; Thumbnail: Boolean): String; ['External=rtdatabase'];
function ExtractKeyFromRelationshipFieldValue(const Value: String): String; ['External=rtdatabase'];
{ A GUID column's 16 bytes as the GUID's braced text, and back. }
function GUIDColumnText(Field: TAnyDBField): String; ['External=rtdatabase'];
function GUIDTextToBytes(const Text: String): String; ['External=rtdatabase'];

implementation

end.
