{ The Firebird connector: the data-access model over the run time's
  database engine (brv_db_*). A connection owns one engine connection,
  which, with the pooling capability, goes back to the engine's pool when it
  is closed, in every run mode: a stand-alone server's requests reuse the
  attachments of the ones before them. Record sets are cursors (TRecordset)
  or commands (TSQLCommand); ":name" parameters in their SQL become the
  engine's positional ones.

  Threads: a connection with its record sets and transactions belongs to one
  request thread at a time; the engine's pool is shared. }
unit rtconnectorsibo;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, Variants, ctypes, rtapi, rtconnectors, rtdatabase;

type
  TIBOServiceConnector = class(TDatabaseServiceConnector)
  public
    constructor Create; override;
    function GetCapabilities: LongWord; override;
    function SelectsPages: Boolean; override;
    { The dialect's names of DBName and DBUserID. }
    property DatabaseName: string read DBName write DBName;
    property UserName: string read DBUserID write DBUserID;
  end;

  { The name the dialect's declarations give the connector. }
  TIBOConnector = TIBOServiceConnector;

  { The client connection: an engine connection made with the connector's
    settings. }
  TDBConnection = class(TObject)
  private
    FConnector: TDatabaseServiceConnector;
    FHandle: Pointer;
  public
    DatabaseName: string;
    UserName: string;
    Password: string;
    CharSet: string;
    constructor Create(AConnector: TDatabaseServiceConnector);
    destructor Destroy; override;
    procedure Connect;
    { Pooled: the attachment waits in the engine's pool; else it is closed. }
    procedure Disconnect(Pooled: Boolean);
    function Connected: Boolean;
    property Handle: Pointer read FHandle;
    property Connector: TDatabaseServiceConnector read FConnector;
  end;

  TIBOServiceConnection = class(TDatabaseServiceConnection)
  private
    FClient: TDBConnection;
  public
    constructor Create(AConnector: TServiceConnector); override;
    destructor Destroy; override;
    function GetConnected: Boolean; override;
    procedure SetConnected(Value: Boolean); override;
    function CreateRecordset(const Source, Name: string; Command: Boolean;
      Option: Integer): TAnyDBRecordset; override;
    function CreateTransaction: TAnyDBTransaction; override;
    property Client: TDBConnection read FClient;
  end;

  { A statement of the engine with its ":name" parameters mapped to
    positions. }
  TIBOClientDataset = class(TObject)
  private
    FConnection: TIBOServiceConnection;
    FStatement: Pointer;
    FSQL: string;
    FEngineSQL: string;
    FParamNames: TStringList; { one line per position }
    FTransaction: Pointer;
    FReadingOnly: Boolean;
    FActive: Boolean;
    FEof: Boolean;
    FRow: Integer;
    procedure SetSQL(const Value: string);
    procedure NeedStatement;
  public
    constructor Create(AConnection: TIBOServiceConnection; const ASQL: string);
    destructor Destroy; override;
    function Prepared: Boolean;
    procedure Prepare;
    procedure Unprepare;
    procedure SetTransaction(ATransaction: Pointer);
    procedure SetReadingOnly(Value: Boolean);
    property SQL: string read FSQL write SetSQL;
    property Statement: Pointer read FStatement;
    property ParamNames: TStringList read FParamNames;
  end;

  TRecordset = class(TIBOClientDataset);
  TSQLCommand = class(TIBOClientDataset);

  { The client transaction: an engine transaction at the consistency level. }
  TIBTransaction = class(TObject)
  private
    FHandle: Pointer;
  public
    constructor Create(AConnection: TDBConnection);
    destructor Destroy; override;
    property Handle: Pointer read FHandle;
  end;

  { A client column: the statement and the column's position. }
  TIBOClientColumn = class(TObject)
  public
    Dataset: TIBOClientDataset;
    Index: Integer;
    TableName: string;
    SQLType: cint;
    Flags: cint;
    Positions: array of Integer; { of a parameter: every place its name stands }
  end;

  TIBORecordSet = class(TNativeDBRecordset)
  private
    FCommand: Boolean;
    FColumns: TList; { TIBOClientColumn, owned }
    { The fields and parameters were built from the statement as it is
      prepared now; cleared with the columns. }
    FColumnsBuilt: Boolean;
    function Client: TIBOClientDataset;
    procedure FreeColumns;
    procedure NeedPrepared;
    procedure FetchRow;
  protected
    procedure NeedColumns; override;
    function GetActive: Boolean; override;
    procedure SetActive(Value: Boolean); override;
    function GetSQL: string; override;
    procedure SetSQL(const Value: string); override;
  public
    constructor Create(AConnection: TDatabaseServiceConnection; Command: Boolean;
      const AName, Source: string; AOption: Integer); override;
    destructor Destroy; override;
    procedure CreateClientDataset(const Source, AName: string; Command: Boolean); override;
    procedure BuildColumns; override;
    function FieldClass: TAnyDBFieldClass; override;
    function ParameterClass: TAnyDBParameterClass; override;
    procedure SetTransaction(Value: TAnyDBTransaction); override;
    procedure SetReadingOnly(Value: Boolean); override;
    function FindField(const AName: string): TAnyDBField; override;
    function FindParam(const AName: string): TAnyDBParameter; override;
    function RecordCount: Integer; override;
    function RowNumber: Integer; override;
    procedure Prepare; override;
    procedure Open; override;
    procedure Close; override;
    procedure Execute; override;
    procedure First; override;
    procedure Next; override;
    procedure Last; override;
    procedure Prior; override;
    procedure MoveBy(Count: Integer); override;
    function Eof: Boolean; override;
    function Bof: Boolean; override;
    procedure Insert; override;
    procedure Delete; override;
    procedure Edit; override;
    procedure Append; override;
    procedure Cancel; override;
    procedure Post; override;
    property IsCommand: Boolean read FCommand;
  end;

  TIBODBField = class(TReadOnlyDBField)
  private
    FTimeZoneOffset: Integer;
    function Column: TIBOClientColumn; inline;
  protected
    function GetAsVariant: Variant; override;
    function GetAsString: string; override;
    function GetAsFloat: Double; override;
    function GetAsDouble: Double; override;
    function GetAsCurrency: Currency; override;
    function GetAsExtended: Extended; override;
    function GetAsDateTime: TDateTime; override;
    function GetAsDate: TDateTime; override;
    function GetAsInteger: LongInt; override;
    function GetAsInt64: Int64; override;
    function GetAsSmallint: SmallInt; override;
    function GetAsBoolean: Boolean; override;
    function GetIsNull: Boolean; override;
    function GetTimeZoneOffset: Integer; override;
    procedure SetTimeZoneOffset(Value: Integer); override;
  public
    function TableName: string;
    function SourceTableName: string; override;
    procedure SaveToStream(Stream: TStream); override;
    procedure LoadFromStream(Stream: TStream); override;
    function GetTextChars(out P: PChar; out Len: SizeInt): Boolean; override;
    procedure GetBlobURL(FieldInfo: TObject; Anchored: Boolean; out URL: string; Escaped: Boolean); override;
    function GetDisplayName: string; override;
    function IsNumeric: Boolean; override;
    function IsDateTime: Boolean; override;
    function IsDecimal: Boolean; override;
    function IsScaled: Boolean; override;
    function IsBlob: Boolean; override;
    function IsTextBlob: Boolean; override;
    function IsGUIDField: Boolean; override;
    function IsTimeStamp: Boolean; override;
    function IsTime: Boolean; override;
    function IsDate: Boolean; override;
  end;

  { A parameter keeps its value and hands it to every position of its name. }
  TIBODBParameter = class(TNativeDBParameter)
  private
    FValue: Variant;
    FBlob: string;
    FHasBlob: Boolean;
    FGiven: Boolean;
    function Column: TIBOClientColumn; inline;
    procedure Store(const Value: Variant);
  protected
    function GetAsVariant: Variant; override;
    procedure SetAsVariant(const Value: Variant); override;
    function GetAsString: string; override;
    procedure SetAsString(const Value: string); override;
    function GetAsFloat: Double; override;
    procedure SetAsFloat(Value: Double); override;
    function GetAsDouble: Double; override;
    procedure SetAsDouble(Value: Double); override;
    function GetAsCurrency: Currency; override;
    procedure SetAsCurrency(Value: Currency); override;
    function GetAsExtended: Extended; override;
    procedure SetAsExtended(Value: Extended); override;
    function GetAsDateTime: TDateTime; override;
    procedure SetAsDateTime(Value: TDateTime); override;
    function GetAsDate: TDateTime; override;
    procedure SetAsDate(Value: TDateTime); override;
    function GetAsInteger: LongInt; override;
    procedure SetAsInteger(Value: LongInt); override;
    function GetAsInt64: Int64; override;
    procedure SetAsInt64(Value: Int64); override;
    function GetAsSmallint: SmallInt; override;
    procedure SetAsSmallint(Value: SmallInt); override;
    function GetAsBoolean: Boolean; override;
    procedure SetAsBoolean(Value: Boolean); override;
    function GetIsNull: Boolean; override;
    procedure SetIsNull(Value: Boolean); override;
  public
    constructor Create(ARecordset: TAnyDBRecordset; const AName: string; AClientColumn: TObject); override;
    { Hands the value to the statement (after a new preparation too). }
    procedure Apply;
    function Given: Boolean; override;
    procedure SaveToStream(Stream: TStream); override;
    procedure LoadFromStream(Stream: TStream); override;
    function IsBlob: Boolean; override;
  end;

  TIBOTransaction = class(TNativeDBTransaction)
  private
    function Client: TIBTransaction;
  public
    procedure CreateClientTransaction; override;
    procedure StartTransaction; override;
    procedure Commit; override;
    procedure Rollback; override;
  end;

{ The SQL text with every ":name" outside strings, quoted names and
  comments replaced by "?"; Names receives one name per position. }
function ParseParameters(const SQL: string; Names: TStrings): string;

{ 1 Sunday ... 7 Saturday, through the client library's day numbers. }
function DayOfWeek(Date: TDateTime): Integer;
{ The value truncated to an int32; 0 when it does not fit. }
function TruncToInt(Value: Double): LongInt;
{ TruncToInt, plus 1 when the fractional part is above 0; 0 when that does
  not fit. }
function Ceil(Value: Double): LongInt;
function Log2(Value: Double): Double;
{ Upper-case hexadecimal with at least Digits digits. }
function IntToHexText(Value: LongInt; Digits: Integer): string;
function ReplaceAll(const Text, OldText, NewText: string): string;
{ The zero-terminated text, cut to Count characters when Count is not 0. }
function StrPasMax(Text: PChar; Count: Integer): string;

implementation

uses
  Math, rtcatalog;

const
  CapabilitiesOfFirebird = $357;
  SqlTypeTimeStamp = 510;
  SqlTypeTime = 560;
  SqlTypeDate = 570;

var
  DotFormat: TFormatSettings;

function EngineText(P: PChar; Len: SizeUInt): string; inline;
begin
  SetString(Result, P, Len);
end;

function DayOfWeek(Date: TDateTime): Integer;
begin
  Result := brv_db_day_of_week(Date);
end;

function TruncToInt(Value: Double): LongInt;
begin
  if IsNan(Value) or (Value >= 2147483648.0) or (Value <= -2147483649.0) then
    Exit(0);
  Result := Trunc(Value);
end;

function Ceil(Value: Double): LongInt;
begin
  Result := TruncToInt(Value);
  if Value - Int(Value) > 0 then
  begin
    { One past the largest int32 does not fit either. }
    if Result = High(LongInt) then
      Exit(0);
    Inc(Result);
  end;
end;

function Log2(Value: Double): Double;
begin
  Result := Ln(Value) / Ln(2);
end;

function IntToHexText(Value: LongInt; Digits: Integer): string;
begin
  Result := UpperCase(IntToHex(Value, Digits));
end;

function ReplaceAll(const Text, OldText, NewText: string): string;
begin
  if OldText = '' then
    Exit(Text);
  Result := StringReplace(Text, OldText, NewText, [rfReplaceAll]);
end;

function StrPasMax(Text: PChar; Count: Integer): string;
begin
  if Text = nil then
    Exit('');
  Result := StrPas(Text);
  if (Count <> 0) and (Length(Result) > Count) then
    SetLength(Result, Count);
end;

function ParseParameters(const SQL: string; Names: TStrings): string;
var
  I, N, Start: Integer;
  C: Char;
begin
  Result := '';
  Names.Clear;
  N := Length(SQL);
  I := 1;
  while I <= N do
  begin
    C := SQL[I];
    if (C = '''') or (C = '"') then
    begin
      Start := I;
      Inc(I);
      while I <= N do
      begin
        if SQL[I] = C then
        begin
          if (I < N) and (SQL[I + 1] = C) then
            Inc(I)
          else
            Break;
        end;
        Inc(I);
      end;
      Result := Result + Copy(SQL, Start, I - Start + 1);
      Inc(I);
    end
    else if (C = '-') and (I < N) and (SQL[I + 1] = '-') then
    begin
      Start := I;
      while (I <= N) and not (SQL[I] in [#10, #13]) do
        Inc(I);
      Result := Result + Copy(SQL, Start, I - Start);
    end
    else if (C = '/') and (I < N) and (SQL[I + 1] = '*') then
    begin
      Start := I;
      Inc(I, 2);
      while (I < N) and not ((SQL[I] = '*') and (SQL[I + 1] = '/')) do
        Inc(I);
      Inc(I, 2);
      Result := Result + Copy(SQL, Start, I - Start);
    end
    else if (C = ':') and (I < N) and (SQL[I + 1] in ['A'..'Z', 'a'..'z', '_']) then
    begin
      Start := I + 1;
      Inc(I);
      while (I <= N) and (SQL[I] in ['A'..'Z', 'a'..'z', '0'..'9', '_', '$']) do
        Inc(I);
      Names.Add(Copy(SQL, Start, I - Start));
      Result := Result + '?';
    end
    else if C = '?' then
    begin
      Names.Add(IntToStr(Names.Count + 1));
      Result := Result + '?';
      Inc(I);
    end
    else
    begin
      Result := Result + C;
      Inc(I);
    end;
  end;
end;

{ TIBOServiceConnector }

constructor TIBOServiceConnector.Create;
begin
  inherited Create;
  FConnectionClass := TIBOServiceConnection;
end;

function TIBOServiceConnector.GetCapabilities: LongWord;
begin
  Result := CapabilitiesOfFirebird;
end;

function TIBOServiceConnector.SelectsPages: Boolean;
begin
  Result := True;
end;

{ TDBConnection }

constructor TDBConnection.Create(AConnector: TDatabaseServiceConnector);
begin
  inherited Create;
  FConnector := AConnector;
  CharSet := AConnector.DBCharSet;
  { A connection string names a server ("host:path"); else the path opens
    the embedded engine. A connection string that is only a relative file
    name is the database name again: it lies where the name does, not in
    the process's working folder. }
  if (AConnector.DBConnectionString <> '') and ((Pos(':', AConnector.DBConnectionString) > 0) or
    (AConnector.DBConnectionString[1] = PathDelim) or (AConnector.DBLocation = '')) then
    DatabaseName := AConnector.DBConnectionString
  else if AConnector.DBConnectionString <> '' then
    DatabaseName := IncludeTrailingPathDelimiter(AConnector.DBLocation) + AConnector.DBConnectionString
  else
    DatabaseName := AConnector.GetDatabasePath;
  UserName := AConnector.DBUserID;
  Password := AConnector.DBPassword;
end;

destructor TDBConnection.Destroy;
begin
  if FHandle <> nil then
    Disconnect(False);
  inherited Destroy;
end;

procedure TDBConnection.Connect;
var
  H: Pointer;
begin
  if FHandle <> nil then
    Exit;
  H := nil;
  CheckEngine(brv_db_connect(PChar(DatabaseName), Length(DatabaseName), PChar(UserName), Length(UserName),
    PChar(Password), Length(Password), PChar(CharSet), Length(CharSet), @H));
  FHandle := H;
end;

procedure TDBConnection.Disconnect(Pooled: Boolean);
var
  H: Pointer;
begin
  H := FHandle;
  FHandle := nil;
  if H <> nil then
    CheckEngine(brv_db_disconnect(H, Ord(Pooled)));
end;

function TDBConnection.Connected: Boolean;
begin
  Result := FHandle <> nil;
end;

{ TIBOServiceConnection }

constructor TIBOServiceConnection.Create(AConnector: TServiceConnector);
begin
  inherited Create(AConnector);
  FClient := TDBConnection.Create(AConnector as TDatabaseServiceConnector);
end;

destructor TIBOServiceConnection.Destroy;
begin
  try
    SetConnected(False);
  finally
    FClient.Free;
    inherited Destroy;
  end;
end;

function TIBOServiceConnection.GetConnected: Boolean;
begin
  Result := (FClient <> nil) and FClient.Connected;
end;

procedure TIBOServiceConnection.SetConnected(Value: Boolean);
begin
  if (FClient = nil) or (Value = FClient.Connected) then
    Exit;
  if Value then
    FClient.Connect
  else
    FClient.Disconnect((GetCapabilities and capPooledConnections) <> 0);
end;

function TIBOServiceConnection.CreateRecordset(const Source, Name: string; Command: Boolean;
  Option: Integer): TAnyDBRecordset;
begin
  Result := TIBORecordSet.Create(Self, Command, Name, ResolveSQL(Source), Option);
end;

function TIBOServiceConnection.CreateTransaction: TAnyDBTransaction;
begin
  Result := TIBOTransaction.Create(Self);
end;

{ TIBOClientDataset }

constructor TIBOClientDataset.Create(AConnection: TIBOServiceConnection; const ASQL: string);
begin
  inherited Create;
  FConnection := AConnection;
  FParamNames := TStringList.Create;
  SetSQL(ASQL);
end;

destructor TIBOClientDataset.Destroy;
begin
  if FStatement <> nil then
    brv_db_statement_free(FStatement);
  FParamNames.Free;
  inherited Destroy;
end;

procedure TIBOClientDataset.SetSQL(const Value: string);
begin
  FSQL := Value;
  FEngineSQL := ParseParameters(Value, FParamNames);
  FActive := False;
  if FStatement <> nil then
    CheckEngine(brv_db_statement_set_sql(FStatement, PChar(FEngineSQL), Length(FEngineSQL)));
end;

procedure TIBOClientDataset.NeedStatement;
var
  H: Pointer;
begin
  if FStatement <> nil then
    Exit;
  FConnection.SetConnected(True);
  H := nil;
  CheckEngine(brv_db_statement_create(FConnection.Client.Handle, PChar(FEngineSQL), Length(FEngineSQL), @H));
  FStatement := H;
  if FTransaction <> nil then
    CheckEngine(brv_db_statement_set_transaction(FStatement, FTransaction));
  if FReadingOnly then
    CheckEngine(brv_db_statement_set_read_only(FStatement, 1));
end;

function TIBOClientDataset.Prepared: Boolean;
begin
  Result := (FStatement <> nil) and (brv_db_statement_prepared(FStatement) = 1);
end;

procedure TIBOClientDataset.Prepare;
begin
  { A reading statement still prepared on the same text and transaction
    only closes its cursor: a document prepares its levels when it opens
    them and again before each run, and the server's preparation costs
    about as much as the rest of a small page. }
  if FReadingOnly and Prepared then
  begin
    FActive := False;
    CheckEngine(brv_db_statement_close(FStatement));
    Exit;
  end;
  NeedStatement;
  CheckEngine(brv_db_statement_prepare(FStatement));
end;

procedure TIBOClientDataset.Unprepare;
begin
  FActive := False;
  if FStatement <> nil then
    CheckEngine(brv_db_statement_unprepare(FStatement));
end;

procedure TIBOClientDataset.SetTransaction(ATransaction: Pointer);
begin
  FTransaction := ATransaction;
  FActive := False;
  if FStatement <> nil then
    CheckEngine(brv_db_statement_set_transaction(FStatement, ATransaction));
end;

procedure TIBOClientDataset.SetReadingOnly(Value: Boolean);
begin
  if Value = FReadingOnly then
    Exit;
  FReadingOnly := Value;
  FActive := False;
  if FStatement <> nil then
    CheckEngine(brv_db_statement_set_read_only(FStatement, Ord(Value)));
end;

{ TIBTransaction }

constructor TIBTransaction.Create(AConnection: TDBConnection);
var
  H: Pointer;
begin
  inherited Create;
  AConnection.Connect;
  H := nil;
  { The consistency level: Firebird's table-stability snapshot. }
  CheckEngine(brv_db_transaction_create(AConnection.Handle, 1, @H));
  FHandle := H;
end;

destructor TIBTransaction.Destroy;
begin
  if FHandle <> nil then
    brv_db_transaction_free(FHandle);
  inherited Destroy;
end;

{ TIBOTransaction }

function TIBOTransaction.Client: TIBTransaction;
begin
  Result := TIBTransaction(FClientTransaction);
end;

procedure TIBOTransaction.CreateClientTransaction;
begin
  FClientTransaction := TIBTransaction.Create((FConnection as TIBOServiceConnection).Client);
end;

procedure TIBOTransaction.StartTransaction;
begin
  CheckEngine(brv_db_transaction_start(Client.Handle));
end;

procedure TIBOTransaction.Commit;
begin
  CheckEngine(brv_db_transaction_commit(Client.Handle));
end;

procedure TIBOTransaction.Rollback;
begin
  CheckEngine(brv_db_transaction_rollback(Client.Handle));
end;

{ TIBORecordSet }

constructor TIBORecordSet.Create(AConnection: TDatabaseServiceConnection; Command: Boolean;
  const AName, Source: string; AOption: Integer);
begin
  FColumns := TList.Create;
  FCommand := Command;
  inherited Create(AConnection, Command, AName, Source, AOption);
end;

destructor TIBORecordSet.Destroy;
begin
  inherited Destroy;
  FreeColumns;
  FColumns.Free;
end;

procedure TIBORecordSet.FreeColumns;
var
  I: Integer;
begin
  for I := 0 to FColumns.Count - 1 do
    TObject(FColumns[I]).Free;
  FColumns.Clear;
  FColumnsBuilt := False;
end;

function TIBORecordSet.Client: TIBOClientDataset;
begin
  Result := TIBOClientDataset(FClientDataset);
end;

procedure TIBORecordSet.CreateClientDataset(const Source, AName: string; Command: Boolean);
begin
  if Command then
    FClientDataset := TSQLCommand.Create(FConnection as TIBOServiceConnection, Source)
  else
    FClientDataset := TRecordset.Create(FConnection as TIBOServiceConnection,
      FConnection.ResolveSQL(Source));
end;

function TIBORecordSet.GetActive: Boolean;
begin
  Result := (Client <> nil) and Client.FActive;
end;

procedure TIBORecordSet.SetActive(Value: Boolean);
begin
  if Value = GetActive then
    Exit;
  if Value then
    Open
  else
    Close;
end;

function TIBORecordSet.GetSQL: string;
begin
  Result := Client.SQL;
end;

procedure TIBORecordSet.SetSQL(const Value: string);
begin
  Client.SQL := Value;
  ClearFields;
  ClearParameters;
  FreeColumns;
end;

function TIBORecordSet.FieldClass: TAnyDBFieldClass;
begin
  Result := TIBODBField;
end;

function TIBORecordSet.ParameterClass: TAnyDBParameterClass;
begin
  Result := TIBODBParameter;
end;

procedure TIBORecordSet.SetReadingOnly(Value: Boolean);
begin
  Client.SetReadingOnly(Value);
end;

procedure TIBORecordSet.SetTransaction(Value: TAnyDBTransaction);
begin
  inherited SetTransaction(Value);
  if Value is TIBOTransaction then
    Client.SetTransaction(TIBOTransaction(Value).Client.Handle)
  else
    Client.SetTransaction(nil);
  ClearFields;
  ClearParameters;
  FreeColumns;
end;

procedure TIBORecordSet.BuildColumns;
var
  Statement: Pointer;
  I, J, Count: Integer;
  P: PChar;
  Len: SizeUInt;
  ColumnName, Alias: string;
  Column: TIBOClientColumn;
  Names: TStringList;
  Position: Integer;
begin
  inherited BuildColumns;
  FreeColumns;
  Statement := Client.Statement;
  Count := brv_db_column_count(Statement, 0);
  CheckEngine(Count);
  for I := 0 to Count - 1 do
  begin
    Column := TIBOClientColumn.Create;
    FColumns.Add(Column);
    Column.Dataset := Client;
    Column.Index := I;
    CheckEngine(brv_db_column_info(Statement, 0, I, @Column.SQLType, nil, nil, nil, nil, @Column.Flags));
    CheckEngine(brv_db_column_name(Statement, 0, I, 0, @P, @Len));
    ColumnName := EngineText(P, Len);
    CheckEngine(brv_db_column_name(Statement, 0, I, 1, @P, @Len));
    Alias := EngineText(P, Len);
    if Alias <> '' then
      ColumnName := Alias;
    CheckEngine(brv_db_column_name(Statement, 0, I, 2, @P, @Len));
    Column.TableName := EngineText(P, Len);
    AddField(ColumnName, Column);
  end;
  { One parameter per distinct name, knowing every position of it. }
  Names := Client.ParamNames;
  for I := 0 to Names.Count - 1 do
  begin
    Column := nil;
    for J := 0 to FParameters.Count - 1 do
      if SameText(FParameters[J].Name, Names[I]) then
        Column := TIBOClientColumn(TIBODBParameter(FParameters[J]).ClientColumn);
    if Column = nil then
    begin
      Column := TIBOClientColumn.Create;
      FColumns.Add(Column);
      Column.Dataset := Client;
      Column.Index := I;
      CheckEngine(brv_db_column_info(Statement, 1, I, @Column.SQLType, nil, nil, nil, nil, @Column.Flags));
      AddParameter(Names[I], Column);
    end;
    Position := Length(Column.Positions);
    SetLength(Column.Positions, Position + 1);
    Column.Positions[Position] := I;
  end;
  FColumnsBuilt := True;
end;

procedure TIBORecordSet.NeedPrepared;
begin
  if not Client.Prepared then
    Prepare;
end;

procedure TIBORecordSet.NeedColumns;
begin
  NeedPrepared;
end;

function TIBORecordSet.FindField(const AName: string): TAnyDBField;
var
  Wanted, Table, Field: string;
  Dot, I: Integer;
begin
  NeedPrepared;
  Wanted := AName;
  if (Wanted <> '') and (Wanted[1] = '"') then
    System.Delete(Wanted, 1, 1);
  if (Wanted <> '') and (Wanted[Length(Wanted)] = '"') then
    SetLength(Wanted, Length(Wanted) - 1);
  Dot := Pos('.', Wanted);
  if Dot > 0 then
  begin
    Table := Copy(Wanted, 1, Dot - 1);
    Field := Copy(Wanted, Dot + 1, MaxInt);
    for I := 0 to FFields.Count - 1 do
      if SameText(FFields[I].Name, Field) and SameText(TIBODBField(FFields[I]).TableName, Table) then
        Exit(FFields[I]);
  end;
  Result := inherited FindField(Wanted);
end;

function TIBORecordSet.FindParam(const AName: string): TAnyDBParameter;
begin
  NeedPrepared;
  Result := inherited FindParam(AName);
end;

function TIBORecordSet.RecordCount: Integer;
begin
  if FCommand or (Client.Statement = nil) then
    Result := 0
  else
    Result := brv_db_statement_fetched(Client.Statement);
end;

function TIBORecordSet.RowNumber: Integer;
begin
  if FCommand then
    Result := -1
  else
    Result := Client.FRow;
end;

procedure TIBORecordSet.Prepare;
var
  I, J: Integer;
  Old: array of record
    Name: string;
    Value: Variant;
    Blob: string;
    HasBlob: Boolean;
    Given: Boolean;
  end;
  Parameter: TIBODBParameter;
begin
  { A reading statement kept prepared on the same text and transaction
    keeps its columns: its fields and parameters (and what was bound to
    them) stay as they are, the values given are bound again. }
  if FColumnsBuilt and Client.FReadingOnly and Client.Prepared then
  begin
    Client.Prepare;
    for I := 0 to FParameters.Count - 1 do
      TIBODBParameter(FParameters[I]).Apply;
    Exit;
  end;
  { Values given before a new preparation stay with their names. }
  SetLength(Old, FParameters.Count);
  for I := 0 to FParameters.Count - 1 do
  begin
    Parameter := TIBODBParameter(FParameters[I]);
    Old[I].Name := Parameter.Name;
    Old[I].Value := Parameter.FValue;
    Old[I].Blob := Parameter.FBlob;
    Old[I].HasBlob := Parameter.FHasBlob;
    Old[I].Given := Parameter.FGiven;
  end;
  Client.Prepare;
  BuildColumns;
  for I := 0 to FParameters.Count - 1 do
  begin
    Parameter := TIBODBParameter(FParameters[I]);
    for J := 0 to High(Old) do
      if SameText(Old[J].Name, Parameter.Name) then
      begin
        Parameter.FValue := Old[J].Value;
        Parameter.FBlob := Old[J].Blob;
        Parameter.FHasBlob := Old[J].HasBlob;
        Parameter.FGiven := Old[J].Given;
      end;
    Parameter.Apply;
  end;
end;

procedure TIBORecordSet.FetchRow;
var
  Code: cint;
begin
  Code := brv_db_statement_fetch(Client.Statement);
  CheckEngine(Code);
  if Code = 1 then
    Inc(Client.FRow)
  else
    Client.FEof := True;
end;

procedure TIBORecordSet.Open;
begin
  NeedPrepared;
  CheckEngine(brv_db_statement_execute(Client.Statement));
  Client.FActive := True;
  Client.FRow := 0;
  Client.FEof := False;
  if not FCommand then
  begin
    if brv_db_statement_is_select(Client.Statement) = 1 then
      FetchRow
    else
      Client.FEof := True;
  end;
end;

procedure TIBORecordSet.Close;
begin
  if Client = nil then
    Exit;
  if Client.Statement <> nil then
  begin
    if FCommand then
      Client.Unprepare
    else
      CheckEngine(brv_db_statement_close(Client.Statement));
  end;
  Client.FActive := False;
end;

procedure TIBORecordSet.Execute;
begin
  Open;
end;

procedure TIBORecordSet.First;
begin
  if FCommand then
    Exit;
  if Client.FActive and (Client.FRow = 1) and not Client.FEof then
    Exit;
  Open;
end;

procedure TIBORecordSet.Next;
begin
  if FCommand or not Client.FActive or Client.FEof then
    Exit;
  FetchRow;
end;

procedure TIBORecordSet.Last;
begin
  if FCommand then
    Exit;
  raise EDBError.Create('The record set reads forward only');
end;

procedure TIBORecordSet.Prior;
begin
  if FCommand then
    Exit;
  raise EDBError.Create('The record set reads forward only');
end;

procedure TIBORecordSet.MoveBy(Count: Integer);
begin
  if FCommand then
    Exit;
  if Count < 0 then
    raise EDBError.Create('The record set reads forward only');
  while (Count > 0) and not Eof do
  begin
    Next;
    Dec(Count);
  end;
end;

function TIBORecordSet.Eof: Boolean;
begin
  Result := FCommand or not Client.FActive or Client.FEof;
end;

function TIBORecordSet.Bof: Boolean;
begin
  Result := FCommand or (Client.FRow <= 1);
end;

procedure EditingError;
begin
  raise EDBError.Create('The record set cannot be edited; use a command');
end;

procedure TIBORecordSet.Insert;
begin
  if not FCommand then
    EditingError;
end;

procedure TIBORecordSet.Delete;
begin
  if not FCommand then
    EditingError;
end;

procedure TIBORecordSet.Edit;
begin
  if not FCommand then
    EditingError;
end;

procedure TIBORecordSet.Append;
begin
  if not FCommand then
    EditingError;
end;

procedure TIBORecordSet.Cancel;
begin
  if not FCommand then
    EditingError;
end;

procedure TIBORecordSet.Post;
begin
  if not FCommand then
    EditingError;
end;

{ TIBODBField }

function TIBODBField.Column: TIBOClientColumn;
begin
  Result := TIBOClientColumn(FClientColumn);
end;

function TIBODBField.TableName: string;
begin
  Result := Column.TableName;
end;

function TIBODBField.SourceTableName: string;
begin
  Result := Column.TableName;
end;

function TIBODBField.GetIsNull: Boolean;
var
  Code: cint;
begin
  Code := brv_db_get_null(Column.Dataset.Statement, Column.Index);
  CheckEngine(Code);
  Result := Code = 1;
end;

function TIBODBField.GetAsString: string;
var
  P: PChar;
  Len: SizeUInt;
begin
  CheckEngine(brv_db_get_text(Column.Dataset.Statement, Column.Index, @P, @Len));
  SetString(Result, P, Len);
end;

function TIBODBField.GetTextChars(out P: PChar; out Len: SizeInt): Boolean;
var
  N: SizeUInt;
begin
  CheckEngine(brv_db_get_text(Column.Dataset.Statement, Column.Index, @P, @N));
  Len := N;
  Result := True;
end;

function TIBODBField.GetAsDouble: Double;
begin
  Result := 0;
  CheckEngine(brv_db_get_double(Column.Dataset.Statement, Column.Index, @Result));
end;

function TIBODBField.GetAsFloat: Double;
begin
  Result := GetAsDouble;
end;

function TIBODBField.GetAsExtended: Extended;
begin
  Result := GetAsDouble;
end;

function TIBODBField.GetAsCurrency: Currency;
begin
  if IsNull then
    Exit(0);
  if (Column.Flags and BRV_DB_SCALED) <> 0 then
    Result := StrToCurrDef(GetAsString, 0, DotFormat)
  else
    Result := GetAsDouble;
end;

function TIBODBField.GetAsInt64: Int64;
var
  Value: Double;
begin
  if (Column.Flags and (BRV_DB_SCALED or BRV_DB_NUMERIC)) = BRV_DB_NUMERIC then
  begin
    Result := 0;
    if (Column.SQLType and not 1) in [480, 482, 530] then
    begin
      Value := GetAsDouble;
      Exit(Trunc(Value));
    end;
    CheckEngine(brv_db_get_int64(Column.Dataset.Statement, Column.Index, @Result));
  end
  else if (Column.Flags and BRV_DB_SCALED) <> 0 then
    Result := Trunc(GetAsDouble)
  else if IsNull then
    Result := 0
  else
    Result := StrToInt64Def(Trim(GetAsString), 0);
end;

function TIBODBField.GetAsInteger: LongInt;
begin
  Result := LongInt(GetAsInt64);
end;

function TIBODBField.GetAsSmallint: SmallInt;
begin
  Result := SmallInt(GetAsInt64);
end;

function TIBODBField.GetAsBoolean: Boolean;
var
  Text: String;
begin
  if IsNull then
    Exit(False);
  if (Column.Flags and (BRV_DB_SCALED or BRV_DB_NUMERIC)) <> 0 then
    Exit(GetAsInt64 <> 0);
  { A BOOLEAN column reads as "true" or "false"; a text column holding a
    number counts as true when the number is not zero. }
  Text := Trim(GetAsString);
  Result := SameText(Text, 'true') or (StrToInt64Def(Text, 0) <> 0);
end;

function TIBODBField.GetAsDateTime: TDateTime;
begin
  Result := 0;
  if IsNull then
    Exit;
  CheckEngine(brv_db_get_date_time(Column.Dataset.Statement, Column.Index, @Result));
end;

function TIBODBField.GetAsDate: TDateTime;
begin
  Result := Int(GetAsDateTime);
end;

function TIBODBField.GetAsVariant: Variant;
begin
  if IsNull then
    Exit(Null);
  if (Column.Flags and BRV_DB_DATETIME) <> 0 then
    Result := GetAsDateTime
  else if (Column.Flags and BRV_DB_SCALED) <> 0 then
    Result := GetAsCurrency
  else if (Column.Flags and BRV_DB_NUMERIC) <> 0 then
  begin
    if (Column.SQLType and not 1) in [480, 482, 530] then
      Result := GetAsDouble
    else
      Result := GetAsInt64;
  end
  else
    Result := GetAsString;
end;

function TIBODBField.GetTimeZoneOffset: Integer;
begin
  Result := FTimeZoneOffset;
end;

procedure TIBODBField.SetTimeZoneOffset(Value: Integer);
begin
  FTimeZoneOffset := Value;
end;

procedure TIBODBField.SaveToStream(Stream: TStream);
var
  P: PChar;
  Len: SizeUInt;
begin
  if not IsBlob or IsNull then
    Exit;
  CheckEngine(brv_db_get_blob(Column.Dataset.Statement, Column.Index, @P, @Len));
  try
    if Len > 0 then
      Stream.WriteBuffer(P^, Len);
  finally
    brv_free(P);
  end;
end;

procedure TIBODBField.LoadFromStream(Stream: TStream);
begin
  if IsBlob then
    ReadOnlyError;
end;

procedure TIBODBField.GetBlobURL(FieldInfo: TObject; Anchored: Boolean; out URL: string; Escaped: Boolean);
var
  I: Integer;
  Key, Candidate: TIBODBField;
  Info: TDBFieldInfo;
  Bytes: TMemoryStream;
  Blob: TDBFileBlob;
  LinkName, Anchor, TableSQLName: string;
  Replaced: Boolean;
  Dot: Integer;
begin
  Key := nil;
  Candidate := nil;
  for I := 0 to FRecordset.FieldCount - 1 do
    if UpperCase(FRecordset.Fields[I].Name) = 'BRN$GUID' then
    begin
      if Candidate = nil then
        Candidate := TIBODBField(FRecordset.Fields[I]);
      if SameText(TIBODBField(FRecordset.Fields[I]).TableName, TableName) then
        Key := TIBODBField(FRecordset.Fields[I]);
    end;
  if Candidate = nil then
  begin
    inherited GetBlobURL(FieldInfo, Anchored, URL, Escaped);
    Exit;
  end;
  URL := '';
  if not IsBlob then
    Exit;
  if Key = nil then
    Key := Candidate;
  Info := FieldInfo as TDBFieldInfo;
  Bytes := TMemoryStream.Create;
  try
    SaveToStream(Bytes);
    Blob := TDBFileBlob.Create(Bytes, True, True, Info);
    try
      LinkName := Blob.FileName;
      Replaced := False;
      Dot := Pos('.', LinkName);
      if Dot > 0 then
      begin
        if Pos('.' + LowerCase(Blob.Extension), LowerCase(LinkName)) = 0 then
        begin
          LinkName := Copy(LinkName, 1, Dot - 1) + '.' + Blob.Extension;
          Replaced := True;
        end;
      end
      else
        LinkName := LinkName + '.' + Blob.Extension;
      TableSQLName := '';
      if (Info <> nil) and (Info.Table <> nil) then
        TableSQLName := Info.Table.SQLName;
      URL := LinkName + '?cls=Blob&ds=' + TableSQLName + '&cn=';
      if Info <> nil then
        URL := URL + Info.SQLName;
      URL := URL + '&kn=BRN%24GUID&kv=' + Key.AsString;
      if Escaped then
        URL := StringReplace(URL, '&', '&amp;', [rfReplaceAll]);
      if Anchored then
      begin
        Anchor := Blob.FileName;
        if Replaced and (Pos('.', Anchor) > 0) then
          Anchor := Copy(Anchor, 1, Pos('.', Anchor) - 1);
        URL := Anchor + '#' + URL;
      end;
    finally
      Blob.Free;
    end;
  finally
    Bytes.Free;
  end;
end;

function TIBODBField.GetDisplayName: string;
begin
  Result := FName;
end;

function TIBODBField.IsNumeric: Boolean;
begin
  Result := (Column.Flags and BRV_DB_NUMERIC) <> 0;
end;

function TIBODBField.IsDateTime: Boolean;
begin
  Result := (Column.Flags and BRV_DB_DATETIME) <> 0;
end;

function TIBODBField.IsDecimal: Boolean;
begin
  Result := (Column.Flags and BRV_DB_DECIMAL) <> 0;
end;

function TIBODBField.IsScaled: Boolean;
begin
  Result := (Column.Flags and BRV_DB_SCALED) <> 0;
end;

function TIBODBField.IsBlob: Boolean;
begin
  Result := (Column.Flags and BRV_DB_BLOB) <> 0;
end;

function TIBODBField.IsTextBlob: Boolean;
begin
  Result := (Column.Flags and BRV_DB_TEXTBLOB) <> 0;
end;

function TIBODBField.IsGUIDField: Boolean;
begin
  Result := UpperCase(FName) = 'BRN$GUID';
end;

function TIBODBField.IsTimeStamp: Boolean;
begin
  Result := (Column.SQLType and not 1) = SqlTypeTimeStamp;
end;

function TIBODBField.IsTime: Boolean;
begin
  Result := (Column.SQLType and not 1) = SqlTypeTime;
end;

function TIBODBField.IsDate: Boolean;
begin
  Result := (Column.SQLType and not 1) = SqlTypeDate;
end;

{ TIBODBParameter }

constructor TIBODBParameter.Create(ARecordset: TAnyDBRecordset; const AName: string; AClientColumn: TObject);
begin
  inherited Create(ARecordset, AName, AClientColumn);
  FValue := Null;
end;

function TIBODBParameter.Column: TIBOClientColumn;
begin
  Result := TIBOClientColumn(FClientColumn);
end;

procedure TIBODBParameter.Store(const Value: Variant);
begin
  FValue := Value;
  FHasBlob := False;
  FBlob := '';
  FGiven := True;
  Apply;
end;

procedure TIBODBParameter.Apply;
var
  I, Position: Integer;
  Statement: Pointer;
  Text: string;
begin
  Statement := Column.Dataset.Statement;
  for I := 0 to High(Column.Positions) do
  begin
    Position := Column.Positions[I];
    if FHasBlob then
      CheckEngine(brv_db_set_blob(Statement, Position, PChar(FBlob), Length(FBlob)))
    else if VarIsNull(FValue) or VarIsEmpty(FValue) then
      CheckEngine(brv_db_set_null(Statement, Position))
    else
      case VarType(FValue) of
        varSmallint, varInteger, varShortInt, varByte, varWord, varLongWord, varInt64, varQWord, varBoolean:
          CheckEngine(brv_db_set_int64(Statement, Position, FValue));
        varSingle, varDouble:
          CheckEngine(brv_db_set_double(Statement, Position, FValue));
        varDate:
          CheckEngine(brv_db_set_date_time(Statement, Position, VarToDateTime(FValue)));
        varCurrency:
          begin
            Text := CurrToStr(FValue, DotFormat);
            CheckEngine(brv_db_set_text(Statement, Position, PChar(Text), Length(Text)));
          end;
      else
        begin
          Text := VarToStr(FValue);
          CheckEngine(brv_db_set_text(Statement, Position, PChar(Text), Length(Text)));
        end;
      end;
  end;
end;

function TIBODBParameter.GetAsVariant: Variant;
begin
  Result := FValue;
end;

procedure TIBODBParameter.SetAsVariant(const Value: Variant);
begin
  Store(Value);
end;

function TIBODBParameter.GetAsString: string;
begin
  if FHasBlob then
    Result := FBlob
  else if VarIsNull(FValue) then
    Result := ''
  else
    Result := VarToStr(FValue);
end;

procedure TIBODBParameter.SetAsString(const Value: string);
begin
  Store(Value);
end;

function TIBODBParameter.GetAsFloat: Double;
begin
  if VarIsNull(FValue) then
    Result := 0
  else
    Result := FValue;
end;

procedure TIBODBParameter.SetAsFloat(Value: Double);
begin
  Store(Value);
end;

function TIBODBParameter.GetAsDouble: Double;
begin
  Result := GetAsFloat;
end;

procedure TIBODBParameter.SetAsDouble(Value: Double);
begin
  Store(Value);
end;

function TIBODBParameter.GetAsCurrency: Currency;
begin
  if VarIsNull(FValue) then
    Result := 0
  else
    Result := FValue;
end;

procedure TIBODBParameter.SetAsCurrency(Value: Currency);
begin
  Store(Value);
end;

function TIBODBParameter.GetAsExtended: Extended;
begin
  Result := GetAsFloat;
end;

procedure TIBODBParameter.SetAsExtended(Value: Extended);
begin
  Store(Double(Value));
end;

function TIBODBParameter.GetAsDateTime: TDateTime;
begin
  if VarIsNull(FValue) then
    Result := 0
  else
    Result := VarToDateTime(FValue);
end;

procedure TIBODBParameter.SetAsDateTime(Value: TDateTime);
var
  V: Variant;
begin
  V := Value;
  VarCast(V, V, varDate);
  Store(V);
end;

function TIBODBParameter.GetAsDate: TDateTime;
begin
  Result := Int(GetAsDateTime);
end;

procedure TIBODBParameter.SetAsDate(Value: TDateTime);
begin
  SetAsDateTime(Int(Value));
end;

function TIBODBParameter.GetAsInteger: LongInt;
begin
  Result := LongInt(GetAsInt64);
end;

procedure TIBODBParameter.SetAsInteger(Value: LongInt);
begin
  Store(Value);
end;

function TIBODBParameter.GetAsInt64: Int64;
begin
  if VarIsNull(FValue) then
    Result := 0
  else
    Result := FValue;
end;

procedure TIBODBParameter.SetAsInt64(Value: Int64);
begin
  Store(Value);
end;

function TIBODBParameter.GetAsSmallint: SmallInt;
begin
  Result := SmallInt(GetAsInt64);
end;

procedure TIBODBParameter.SetAsSmallint(Value: SmallInt);
begin
  Store(Value);
end;

function TIBODBParameter.GetAsBoolean: Boolean;
begin
  Result := GetAsInt64 <> 0;
end;

procedure TIBODBParameter.SetAsBoolean(Value: Boolean);
begin
  Store(Ord(Value));
end;

function TIBODBParameter.GetIsNull: Boolean;
begin
  Result := (not FHasBlob) and VarIsNull(FValue);
end;

procedure TIBODBParameter.SetIsNull(Value: Boolean);
begin
  if Value then
    Store(Null);
end;

function TIBODBParameter.Given: Boolean;
begin
  Result := FGiven;
end;

procedure TIBODBParameter.SaveToStream(Stream: TStream);
begin
  if FHasBlob and (FBlob <> '') then
    Stream.WriteBuffer(FBlob[1], Length(FBlob));
end;

procedure TIBODBParameter.LoadFromStream(Stream: TStream);
begin
  FValue := Null;
  FGiven := True;
  SetLength(FBlob, Stream.Size - Stream.Position);
  if FBlob <> '' then
    Stream.ReadBuffer(FBlob[1], Length(FBlob));
  FHasBlob := True;
  Apply;
end;

function TIBODBParameter.IsBlob: Boolean;
begin
  Result := (Column.Flags and BRV_DB_BLOB) <> 0;
end;

{ The monitor's texts go to the environment as "SQL~$!@$^" and the text. }
procedure SwitchFirebirdMonitor(Enabled: Boolean; MonitorGroups, StatementGroups: LongWord);
begin
  brv_db_monitor_set(Ord(Enabled), MonitorGroups, StatementGroups);
end;

initialization
  SQLMonitorSwitch := @SwitchFirebirdMonitor;
  brv_db_monitor_set(0, 0, 0);
  DotFormat := DefaultFormatSettings;
  DotFormat.DecimalSeparator := '.';
  DotFormat.ThousandSeparator := ',';

finalization
  brv_db_monitor_set(0, 0, 0);
  SQLMonitorSwitch := nil;
end.
