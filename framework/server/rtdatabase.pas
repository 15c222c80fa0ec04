{ Native database objects between the data-access model (rtconnectors) and a
  database client: fields, parameters, record sets and transactions that
  keep the client's own objects; the base of generated record classes
  (TDBObject, TDBRecord); file blobs (TDBFileBlob) with their tagged record
  and blob URLs; and the run time's database engine (brv_db_*).

  Threads: a file blob, like a record set, belongs to one request thread. }
unit rtdatabase;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, Contnrs, ctypes, fpjson, rtapi, rtos, rtserial, rtlocale, rtsupport, rtconnectors;

const
  { The failure of an update whose key names no record (the table's name
    filled in). }
  NothingUpdatedText = 'Nothing was updated: no record of %s has the key given';
  { Column attribute bits of brv_db_column_info. }
  BRV_DB_NUMERIC = $1;
  BRV_DB_DATETIME = $2;
  BRV_DB_DECIMAL = $4;
  BRV_DB_SCALED = $8;
  BRV_DB_BLOB = $10;
  BRV_DB_TEXTBLOB = $20;
  BRV_DB_TIMESTAMP = $40;
  BRV_DB_TIME = $80;
  BRV_DB_DATE = $100;

function brv_db_use_engine_folders(root: PChar; rootLength: SizeUInt; lock: PChar; lockLength: SizeUInt;
  temp: PChar; tempLength: SizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_db_connect(database: PChar; databaseLength: SizeUInt; user: PChar; userLength: SizeUInt;
  password: PChar; passwordLength: SizeUInt; charset: PChar; charsetLength: SizeUInt;
  connection: PPointer): cint; cdecl; external RuntimeLibrary;
function brv_db_disconnect(connection: Pointer; pooled: cint): cint; cdecl; external RuntimeLibrary;
function brv_db_pool_idle_count: cint; cdecl; external RuntimeLibrary;
procedure brv_db_pool_clear; cdecl; external RuntimeLibrary;
function brv_db_transaction_create(connection: Pointer; isolation: cint; transaction: PPointer): cint; cdecl;
  external RuntimeLibrary;
function brv_db_transaction_start(transaction: Pointer): cint; cdecl; external RuntimeLibrary;
function brv_db_transaction_commit(transaction: Pointer): cint; cdecl; external RuntimeLibrary;
function brv_db_transaction_rollback(transaction: Pointer): cint; cdecl; external RuntimeLibrary;
function brv_db_transaction_active(transaction: Pointer): cint; cdecl; external RuntimeLibrary;
procedure brv_db_transaction_free(transaction: Pointer); cdecl; external RuntimeLibrary;
function brv_db_statement_create(connection: Pointer; sql: PChar; length: SizeUInt; statement: PPointer): cint;
  cdecl; external RuntimeLibrary;
function brv_db_statement_set_sql(statement: Pointer; sql: PChar; length: SizeUInt): cint; cdecl;
  external RuntimeLibrary;
function brv_db_statement_set_transaction(statement, transaction: Pointer): cint; cdecl; external RuntimeLibrary;
function brv_db_statement_set_read_only(statement: Pointer; readOnly: cint): cint; cdecl; external RuntimeLibrary;
function brv_db_statement_prepare(statement: Pointer): cint; cdecl; external RuntimeLibrary;
function brv_db_statement_unprepare(statement: Pointer): cint; cdecl; external RuntimeLibrary;
function brv_db_statement_prepared(statement: Pointer): cint; cdecl; external RuntimeLibrary;
function brv_db_statement_is_select(statement: Pointer): cint; cdecl; external RuntimeLibrary;
function brv_db_statement_execute(statement: Pointer): cint; cdecl; external RuntimeLibrary;
function brv_db_statement_fetch(statement: Pointer): cint; cdecl; external RuntimeLibrary;
function brv_db_statement_close(statement: Pointer): cint; cdecl; external RuntimeLibrary;
function brv_db_statement_fetched(statement: Pointer): Int64; cdecl; external RuntimeLibrary;
procedure brv_db_statement_free(statement: Pointer); cdecl; external RuntimeLibrary;
function brv_db_column_count(statement: Pointer; param: cint): cint; cdecl; external RuntimeLibrary;
function brv_db_column_name(statement: Pointer; param, index, which: cint; text: PPChar;
  length: PSizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_db_column_info(statement: Pointer; param, index: cint; sqlType, subType, scale, length, charset,
  flags: pcint): cint; cdecl; external RuntimeLibrary;
function brv_db_get_null(statement: Pointer; index: cint): cint; cdecl; external RuntimeLibrary;
function brv_db_get_text(statement: Pointer; index: cint; text: PPChar; length: PSizeUInt): cint; cdecl;
  external RuntimeLibrary;
function brv_db_get_int64(statement: Pointer; index: cint; value: PInt64): cint; cdecl; external RuntimeLibrary;
function brv_db_get_double(statement: Pointer; index: cint; value: PDouble): cint; cdecl; external RuntimeLibrary;
function brv_db_get_date_time(statement: Pointer; index: cint; value: PDouble): cint; cdecl;
  external RuntimeLibrary;
function brv_db_get_blob(statement: Pointer; index: cint; bytes: PPChar; length: PSizeUInt): cint; cdecl;
  external RuntimeLibrary;
function brv_db_set_null(statement: Pointer; index: cint): cint; cdecl; external RuntimeLibrary;
function brv_db_set_text(statement: Pointer; index: cint; text: PChar; length: SizeUInt): cint; cdecl;
  external RuntimeLibrary;
function brv_db_set_int64(statement: Pointer; index: cint; value: Int64): cint; cdecl; external RuntimeLibrary;
function brv_db_set_double(statement: Pointer; index: cint; value: Double): cint; cdecl; external RuntimeLibrary;
function brv_db_set_date_time(statement: Pointer; index: cint; value: Double): cint; cdecl;
  external RuntimeLibrary;
function brv_db_set_blob(statement: Pointer; index: cint; bytes: Pointer; length: SizeUInt): cint; cdecl;
  external RuntimeLibrary;
procedure brv_db_monitor_set(enabled: cint; groups, statementGroups: UInt32); cdecl; external RuntimeLibrary;
function brv_db_encode_date(dateTime: Double): Int32; cdecl; external RuntimeLibrary;
function brv_db_decode_date(days: Int32): Double; cdecl; external RuntimeLibrary;
function brv_db_day_of_week(dateTime: Double): cint; cdecl; external RuntimeLibrary;
function brv_db_query_system_sql(catalog: Pointer; name: PChar; length: SizeUInt; sql: PPChar;
  sqlLength: PSizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_db_blob_file_path(folder: PChar; folderLength: SizeUInt; storedPath: PChar; storedLength: SizeUInt;
  path: PPChar; pathLength: PSizeUInt): cint; cdecl; external RuntimeLibrary;

type
  { A picture column's value: the address of its blob. }
  TPicture = string;

  { The model's names as the dialect's declarations give them. }
  TAnyDBColumn = rtconnectors.TAnyDBColumn;
  TAnyDBField = rtconnectors.TAnyDBField;
  TAnyDBParameter = rtconnectors.TAnyDBParameter;
  TAnyDBRecordset = rtconnectors.TAnyDBRecordset;
  TAnyDBTransaction = rtconnectors.TAnyDBTransaction;

  TDBOperation = (soInsert, soUpdate, soDelete);
  TDBObjectStatus = (dbsModified, dbsDeleted, dbsNew, dbsUnChanged);
  TDBObjectUpdateStatus = (dusUnchanged, dusModifiedByOthers, dusDeletedByOthers);

  TDBTableInfo = class;
  TDBProvider = class;

  { The catalog's record of one column of a table: its names, key flag and
    blob settings. }
  TDBFieldInfo = class(TObject)
  public
    Name: string;
    SQLName: string;
    IsKeyField: Boolean;
    StoredInDatabase: Boolean;
    BlobFolder: string;
    { The field kind (17, 18: blobs; 19 to 24: file blobs, IsFileBlobType). }
    DataType: Integer;
    { Blob answers: 2 never cached by browsers; the server keeps a value
      ServerCacheFreq seconds; AllowServerCaching lets shared caches keep
      it (public). }
    BrowserCacheStyle: Integer;
    AllowServerCaching: Boolean;
    ServerCacheFreq: Integer;
    Table: TDBTableInfo;
    constructor Create;
  end;

  { The catalog's record of a table: its SQL name and fields (owned). }
  TDBTableInfo = class(TObject)
  private
    FFields: TFPObjectList;
    function GetField(Index: Integer): TDBFieldInfo;
  public
    Name: string;
    SQLName: string;
    { The service connector whose database holds the table; empty for the
      application's own database. }
    ConnectorID: string;
    constructor Create;
    destructor Destroy; override;
    function AddField(const AName, ASQLName: string; Key: Boolean): TDBFieldInfo;
    function FieldCount: Integer;
    { The last field whose key flag is set, or nil. }
    function KeyField: TDBFieldInfo;
    { A field by its SQL name (case ignored), or nil. }
    function FindFieldBySQLName(const ASQLName: string): TDBFieldInfo;
    { A field named in a request: by its SQL name, else by its own name
      (case ignored); nil for an empty name or none. }
    function FindFieldByAnyName(const AName: string): TDBFieldInfo;
    property Fields[Index: Integer]: TDBFieldInfo read GetField;
  end;

  TNativeDBField = class(TAnyDBField)
  protected
    FRecordset: TAnyDBRecordset;
    FClientColumn: TObject;
  public
    constructor Create(ARecordset: TAnyDBRecordset; const AName: string; AClientColumn: TObject); virtual;
    procedure GetBlobURL(FieldInfo: TObject; Anchored: Boolean; out URL: string; Escaped: Boolean); override;
    { The SQL name of the table the column comes from; empty when the client
      does not say. }
    function SourceTableName: string; virtual;
    property Recordset: TAnyDBRecordset read FRecordset;
    property ClientColumn: TObject read FClientColumn;
  end;
  TNativeDBFieldClass = class of TNativeDBField;

  { A field of a record set that only reads (changes go through
    statements): every setter raises. }
  TReadOnlyDBField = class(TNativeDBField)
  protected
    procedure ReadOnlyError;
    procedure SetAsVariant(const Value: Variant); override;
    procedure SetAsString(const Value: string); override;
    procedure SetAsFloat(Value: Double); override;
    procedure SetAsDouble(Value: Double); override;
    procedure SetAsCurrency(Value: Currency); override;
    procedure SetAsExtended(Value: Extended); override;
    procedure SetAsDateTime(Value: TDateTime); override;
    procedure SetAsDate(Value: TDateTime); override;
    procedure SetAsInteger(Value: LongInt); override;
    procedure SetAsSmallint(Value: SmallInt); override;
    procedure SetAsBoolean(Value: Boolean); override;
    procedure SetIsNull(Value: Boolean); override;
  end;

  TNativeDBParameter = class(TAnyDBParameter)
  protected
    FRecordset: TAnyDBRecordset;
    FClientColumn: TObject;
  public
    constructor Create(ARecordset: TAnyDBRecordset; const AName: string; AClientColumn: TObject); virtual;
    property Recordset: TAnyDBRecordset read FRecordset;
    property ClientColumn: TObject read FClientColumn;
  end;
  TNativeDBParameterClass = class of TNativeDBParameter;

  TNativeDBTransaction = class(TAnyDBTransaction)
  protected
    FClientTransaction: TObject;
  public
    constructor Create(AConnection: TDatabaseServiceConnection); override;
    destructor Destroy; override;
    procedure CreateClientTransaction; virtual;
    procedure FreeClientTransaction; virtual;
    property ClientTransaction: TObject read FClientTransaction;
  end;

  TNativeDBRecordset = class(TAnyDBRecordset)
  protected
    FClientDataset: TObject;
  public
    constructor Create(AConnection: TDatabaseServiceConnection; Command: Boolean;
      const AName, Source: string; AOption: Integer); override;
    destructor Destroy; override;
    procedure CreateClientDataset(const Source, AName: string; Command: Boolean); virtual;
    procedure FreeClientDataset; virtual;
    procedure BuildColumns; virtual;
    procedure RebuildFields; virtual;
    function AddField(const AName: string; AClientColumn: TObject): TAnyDBField; virtual;
    function AddParameter(const AName: string; AClientColumn: TObject): TAnyDBParameter; virtual;
    property ClientDataset: TObject read FClientDataset;
  end;

  { The base of generated record classes. }
  TDBObject = class(TSerializable)
  public
    Status: TDBObjectStatus;
    UpdateStatus: TDBObjectUpdateStatus;
    constructor Create; override;
    function BravelGUID: string; virtual;
    function BravelLMTS: TDateTime; virtual;
    function IsChanged: Boolean; virtual;
    procedure Load(DBProvider: TDBProvider; Recordset: TAnyDBRecordset); virtual;
    procedure Bind(DBProvider: TDBProvider; Recordset: TAnyDBRecordset; Operation: TDBOperation); virtual;
    procedure Serialize(S: TSerializer); override;
    procedure DeSerialize(S: TSerializer); override;
    procedure SerializeJSON(J: TJSONObject); override;
    procedure DeSerializeJSON(J: TJSONObject); override;
    { The record's own fields in the JSON form, beside its statuses:
      generated record classes override them. }
    procedure SerializeFieldsJSON(J: TJSONObject); virtual;
    procedure DeSerializeFieldsJSON(J: TJSONObject); virtual;
  end;

  TDBRecord = class(TDBObject);
  TDBRecordClass = class of TDBRecord;

  { Loads pages of one table's records into record objects and stores their
    changes. Generated provider classes fill SQLWhere with the key columns
    (parameters "<SQL name>_K") and SQLOrderBy in Initialize; the record
    classes load themselves from a row by position and bind the field
    parameters "P<position>" and the key parameters. Every value reaches the
    database as a parameter and every name as a quoted identifier. }
  TDBProvider = class(TObject)
  private
    FSoapServer: Pointer;
    FDataPage: Pointer;
    FRecordClass: TDBRecordClass;
    FTableName: string;
    FRecords: TFPObjectList;
    FColumns: TStringList;
    function Quote(const Name: string): string;
    function SourceClause: string;
    procedure NeedConnected;
    procedure NeedColumns;
    function KeyCondition: string;
    { The statement of Operation for Rec, with only the field parameters the
      record binds (so that the others keep their column defaults). }
    function StatementFor(Rec: TDBRecord; Operation: TDBOperation): string;
    procedure Run(Rec: TDBRecord; Operation: TDBOperation; Transaction: TAnyDBTransaction);
    { Whether a record of the table has Rec's key. }
    function KeyExists(Rec: TDBRecord; Transaction: TAnyDBTransaction): Boolean;
    procedure Fire(Event: TNotifyEvent);
    { The typed list of records the provider was given, or nil. }
    function DataPageList: TAbstractList;
  public
    DBServiceConnection: TDatabaseServiceConnection;
    SQLWhere: TStringList;
    SQLOrderBy: TStringList;
    { Not supported yet: a filter must be empty (outside text never becomes
      SQL), and a table takes no parameters. }
    SQLFilter: string;
    Parameters: string;
    OnBeforeGetData: TNotifyEvent;
    OnAfterGetData: TNotifyEvent;
    OnBeforeUpdateData: TNotifyEvent;
    OnAfterUpdateData: TNotifyEvent;
    { Called when storing the changes fails (they are rolled back); without
      it the failure is raised. }
    OnUpdateError: TNotifyEvent;
    OnLoadData: TNotifyEvent;
    OnSaveData: TNotifyEvent;
    { A provider of TableName (its SQL name) over the catalog's default
      connector; SoapServer and DataPage are kept for the web method. }
    constructor Create(SoapServer: Pointer; RecordClass: TDBRecordClass; const TableName: string;
      DataPage: Pointer); virtual;
    destructor Destroy; override;
    procedure Initialize; virtual;
    { Reads PageSize records from StartingOffset (0: the first) in SQLOrderBy
      order into Records, each unchanged; RecordCount: all of the table's. }
    procedure Load(StartingOffset, PageSize: Integer; var RecordCount: Integer); virtual;
    { Stores the records of Records by their Status in one transaction:
      new ones inserted, modified ones updated, deleted ones deleted (and
      dropped from Records); afterwards each is unchanged. }
    procedure Update(ForceSubmit: Boolean); virtual;
    property Records: TFPObjectList read FRecords;
    property RecordClass: TDBRecordClass read FRecordClass;
    property TableName: string read FTableName;
    property SoapServer: Pointer read FSoapServer;
    property DataPage: Pointer read FDataPage;
  end;

  { The bases of the providers that table and query items declare. }
  TableProvider = class(TDBProvider);
  QueryProvider = class(TDBProvider);

  { An uploaded file held by a blob column: either in the column itself
    (database mode) or in a file under the column's blob folder (file mode),
    described by a small tagged record in the column. }
  TDBFileBlob = class(TObject)
  private
    FFieldInfo: TDBFieldInfo;
    FSource: TStream;
    FContents: TMemoryStream;
    function FileMode: Boolean;
    procedure Reset;
  public
    FileName: string;
    StoredPath: string;
    Extension: string;
    CreatedTime: TDateTime;
    ModifiedTime: TDateTime;
    Reserved: array[0..15] of LongInt;
    constructor Create(ASource: TStream; SkipContents, LoadIt: Boolean; AFieldInfo: TDBFieldInfo);
    destructor Destroy; override;
    procedure Read(SkipContents: Boolean);
    procedure Write;
    function IsEmpty: Boolean;
    function Differs(Other: TDBFileBlob): Boolean;
    function GetFolder: string;
    { The catalog's MIME type of Extension; empty when it has none. }
    function GetMIMEType: string;
    { The stored file's path; raises when StoredPath would leave the folder. }
    function GetFullPath: string;
    procedure Clear(DeleteFile: Boolean);
    function Save(Old: TDBFileBlob): Boolean;
    procedure LoadFromFile(const AFileName: string; Stream: TStream);
    property Contents: TMemoryStream read FContents;
    property FieldInfo: TDBFieldInfo read FFieldInfo;
  end;

  TDBProviderClass = class of TDBProvider;

  { The provider classes of the application's tables and queries by name,
    registered by their units while they start. }
  TDBProviderManager = class(TObject)
  private
    FProviders: TStringList;
  public
    constructor Create;
    destructor Destroy; override;
    procedure RegisterProvider(const Name: string; AClass: TDBProviderClass);
    { The class registered under the name (any case); nil when none. }
    function FindProvider(const Name: string): TDBProviderClass;
  end;

  { How a rich-text field becomes HTML. }
  TRichTextSettings = record
    Formatting: string;
    Defaults: TRichTextDefaults;
    Mode: string;
  end;
  PRichTextSettings = ^TRichTextSettings;

{ The field kinds whose values are file-blob records. }
function IsFileBlobType(DataType: Integer): Boolean;

var
  DBProviderManager: TDBProviderManager;
  { The folder file blobs' folders are under; empty: the application's
    root folder. }
  FileBlobRoot: string = '';

{ The display text of a field's value: empty for null, the display name in
  brackets for a binary blob, numbers and date-times formatted with the
  format and locale, rich text as HTML (RichText not nil), other text
  converted from Charset to the application's character set. }
procedure FormatFieldValue(Field: TAnyDBField; RichText: PRichTextSettings; const Format: string; out Text: string;
  DateKind: Integer; Locale: TLocaleInfo; const Charset: string; Option: Integer);
{ The date kind callers pass: 2 a time, 1 a date, 0 a date and time. }
function FieldDateKind(Field: TAnyDBField): Integer;

{ The text converted between two database character sets (UTF8, ISO8859_1,
  WIN1251, WIN1252 ...); unchanged when either is empty or both are the same. }
function ChangeEncoding(const Text, FromCharSet, ToCharSet: string): string;
{ The database character set of a browser character set ("utf-8" gives
  UTF8); empty for one the database does not name. }
function BrowserCharSetToDatabaseCharSet(const CharSet: string): string;
{ The URL through which the browser fetches the blob of a record set's
  column: the column's catalog record is found by the table the column comes
  from; empty when the catalog has none. Thumbnail is not used yet. }
function GetBlobFieldAsBravelURL(Recordset: TAnyDBRecordset; const ColumnName: string; Thumbnail: Boolean): string;

{ A GUID column's value (CHAR(16) CHARACTER SET OCTETS: the GUID's 16 bytes
  in memory order) as the braced text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  empty for a null column, a value of another length as it reads. }
function GUIDColumnText(Field: TAnyDBField): string;
{ The 16 bytes of a GUID column from a GUID's text, with or without braces;
  a text that is not a GUID stays as it is (the database refuses it). }
function GUIDTextToBytes(const Text: string): string;

{ The thread's last engine error as an exception: EDBConnectionLost for
  BRV_DB_LOST, else EDBError. }
procedure RaiseEngineError(Code: cint = BRV_ERROR);
procedure CheckEngine(Code: cint);

implementation

uses
  BaseUnix, rtcatalog, rthttp;

{ TDBProvider }

constructor TDBProvider.Create(SoapServer: Pointer; RecordClass: TDBRecordClass; const TableName: string;
  DataPage: Pointer);
var
  Table: TDBTableInfo;
  Connector: TServiceConnector;
begin
  inherited Create;
  FSoapServer := SoapServer;
  FDataPage := DataPage;
  FRecordClass := RecordClass;
  { Generated providers name their table as the project does: the catalog
    gives its name in the database. }
  Table := Catalog.FindTable(TableName);
  if (Table <> nil) and (Table.SQLName <> '') then
    FTableName := Table.SQLName
  else
    FTableName := TableName;
  FRecords := TFPObjectList.Create(True);
  FColumns := TStringList.Create;
  SQLWhere := TStringList.Create;
  SQLOrderBy := TStringList.Create;
  { A table of an outside source is read through its connector. }
  Connector := nil;
  if (Table <> nil) and (Table.ConnectorID <> '') then
  begin
    Connector := Catalog.FindConnector(Table.ConnectorID);
    if Connector = nil then
      raise EDBError.Create('The connector of table ' + TableName + ' is not available');
  end
  else
    Connector := Catalog.DefaultConnector;
  if Connector = nil then
    raise EDBError.Create('The application has no database');
  DBServiceConnection := Connector.CreateConnection as TDatabaseServiceConnection;
end;

destructor TDBProvider.Destroy;
begin
  FRecords.Free;
  FColumns.Free;
  SQLWhere.Free;
  SQLOrderBy.Free;
  DBServiceConnection.Free;
  inherited Destroy;
end;

procedure TDBProvider.Initialize;
begin
end;

function TDBProvider.Quote(const Name: string): string;
begin
  Result := DBServiceConnection.GetConnector.QuoteIdentifier(Name);
end;

procedure TDBProvider.Fire(Event: TNotifyEvent);
begin
  if Assigned(Event) then
    Event(Self);
end;

procedure TDBProvider.NeedConnected;
begin
  if not DBServiceConnection.Connected then
    DBServiceConnection.Connected := True;
end;

procedure TDBProvider.NeedColumns;
var
  R: TAnyDBRecordset;
  I: Integer;
begin
  if FColumns.Count > 0 then
    Exit;
  NeedConnected;
  R := DBServiceConnection.CreateRecordset('SELECT * FROM ' + Quote(FTableName), 'columns', False, 0);
  try
    R.Prepare;
    for I := 0 to R.FieldCount - 1 do
      FColumns.Add(R.Fields[I].Name);
  finally
    R.Free;
  end;
end;

function TDBProvider.KeyCondition: string;
var
  I: Integer;
begin
  if SQLWhere.Count = 0 then
    raise EDBError.Create('The provider of ' + FTableName + ' has no key columns');
  Result := '';
  for I := 0 to SQLWhere.Count - 1 do
  begin
    if I > 0 then
      Result := Result + ' AND ';
    Result := Result + Quote(SQLWhere[I]) + ' = :' + SQLWhere[I] + '_K';
  end;
end;

function TDBProvider.DataPageList: TAbstractList;
begin
  if (FDataPage <> nil) and (TObject(FDataPage) is TAbstractList) then
    Result := TAbstractList(FDataPage)
  else
    Result := nil;
end;

{ A query of the catalog is read through its system SQL, as a derived
  table under its name; a table by its name. }
function TDBProvider.SourceClause: string;
var
  SystemSQL: string;
begin
  if (Catalog.FindTable(FTableName) = nil) and Catalog.QuerySystemSQL(FTableName, SystemSQL) and
    (Trim(SystemSQL) <> '') then
    Result := '(' + SystemSQL + ') ' + Quote(FTableName)
  else
    Result := Quote(FTableName);
end;

procedure TDBProvider.Load(StartingOffset, PageSize: Integer; var RecordCount: Integer);
var
  Page: TAbstractList;
  Slot: Integer;
  R: TAnyDBRecordset;
  SQL: string;
  I, Skipped: Integer;
  Rec: TDBRecord;
  Paged: Boolean;
begin
  if SQLFilter <> '' then
    raise EDBError.Create('The provider of ' + FTableName + ' takes no filter');
  Fire(OnBeforeGetData);
  NeedConnected;
  FRecords.Clear;
  Page := DataPageList;
  R := DBServiceConnection.CreateRecordset('SELECT COUNT(*) FROM ' + SourceClause, 'count', False, 0);
  try
    R.Open;
    RecordCount := R.Fields[0].AsInteger;
  finally
    R.Free;
  end;
  Paged := DBServiceConnection.ServiceConnector.SelectsPages;
  if Paged then
    SQL := 'SELECT FIRST (:page_size) SKIP (:page_offset) * FROM ' + SourceClause
  else
    SQL := 'SELECT * FROM ' + SourceClause;
  for I := 0 to SQLOrderBy.Count - 1 do
    if I = 0 then
      SQL := SQL + ' ORDER BY ' + Quote(SQLOrderBy[I])
    else
      SQL := SQL + ', ' + Quote(SQLOrderBy[I]);
  R := DBServiceConnection.CreateRecordset(SQL, 'page', False, 0);
  try
    R.Prepare;
    if PageSize < 0 then
      PageSize := 0;
    if StartingOffset < 0 then
      StartingOffset := 0;
    if Paged then
    begin
      R.ParamByName('page_size').AsInteger := PageSize;
      R.ParamByName('page_offset').AsInteger := StartingOffset;
    end;
    R.Open;
    if FColumns.Count = 0 then
      for I := 0 to R.FieldCount - 1 do
        FColumns.Add(R.Fields[I].Name);
    { A database that reads no pages itself: the rows before the page are
      passed over and reading stops after it. }
    Skipped := 0;
    if not Paged then
      while (Skipped < StartingOffset) and not R.Eof do
      begin
        R.Next;
        Inc(Skipped);
      end;
    while not R.Eof and (Paged or (FRecords.Count < PageSize)) do
    begin
      Rec := FRecordClass.Create;
      FRecords.Add(Rec);
      if Page <> nil then
      begin
        { The page's owner frees the records it holds. }
        FRecords.OwnsObjects := False;
        Slot := Page.Count;
        Page.SetCount(Slot + 1);
        PPointer(Page.AddressOf(Slot))^ := Rec;
      end;
      Rec.Load(Self, R);
      Rec.Status := dbsUnChanged;
      Rec.UpdateStatus := dusUnchanged;
      Fire(OnLoadData);
      R.Next;
    end;
  finally
    R.Free;
  end;
  Fire(OnAfterGetData);
end;

function TDBProvider.StatementFor(Rec: TDBRecord; Operation: TDBOperation): string;
var
  Probe: TAnyDBRecordset;
  SQL, Names, Values: string;
  I: Integer;
  Param: TAnyDBParameter;
begin
  if Operation = soDelete then
    Exit('DELETE FROM ' + Quote(FTableName) + ' WHERE ' + KeyCondition);
  NeedColumns;
  { The probe, prepared and never run, takes every field parameter; the
    record binds those it sets. }
  Names := '';
  Values := '';
  for I := 0 to FColumns.Count - 1 do
  begin
    if I > 0 then
    begin
      Names := Names + ', ';
      Values := Values + ', ';
    end;
    if Operation = soInsert then
    begin
      Names := Names + Quote(FColumns[I]);
      Values := Values + ':P' + IntToStr(I);
    end
    else
      Names := Names + Quote(FColumns[I]) + ' = :P' + IntToStr(I);
  end;
  if Operation = soInsert then
    SQL := 'INSERT INTO ' + Quote(FTableName) + ' (' + Names + ') VALUES (' + Values + ')'
  else
    SQL := 'UPDATE ' + Quote(FTableName) + ' SET ' + Names + ' WHERE ' + KeyCondition;
  Probe := DBServiceConnection.CreateRecordset(SQL, 'probe', True, 0);
  try
    Probe.Prepare;
    Rec.Bind(Self, Probe, Operation);
    Names := '';
    Values := '';
    for I := 0 to FColumns.Count - 1 do
    begin
      Param := Probe.FindParam('P' + IntToStr(I));
      if (Param = nil) or not Param.Given then
        Continue;
      if Operation = soInsert then
      begin
        if Names <> '' then
        begin
          Names := Names + ', ';
          Values := Values + ', ';
        end;
        Names := Names + Quote(FColumns[I]);
        Values := Values + ':P' + IntToStr(I);
      end
      else
      begin
        if Names <> '' then
          Names := Names + ', ';
        Names := Names + Quote(FColumns[I]) + ' = :P' + IntToStr(I);
      end;
    end;
  finally
    Probe.Free;
  end;
  if Names = '' then
    Exit('');
  if Operation = soInsert then
    Result := 'INSERT INTO ' + Quote(FTableName) + ' (' + Names + ') VALUES (' + Values + ')'
  else
    Result := 'UPDATE ' + Quote(FTableName) + ' SET ' + Names + ' WHERE ' + KeyCondition;
end;

procedure TDBProvider.Run(Rec: TDBRecord; Operation: TDBOperation; Transaction: TAnyDBTransaction);
var
  SQL: string;
  Command: TAnyDBRecordset;
begin
  SQL := StatementFor(Rec, Operation);
  if SQL = '' then
    Exit;
  Command := DBServiceConnection.CreateRecordset(SQL, 'update', True, 0);
  try
    Command.Transaction := Transaction;
    Command.Prepare;
    Rec.Bind(Self, Command, Operation);
    { An update whose key names no record would change nothing and pass
      for done: the key is looked for first, in the same transaction. }
    if (Operation = soUpdate) and not KeyExists(Rec, Transaction) then
      raise EDBError.Create(Format(NothingUpdatedText, [FTableName]));
    Command.Execute;
  finally
    Command.Free;
  end;
end;

function TDBProvider.KeyExists(Rec: TDBRecord; Transaction: TAnyDBTransaction): Boolean;
var
  Probe: TAnyDBRecordset;
begin
  Probe := DBServiceConnection.CreateRecordset('SELECT COUNT(*) FROM ' + Quote(FTableName) + ' WHERE ' +
    KeyCondition, 'keycheck', False, 0);
  try
    Probe.Transaction := Transaction;
    Probe.Prepare;
    { The key parameters only, as for a deletion. }
    Rec.Bind(Self, Probe, soDelete);
    Probe.Open;
    Result := not Probe.Eof and (Probe.Fields[0].AsInteger > 0);
  finally
    Probe.Free;
  end;
end;

procedure TDBProvider.Update(ForceSubmit: Boolean);
var
  Page: TAbstractList;
  Transaction: TAnyDBTransaction;
  I: Integer;
  Rec: TDBRecord;
begin
  Fire(OnBeforeUpdateData);
  NeedConnected;
  { The records of the page the call brought, which its owner frees. }
  Page := DataPageList;
  if Page <> nil then
  begin
    FRecords.Clear;
    FRecords.OwnsObjects := False;
    for I := 0 to Page.Count - 1 do
      if Page.ObjectAt(I) is TDBRecord then
        FRecords.Add(Page.ObjectAt(I));
  end;
  Transaction := DBServiceConnection.CreateTransaction;
  try
    Transaction.StartTransaction;
    try
      for I := 0 to FRecords.Count - 1 do
      begin
        Rec := TDBRecord(FRecords[I]);
        case Rec.Status of
          dbsNew: Run(Rec, soInsert, Transaction);
          dbsModified: Run(Rec, soUpdate, Transaction);
          dbsDeleted: Run(Rec, soDelete, Transaction);
          dbsUnChanged: ;
        end;
        if Rec.Status <> dbsUnChanged then
          Fire(OnSaveData);
      end;
      Transaction.Commit;
    except
      Transaction.Rollback;
      if not Assigned(OnUpdateError) then
        raise;
      OnUpdateError(Self);
      Exit;
    end;
  finally
    Transaction.Free;
  end;
  for I := FRecords.Count - 1 downto 0 do
    if TDBRecord(FRecords[I]).Status = dbsDeleted then
      FRecords.Delete(I)
    else
    begin
      TDBRecord(FRecords[I]).Status := dbsUnChanged;
      TDBRecord(FRecords[I]).UpdateStatus := dusUnchanged;
    end;
  Fire(OnAfterUpdateData);
end;

{ The character set iconv knows for a database character set name. }
function ConverterName(const DatabaseCharSet: string): string;
begin
  if SameText(DatabaseCharSet, 'UTF8') or SameText(DatabaseCharSet, 'UNICODE_FSS') then
    Result := 'utf-8'
  else if SameText(DatabaseCharSet, 'ISO8859_1') then
    Result := 'iso-8859-1'
  else if SameText(Copy(DatabaseCharSet, 1, 3), 'WIN') then
    Result := 'windows-' + Copy(DatabaseCharSet, 4, MaxInt)
  else
    Result := DatabaseCharSet;
end;

function ChangeEncoding(const Text, FromCharSet, ToCharSet: string): string;
begin
  if (FromCharSet = '') or (ToCharSet = '') or SameText(FromCharSet, 'NONE') or SameText(ToCharSet, 'NONE') or
    SameText(ConverterName(FromCharSet), ConverterName(ToCharSet)) then
    Exit(Text);
  Result := ConvertCharset(Text, ConverterName(FromCharSet), ConverterName(ToCharSet));
end;

function BrowserCharSetToDatabaseCharSet(const CharSet: string): string;
begin
  Result := DatabaseCharsetName(CharSet);
end;

function GUIDColumnText(Field: TAnyDBField): string;
var
  GUID: TGUID;
begin
  if Field.IsNull then
    Exit('');
  Result := Field.AsString;
  if Length(Result) <> SizeOf(TGUID) then
    Exit;
  Move(Result[1], GUID, SizeOf(TGUID));
  Result := GUIDToString(GUID);
end;

function GUIDTextToBytes(const Text: string): string;
var
  GUID: TGUID;
  Braced: string;
begin
  Braced := Trim(Text);
  if (Braced <> '') and (Braced[1] <> '{') then
    Braced := '{' + Braced + '}';
  if (Length(Braced) <> 38) or not TryStringToGUID(Braced, GUID) then
    Exit(Text);
  SetLength(Result, SizeOf(TGUID));
  Move(GUID, Result[1], SizeOf(TGUID));
end;

function GetBlobFieldAsBravelURL(Recordset: TAnyDBRecordset; const ColumnName: string; Thumbnail: Boolean): string;
var
  Field: TAnyDBField;
  Table: TDBTableInfo;
  Info: TDBFieldInfo;
begin
  Result := '';
  Field := Recordset.FieldByName(ColumnName);
  if not (Field is TNativeDBField) then
    Exit;
  Table := Catalog.FindTable(TNativeDBField(Field).SourceTableName, True);
  if Table = nil then
    Exit;
  Info := Table.FindFieldBySQLName(ColumnName);
  if Info <> nil then
    Field.GetBlobURL(Info, False, Result, False);
end;

procedure RaiseEngineError(Code: cint);
var
  Len: SizeUInt;
  P: PChar;
  Text: string;
begin
  Len := 0;
  P := brv_last_error(@Len);
  SetString(Text, P, Len);
  if Code = BRV_DB_LOST then
    raise EDBConnectionLost.Create(Text);
  raise EDBEngineError.Create(Text);
end;

procedure CheckEngine(Code: cint);
begin
  if Code < 0 then
    RaiseEngineError(Code);
end;

procedure FormatFieldValue(Field: TAnyDBField; RichText: PRichTextSettings; const Format: string; out Text: string;
  DateKind: Integer; Locale: TLocaleInfo; const Charset: string; Option: Integer);

  function ToBrowser(const Value: string): string;
  var
    Target: string;
  begin
    Target := DatabaseCharsetName(ApplicationCharset);
    if (Charset = '') or SameText(Charset, Target) then
      Result := Value
    else
      Result := ConvertCharset(Value, Charset, Target);
  end;

var
  Given: Boolean;
begin
  Given := (Format <> '') or (Locale <> nil);
  if Field.IsNull then
    Text := ''
  else if Field.IsBlob and not Field.IsTextBlob then
    Text := '( ' + Field.GetDisplayName + ' )'
  else if (Field.IsNumeric and Given) or Field.IsDecimal then
  begin
    if Field.IsScaled then
      Text := FormatCurrencyLocale(Format, Locale, '', Field.AsCurrency)
    else
      Text := FormatNumberLocale(Format, Locale, '', Field.AsExtended);
  end
  else if Field.IsDateTime and Given then
    Text := FormatDateTimeLocale(Format, Field.TimeZoneOffset, DateKind, Locale, Field.AsDateTime)
  else if RichText <> nil then
    Text := ToBrowser(UTF8Encode(RichTextToHTML(UTF8Decode(Field.AsString), RichText^.Formatting,
      RichText^.Defaults, RichText^.Mode)))
  else
    Text := ToBrowser(Field.AsString);
end;

function FieldDateKind(Field: TAnyDBField): Integer;
begin
  if Field.IsTime then
    Result := 2
  else if Field.IsDate then
    Result := 1
  else if Field.IsDateTime or Field.IsTimeStamp then
    Result := 0
  else
    Result := 1;
end;

{ TDBFieldInfo }

constructor TDBFieldInfo.Create;
begin
  inherited Create;
  StoredInDatabase := True;
  BrowserCacheStyle := 2;
end;

{ TDBTableInfo }

constructor TDBTableInfo.Create;
begin
  inherited Create;
  FFields := TFPObjectList.Create(True);
end;

destructor TDBTableInfo.Destroy;
begin
  FFields.Free;
  inherited Destroy;
end;

function TDBTableInfo.GetField(Index: Integer): TDBFieldInfo;
begin
  Result := TDBFieldInfo(FFields[Index]);
end;

function TDBTableInfo.AddField(const AName, ASQLName: string; Key: Boolean): TDBFieldInfo;
begin
  Result := TDBFieldInfo.Create;
  Result.Name := AName;
  Result.SQLName := ASQLName;
  Result.IsKeyField := Key;
  Result.Table := Self;
  FFields.Add(Result);
end;

function TDBTableInfo.FindFieldBySQLName(const ASQLName: string): TDBFieldInfo;
var
  I: Integer;
begin
  for I := 0 to FFields.Count - 1 do
    if SameText(Fields[I].SQLName, ASQLName) then
      Exit(Fields[I]);
  Result := nil;
end;

function TDBTableInfo.FindFieldByAnyName(const AName: string): TDBFieldInfo;
var
  I: Integer;
begin
  Result := nil;
  if AName = '' then
    Exit;
  Result := FindFieldBySQLName(AName);
  if Result = nil then
    for I := 0 to FFields.Count - 1 do
      if SameText(Fields[I].Name, AName) then
        Exit(Fields[I]);
end;

function TDBTableInfo.FieldCount: Integer;
begin
  Result := FFields.Count;
end;

function TDBTableInfo.KeyField: TDBFieldInfo;
var
  I: Integer;
begin
  Result := nil;
  for I := 0 to FFields.Count - 1 do
    if Fields[I].IsKeyField then
      Result := Fields[I];
end;

{ TNativeDBField }

constructor TNativeDBField.Create(ARecordset: TAnyDBRecordset; const AName: string; AClientColumn: TObject);
begin
  inherited Create;
  FRecordset := ARecordset;
  FName := AName;
  FClientColumn := AClientColumn;
end;

function TNativeDBField.SourceTableName: string;
begin
  Result := '';
end;

procedure TNativeDBField.GetBlobURL(FieldInfo: TObject; Anchored: Boolean; out URL: string; Escaped: Boolean);
var
  Info: TDBFieldInfo;
  Key: TDBFieldInfo;
  KeyName, KeyValue, Amp, Column: string;
  KeyColumn: TAnyDBField;
begin
  URL := '';
  if not (FieldInfo is TDBFieldInfo) then
    Exit;
  Info := TDBFieldInfo(FieldInfo);
  KeyName := '';
  KeyValue := '';
  Key := nil;
  if Info.Table <> nil then
    Key := Info.Table.KeyField;
  if Key <> nil then
  begin
    KeyName := Key.SQLName;
    KeyColumn := FRecordset.FindField(KeyName);
    if KeyColumn <> nil then
      KeyValue := KeyColumn.AsString;
  end;
  if Escaped then
  begin
    Amp := '&amp;';
    Column := Info.SQLName;
  end
  else
  begin
    Amp := '&';
    Column := FName;
  end;
  { The key value is encoded: a key holding "&" or "=" stays one value. }
  URL := '?cls=Blob' + Amp + 'ds=';
  if Info.Table <> nil then
    URL := URL + Info.Table.SQLName;
  URL := AbsoluteURL(URL + Amp + 'cn=' + Column + Amp + 'kn=' + KeyName + Amp + 'kv=' + URLEncode(KeyValue));
end;

{ TReadOnlyDBField }

procedure TReadOnlyDBField.ReadOnlyError;
begin
  raise EDBError.Create('The field "' + FName + '" is read-only');
end;

procedure TReadOnlyDBField.SetAsVariant(const Value: Variant);
begin
  ReadOnlyError;
end;

procedure TReadOnlyDBField.SetAsString(const Value: string);
begin
  ReadOnlyError;
end;

procedure TReadOnlyDBField.SetAsFloat(Value: Double);
begin
  ReadOnlyError;
end;

procedure TReadOnlyDBField.SetAsDouble(Value: Double);
begin
  ReadOnlyError;
end;

procedure TReadOnlyDBField.SetAsCurrency(Value: Currency);
begin
  ReadOnlyError;
end;

procedure TReadOnlyDBField.SetAsExtended(Value: Extended);
begin
  ReadOnlyError;
end;

procedure TReadOnlyDBField.SetAsDateTime(Value: TDateTime);
begin
  ReadOnlyError;
end;

procedure TReadOnlyDBField.SetAsDate(Value: TDateTime);
begin
  ReadOnlyError;
end;

procedure TReadOnlyDBField.SetAsInteger(Value: LongInt);
begin
  ReadOnlyError;
end;

procedure TReadOnlyDBField.SetAsSmallint(Value: SmallInt);
begin
  ReadOnlyError;
end;

procedure TReadOnlyDBField.SetAsBoolean(Value: Boolean);
begin
  ReadOnlyError;
end;

procedure TReadOnlyDBField.SetIsNull(Value: Boolean);
begin
  ReadOnlyError;
end;

{ TNativeDBParameter }

constructor TNativeDBParameter.Create(ARecordset: TAnyDBRecordset; const AName: string; AClientColumn: TObject);
begin
  inherited Create;
  FRecordset := ARecordset;
  FName := AName;
  FClientColumn := AClientColumn;
end;

{ TNativeDBTransaction }

constructor TNativeDBTransaction.Create(AConnection: TDatabaseServiceConnection);
begin
  inherited Create(AConnection);
  CreateClientTransaction;
end;

destructor TNativeDBTransaction.Destroy;
begin
  FreeClientTransaction;
  inherited Destroy;
end;

procedure TNativeDBTransaction.CreateClientTransaction;
begin
end;

procedure TNativeDBTransaction.FreeClientTransaction;
begin
  FreeAndNil(FClientTransaction);
end;

{ TNativeDBRecordset }

constructor TNativeDBRecordset.Create(AConnection: TDatabaseServiceConnection; Command: Boolean;
  const AName, Source: string; AOption: Integer);
begin
  inherited Create(AConnection, Command, AName, Source, AOption);
  CreateClientDataset(Source, AName, Command);
end;

destructor TNativeDBRecordset.Destroy;
begin
  if FClientDataset <> nil then
  begin
    try
      SetActive(False);
    finally
      FreeClientDataset;
    end;
  end;
  inherited Destroy;
end;

procedure TNativeDBRecordset.CreateClientDataset(const Source, AName: string; Command: Boolean);
begin
end;

procedure TNativeDBRecordset.FreeClientDataset;
begin
  FreeAndNil(FClientDataset);
end;

procedure TNativeDBRecordset.BuildColumns;
begin
  ClearFields;
  ClearParameters;
end;

procedure TNativeDBRecordset.RebuildFields;
begin
  BuildColumns;
end;

function TNativeDBRecordset.AddField(const AName: string; AClientColumn: TObject): TAnyDBField;
begin
  Result := TNativeDBFieldClass(FieldClass).Create(Self, AName, AClientColumn);
  FFields.Add(Result);
end;

function TNativeDBRecordset.AddParameter(const AName: string; AClientColumn: TObject): TAnyDBParameter;
begin
  Result := TNativeDBParameterClass(ParameterClass).Create(Self, AName, AClientColumn);
  FParameters.Add(Result);
end;

{ TDBObject }

const
  StatusNames = 'dbsModified|dbsDeleted|dbsNew|dbsUnChanged';
  UpdateStatusNames = 'dusUnchanged|dusModifiedByOthers|dusDeletedByOthers';

constructor TDBObject.Create;
begin
  inherited Create;
  Status := dbsUnChanged;
  UpdateStatus := dusDeletedByOthers;
end;

function TDBObject.BravelGUID: string;
begin
  Result := '';
end;

function TDBObject.BravelLMTS: TDateTime;
begin
  Result := Now;
end;

function TDBObject.IsChanged: Boolean;
begin
  Result := Status <> dbsUnChanged;
end;

procedure TDBObject.Load(DBProvider: TDBProvider; Recordset: TAnyDBRecordset);
begin
end;

procedure TDBObject.Bind(DBProvider: TDBProvider; Recordset: TAnyDBRecordset; Operation: TDBOperation);
begin
end;

procedure TDBObject.Serialize(S: TSerializer);
begin
  inherited Serialize(S);
  S.WriteEnum('Status', Ord(Status), StatusNames);
  S.WriteEnum('UpdateStatus', Ord(UpdateStatus), UpdateStatusNames);
end;

procedure TDBObject.DeSerialize(S: TSerializer);
var
  Value: Integer;
begin
  inherited DeSerialize(S);
  Value := Ord(Status);
  S.ReadEnum('Status', Value, StatusNames);
  if (Value >= Ord(Low(TDBObjectStatus))) and (Value <= Ord(High(TDBObjectStatus))) then
    Status := TDBObjectStatus(Value);
  Value := Ord(UpdateStatus);
  S.ReadEnum('UpdateStatus', Value, UpdateStatusNames);
  if (Value >= Ord(Low(TDBObjectUpdateStatus))) and (Value <= Ord(High(TDBObjectUpdateStatus))) then
    UpdateStatus := TDBObjectUpdateStatus(Value);
end;

procedure TDBObject.SerializeJSON(J: TJSONObject);
begin
  inherited SerializeJSON(J);
  J.Add('Status', Ord(Status));
  J.Add('UpdateStatus', Ord(UpdateStatus));
  SerializeFieldsJSON(J);
end;

procedure TDBObject.SerializeFieldsJSON(J: TJSONObject);
begin
end;

procedure TDBObject.DeSerializeFieldsJSON(J: TJSONObject);
begin
end;

procedure TDBObject.DeSerializeJSON(J: TJSONObject);
var
  Value: Integer;
begin
  inherited DeSerializeJSON(J);
  if J.IndexOfName('Status') >= 0 then
  begin
    Value := J.Integers['Status'];
    if (Value >= Ord(Low(TDBObjectStatus))) and (Value <= Ord(High(TDBObjectStatus))) then
      Status := TDBObjectStatus(Value);
  end;
  if J.IndexOfName('UpdateStatus') >= 0 then
  begin
    Value := J.Integers['UpdateStatus'];
    if (Value >= Ord(Low(TDBObjectUpdateStatus))) and (Value <= Ord(High(TDBObjectUpdateStatus))) then
      UpdateStatus := TDBObjectUpdateStatus(Value);
  end;
  DeSerializeFieldsJSON(J);
end;

{ TDBFileBlob }

function IsFileBlobType(DataType: Integer): Boolean;
begin
  Result := (DataType >= 19) and (DataType <= 24);
end;

const
  tagFileName = 1;
  tagStoredPath = 2;
  tagExtension = 3;
  tagCreated = 4;
  tagModified = 5;
  tagReserved = 6;
  tagContents = 7;
  tagEnd = 255;

type
  EDamagedBlob = class(Exception);

constructor TDBFileBlob.Create(ASource: TStream; SkipContents, LoadIt: Boolean; AFieldInfo: TDBFieldInfo);
begin
  inherited Create;
  FSource := ASource;
  FFieldInfo := AFieldInfo;
  FContents := TMemoryStream.Create;
  Reset;
  if LoadIt then
    Read(SkipContents);
end;

destructor TDBFileBlob.Destroy;
begin
  FContents.Free;
  inherited Destroy;
end;

function TDBFileBlob.FileMode: Boolean;
begin
  Result := (FFieldInfo <> nil) and not FFieldInfo.StoredInDatabase;
end;

procedure TDBFileBlob.Reset;
begin
  FileName := '';
  StoredPath := '';
  Extension := '';
  CreatedTime := Now;
  ModifiedTime := CreatedTime;
  FillChar(Reserved, SizeOf(Reserved), 0);
  FContents.Clear;
end;

procedure TDBFileBlob.Read(SkipContents: Boolean);

  function ReadInt: LongInt;
  begin
    Result := 0;
    if FSource.Read(Result, 4) < 4 then
      Result := 0;
    Result := LEtoN(Result);
  end;

  { A length that the rest of the stream cannot hold means a damaged record. }
  function ReadLength: LongInt;
  begin
    Result := ReadInt;
    if (Result < 0) or (Result > FSource.Size - FSource.Position) then
      raise EDamagedBlob.Create('damaged file-blob record');
  end;

  function ReadText: string;
  var
    Len: LongInt;
  begin
    Result := '';
    Len := ReadLength;
    if Len > 0 then
    begin
      SetLength(Result, Len);
      FSource.ReadBuffer(Result[1], Len);
    end;
  end;

  function ReadTime: TDateTime;
  var
    Bits: QWord;
  begin
    ReadLength;
    if FSource.Position + 8 > FSource.Size then
      Exit(Now);
    Bits := 0;
    FSource.ReadBuffer(Bits, 8);
    Bits := LEtoN(Bits);
    Move(Bits, Result, 8);
  end;

var
  Tag: Byte;
  Len, I: LongInt;
  Ended: Boolean;
begin
  Reset;
  if FSource = nil then
    Exit;
  try
    FSource.Position := 0;
    Ended := False;
    while (not Ended) and (FSource.Position < FSource.Size) do
    begin
      Tag := 0;
      FSource.Read(Tag, 1);
      case Tag of
        tagFileName: FileName := ReadText;
        tagStoredPath: StoredPath := ReadText;
        tagExtension:
          begin
            Extension := ReadText;
            if (Extension <> '') and (Extension[1] = '.') then
              System.Delete(Extension, 1, 1);
          end;
        tagCreated: CreatedTime := ReadTime;
        tagModified: ModifiedTime := ReadTime;
        tagReserved:
          begin
            ReadLength;
            for I := 0 to 15 do
              Reserved[I] := ReadInt;
          end;
        tagContents:
          begin
            Len := ReadLength;
            if SkipContents then
              FSource.Seek(Len, soCurrent)
            else if Len > 0 then
              FContents.CopyFrom(FSource, Len);
          end;
        tagEnd:
          begin
            Ended := True;
            if (not SkipContents) and FileMode and (StoredPath <> '') then
            begin
              try
                FContents.LoadFromFile(GetFullPath);
              except
                on E: EDBError do
                  raise;
                on E: Exception do
                  FContents.Clear;
              end;
            end;
          end;
      else
        FSource.Seek(ReadLength, soCurrent);
      end;
    end;
    { A record without its end tag was cut short. }
    if not Ended then
      Reset;
  except
    Reset;
  end;
end;

procedure TDBFileBlob.Write;

  procedure WriteInt(Value: LongInt);
  begin
    Value := NtoLE(Value);
    FSource.WriteBuffer(Value, 4);
  end;

  procedure WriteText(Tag: Byte; const Text: string);
  begin
    FSource.WriteBuffer(Tag, 1);
    WriteInt(Length(Text));
    if Text <> '' then
      FSource.WriteBuffer(Text[1], Length(Text));
  end;

  procedure WriteTime(Tag: Byte; Value: TDateTime);
  var
    Bits: QWord;
  begin
    FSource.WriteBuffer(Tag, 1);
    WriteInt(8);
    Move(Value, Bits, 8);
    Bits := NtoLE(Bits);
    FSource.WriteBuffer(Bits, 8);
  end;

var
  Tag: Byte;
  I: Integer;
begin
  FSource.Position := 0;
  FSource.Size := 0;
  WriteText(tagFileName, FileName);
  WriteText(tagExtension, Extension);
  WriteTime(tagCreated, CreatedTime);
  WriteTime(tagModified, ModifiedTime);
  Tag := tagReserved;
  FSource.WriteBuffer(Tag, 1);
  WriteInt(64);
  for I := 0 to 15 do
    WriteInt(Reserved[I]);
  if FileMode then
    WriteText(tagStoredPath, StoredPath)
  else
  begin
    Tag := tagContents;
    FSource.WriteBuffer(Tag, 1);
    WriteInt(FContents.Size);
    if FContents.Size > 0 then
      FSource.WriteBuffer(FContents.Memory^, FContents.Size);
  end;
  Tag := tagEnd;
  FSource.WriteBuffer(Tag, 1);
  FSource.Position := 0;
end;

function TDBFileBlob.IsEmpty: Boolean;
begin
  if FileMode then
    Result := StoredPath = ''
  else
    Result := FContents.Size = 0;
end;

function TDBFileBlob.Differs(Other: TDBFileBlob): Boolean;
var
  I: Integer;
begin
  Result := True;
  if Other = nil then
    Exit;
  if (FileName <> Other.FileName) or (StoredPath <> Other.StoredPath) or (Extension <> Other.Extension) or
    (CreatedTime <> Other.CreatedTime) or (ModifiedTime <> Other.ModifiedTime) then
    Exit;
  for I := 0 to 15 do
    if Reserved[I] <> Other.Reserved[I] then
      Exit;
  Result := False;
end;

function TDBFileBlob.GetMIMEType: string;
begin
  Result := Catalog.GetMIMEType(Extension);
end;

function TDBFileBlob.GetFolder: string;
var
  Root: string;
begin
  if not FileMode then
    Exit('');
  Root := FileBlobRoot;
  if Root = '' then
    Root := Catalog.GetRootDirectory;
  Result := IncludeTrailingPathDelimiter(Root) + FFieldInfo.BlobFolder + PathDelim;
  Result := StringReplace(Result, '\', '/', [rfReplaceAll]);
end;

function TDBFileBlob.GetFullPath: string;
var
  Folder: string;
  P: PChar;
  Len: SizeUInt;
begin
  if not FileMode then
    Exit('');
  Folder := GetFolder;
  P := nil;
  Len := 0;
  CheckEngine(brv_db_blob_file_path(PChar(Folder), Length(Folder), PChar(StoredPath), Length(StoredPath), @P,
    @Len));
  SetString(Result, P, Len);
  brv_free(P);
end;

procedure TDBFileBlob.Clear(DeleteFile: Boolean);
var
  Path: string;
begin
  if DeleteFile and FileMode and not IsEmpty then
  begin
    Path := GetFullPath;
    if FileExists(Path) and not SysUtils.DeleteFile(Path) then
      raise EDBError.Create('Cannot delete file: ' + Path + '.');
  end;
  Reset;
end;

{ The contents saved through the run time's save path (written beside,
  flushed, renamed), so that a file under its final name is always whole;
  Keep: only when no file of that name exists (1 when one does). }
function SaveWhole(const Path: string; Contents: TMemoryStream; Keep: Boolean): cint;
begin
  Result := brv_file_save(PChar(Path), Length(Path), Contents.Memory, Contents.Size, Ord(Keep), &644);
end;

function TDBFileBlob.Save(Old: TDBFileBlob): Boolean;
var
  Folder, Dir, Name, Ext, Target: string;
  N: Integer;
  Code: cint;
  Overwrite: Boolean;
begin
  Result := False;
  if not Differs(Old) then
    Exit;
  if IsEmpty then
    Exit(True);
  try
    if FileMode then
    begin
      Target := GetFullPath;
      Folder := ExtractFileDir(Target);
      { Another request may make the folder at the same moment. }
      if not SysUtils.ForceDirectories(Folder) and not SysUtils.DirectoryExists(Folder) then
        raise EDBError.Create('Cannot create directory: ' + Folder);
      Dir := ExtractFilePath(StringReplace(StoredPath, '\', '/', [rfReplaceAll]));
      Ext := ExtractFileExt(StoredPath);
      Name := ChangeFileExt(ExtractFileName(StringReplace(StoredPath, '\', '/', [rfReplaceAll])), '');
      Overwrite := (Old <> nil) and not Old.IsEmpty and (Old.GetFullPath = Target);
      if Overwrite then
      begin
        if SaveWhole(Target, FContents, False) <> BRV_OK then
          raise EDBError.Create('Cannot create file: ' + Target);
      end
      else
      begin
        { A name that is taken is kept: two requests saving the same name
          at once get different files. }
        N := 0;
        repeat
          Target := IncludeTrailingPathDelimiter(Folder) + Name + Ext;
          Code := SaveWhole(Target, FContents, True);
          if Code = 1 then
          begin
            Inc(N);
            Name := Name + '(' + IntToStr(N) + ')';
          end
          else if Code <> BRV_OK then
            raise EDBError.Create('Cannot create file: ' + Target);
        until Code = BRV_OK;
      end;
      StoredPath := Dir + Name + Ext;
    end;
    Write;
    Result := True;
  except
    Result := False;
  end;
end;

procedure TDBFileBlob.LoadFromFile(const AFileName: string; Stream: TStream);
var
  Plain: string;
begin
  if (Stream = nil) and not FileExists(AFileName) then
    Exit;
  try
    Plain := StringReplace(AFileName, '\', '/', [rfReplaceAll]);
    FileName := ExtractFileName(Plain);
    if (Pos(':', Plain) = 0) and ((Plain = '') or (Plain[1] <> '/')) then
      StoredPath := Plain
    else
      StoredPath := ExtractRelativePath(GetFolder, Plain);
    Extension := ExtractFileExt(Plain);
    if (Extension <> '') and (Extension[1] = '.') then
      System.Delete(Extension, 1, 1);
    CreatedTime := Now;
    ModifiedTime := CreatedTime;
    FillChar(Reserved, SizeOf(Reserved), 0);
    FContents.Clear;
    if Stream <> nil then
      FContents.CopyFrom(Stream, 0)
    else
      FContents.LoadFromFile(AFileName);
  except
    Reset;
  end;
end;


{ TDBProviderManager }

constructor TDBProviderManager.Create;
begin
  inherited Create;
  FProviders := TStringList.Create;
  FProviders.CaseSensitive := False;
end;

destructor TDBProviderManager.Destroy;
begin
  FProviders.Free;
  inherited Destroy;
end;

procedure TDBProviderManager.RegisterProvider(const Name: string; AClass: TDBProviderClass);
var
  Index: Integer;
begin
  Index := FProviders.IndexOf(Name);
  if Index >= 0 then
    FProviders.Objects[Index] := TObject(Pointer(AClass))
  else
    FProviders.AddObject(Name, TObject(Pointer(AClass)));
end;

function TDBProviderManager.FindProvider(const Name: string): TDBProviderClass;
var
  Index: Integer;
begin
  Index := FProviders.IndexOf(Name);
  if Index < 0 then
    Result := nil
  else
    Result := TDBProviderClass(Pointer(FProviders.Objects[Index]));
end;

initialization
  DBProviderManager := TDBProviderManager.Create;

finalization
  FreeAndNil(DBProviderManager);

end.
