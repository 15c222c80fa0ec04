{ The ODBC connector: the data-access model over the unixODBC driver manager
  through the data-set units of the compiler's library (TODBCConnection,
  TSQLQuery). A connection owns one client connection and its transaction;
  record sets are forward-only cursors or commands, their ":name"
  parameters bound by the client. Statements that change data commit on
  their own unless an explicit transaction runs.

  The connection string is the one the environment stored for the
  connector: its DSN, DRIVER, UID and PWD keys go to the client's own
  settings, every other key as it stands; the password the application's
  settings give the connector takes the place of PWD.

  Threads: a connection with its record sets and transactions belongs to one
  request thread at a time. }
unit rtconnectorsodbc;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, Variants, DB, sqldb, odbcconn, rtconnectors, rtdatabase;

type
  TODBCServiceConnector = class(TDatabaseServiceConnector)
  public
    constructor Create; override;
    function GetCapabilities: LongWord; override;
  end;

  TODBCServiceConnection = class(TDatabaseServiceConnection)
  private
    FClient: TODBCConnection;
    FTransaction: TSQLTransaction;
    FExplicit: Integer; { explicit transactions running }
  public
    destructor Destroy; override;
    function GetConnected: Boolean; override;
    procedure SetConnected(Value: Boolean); override;
    function CreateRecordset(const Source, Name: string; Command: Boolean;
      Option: Integer): TAnyDBRecordset; override;
    function CreateTransaction: TAnyDBTransaction; override;
    { Commits what a command changed unless an explicit transaction runs. }
    procedure CommitUnlessExplicit;
    property Client: TODBCConnection read FClient;
    property ClientTransaction: TSQLTransaction read FTransaction;
  end;

  { A field's or parameter's place in the client's lists. }
  TODBCClientColumn = class(TObject)
  public
    Index: Integer;
  end;

  TODBCRecordset = class(TNativeDBRecordset)
  private
    FCommand: Boolean;
    FColumns: TList; { TODBCClientColumn, owned }
    FColumnsBuilt: Boolean;
    FRow: Integer;
    function Query: TSQLQuery;
    function Owner: TODBCServiceConnection;
    procedure FreeColumns;
    procedure NeedPrepared;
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
  end;

  TODBCField = class(TReadOnlyDBField)
  private
    function Field: TField;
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
  public
    function DataType: TFieldType;
    procedure SaveToStream(Stream: TStream); override;
    function IsNumeric: Boolean; override;
    function IsDateTime: Boolean; override;
    function IsDecimal: Boolean; override;
    function IsScaled: Boolean; override;
    function IsBlob: Boolean; override;
    function IsTextBlob: Boolean; override;
    function IsTimeStamp: Boolean; override;
    function IsTime: Boolean; override;
    function IsDate: Boolean; override;
  end;

  TODBCParameter = class(TNativeDBParameter)
  private
    FGiven: Boolean;
    function Param: TParam;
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
    function Given: Boolean; override;
    procedure SaveToStream(Stream: TStream); override;
    procedure LoadFromStream(Stream: TStream); override;
  end;

  TODBCTransaction = class(TNativeDBTransaction)
  private
    FRunning: Boolean;
    function Owner: TODBCServiceConnection;
  public
    destructor Destroy; override;
    procedure StartTransaction; override;
    procedure Commit; override;
    procedure Rollback; override;
  end;

{ The key=value pairs of an ODBC connection string: a value in braces keeps
  its ";" and "=", its braces dropped; keys are trimmed, empty pairs
  skipped. }
procedure SplitConnectionString(const Text: string; Pairs: TStrings);

implementation

const
  CapabilitiesOfODBC = capReadRecordsets or capRunStatements or capOpenOnFirstRow;

procedure SplitConnectionString(const Text: string; Pairs: TStrings);
var
  I, N: Integer;
  Key, Value: string;
  InKey: Boolean;

  procedure Flush;
  begin
    Key := Trim(Key);
    if Key <> '' then
      Pairs.Add(Key + '=' + Value);
    Key := '';
    Value := '';
    InKey := True;
  end;

begin
  Pairs.Clear;
  Key := '';
  Value := '';
  InKey := True;
  N := Length(Text);
  I := 1;
  while I <= N do
  begin
    if InKey then
    begin
      if Text[I] = '=' then
        InKey := False
      else if Text[I] = ';' then
        Flush
      else
        Key := Key + Text[I];
    end
    else if (Text[I] = '{') and (Trim(Value) = '') then
    begin
      Value := '';
      Inc(I);
      // A doubled closing brace inside braces is one brace.
      while I <= N do
      begin
        if Text[I] = '}' then
        begin
          if (I < N) and (Text[I + 1] = '}') then
            Inc(I)
          else
            Break;
        end;
        Value := Value + Text[I];
        Inc(I);
      end;
    end
    else if Text[I] = ';' then
      Flush
    else
      Value := Value + Text[I];
    Inc(I);
  end;
  Flush;
end;

procedure RaiseClient(E: Exception);
begin
  raise EDBEngineError.Create(E.Message);
end;

{ TODBCServiceConnector }

constructor TODBCServiceConnector.Create;
begin
  inherited Create;
  FConnectionClass := TODBCServiceConnection;
end;

function TODBCServiceConnector.GetCapabilities: LongWord;
begin
  Result := CapabilitiesOfODBC;
end;

{ TODBCServiceConnection }

destructor TODBCServiceConnection.Destroy;
begin
  SetConnected(False);
  inherited Destroy;
end;

function TODBCServiceConnection.GetConnected: Boolean;
begin
  Result := (FClient <> nil) and FClient.Connected;
end;

procedure TODBCServiceConnection.SetConnected(Value: Boolean);
var
  Pairs: TStringList;
  I: Integer;
  Key, Item: string;
  Settings: TDatabaseServiceConnector;
begin
  if Value = GetConnected then
    Exit;
  if not Value then
  begin
    if FTransaction <> nil then
      try
        if FTransaction.Active then
          FTransaction.Commit;
      except
        { The connection goes anyway. }
      end;
    if FClient <> nil then
      FClient.Connected := False;
    FreeAndNil(FTransaction);
    FreeAndNil(FClient);
    FExplicit := 0;
    Exit;
  end;
  Settings := GetConnector;
  FClient := TODBCConnection.Create(nil);
  FTransaction := TSQLTransaction.Create(nil);
  FClient.Transaction := FTransaction;
  FClient.LoginPrompt := False;
  Pairs := TStringList.Create;
  try
    SplitConnectionString(Settings.DBConnectionString, Pairs);
    for I := 0 to Pairs.Count - 1 do
    begin
      Key := UpperCase(Pairs.Names[I]);
      Item := Pairs.ValueFromIndex[I];
      { The client writes values as they stand (braces only around some
        characters, never around ";"): such a value would split the string. }
      if Pos(';', Item) > 0 then
        raise EDBError.Create('The ODBC connection string of ' + Settings.ConnectorID +
          ' holds a value with ";" (key ' + Pairs.Names[I] + '), which cannot be passed on');
      if Key = 'DSN' then
        FClient.DatabaseName := Item
      else if Key = 'DRIVER' then
        FClient.Driver := Item
      else if Key = 'UID' then
        FClient.UserName := Item
      else if Key = 'PWD' then
        FClient.Password := Item
      else
        FClient.Params.Add(Pairs[I]);
    end;
  finally
    Pairs.Free;
  end;
  if Settings.DBUserID <> '' then
    FClient.UserName := Settings.DBUserID;
  if Settings.DBPassword <> '' then
    FClient.Password := Settings.DBPassword;
  try
    FClient.Connected := True;
  except
    on E: Exception do
    begin
      FreeAndNil(FTransaction);
      FreeAndNil(FClient);
      raise EDBConnectionLost.Create(E.Message);
    end;
  end;
end;

function TODBCServiceConnection.CreateRecordset(const Source, Name: string; Command: Boolean;
  Option: Integer): TAnyDBRecordset;
begin
  Result := TODBCRecordset.Create(Self, Command, Name, Source, Option);
end;

function TODBCServiceConnection.CreateTransaction: TAnyDBTransaction;
begin
  Result := TODBCTransaction.Create(Self);
end;

procedure TODBCServiceConnection.CommitUnlessExplicit;
begin
  if (FExplicit = 0) and (FTransaction <> nil) and FTransaction.Active then
    FTransaction.CommitRetaining;
end;

{ TODBCRecordset }

constructor TODBCRecordset.Create(AConnection: TDatabaseServiceConnection; Command: Boolean;
  const AName, Source: string; AOption: Integer);
begin
  FColumns := TList.Create;
  FCommand := Command;
  inherited Create(AConnection, Command, AName, Source, AOption);
end;

destructor TODBCRecordset.Destroy;
begin
  inherited Destroy;
  FreeColumns;
  FColumns.Free;
end;

function TODBCRecordset.Query: TSQLQuery;
begin
  Result := TSQLQuery(FClientDataset);
end;

function TODBCRecordset.Owner: TODBCServiceConnection;
begin
  Result := FConnection as TODBCServiceConnection;
end;

procedure TODBCRecordset.FreeColumns;
var
  I: Integer;
begin
  for I := 0 to FColumns.Count - 1 do
    TObject(FColumns[I]).Free;
  FColumns.Clear;
  FColumnsBuilt := False;
end;

procedure TODBCRecordset.CreateClientDataset(const Source, AName: string; Command: Boolean);
var
  Q: TSQLQuery;
begin
  Q := TSQLQuery.Create(nil);
  FClientDataset := Q;
  Q.ParamCheck := True;
  Q.UniDirectional := True;
  Q.ReadOnly := True;
  if Command then
    Q.SQL.Text := Source
  else
    Q.SQL.Text := FConnection.ResolveSQL(Source);
end;

function TODBCRecordset.GetActive: Boolean;
begin
  Result := (Query <> nil) and Query.Active;
end;

procedure TODBCRecordset.SetActive(Value: Boolean);
begin
  if Value = GetActive then
    Exit;
  if Value then
    Open
  else
    Close;
end;

function TODBCRecordset.GetSQL: string;
begin
  Result := Query.SQL.Text;
end;

procedure TODBCRecordset.SetSQL(const Value: string);
begin
  Close;
  if Query.Prepared then
    Query.UnPrepare;
  Query.SQL.Text := Value;
  ClearFields;
  ClearParameters;
  FreeColumns;
end;

function TODBCRecordset.FieldClass: TAnyDBFieldClass;
begin
  Result := TODBCField;
end;

function TODBCRecordset.ParameterClass: TAnyDBParameterClass;
begin
  Result := TODBCParameter;
end;

procedure TODBCRecordset.BuildColumns;
var
  I: Integer;
  Column: TODBCClientColumn;
begin
  inherited BuildColumns;
  FreeColumns;
  if not FCommand then
  begin
    Query.FieldDefs.Update;
    for I := 0 to Query.FieldDefs.Count - 1 do
    begin
      Column := TODBCClientColumn.Create;
      Column.Index := I;
      FColumns.Add(Column);
      AddField(Query.FieldDefs[I].Name, Column);
    end;
  end;
  for I := 0 to Query.Params.Count - 1 do
  begin
    Column := TODBCClientColumn.Create;
    Column.Index := I;
    FColumns.Add(Column);
    AddParameter(Query.Params[I].Name, Column);
  end;
  FColumnsBuilt := True;
end;

procedure TODBCRecordset.NeedPrepared;
begin
  if not FColumnsBuilt then
    Prepare;
end;

procedure TODBCRecordset.NeedColumns;
begin
  NeedPrepared;
end;

function TODBCRecordset.FindField(const AName: string): TAnyDBField;
var
  Wanted: string;
begin
  NeedPrepared;
  Wanted := AName;
  if (Wanted <> '') and (Wanted[1] = '"') then
    System.Delete(Wanted, 1, 1);
  if (Wanted <> '') and (Wanted[Length(Wanted)] = '"') then
    SetLength(Wanted, Length(Wanted) - 1);
  if Pos('.', Wanted) > 0 then
    Wanted := Copy(Wanted, LastDelimiter('.', Wanted) + 1, MaxInt);
  Result := inherited FindField(Wanted);
end;

function TODBCRecordset.FindParam(const AName: string): TAnyDBParameter;
begin
  NeedPrepared;
  Result := inherited FindParam(AName);
end;

function TODBCRecordset.RecordCount: Integer;
begin
  if FCommand then
    Result := 0
  else
    Result := FRow;
end;

function TODBCRecordset.RowNumber: Integer;
begin
  if FCommand then
    Result := -1
  else
    Result := FRow;
end;

procedure TODBCRecordset.Prepare;
var
  Values: array of Variant;
  Given: array of Boolean;
  Names: array of string;
  I, J: Integer;
begin
  { Values given before a new preparation stay with their names. }
  SetLength(Values, FParameters.Count);
  SetLength(Given, FParameters.Count);
  SetLength(Names, FParameters.Count);
  for I := 0 to FParameters.Count - 1 do
  begin
    Names[I] := FParameters[I].Name;
    Given[I] := TODBCParameter(FParameters[I]).FGiven;
    if Given[I] then
      Values[I] := FParameters[I].AsVariant;
  end;
  Close;
  try
    Owner.SetConnected(True);
    Query.DataBase := Owner.Client;
    Query.Transaction := Owner.ClientTransaction;
    if not Query.Prepared then
      Query.Prepare;
  except
    on E: EDBError do
      raise;
    on E: Exception do
      RaiseClient(E);
  end;
  BuildColumns;
  for I := 0 to FParameters.Count - 1 do
    for J := 0 to High(Names) do
      if Given[J] and SameText(Names[J], FParameters[I].Name) then
        FParameters[I].AsVariant := Values[J];
end;

procedure TODBCRecordset.Open;
begin
  NeedPrepared;
  FRow := 0;
  try
    if Query.Active then
      Query.Close;
    if FCommand then
    begin
      Query.ExecSQL;
      Owner.CommitUnlessExplicit;
    end
    else
    begin
      Query.Open;
      if not Query.EOF then
        FRow := 1;
    end;
  except
    on E: EDBError do
      raise;
    on E: Exception do
      RaiseClient(E);
  end;
end;

procedure TODBCRecordset.Close;
begin
  if (Query <> nil) and Query.Active then
    Query.Close;
end;

procedure TODBCRecordset.Execute;
begin
  Open;
end;

procedure TODBCRecordset.First;
begin
  if FCommand then
    Exit;
  if Query.Active and (FRow = 1) then
    Exit;
  Open;
end;

procedure TODBCRecordset.Next;
begin
  if FCommand or not Query.Active or Query.EOF then
    Exit;
  try
    Query.Next;
  except
    on E: Exception do
      RaiseClient(E);
  end;
  if not Query.EOF then
    Inc(FRow);
end;

procedure TODBCRecordset.Last;
begin
  if FCommand then
    Exit;
  raise EDBError.Create('The record set reads forward only');
end;

procedure TODBCRecordset.Prior;
begin
  if FCommand then
    Exit;
  raise EDBError.Create('The record set reads forward only');
end;

procedure TODBCRecordset.MoveBy(Count: Integer);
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

function TODBCRecordset.Eof: Boolean;
begin
  Result := FCommand or not Query.Active or Query.EOF;
end;

function TODBCRecordset.Bof: Boolean;
begin
  Result := FCommand or (FRow <= 1);
end;

procedure EditingError;
begin
  raise EDBError.Create('The record set cannot be edited: changes go through statements');
end;

procedure TODBCRecordset.Insert;
begin
  if not FCommand then
    EditingError;
end;

procedure TODBCRecordset.Delete;
begin
  if not FCommand then
    EditingError;
end;

procedure TODBCRecordset.Edit;
begin
  if not FCommand then
    EditingError;
end;

procedure TODBCRecordset.Append;
begin
  if not FCommand then
    EditingError;
end;

procedure TODBCRecordset.Cancel;
begin
end;

procedure TODBCRecordset.Post;
begin
  if not FCommand then
    EditingError;
end;

{ TODBCField }

function TODBCField.Field: TField;
var
  Q: TSQLQuery;
  Index: Integer;
begin
  Q := TODBCRecordset(FRecordset).Query;
  Index := TODBCClientColumn(FClientColumn).Index;
  if (Q = nil) or not Q.Active or Q.EOF or (Index >= Q.Fields.Count) then
    Result := nil
  else
    Result := Q.Fields[Index];
end;

function TODBCField.DataType: TFieldType;
var
  Q: TSQLQuery;
  Index: Integer;
begin
  Q := TODBCRecordset(FRecordset).Query;
  Index := TODBCClientColumn(FClientColumn).Index;
  if Index < Q.FieldDefs.Count then
    Result := Q.FieldDefs[Index].DataType
  else
    Result := ftUnknown;
end;

function TODBCField.GetAsVariant: Variant;
begin
  if Field = nil then
    Result := Null
  else
    Result := Field.AsVariant;
end;

function TODBCField.GetAsString: string;
begin
  if Field = nil then
    Result := ''
  else
    Result := Field.AsString;
end;

function TODBCField.GetAsFloat: Double;
begin
  if (Field = nil) or Field.IsNull then
    Result := 0
  else
    Result := Field.AsFloat;
end;

function TODBCField.GetAsDouble: Double;
begin
  Result := GetAsFloat;
end;

function TODBCField.GetAsCurrency: Currency;
begin
  if (Field = nil) or Field.IsNull then
    Result := 0
  else
    Result := Field.AsCurrency;
end;

function TODBCField.GetAsExtended: Extended;
begin
  Result := GetAsFloat;
end;

function TODBCField.GetAsDateTime: TDateTime;
begin
  if (Field = nil) or Field.IsNull then
    Result := 0
  else
    Result := Field.AsDateTime;
end;

function TODBCField.GetAsDate: TDateTime;
begin
  Result := Int(GetAsDateTime);
end;

function TODBCField.GetAsInteger: LongInt;
begin
  if (Field = nil) or Field.IsNull then
    Result := 0
  else
    Result := Field.AsInteger;
end;

function TODBCField.GetAsInt64: Int64;
begin
  if (Field = nil) or Field.IsNull then
    Result := 0
  else
    Result := Field.AsLargeInt;
end;

function TODBCField.GetAsSmallint: SmallInt;
begin
  Result := SmallInt(GetAsInteger);
end;

function TODBCField.GetAsBoolean: Boolean;
begin
  if (Field = nil) or Field.IsNull then
    Result := False
  else
    Result := Field.AsBoolean;
end;

function TODBCField.GetIsNull: Boolean;
begin
  Result := (Field = nil) or Field.IsNull;
end;

procedure TODBCField.SaveToStream(Stream: TStream);
var
  Bytes: RawByteString;
begin
  if (Field = nil) or Field.IsNull then
    Exit;
  if Field is TBlobField then
    TBlobField(Field).SaveToStream(Stream)
  else
  begin
    Bytes := Field.AsString;
    if Bytes <> '' then
      Stream.WriteBuffer(Bytes[1], Length(Bytes));
  end;
end;

function TODBCField.IsNumeric: Boolean;
begin
  Result := DataType in [ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftAutoInc, ftLargeint,
    ftFMTBcd];
end;

function TODBCField.IsDateTime: Boolean;
begin
  Result := DataType in [ftDate, ftTime, ftDateTime, ftTimeStamp];
end;

function TODBCField.IsDecimal: Boolean;
begin
  Result := DataType in [ftBCD, ftFMTBcd, ftCurrency];
end;

function TODBCField.IsScaled: Boolean;
begin
  Result := IsDecimal;
end;

function TODBCField.IsBlob: Boolean;
begin
  Result := DataType in [ftBlob, ftMemo, ftGraphic, ftWideMemo, ftFmtMemo, ftOraBlob, ftOraClob, ftVarBytes,
    ftBytes];
end;

function TODBCField.IsTextBlob: Boolean;
begin
  Result := DataType in [ftMemo, ftWideMemo, ftFmtMemo, ftOraClob];
end;

function TODBCField.IsTimeStamp: Boolean;
begin
  Result := DataType in [ftDateTime, ftTimeStamp];
end;

function TODBCField.IsTime: Boolean;
begin
  Result := DataType = ftTime;
end;

function TODBCField.IsDate: Boolean;
begin
  Result := DataType = ftDate;
end;

{ TODBCParameter }

function TODBCParameter.Param: TParam;
begin
  Result := TODBCRecordset(FRecordset).Query.Params[TODBCClientColumn(FClientColumn).Index];
end;

function TODBCParameter.Given: Boolean;
begin
  Result := FGiven;
end;

function TODBCParameter.GetAsVariant: Variant;
begin
  Result := Param.Value;
end;

procedure TODBCParameter.SetAsVariant(const Value: Variant);
begin
  Param.Value := Value;
  FGiven := True;
end;

function TODBCParameter.GetAsString: string;
begin
  Result := Param.AsString;
end;

procedure TODBCParameter.SetAsString(const Value: string);
begin
  Param.AsString := Value;
  FGiven := True;
end;

function TODBCParameter.GetAsFloat: Double;
begin
  Result := Param.AsFloat;
end;

procedure TODBCParameter.SetAsFloat(Value: Double);
begin
  Param.AsFloat := Value;
  FGiven := True;
end;

function TODBCParameter.GetAsDouble: Double;
begin
  Result := Param.AsFloat;
end;

procedure TODBCParameter.SetAsDouble(Value: Double);
begin
  SetAsFloat(Value);
end;

function TODBCParameter.GetAsCurrency: Currency;
begin
  Result := Param.AsCurrency;
end;

procedure TODBCParameter.SetAsCurrency(Value: Currency);
begin
  Param.AsCurrency := Value;
  FGiven := True;
end;

function TODBCParameter.GetAsExtended: Extended;
begin
  Result := Param.AsFloat;
end;

procedure TODBCParameter.SetAsExtended(Value: Extended);
begin
  SetAsFloat(Value);
end;

function TODBCParameter.GetAsDateTime: TDateTime;
begin
  Result := Param.AsDateTime;
end;

procedure TODBCParameter.SetAsDateTime(Value: TDateTime);
begin
  Param.AsDateTime := Value;
  FGiven := True;
end;

function TODBCParameter.GetAsDate: TDateTime;
begin
  Result := Int(Param.AsDateTime);
end;

procedure TODBCParameter.SetAsDate(Value: TDateTime);
begin
  Param.AsDate := Value;
  FGiven := True;
end;

function TODBCParameter.GetAsInteger: LongInt;
begin
  Result := Param.AsInteger;
end;

procedure TODBCParameter.SetAsInteger(Value: LongInt);
begin
  Param.AsInteger := Value;
  FGiven := True;
end;

function TODBCParameter.GetAsInt64: Int64;
begin
  Result := Param.AsLargeInt;
end;

procedure TODBCParameter.SetAsInt64(Value: Int64);
begin
  Param.AsLargeInt := Value;
  FGiven := True;
end;

function TODBCParameter.GetAsSmallint: SmallInt;
begin
  Result := Param.AsSmallInt;
end;

procedure TODBCParameter.SetAsSmallint(Value: SmallInt);
begin
  Param.AsSmallInt := Value;
  FGiven := True;
end;

function TODBCParameter.GetAsBoolean: Boolean;
begin
  Result := Param.AsBoolean;
end;

procedure TODBCParameter.SetAsBoolean(Value: Boolean);
begin
  Param.AsBoolean := Value;
  FGiven := True;
end;

function TODBCParameter.GetIsNull: Boolean;
begin
  Result := Param.IsNull;
end;

procedure TODBCParameter.SetIsNull(Value: Boolean);
begin
  if Value then
    Param.Clear;
  FGiven := True;
end;

procedure TODBCParameter.SaveToStream(Stream: TStream);
var
  Bytes: RawByteString;
begin
  Bytes := Param.AsString;
  if Bytes <> '' then
    Stream.WriteBuffer(Bytes[1], Length(Bytes));
end;

procedure TODBCParameter.LoadFromStream(Stream: TStream);
begin
  Param.LoadFromStream(Stream, ftBlob);
  FGiven := True;
end;

{ TODBCTransaction }

function TODBCTransaction.Owner: TODBCServiceConnection;
begin
  Result := FConnection as TODBCServiceConnection;
end;

destructor TODBCTransaction.Destroy;
begin
  if FRunning then
    try
      Rollback;
    except
      { Freed anyway. }
    end;
  inherited Destroy;
end;

procedure TODBCTransaction.StartTransaction;
begin
  if FRunning then
    Exit;
  Owner.SetConnected(True);
  { What ran before is committed: the explicit transaction starts clean. }
  Owner.CommitUnlessExplicit;
  Inc(Owner.FExplicit);
  FRunning := True;
  if not Owner.ClientTransaction.Active then
    Owner.ClientTransaction.StartTransaction;
end;

procedure TODBCTransaction.Commit;
begin
  if not FRunning then
    Exit;
  FRunning := False;
  Dec(Owner.FExplicit);
  if Owner.ClientTransaction.Active then
    Owner.ClientTransaction.CommitRetaining;
end;

procedure TODBCTransaction.Rollback;
begin
  if not FRunning then
    Exit;
  FRunning := False;
  Dec(Owner.FExplicit);
  if Owner.ClientTransaction.Active then
    Owner.ClientTransaction.RollbackRetaining;
end;

end.
