{ The data-access model of the run time: service connector types and
  connectors, connections, record sets with their fields and parameters,
  transactions, and the groups of the SQL monitor. Generated code, the server
  classes and the document generators reach databases through these classes
  only; rtconnectorsibo maps them onto the run time's Firebird engine.

  Threads: connectors are shared read-only once the catalog has made them;
  a connection with its record sets and transactions belongs to one request
  thread at a time. }
unit rtconnectors;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, Contnrs, Variants;

const
  { Capability bits of a connector. }
  capReadRecordsets = $1;      { record sets can be read }
  capRunStatements = $2;       { SQL statements built by the run time can be run }
  capGroupCount = $8;          { group counts may use "Count(" }
  capFileBlobs = $10;          { blob fields may hold file-blob records }
  capPooledConnections = $100; { closing a connection returns it to the pool }
  capOpenOnFirstRow = $200;    { an opened record set stands on its first row }

  { SQL monitor groups. }
  mgConnection = $1;
  mgTransaction = $2;
  mgStatement = $4;
  mgRow = $8;
  mgBlob = $10;
  mgArray = $20;
  mgClientTrace = $40;
  mgProfile = $80;
  { Statement groups of the SQL monitor. }
  sgAllocate = $1;
  sgPrepare = $2;
  sgDescribe = $4;
  sgStatementInfo = $8;
  sgExecute = $10;
  sgExecuteImmediate = $20;
  sgServerCursor = $40;

type
  EDBError = class(Exception);
  { The database connection is gone (server stopped, network broken): the
    request that meets it ends with status 500, and the next connection is a
    new one. }
  EDBConnectionLost = class(EDBError);
  { A statement the database engine refused: its text is the engine's,
    for the log, never for the client. }
  EDBEngineError = class(EDBError);

  TServiceConnector = class;
  TServiceConnection = class;
  TServiceConnectionClass = class of TServiceConnection;
  TDatabaseServiceConnection = class;
  TAnyDBRecordset = class;
  TAnyDBTransaction = class;

  TServiceConnectorType = class(TObject)
  public
    DisplayName: string;
    ConnectorTypeID: string;
    MultiInstance: Boolean;
  end;

  TServiceConnector = class(TObject)
  protected
    FConnectionClass: TServiceConnectionClass;
  public
    ConnectorType: TServiceConnectorType;
    ConnectorID: string;
    ReadableID: string;
    DisplayName: string;
    constructor Create; virtual;
    function CreateConnection: TServiceConnection;
    property ConnectionClass: TServiceConnectionClass read FConnectionClass;
  end;

  TDatabaseServiceConnector = class(TServiceConnector)
  public
    DBDriverID, DBName, DBLocation, DBUserID, DBPassword, DBConnectionString: string;
    DBNeedToSetDir: Boolean;
    DBIdentifierLeftQuote, DBIdentifierRightQuote: string;
    DBParameterLeftQuote, DBParameterRightQuote: string;
    DBCharSet: string;
    constructor Create; override;
    function QuoteIdentifier(const Name: string): string; virtual;
    function QuoteParameter(const Name: string): string; virtual;
    function GetCapabilities: LongWord; virtual;
    { The database reads one page of rows itself (Firebird's "FIRST ...
      SKIP ..."); otherwise a page is read by skipping rows. None in the
      base. }
    function SelectsPages: Boolean; virtual;
    function GetDatabasePath: string;
    { The dialect's name of DBConnectionString. }
    property ConnectionString: string read DBConnectionString write DBConnectionString;
  end;

  TServiceConnection = class(TObject)
  protected
    FConnector: TServiceConnector;
  public
    constructor Create(AConnector: TServiceConnector); virtual;
    property Connector: TServiceConnector read FConnector;
  end;

  TDatabaseServiceConnection = class(TServiceConnection)
  public
    function GetConnected: Boolean; virtual;
    procedure SetConnected(Value: Boolean); virtual;
    function CreateRecordset(const Source, Name: string; Command: Boolean;
      Option: Integer): TAnyDBRecordset; virtual;
    function CreateTransaction: TAnyDBTransaction; virtual;
    function GetConnector: TDatabaseServiceConnector;
    function GetCapabilities: LongWord;
    function ResolveSQL(const Source: string): string;
    property Connected: Boolean read GetConnected write SetConnected;
    { The dialect's name of the connector. }
    property ServiceConnector: TDatabaseServiceConnector read GetConnector;
  end;

  TAnyDBTransaction = class(TObject)
  protected
    FConnection: TDatabaseServiceConnection;
  public
    constructor Create(AConnection: TDatabaseServiceConnection); virtual;
    procedure StartTransaction; virtual; abstract;
    procedure Commit; virtual; abstract;
    procedure Rollback; virtual; abstract;
    property Connection: TDatabaseServiceConnection read FConnection;
  end;

  { The value holder of fields and parameters. }
  TAnyDBColumn = class(TObject)
  protected
    FName: string;
    function GetAsVariant: Variant; virtual; abstract;
    procedure SetAsVariant(const Value: Variant); virtual; abstract;
    function GetAsString: string; virtual; abstract;
    procedure SetAsString(const Value: string); virtual; abstract;
    function GetAsFloat: Double; virtual; abstract;
    procedure SetAsFloat(Value: Double); virtual; abstract;
    function GetAsDouble: Double; virtual; abstract;
    procedure SetAsDouble(Value: Double); virtual; abstract;
    function GetAsCurrency: Currency; virtual; abstract;
    procedure SetAsCurrency(Value: Currency); virtual; abstract;
    function GetAsExtended: Extended; virtual; abstract;
    procedure SetAsExtended(Value: Extended); virtual; abstract;
    function GetAsDateTime: TDateTime; virtual; abstract;
    procedure SetAsDateTime(Value: TDateTime); virtual; abstract;
    function GetAsDate: TDateTime; virtual; abstract;
    procedure SetAsDate(Value: TDateTime); virtual; abstract;
    function GetAsInteger: LongInt; virtual; abstract;
    procedure SetAsInteger(Value: LongInt); virtual; abstract;
    function GetAsSmallint: SmallInt; virtual; abstract;
    procedure SetAsSmallint(Value: SmallInt); virtual; abstract;
    function GetAsBoolean: Boolean; virtual; abstract;
    procedure SetAsBoolean(Value: Boolean); virtual; abstract;
    function GetIsNull: Boolean; virtual; abstract;
    procedure SetIsNull(Value: Boolean); virtual; abstract;
    function GetAsInt64: Int64; virtual;
    procedure SetAsInt64(Value: Int64); virtual;
  public
    property Name: string read FName;
    property AsVariant: Variant read GetAsVariant write SetAsVariant;
    property AsString: string read GetAsString write SetAsString;
    property AsFloat: Double read GetAsFloat write SetAsFloat;
    property AsDouble: Double read GetAsDouble write SetAsDouble;
    property AsCurrency: Currency read GetAsCurrency write SetAsCurrency;
    property AsExtended: Extended read GetAsExtended write SetAsExtended;
    property AsDateTime: TDateTime read GetAsDateTime write SetAsDateTime;
    property AsDate: TDateTime read GetAsDate write SetAsDate;
    property AsInteger: LongInt read GetAsInteger write SetAsInteger;
    property AsInt64: Int64 read GetAsInt64 write SetAsInt64;
    property AsSmallint: SmallInt read GetAsSmallint write SetAsSmallint;
    property AsBoolean: Boolean read GetAsBoolean write SetAsBoolean;
    property IsNull: Boolean read GetIsNull write SetIsNull;
  end;

  TAnyDBField = class(TAnyDBColumn)
  protected
    function GetTimeZoneOffset: Integer; virtual;
    procedure SetTimeZoneOffset(Value: Integer); virtual;
  public
    procedure SaveToStream(Stream: TStream); virtual;
    procedure LoadFromStream(Stream: TStream); virtual;
    { The characters of AsString without a copy, valid until the record
      set moves; False (the default) where the field cannot give them so.
      A class that changes GetAsString changes this with it. }
    function GetTextChars(out P: PChar; out Len: SizeInt): Boolean; virtual;
    { FieldInfo: the catalog's record of the column (rtdatabase's TDBFieldInfo). }
    procedure GetBlobURL(FieldInfo: TObject; Anchored: Boolean; out URL: string;
      Escaped: Boolean); virtual;
    function GetDisplayName: string; virtual;
    function IsNumeric: Boolean; virtual;
    function IsDateTime: Boolean; virtual;
    function IsDecimal: Boolean; virtual;
    function IsScaled: Boolean; virtual;
    function IsBlob: Boolean; virtual;
    function IsTextBlob: Boolean; virtual;
    function IsGUIDField: Boolean; virtual;
    function IsTimeStamp: Boolean; virtual;
    function IsTime: Boolean; virtual;
    function IsDate: Boolean; virtual;
    property TimeZoneOffset: Integer read GetTimeZoneOffset write SetTimeZoneOffset;
  end;

  TAnyDBParameter = class(TAnyDBColumn)
  public
    { Whether a value (null included) was given since the parameter was
      made; True where the client cannot tell. }
    function Given: Boolean; virtual;
    procedure SaveToStream(Stream: TStream); virtual;
    procedure LoadFromStream(Stream: TStream); virtual;
    function IsBlob: Boolean; virtual;
  end;

  TAnyDBFieldClass = class of TAnyDBField;
  TAnyDBParameterClass = class of TAnyDBParameter;

  _TAnyDBFieldList = class(TFPObjectList)
  private
    function GetItem(Index: Integer): TAnyDBField;
  public
    property Items[Index: Integer]: TAnyDBField read GetItem; default;
  end;

  _TAnyDBParameterList = class(TFPObjectList)
  private
    function GetItem(Index: Integer): TAnyDBParameter;
  public
    property Items[Index: Integer]: TAnyDBParameter read GetItem; default;
  end;

  TAnyDBRecordset = class(TObject)
  protected
    FFields: _TAnyDBFieldList;
    FParameters: _TAnyDBParameterList;
    FUserData: PtrUInt;
    FConnection: TDatabaseServiceConnection;
    FName: string;
    FOption: Integer;
    function GetActive: Boolean; virtual; abstract;
    procedure SetActive(Value: Boolean); virtual; abstract;
    function GetSQL: string; virtual; abstract;
    procedure SetSQL(const Value: string); virtual; abstract;
    function GetField(Index: Integer): TAnyDBField;
    { Makes the field and parameter lists when the client builds them late
      (on preparation); nothing in the base. }
    procedure NeedColumns; virtual;
  public
    function GetCapabilities: LongWord; virtual;
    procedure ClearFields; virtual;
    procedure ClearParameters; virtual;
    function FieldClass: TAnyDBFieldClass; virtual; abstract;
    function ParameterClass: TAnyDBParameterClass; virtual; abstract;
    function GetTransaction: TAnyDBTransaction; virtual;
    procedure SetTransaction(Value: TAnyDBTransaction); virtual;
    { A record set that only reads runs, without a transaction of its own, in
      a read-only transaction the client keeps open between requests;
      nothing in the base. }
    procedure SetReadingOnly(Value: Boolean); virtual;
    constructor Create(AConnection: TDatabaseServiceConnection; Command: Boolean;
      const AName, Source: string; AOption: Integer); virtual;
    destructor Destroy; override;
    function FindField(const AName: string): TAnyDBField; virtual;
    function FindParam(const AName: string): TAnyDBParameter; virtual;
    function RecordCount: Integer; virtual; abstract;
    function RowNumber: Integer; virtual; abstract;
    procedure Prepare; virtual; abstract;
    procedure Open; virtual; abstract;
    procedure Close; virtual; abstract;
    procedure Execute; virtual; abstract;
    procedure First; virtual; abstract;
    procedure Next; virtual; abstract;
    procedure Last; virtual; abstract;
    procedure Prior; virtual; abstract;
    procedure MoveBy(Count: Integer); virtual; abstract;
    function Eof: Boolean; virtual; abstract;
    function Bof: Boolean; virtual; abstract;
    procedure Insert; virtual; abstract;
    procedure Delete; virtual; abstract;
    procedure Edit; virtual; abstract;
    procedure Append; virtual; abstract;
    procedure Cancel; virtual; abstract;
    procedure Post; virtual; abstract;

    function FieldByName(const AName: string): TAnyDBField;
    function ParamByName(const AName: string): TAnyDBParameter;
    function FieldCount: Integer;
    function ParamCount: Integer;
    function ParamName(Index: Integer): string;
    procedure ExecSQL;
    property Fields[Index: Integer]: TAnyDBField read GetField;
    property FieldList: _TAnyDBFieldList read FFields;
    property ParameterList: _TAnyDBParameterList read FParameters;
    property Active: Boolean read GetActive write SetActive;
    property SQL: string read GetSQL write SetSQL;
    property Transaction: TAnyDBTransaction read GetTransaction write SetTransaction;
    property Connection: TDatabaseServiceConnection read FConnection;
    property Name: string read FName;
    property Option: Integer read FOption;
  end;

  { Answers the system SQL of a catalog query by name; False when there is no
    such query. }
  TCatalogQueryResolver = function(const QueryName: string; out SystemSQL: string): Boolean;

  { The name the dialect's declarations give the database connection. }
  TDBServiceConnection = TDatabaseServiceConnection;

  { Switches the client's SQL monitor. }
  TSQLMonitorSwitch = procedure(Enabled: Boolean; MonitorGroups, StatementGroups: LongWord);

var
  { Set by the start-up once the catalog is loaded; nil: no catalog queries. }
  CatalogQueryResolver: TCatalogQueryResolver = nil;
  { The monitor of the Firebird client, set when rtconnectorsibo initialises;
    nil: there is no monitor. }
  SQLMonitorSwitch: TSQLMonitorSwitch = nil;

{ The groups of the SQL monitor that the setting lines switch on: for each
  group the first line whose upper-cased text begins with the group's name
  decides, on when that line holds "TRUE". }
procedure SQLMonitorGroups(Lines: TStrings; out MonitorGroups, StatementGroups: LongWord);
{ Applies the environment's monitor settings (nothing without a monitor):
  the monitor is disabled, given the groups, and enabled when Enabled. }
procedure ApplySQLMonitorSettings(Enabled: Boolean; Lines: TStrings);
function SQLMonitorEnabled: Boolean;
function SQLMonitorMonitorGroups: LongWord;
function SQLMonitorStatementGroups: LongWord;

implementation

var
  MonitorEnabled: Boolean = False;
  MonitorGroupBits: LongWord = 0;
  StatementGroupBits: LongWord = 0;

{ TServiceConnector }

constructor TServiceConnector.Create;
begin
  inherited Create;
  FConnectionClass := TServiceConnection;
end;

function TServiceConnector.CreateConnection: TServiceConnection;
begin
  Result := FConnectionClass.Create(Self);
end;

{ TDatabaseServiceConnector }

constructor TDatabaseServiceConnector.Create;
begin
  inherited Create;
  FConnectionClass := TDatabaseServiceConnection;
  DBIdentifierLeftQuote := '"';
  DBIdentifierRightQuote := '"';
  DBParameterLeftQuote := '"';
  DBParameterRightQuote := '"';
end;

function PlainName(const Name: string): string;
var
  I: Integer;
begin
  Result := Name;
  for I := 1 to Length(Result) do
    if not (Result[I] in ['A'..'Z', 'a'..'z', '0'..'9', '_']) then
      Result[I] := '_';
end;

{ Left quote, the name, right quote; a right quote inside the name is doubled
  so that the name stays one identifier whatever it holds. }
function Quoted(const Name, Left, Right: string): string;
begin
  if (Left = '') or (Right = '') then
    Exit(PlainName(Name));
  Result := Left + StringReplace(Name, Right, Right + Right, [rfReplaceAll]) + Right;
end;

function TDatabaseServiceConnector.QuoteIdentifier(const Name: string): string;
begin
  Result := Quoted(Name, DBIdentifierLeftQuote, DBIdentifierRightQuote);
end;

function TDatabaseServiceConnector.QuoteParameter(const Name: string): string;
begin
  Result := Quoted(Name, DBParameterLeftQuote, DBParameterRightQuote);
end;

function TDatabaseServiceConnector.GetCapabilities: LongWord;
begin
  Result := 0;
end;

function TDatabaseServiceConnector.SelectsPages: Boolean;
begin
  Result := False;
end;

function TDatabaseServiceConnector.GetDatabasePath: string;
begin
  if DBLocation = '' then
    Result := DBName
  else
    Result := IncludeTrailingPathDelimiter(DBLocation) + DBName;
end;

{ TServiceConnection }

constructor TServiceConnection.Create(AConnector: TServiceConnector);
begin
  inherited Create;
  FConnector := AConnector;
end;

{ TDatabaseServiceConnection }

function TDatabaseServiceConnection.GetConnected: Boolean;
begin
  Result := False;
end;

procedure TDatabaseServiceConnection.SetConnected(Value: Boolean);
begin
end;

function TDatabaseServiceConnection.CreateRecordset(const Source, Name: string; Command: Boolean;
  Option: Integer): TAnyDBRecordset;
begin
  Result := nil;
end;

function TDatabaseServiceConnection.CreateTransaction: TAnyDBTransaction;
begin
  Result := nil;
end;

function TDatabaseServiceConnection.GetConnector: TDatabaseServiceConnector;
begin
  Result := FConnector as TDatabaseServiceConnector;
end;

function TDatabaseServiceConnection.GetCapabilities: LongWord;
begin
  if FConnector is TDatabaseServiceConnector then
    Result := TDatabaseServiceConnector(FConnector).GetCapabilities
  else
    Result := 0;
end;

function TDatabaseServiceConnection.ResolveSQL(const Source: string): string;
var
  Name, SystemSQL: string;
begin
  Name := Source;
  if (Name <> '') and (Name[1] in ['"', '''']) then
    System.Delete(Name, 1, 1);
  if (Name <> '') and (Name[Length(Name)] in ['"', '''']) then
    SetLength(Name, Length(Name) - 1);
  if Assigned(CatalogQueryResolver) and CatalogQueryResolver(Name, SystemSQL) then
    Result := SystemSQL
  else
    Result := Source;
end;

{ TAnyDBTransaction }

constructor TAnyDBTransaction.Create(AConnection: TDatabaseServiceConnection);
begin
  inherited Create;
  FConnection := AConnection;
end;

{ TAnyDBColumn }

function TAnyDBColumn.GetAsInt64: Int64;
begin
  Result := GetAsInteger;
end;

procedure TAnyDBColumn.SetAsInt64(Value: Int64);
begin
  SetAsInteger(LongInt(Value));
end;

{ TAnyDBField: the base answers nothing of its own. }

function TAnyDBField.GetTimeZoneOffset: Integer;
begin
  Result := 0;
end;

procedure TAnyDBField.SetTimeZoneOffset(Value: Integer);
begin
end;

function TAnyDBField.GetTextChars(out P: PChar; out Len: SizeInt): Boolean;
begin
  P := nil;
  Len := 0;
  Result := False;
end;

procedure TAnyDBField.SaveToStream(Stream: TStream);
begin
end;

procedure TAnyDBField.LoadFromStream(Stream: TStream);
begin
end;

procedure TAnyDBField.GetBlobURL(FieldInfo: TObject; Anchored: Boolean; out URL: string; Escaped: Boolean);
begin
  URL := '';
end;

function TAnyDBField.GetDisplayName: string;
begin
  Result := FName;
end;

function TAnyDBField.IsNumeric: Boolean;
begin
  Result := False;
end;

function TAnyDBField.IsDateTime: Boolean;
begin
  Result := False;
end;

function TAnyDBField.IsDecimal: Boolean;
begin
  Result := False;
end;

function TAnyDBField.IsScaled: Boolean;
begin
  Result := False;
end;

function TAnyDBField.IsBlob: Boolean;
begin
  Result := False;
end;

function TAnyDBField.IsTextBlob: Boolean;
begin
  Result := False;
end;

function TAnyDBField.IsGUIDField: Boolean;
begin
  Result := False;
end;

function TAnyDBField.IsTimeStamp: Boolean;
begin
  Result := False;
end;

function TAnyDBField.IsTime: Boolean;
begin
  Result := False;
end;

function TAnyDBField.IsDate: Boolean;
begin
  Result := False;
end;

{ TAnyDBParameter }

function TAnyDBParameter.Given: Boolean;
begin
  Result := True;
end;

procedure TAnyDBParameter.SaveToStream(Stream: TStream);
begin
end;

procedure TAnyDBParameter.LoadFromStream(Stream: TStream);
begin
end;

function TAnyDBParameter.IsBlob: Boolean;
begin
  Result := False;
end;

{ Lists }

function _TAnyDBFieldList.GetItem(Index: Integer): TAnyDBField;
begin
  Result := TAnyDBField(inherited Items[Index]);
end;

function _TAnyDBParameterList.GetItem(Index: Integer): TAnyDBParameter;
begin
  Result := TAnyDBParameter(inherited Items[Index]);
end;

{ TAnyDBRecordset }

constructor TAnyDBRecordset.Create(AConnection: TDatabaseServiceConnection; Command: Boolean;
  const AName, Source: string; AOption: Integer);
begin
  inherited Create;
  FFields := _TAnyDBFieldList.Create(False);
  FParameters := _TAnyDBParameterList.Create(False);
  FConnection := AConnection;
  FName := AName;
  FOption := AOption;
end;

destructor TAnyDBRecordset.Destroy;
begin
  if FFields <> nil then
    ClearFields;
  if FParameters <> nil then
    ClearParameters;
  FFields.Free;
  FParameters.Free;
  inherited Destroy;
end;

function TAnyDBRecordset.GetCapabilities: LongWord;
begin
  if FConnection = nil then
    Result := 0
  else
    Result := FConnection.GetCapabilities;
end;

procedure TAnyDBRecordset.ClearFields;
var
  I: Integer;
begin
  for I := 0 to FFields.Count - 1 do
    FFields.Items[I].Free;
  FFields.Clear;
end;

procedure TAnyDBRecordset.ClearParameters;
var
  I: Integer;
begin
  for I := 0 to FParameters.Count - 1 do
    FParameters.Items[I].Free;
  FParameters.Clear;
end;

function TAnyDBRecordset.GetTransaction: TAnyDBTransaction;
begin
  Result := TAnyDBTransaction(FUserData);
end;

procedure TAnyDBRecordset.SetTransaction(Value: TAnyDBTransaction);
begin
  FUserData := PtrUInt(Value);
end;

procedure TAnyDBRecordset.SetReadingOnly(Value: Boolean);
begin
end;

function TAnyDBRecordset.FindField(const AName: string): TAnyDBField;
var
  I: Integer;
begin
  for I := 0 to FFields.Count - 1 do
    if SameText(FFields[I].Name, AName) then
      Exit(FFields[I]);
  Result := nil;
end;

function TAnyDBRecordset.FindParam(const AName: string): TAnyDBParameter;
var
  I: Integer;
begin
  for I := 0 to FParameters.Count - 1 do
    if SameText(FParameters[I].Name, AName) then
      Exit(FParameters[I]);
  Result := nil;
end;

procedure TAnyDBRecordset.NeedColumns;
begin
end;

function TAnyDBRecordset.GetField(Index: Integer): TAnyDBField;
begin
  { Reading a row asks for every field: the lists are made only once. }
  if FFields.Count = 0 then
    NeedColumns;
  Result := FFields[Index];
end;

function TAnyDBRecordset.FieldByName(const AName: string): TAnyDBField;
begin
  Result := FindField(AName);
  if Result = nil then
    raise EDBError.Create('Field not found : "' + AName + '"');
end;

function TAnyDBRecordset.ParamByName(const AName: string): TAnyDBParameter;
begin
  Result := FindParam(AName);
  if Result = nil then
    raise EDBError.Create('Param not found : "' + AName + '"');
end;

function TAnyDBRecordset.FieldCount: Integer;
begin
  NeedColumns;
  Result := FFields.Count;
end;

function TAnyDBRecordset.ParamCount: Integer;
begin
  NeedColumns;
  Result := FParameters.Count;
end;

function TAnyDBRecordset.ParamName(Index: Integer): string;
begin
  NeedColumns;
  Result := FParameters[Index].Name;
end;

procedure TAnyDBRecordset.ExecSQL;
begin
  Execute;
end;

{ SQL monitor }

procedure SQLMonitorGroups(Lines: TStrings; out MonitorGroups, StatementGroups: LongWord);
const
  MonitorNames: array[0..7] of string = ('CONNECTION', 'TRANSACTION', 'STATEMENT', 'ROW', 'BLOB', 'ARRAY',
    'CLIENTTRACE', 'PROFILE');
  StatementNames: array[0..6] of string = ('ALLOCATE', 'PREPARE', 'DESCRIBE', 'STATEMENTINFO', 'EXECUTE',
    'EXECUTEIMMEDIATE', 'SERVERCURSOR');

  function IsOn(const Group: string): Boolean;
  var
    I: Integer;
    Line: string;
  begin
    Result := False;
    if Lines = nil then
      Exit;
    for I := 0 to Lines.Count - 1 do
    begin
      Line := UpperCase(Lines[I]);
      if Copy(Line, 1, Length(Group)) = Group then
        Exit(Pos('TRUE', Line) > 0);
    end;
  end;

var
  I: Integer;
begin
  MonitorGroups := 0;
  StatementGroups := 0;
  for I := 0 to High(MonitorNames) do
    if IsOn(MonitorNames[I]) then
      MonitorGroups := MonitorGroups or (LongWord(1) shl I);
  for I := 0 to High(StatementNames) do
    if IsOn(StatementNames[I]) then
      StatementGroups := StatementGroups or (LongWord(1) shl I);
end;

procedure ApplySQLMonitorSettings(Enabled: Boolean; Lines: TStrings);
begin
  if not Assigned(SQLMonitorSwitch) then
    Exit;
  MonitorEnabled := False;
  SQLMonitorSwitch(False, MonitorGroupBits, StatementGroupBits);
  SQLMonitorGroups(Lines, MonitorGroupBits, StatementGroupBits);
  SQLMonitorSwitch(Enabled, MonitorGroupBits, StatementGroupBits);
  MonitorEnabled := Enabled;
end;

function SQLMonitorEnabled: Boolean;
begin
  Result := MonitorEnabled;
end;

function SQLMonitorMonitorGroups: LongWord;
begin
  Result := MonitorGroupBits;
end;

function SQLMonitorStatementGroups: LongWord;
begin
  Result := StatementGroupBits;
end;

end.
