{ The data-access units against the shop database (tests/data/shop.sql,
  loaded with isql-fb into an embedded database made here): each case prints
  one line, and the lines are compared with the committed output
  (tests/data/rtdbtest.out). "--write" rewrites that file instead.

  rtdbtest <scratch folder> <engine folder> <shop.sql> <shop.Bvr> <expected output> [--write] }
program rtdbtest;

{$mode objfpc}{$H+}

uses
  cthreads, Classes, SysUtils, ctypes, Variants, BaseUnix, rtapi, rtserial, rtxml, rtcatalog, rtconnectors,
  rtdatabase, rtconnectorsibo;

var
  Output: TStringList;
  Scratch, EngineFolder, ShopSQL, ShopCatalog, Expected: string;
  Database: string;
  CatalogHandle: Pointer = nil;
  Connector: TIBOServiceConnector;

procedure Put(const Name, Value: string);
begin
  Output.Add(Name + ': ' + Value);
  if GetEnvironmentVariable('RTDBTEST_ECHO') <> '' then
    WriteLn(Name + ': ' + Value);
end;

function Printable(const Text: string): string;
var
  C: Char;
begin
  Result := '';
  for C in Text do
    if (C < ' ') or (C > '~') then
      Result := Result + '\x' + IntToHex(Ord(C), 2)
    else
      Result := Result + C;
end;

function ResolveFromCatalog(const QueryName: string; out SystemSQL: string): Boolean;
var
  P: PChar;
  Len: SizeUInt;
begin
  Result := brv_db_query_system_sql(CatalogHandle, PChar(QueryName), Length(QueryName), @P, @Len) = 1;
  if Result then
  begin
    SetString(SystemSQL, P, Len);
    brv_free(P);
  end;
end;

procedure Fail(const Text: string);
begin
  WriteLn(StdErr, Text);
  Halt(2);
end;

{ Runs a script through isql-fb against the embedded engine (an argument
  vector, no shell); its output goes to OutputName when one is given. }
procedure RunIsql(const Name: string; const Lines: array of string; const OutputName: string);
var
  Script: TStringList;
  ScriptName, Isql: string;
  Args: array[0..5] of PChar;
  Count: Integer;
  Line: string;
  Code, ExitCode: cint;
begin
  ScriptName := Scratch + '/' + Name + '.sql';
  Script := TStringList.Create;
  try
    for Line in Lines do
      Script.Add(Line);
    Script.SaveToFile(ScriptName);
  finally
    Script.Free;
  end;
  Isql := ExeSearch('isql-fb', GetEnvironmentVariable('PATH'));
  Args[0] := PChar(Isql);
  Args[1] := '-q';
  Args[2] := '-i';
  Args[3] := PChar(ScriptName);
  Count := 4;
  if OutputName <> '' then
  begin
    Args[4] := '-o';
    Args[5] := PChar(OutputName);
    Count := 6;
  end;
  ExitCode := -1;
  Code := brv_run_program(PChar(Isql), @Args[0], Count, 0, nil, @ExitCode);
  if (Code <> BRV_OK) or (ExitCode <> 0) then
    Fail('isql-fb failed on ' + ScriptName);
end;

{ Creates the database with isql-fb and loads the shop into it. }
procedure MakeDatabase;
begin
  Database := Scratch + '/shop.fdb';
  DeleteFile(Database);
  RunIsql('make-shop', ['SET SQL DIALECT 3;',
    'CREATE DATABASE ''' + Database + ''' USER ''SYSDBA'' DEFAULT CHARACTER SET UTF8;',
    'INPUT ''' + ShopSQL + ''';'], '');
end;

function Connect: TIBOServiceConnection;
begin
  Result := TIBOServiceConnection(Connector.CreateConnection);
end;

function Query(Connection: TDatabaseServiceConnection; const SQL: string): TAnyDBRecordset;
begin
  Result := Connection.CreateRecordset(SQL, 'q', False, 0);
end;

{ The first column of every row, joined with "|". }
function Rows(Connection: TDatabaseServiceConnection; const SQL: string): string;
var
  R: TAnyDBRecordset;
begin
  Result := '';
  R := Query(Connection, SQL);
  try
    R.Open;
    while not R.Eof do
    begin
      if Result <> '' then
        Result := Result + '|';
      Result := Result + R.Fields[0].AsString;
      R.Next;
    end;
  finally
    R.Free;
  end;
end;

procedure CaseFieldsOfJoinedTables;
var
  C: TIBOServiceConnection;
  R: TAnyDBRecordset;
begin
  C := Connect;
  try
    R := Query(C, 'SELECT C.ID, C.NAME, O.ID, O.TOTAL FROM CUSTOMERS C JOIN ORDERS O ON O.CUSTOMER_ID = C.ID ' +
      'ORDER BY O.ID');
    try
      R.Open;
      Put('join ORDERS.ID', R.FieldByName('ORDERS.ID').AsString);
      Put('join CUSTOMERS.ID', R.FieldByName('CUSTOMERS.ID').AsString);
      Put('join "ORDERS.ID" quoted', R.FieldByName('"ORDERS.ID"').AsString);
      Put('join name ignoring case', R.FieldByName('name').AsString);
      Put('join field count', IntToStr(R.FieldCount));
      try
        R.FieldByName('NOPE');
        Put('missing field', 'found');
      except
        on E: EDBError do
          Put('missing field', E.Message);
      end;
      try
        R.ParamByName('nope');
        Put('missing param', 'found');
      except
        on E: EDBError do
          Put('missing param', E.Message);
      end;
      Put('row number', IntToStr(R.RowNumber));
      R.Next;
      Put('next row total', R.FieldByName('total').AsString);
      R.Next;
      Put('after last eof', BoolToStr(R.Eof, True));
      Put('record count', IntToStr(R.RecordCount));
    finally
      R.Free;
    end;
  finally
    C.Free;
  end;
end;

procedure CaseValuesAndAttributes;
const
  Names: array[0..9] of string = ('ID', 'ORDERED', 'AT_TIME', 'STAMP', 'TOTAL', 'WEIGHT', 'NOTE', 'PHOTO',
    'BRN$GUID', 'CUSTOMER_ID');
var
  C: TIBOServiceConnection;
  R: TAnyDBRecordset;
  F: TAnyDBField;
  Name, Kinds: string;
begin
  C := Connect;
  try
    R := Query(C, 'SELECT * FROM ORDERS WHERE ID = 10');
    try
      R.Open;
      for Name in Names do
      begin
        F := R.FieldByName(Name);
        Kinds := '';
        if F.IsNumeric then Kinds := Kinds + ' numeric';
        if F.IsDecimal then Kinds := Kinds + ' decimal';
        if F.IsScaled then Kinds := Kinds + ' scaled';
        if F.IsDateTime then Kinds := Kinds + ' datetime';
        if F.IsTimeStamp then Kinds := Kinds + ' timestamp';
        if F.IsTime then Kinds := Kinds + ' time';
        if F.IsDate then Kinds := Kinds + ' date';
        if F.IsBlob then Kinds := Kinds + ' blob';
        if F.IsTextBlob then Kinds := Kinds + ' textblob';
        if F.IsGUIDField then Kinds := Kinds + ' guid';
        if F.IsNull then Kinds := Kinds + ' null';
        Put('attributes ' + Name, Trim(Kinds));
      end;
      Put('value TOTAL currency', CurrToStr(R.FieldByName('TOTAL').AsCurrency));
      Put('value TOTAL string', R.FieldByName('TOTAL').AsString);
      Put('value ORDERED', FormatDateTime('yyyy-mm-dd', R.FieldByName('ORDERED').AsDate));
      Put('value STAMP', FormatDateTime('yyyy-mm-dd hh:nn:ss', R.FieldByName('STAMP').AsDateTime));
      Put('value WEIGHT', FloatToStr(R.FieldByName('WEIGHT').AsFloat));
      Put('value NOTE', R.FieldByName('NOTE').AsString);
      Put('value ID variant', VarToStr(R.FieldByName('ID').AsVariant));
      Put('value PHOTO variant null', BoolToStr(VarIsNull(R.FieldByName('PHOTO').AsVariant), True));
      Put('day of week of ORDERED', IntToStr(DayOfWeek(R.FieldByName('ORDERED').AsDate)));
    finally
      R.Free;
    end;
    R := Query(C, 'SELECT TRUE, FALSE, CAST(NULL AS BOOLEAN), CAST(''7'' AS VARCHAR(5)) FROM RDB$DATABASE');
    try
      R.Open;
      Put('booleans', BoolToStr(R.Fields[0].AsBoolean, True) + ' ' + BoolToStr(R.Fields[1].AsBoolean, True) + ' ' +
        BoolToStr(R.Fields[2].AsBoolean, True) + ' ' + BoolToStr(R.Fields[3].AsBoolean, True));
    finally
      R.Free;
    end;
  finally
    C.Free;
  end;
end;

procedure CaseDisplayText;
const
  Cases: array[0..9] of record
    Column, Format: string;
  end = (
    (Column: 'ID'; Format: ''), (Column: 'ID'; Format: '000'), (Column: 'TOTAL'; Format: ''),
    (Column: 'TOTAL'; Format: '0.000'), (Column: 'WEIGHT'; Format: ''), (Column: 'WEIGHT'; Format: '0.0'),
    (Column: 'ORDERED'; Format: ''), (Column: 'STAMP'; Format: 'yyyy-mm-dd hh:nn'), (Column: 'PHOTO'; Format: ''),
    (Column: 'NOTE'; Format: ''));
var
  C: TIBOServiceConnection;
  R: TAnyDBRecordset;
  F: TAnyDBField;
  I: Integer;
  Text: string;
begin
  C := Connect;
  try
    R := C.CreateRecordset('UPDATE ORDERS SET PHOTO = :photo WHERE ID = 11', 'u', True, 0);
    try
      R.ParamByName('photo').AsString := 'not a picture';
      R.Execute;
    finally
      R.Free;
    end;
    R := Query(C, 'SELECT O.*, C.CITY FROM ORDERS O JOIN CUSTOMERS C ON C.ID = O.CUSTOMER_ID ORDER BY O.ID');
    try
      R.Open;
      for I := 0 to High(Cases) do
      begin
        F := R.FieldByName(Cases[I].Column);
        FormatFieldValue(F, nil, Cases[I].Format, Text, FieldDateKind(F), nil, 'UTF8', 0);
        Put('display ' + Cases[I].Column + ' "' + Cases[I].Format + '" kind ' + IntToStr(FieldDateKind(F)),
          '"' + Text + '"');
      end;
      R.Next;
      FormatFieldValue(R.FieldByName('PHOTO'), nil, '', Text, 1, nil, 'UTF8', 0);
      Put('display of a binary blob', '"' + Text + '"');
    finally
      R.Free;
    end;
  finally
    C.Free;
  end;
end;

procedure CaseNumberHelpers;
const
  Values: array[0..7] of Double = (2.5, -2.5, 2.0, 0.1, -0.1, 2147483647.9, 2147483648.0, -2147483649.5);
var
  V: Double;
  Line: string;
begin
  Line := '';
  for V in Values do
    Line := Line + ' ' + FloatToStr(V) + '->' + IntToStr(TruncToInt(V)) + '/' + IntToStr(Ceil(V));
  Put('truncate and ceil', Trim(Line));
  Put('log2 of 1024', FloatToStr(Log2(1024)));
  Put('hex', IntToHexText(255, 4) + ' ' + IntToHexText(-1, 2) + ' ' + IntToHexText(48879, 1));
  Put('replace all', ReplaceAll('a-b-c', '-', '--') + ' ' + ReplaceAll('abc', '', 'x'));
  Put('StrPasMax', StrPasMax('abcdef', 3) + ' ' + StrPasMax('abcdef', 0) + ' "' + StrPasMax(nil, 2) + '"');
  Put('day of week 2026-12-17', IntToStr(DayOfWeek(EncodeDate(2026, 12, 17))));
end;

procedure CaseQueryNames;
var
  C: TIBOServiceConnection;
  R: TAnyDBRecordset;
begin
  C := Connect;
  try
    Put('resolve quoted query', C.ResolveSQL('"RecentOrders"'));
    Put('resolve single-quoted query ignoring case', C.ResolveSQL('''recentorders'''));
    Put('resolve statement', C.ResolveSQL('SELECT 1 FROM RDB$DATABASE'));
    Put('resolve unknown name', C.ResolveSQL('"Nothing"'));
    R := Query(C, '"RecentOrders"');
    try
      R.Open;
      Put('quoted query runs its system SQL', R.SQL + ' -> ' + R.Fields[0].AsString + ' ' + R.Fields[1].AsString);
    finally
      R.Free;
    end;
  finally
    C.Free;
  end;
end;

procedure CaseQuoting;
var
  Plain: TIBOServiceConnector;
begin
  Put('quote default', Connector.QuoteIdentifier('Order Date'));
  Put('quote doubled quote', Connector.QuoteIdentifier('a"b'));
  Put('quote parameter', Connector.QuoteParameter('Order Date'));
  Plain := TIBOServiceConnector.Create;
  try
    Plain.DBIdentifierLeftQuote := '';
    Plain.DBParameterRightQuote := '';
    Put('quote without quotes', Plain.QuoteIdentifier('Order Date'));
    Put('parameter without quotes', Plain.QuoteParameter('a-b.c"d'));
  finally
    Plain.Free;
  end;
  Put('capabilities', IntToStr(Connector.GetCapabilities));
  Plain := TIBOServiceConnector.Create;
  try
    Plain.DBName := 'shop.fdb';
    Put('database path without location', Plain.GetDatabasePath);
    Plain.DBLocation := '/data';
    Put('database path', Plain.GetDatabasePath);
    Plain.DatabaseName := 'other.fdb';
    Plain.UserName := 'shop';
    Plain.ConnectionString := '127.0.0.1:/srv/other.fdb';
    Put('dialect names', Plain.DBName + ' ' + Plain.DBUserID + ' ' + Plain.DBConnectionString);
  finally
    Plain.Free;
  end;
end;

{ Hostile texts used as a table name go through QuoteIdentifier and end as
  one unknown table; used as values they go as parameters and come back. }
procedure CaseHostileNames;
const
  Hostile: array[0..5] of string = ('VICTIM"; DROP TABLE VICTIM; --', 'x; DROP TABLE VICTIM', '-- comment',
    'VICTIM" --', 'a'#0'"; DROP TABLE VICTIM', '''; DROP TABLE VICTIM; --');
var
  C: TIBOServiceConnection;
  R: TAnyDBRecordset;
  I: Integer;
  Outcome: string;
begin
  C := Connect;
  try
    for I := 0 to High(Hostile) do
    begin
      R := nil;
      try
        try
          R := Query(C, 'SELECT * FROM ' + Connector.QuoteIdentifier(Hostile[I]));
          R.Open;
          Outcome := 'opened';
        except
          on E: Exception do
            if Pos('Table unknown', E.Message) > 0 then
              Outcome := 'unknown table'
            else
              Outcome := E.Message;
        end;
      finally
        R.Free;
      end;
      Put('hostile identifier ' + Printable(Hostile[I]), Outcome);

      R := C.CreateRecordset('UPDATE PRODUCTS SET LABEL = :label WHERE ID = :id', 'u', True, 0);
      try
        R.ParamByName('LABEL').AsString := Hostile[I];
        R.ParamByName('id').AsInteger := 5;
        R.Execute;
      finally
        R.Free;
      end;
      Put('hostile parameter ' + Printable(Hostile[I]),
        BoolToStr(Rows(C, 'SELECT LABEL FROM PRODUCTS WHERE ID = 5') = Hostile[I], 'same', 'differs'));
    end;
    Put('victim rows after hostile names', Rows(C, 'SELECT COUNT(*) FROM VICTIM'));
  finally
    C.Free;
  end;
end;

procedure CaseParametersAndTransactions;
var
  C: TIBOServiceConnection;
  R: TAnyDBRecordset;
  T: TAnyDBTransaction;
  I: Integer;
begin
  C := Connect;
  try
    R := Query(C, 'SELECT ID FROM CUSTOMERS WHERE ID = :n OR ID = :n + 1 OR NAME = '':n'' ORDER BY ID');
    try
      Put('parameter count of a repeated name', IntToStr(R.ParamCount) + ' ' + R.ParamName(0));
      R.ParamByName('N').AsInteger := 1;
      R.Open;
      Put('repeated parameter rows', R.Fields[0].AsString);
      R.Next;
      Put('repeated parameter second row', R.Fields[0].AsString);
      R.Close;
      R.ParamByName('n').AsInteger := 2;
      R.First;
      Put('parameter after a new value', R.Fields[0].AsString);
    finally
      R.Free;
    end;

    T := C.CreateTransaction;
    try
      R := C.CreateRecordset('INSERT INTO CUSTOMERS (ID, NAME) VALUES (:id, :name)', 'i', True, 0);
      try
        R.Transaction := T;
        T.StartTransaction;
        try
          T.StartTransaction;
          Put('second start', 'accepted');
        except
          on E: EDBError do
            Put('second start', E.Message);
        end;
        R.ParamByName('id').AsInteger := 40;
        R.ParamByName('name').AsString := 'rolled back';
        R.Execute;
        T.Rollback;
        Put('after rollback', Rows(C, 'SELECT COUNT(*) FROM CUSTOMERS WHERE ID = 40'));
        T.StartTransaction;
        R.ParamByName('id').AsInteger := 41;
        R.ParamByName('name').AsString := 'kept';
        R.Execute;
        T.Commit;
        Put('after commit', Rows(C, 'SELECT NAME FROM CUSTOMERS WHERE ID = 41'));
        Put('command row number and eof', IntToStr(R.RowNumber) + ' ' + BoolToStr(R.Eof, True));
      finally
        R.Free;
      end;
    finally
      T.Free;
    end;
    R := C.CreateRecordset('DELETE FROM CUSTOMERS WHERE ID > :limit', 'd', True, 0);
    try
      R.ParamByName('limit').AsInteger := 3;
      R.Execute;
    finally
      R.Free;
    end;
    R := Query(C, 'SELECT ID FROM CUSTOMERS');
    try
      R.Open;
      try
        R.Prior;
      except
        on E: EDBError do
          Put('prior', E.Message);
      end;
      try
        R.Edit;
      except
        on E: EDBError do
          Put('edit', E.Message);
      end;
      I := 0;
      while not R.Eof do
      begin
        Inc(I);
        R.Next;
      end;
      Put('customers after delete', IntToStr(I));
    finally
      R.Free;
    end;
  finally
    C.Free;
  end;
end;

{ A reading record set prepared again keeps its fields and the values of its
  parameters while its text stays; a new text builds them anew. }
procedure CasePreparedAgain;
var
  C: TIBOServiceConnection;
  R: TAnyDBRecordset;
  F: TAnyDBField;
begin
  C := Connect;
  try
    R := Query(C, 'SELECT ID, NAME FROM CUSTOMERS WHERE ID >= :n ORDER BY ID');
    try
      R.SetReadingOnly(True);
      R.ParamByName('n').AsInteger := 2;
      R.Prepare;
      F := R.FindField('ID');
      R.Open;
      R.Next;
      R.Prepare;
      Put('prepared again: same field, parameter kept', BoolToStr(R.FindField('ID') = F, True) + ' ' +
        BoolToStr(R.Active, True) + ' ' + IntToStr(R.ParamCount));
      R.Open;
      Put('prepared again: rows from the first', F.AsString + ' ' + R.Fields[1].AsString);
      R.ParamByName('n').AsInteger := 3;
      R.Prepare;
      R.Open;
      Put('prepared again: a new value', F.AsString);
      R.SQL := 'SELECT NAME, ID AS NUM FROM CUSTOMERS WHERE ID = :m';
      R.ParamByName('m').AsInteger := 1;
      R.Prepare;
      R.Open;
      Put('prepared on a new text', BoolToStr(R.FindField('ID') = nil, True) + ' ' +
        R.FindField('NUM').AsString + ' ' + R.Fields[0].AsString + ' ' + IntToStr(R.ParamCount));
    finally
      R.Free;
    end;
  finally
    C.Free;
  end;
end;

function AttachmentOf(C: TDatabaseServiceConnection): string;
begin
  Result := Rows(C, 'SELECT CURRENT_CONNECTION FROM RDB$DATABASE');
end;

{ Another process (isql-fb) and this one use the database at once through
  the embedded engine: each sees what the other committed. }
procedure CaseSharedDatabase;
var
  C: TIBOServiceConnection;
  R: TAnyDBRecordset;
  Seen: TStringList;
begin
  C := Connect;
  try
    Put('customers before', Rows(C, 'SELECT COUNT(*) FROM CUSTOMERS'));
    RunIsql('other-insert', ['CONNECT ''' + Database + ''' USER ''SYSDBA'';',
      'INSERT INTO CUSTOMERS (ID, NAME) VALUES (70, ''from isql'');', 'COMMIT;'], '');
    Put('row of the other process seen', Rows(C, 'SELECT NAME FROM CUSTOMERS WHERE ID = 70'));
    R := C.CreateRecordset('INSERT INTO CUSTOMERS (ID, NAME) VALUES (71, :name)', 'i', True, 0);
    try
      R.ParamByName('name').AsString := 'from the application';
      R.Execute;
    finally
      R.Free;
    end;
    RunIsql('other-select', ['CONNECT ''' + Database + ''' USER ''SYSDBA'';', 'SET HEADING OFF;',
      'SELECT TRIM(NAME) FROM CUSTOMERS WHERE ID = 71;'], Scratch + '/other-select.txt');
    Seen := TStringList.Create;
    try
      Seen.LoadFromFile(Scratch + '/other-select.txt');
      Put('row of the application seen by the other process', Trim(Seen.Text));
    finally
      Seen.Free;
    end;
    R := C.CreateRecordset('DELETE FROM CUSTOMERS WHERE ID >= 70', 'd', True, 0);
    try
      R.Execute;
    finally
      R.Free;
    end;
  finally
    C.Free;
  end;
end;

procedure CasePool;
const
  Modes: array[0..1] of TRunMode = (rmWorker, rmMaster);
  ModeNames: array[0..1] of string = ('worker', 'master');
var
  C: TIBOServiceConnection;
  First: string;
  I: Integer;
begin
  { Each mode: two requests one after the other share one attachment. }
  for I := Low(Modes) to High(Modes) do
  begin
    brv_db_pool_clear;
    RunMode := Modes[I];
    C := Connect;
    First := AttachmentOf(C);
    C.Free;
    Put(ModeNames[I] + ' keeps the attachment pooled', IntToStr(brv_db_pool_idle_count));
    C := Connect;
    Put(ModeNames[I] + ': next connection reuses it', BoolToStr(AttachmentOf(C) = First, True));
    C.Free;
  end;
  brv_db_pool_clear;
  RunMode := rmWorker;
  C := Connect;
  C.Connected := True;
  C.Connected := False;
  Put('disconnecting in worker mode', IntToStr(brv_db_pool_idle_count));
  C.Free;
  brv_db_pool_clear;
end;

{ A file-blob record written by hand: an unknown tag between tags 1 and 3. }
function RecordWithUnknownTag: TMemoryStream;

  procedure Int(Value: LongInt);
  begin
    Value := NtoLE(Value);
    Result.WriteBuffer(Value, 4);
  end;

  procedure Text(Tag: Byte; const S: string);
  begin
    Result.WriteBuffer(Tag, 1);
    Int(Length(S));
    if S <> '' then
      Result.WriteBuffer(S[1], Length(S));
  end;

const
  Junk: array[0..4] of Byte = (1, 2, 3, 255, 7);
var
  Tag: Byte;
begin
  Result := TMemoryStream.Create;
  Text(1, 'photo.JPG');
  Tag := 9;
  Result.WriteBuffer(Tag, 1);
  Int(5);
  Result.WriteBuffer(Junk, 5);
  Text(3, '.jpg');
  Text(7, 'JPEGBYTES');
  Tag := 255;
  Result.WriteBuffer(Tag, 1);
end;

{ Every truncation of a written record, and records with lengths that
  point past their end, read without an exception as an empty blob. }
type
  { A CUSTOMERS record as the record generator writes it: loaded by
    position, bound to "P<position>" and the key parameter "ID_K". }
  TCustomerRecord = class(TDBRecord)
  public
    Id: LongInt;
    Name, City: string;
    procedure Load(DBProvider: TDBProvider; Recordset: TAnyDBRecordset); override;
    procedure Bind(DBProvider: TDBProvider; Recordset: TAnyDBRecordset; Operation: TDBOperation); override;
  end;

  TCustomerProvider = class(TDBProvider)
  public
    procedure Initialize; override;
  end;

procedure TCustomerRecord.Load(DBProvider: TDBProvider; Recordset: TAnyDBRecordset);
begin
  Id := Recordset.Fields[0].AsInteger;
  Name := Recordset.Fields[1].AsString;
  City := Recordset.Fields[2].AsString;
end;

procedure TCustomerRecord.Bind(DBProvider: TDBProvider; Recordset: TAnyDBRecordset; Operation: TDBOperation);
begin
  if Operation in [soUpdate, soDelete] then
    Recordset.ParamByName('ID_K').AsInteger := Id;
  if Operation = soDelete then
    Exit;
  if Operation = soInsert then
    Recordset.ParamByName('P0').AsInteger := Id;
  Recordset.ParamByName('P1').AsString := Name;
  { An empty city is left to the column (NULL). }
  if City <> '' then
    Recordset.ParamByName('P2').AsString := City;
end;

procedure TCustomerProvider.Initialize;
begin
  inherited Initialize;
  SQLWhere.Add('ID');
  SQLOrderBy.Add('ID');
end;

{ A provider over the catalog's default connector: a page of records, then
  an insert (with a value that tries to end the statement), an update and a
  delete stored in one go. }
procedure CaseProvider;
var
  Provider: TCustomerProvider;
  Count, I: Integer;
  Text: string;
  Rec: TCustomerRecord;
  C: TIBOServiceConnection;
begin
  { The catalog names the project's database; the cases use their own. }
  Catalog.DefaultConnector.DBName := Database;
  Catalog.DefaultConnector.DBConnectionString := '';
  Catalog.DefaultConnector.DBLocation := '';
  Catalog.DefaultConnector.DBUserID := 'SYSDBA';
  Catalog.DefaultConnector.DBCharSet := 'UTF8';
  Provider := TCustomerProvider.Create(nil, TCustomerRecord, 'CUSTOMERS', nil);
  try
    Provider.Initialize;
    Count := -1;
    Provider.Load(1, 2, Count);
    Text := 'count ' + IntToStr(Count) + ':';
    for I := 0 to Provider.Records.Count - 1 do
    begin
      Rec := TCustomerRecord(Provider.Records[I]);
      Text := Text + ' ' + IntToStr(Rec.Id) + '/' + Rec.Name + '/' + Rec.City + '/' +
        BoolToStr(Rec.IsChanged, True);
    end;
    Put('provider page from offset 1', Text);
    TCustomerRecord(Provider.Records[0]).City := 'Paris';
    TCustomerRecord(Provider.Records[0]).Status := dbsModified;
    TCustomerRecord(Provider.Records[1]).Status := dbsDeleted;
    Rec := TCustomerRecord.Create;
    Rec.Id := 80;
    Rec.Name := 'O''Brien''); DELETE FROM CUSTOMERS; --';
    Rec.Status := dbsNew;
    Provider.Records.Add(Rec);
    Provider.Update(False);
    Put('provider records after the update', IntToStr(Provider.Records.Count) + ' changed ' +
      BoolToStr(TCustomerRecord(Provider.Records[0]).IsChanged or TCustomerRecord(Provider.Records[1]).IsChanged,
      True));
    Provider.SQLFilter := '1=1';
    try
      Provider.Load(0, 10, Count);
      Put('provider filter', 'accepted');
    except
      on E: EDBError do
        Put('provider filter', E.Message);
    end;
  finally
    Provider.Free;
  end;
  { An update whose key names no record changes nothing and says so; the
    change before it in the same update is rolled back. }
  Provider := TCustomerProvider.Create(nil, TCustomerRecord, 'CUSTOMERS', nil);
  try
    Provider.Initialize;
    for I := 0 to 1 do
    begin
      Rec := TCustomerRecord.Create;
      Rec.Id := 1 + 998 * I;
      Rec.Name := 'Nobody';
      Rec.Status := dbsModified;
      Provider.Records.Add(Rec);
    end;
    try
      Provider.Update(False);
      Put('provider update of a missing key', 'done');
    except
      on E: EDBError do
        Put('provider update of a missing key', E.Message);
    end;
  finally
    Provider.Free;
  end;
  C := Connect;
  try
    Put('customers after the provider', Rows(C,
      'SELECT ID || ''/'' || NAME || ''/'' || COALESCE(CITY, ''-'') FROM CUSTOMERS ORDER BY ID'));
    with C.CreateRecordset('DELETE FROM CUSTOMERS WHERE ID = 80', 'd', True, 0) do
      try
        Execute;
      finally
        Free;
      end;
    with C.CreateRecordset('INSERT INTO CUSTOMERS VALUES (3, ''Cy'', NULL)', 'i', True, 0) do
      try
        Execute;
      finally
        Free;
      end;
    with C.CreateRecordset('UPDATE CUSTOMERS SET CITY = ''Lyon'' WHERE ID = 2', 'u', True, 0) do
      try
        Execute;
      finally
        Free;
      end;
  finally
    C.Free;
  end;
end;

{ The catalog's tables and MIME types, the blob URL of a column found
  through them, and the character-set helpers of generated record code. }
procedure CaseCatalogTablesAndLooseRoutines;
var
  Error: string;
  Products: TDBTableInfo;
  C: TIBOServiceConnection;
  R: TAnyDBRecordset;
  Blob: TDBFileBlob;
  Ext: string;
begin
  if not Catalog.LoadResourceFileFrom(ShopCatalog, Error) then
    Fail('catalog: ' + Error);
  CatalogQueryResolver := @ResolveFromCatalog;
  Products := Catalog.FindTable('products');
  Put('table by name', Products.SQLName + ' key ' + Products.KeyField.SQLName + ' fields ' +
    IntToStr(Products.FieldCount));
  Put('table by SQL name', Catalog.FindTable('Orders', True).Name + ' photo in database ' +
    BoolToStr(Catalog.FindTable('ORDERS', True).FindFieldBySQLName('photo').StoredInDatabase, True) + ' folder ' +
    Catalog.FindTable('ORDERS', True).FindFieldBySQLName('PHOTO').BlobFolder);
  Put('unknown table', BoolToStr(Catalog.FindTable('CUSTOMERS') = nil, True));
  C := Connect;
  try
    R := Query(C, 'SELECT ID, PICTURE FROM PRODUCTS');
    try
      R.Open;
      Put('blob URL through the catalog', GetBlobFieldAsBravelURL(R, 'PICTURE', False));
    finally
      R.Free;
    end;
    R := Query(C, 'SELECT ID, PHOTO, BRN$GUID FROM ORDERS WHERE ID = 10');
    try
      R.Open;
      Put('GUID blob URL through the catalog', GetBlobFieldAsBravelURL(R, 'photo', False));
    finally
      R.Free;
    end;
    R := Query(C, 'SELECT ID, NAME FROM CUSTOMERS');
    try
      R.Open;
      Put('blob URL of a table the catalog lacks', '"' + GetBlobFieldAsBravelURL(R, 'NAME', False) + '"');
    finally
      R.Free;
    end;
  finally
    C.Free;
  end;
  Blob := TDBFileBlob.Create(nil, True, False, nil);
  try
    for Ext in ['JPG', 'txt', 'xyz', ''] do
    begin
      Blob.Extension := Ext;
      Put('MIME type of "' + Ext + '"', '"' + Blob.GetMIMEType + '"');
    end;
  finally
    Blob.Free;
  end;
  Put('browser to database character set', BrowserCharSetToDatabaseCharSet('UTF-8') + ' ' +
    BrowserCharSetToDatabaseCharSet('windows-1252') + ' "' + BrowserCharSetToDatabaseCharSet('koi8-r') + '"');
  Put('UTF8 to WIN1252', Printable(ChangeEncoding('caf'#$C3#$A9, 'UTF8', 'WIN1252')));
  Put('WIN1252 to UTF8', Printable(ChangeEncoding('caf'#$E9, 'WIN1252', 'UTF8')));
  Put('no character set leaves the text', Printable(ChangeEncoding('caf'#$E9, '', 'UTF8')) + ' ' +
    Printable(ChangeEncoding('caf'#$E9, 'NONE', 'UTF8')));
end;

procedure CaseDamagedRecords;
var
  Table: TDBTableInfo;
  Info: TDBFieldInfo;
  Full, Cut: TMemoryStream;
  Blob: TDBFileBlob;
  Size, Whole, Empty, Other: Integer;
  Bad: array[0..2] of string;
  Damaged: string;
begin
  Table := TDBTableInfo.Create;
  Full := TMemoryStream.Create;
  Cut := TMemoryStream.Create;
  try
    Info := Table.AddField('Picture', 'PICTURE', False);
    Blob := TDBFileBlob.Create(Full, False, False, Info);
    try
      Blob.LoadFromFile('photo.png', nil);
      Blob.FileName := 'photo.png';
      Blob.Extension := 'png';
      Blob.Contents.WriteBuffer('PNGDATA', 7);
      Blob.Write;
    finally
      Blob.Free;
    end;
    Whole := 0;
    Empty := 0;
    Other := 0;
    for Size := 0 to Full.Size - 1 do
    begin
      Cut.Clear;
      Cut.WriteBuffer(Full.Memory^, Size);
      try
        Blob := TDBFileBlob.Create(Cut, False, True, Info);
        try
          if (Blob.FileName = 'photo.png') and (Blob.Contents.Size = 7) then
            Inc(Whole)
          else if (Blob.FileName = '') and (Blob.Contents.Size = 0) then
            Inc(Empty)
          else
            Inc(Other);
        finally
          Blob.Free;
        end;
      except
        Inc(Other);
      end;
    end;
    Put('truncations of a record', IntToStr(Full.Size) + ' cuts: ' + IntToStr(Whole) + ' whole, ' +
      IntToStr(Empty) + ' empty, ' + IntToStr(Other) + ' other');
    Bad[0] := #1#255#255#255#255'x';
    Bad[1] := #1#5#0#0#0'photo'#7#0#0#0#127'abc'#255;
    Bad[2] := #9#200#0#0#0'short'#1#1#0#0#0'a'#255;
    for Damaged in Bad do
    begin
      Cut.Clear;
      Cut.WriteBuffer(Damaged[1], Length(Damaged));
      Blob := TDBFileBlob.Create(Cut, False, True, Info);
      try
        Put('damaged record ' + IntToStr(Ord(Damaged[1])) + '/' + IntToStr(Length(Damaged)),
          '"' + Blob.FileName + '" ' + IntToStr(Blob.Contents.Size) + ' empty=' + BoolToStr(Blob.IsEmpty, True));
      finally
        Blob.Free;
      end;
    end;
  finally
    Cut.Free;
    Full.Free;
    Table.Free;
  end;
end;

procedure CaseBlobRecordsAndURLs;
var
  Table, Orders: TDBTableInfo;
  InDb, Photo: TDBFieldInfo;
  Stream: TMemoryStream;
  Blob: TDBFileBlob;
  C: TIBOServiceConnection;
  R: TAnyDBRecordset;
  URL: string;
  O: TDBObject;
  Monitor, Statement: LongWord;
  Lines: TStringList;
begin
  Table := TDBTableInfo.Create;
  Orders := TDBTableInfo.Create;
  try
    Table.SQLName := 'PRODUCTS';
    Table.AddField('Id', 'ID', True);
    InDb := Table.AddField('Picture', 'PICTURE', False);
    Orders.SQLName := 'ORDERS';
    Orders.AddField('Guid', 'BRN$GUID', True);
    Photo := Orders.AddField('Photo', 'PHOTO', False);

    Stream := RecordWithUnknownTag;
    try
      Blob := TDBFileBlob.Create(Stream, False, True, InDb);
      try
        Put('record with tag 9 skipped', Blob.FileName + ' ' + Blob.Extension + ' ' +
          IntToStr(Blob.Contents.Size));
      finally
        Blob.Free;
      end;
      Stream.Size := 7;
      Blob := TDBFileBlob.Create(Stream, False, True, InDb);
      try
        Put('truncated record', '"' + Blob.FileName + '" empty=' + BoolToStr(Blob.IsEmpty, True));
      finally
        Blob.Free;
      end;
      Stream.Size := 0;
      Blob := TDBFileBlob.Create(Stream, False, False, InDb);
      try
        Blob.FileName := 'named.txt';
        Put('database mode without contents is empty', BoolToStr(Blob.IsEmpty, True));
      finally
        Blob.Free;
      end;
    finally
      Stream.Free;
    end;

    { A GUID table: the file-name form of the URL. }
    C := Connect;
    try
      Stream := RecordWithUnknownTag;
      try
        R := C.CreateRecordset('UPDATE ORDERS SET PHOTO = :photo WHERE ID = 10', 'u', True, 0);
        try
          Stream.Position := 0;
          R.ParamByName('photo').LoadFromStream(Stream);
          R.Execute;
        finally
          R.Free;
        end;
      finally
        Stream.Free;
      end;
      R := Query(C, 'SELECT O.ID, O.PHOTO, O.BRN$GUID, C.NAME FROM ORDERS O JOIN CUSTOMERS C ON C.ID = O.CUSTOMER_ID ' +
        'WHERE O.ID = 10');
      try
        R.Open;
        R.FieldByName('PHOTO').GetBlobURL(Photo, False, URL, False);
        Put('GUID blob URL', URL);
        R.FieldByName('PHOTO').GetBlobURL(Photo, True, URL, True);
        Put('GUID blob URL anchored and escaped', URL);
        R.FieldByName('NAME').GetBlobURL(Photo, False, URL, False);
        Put('GUID blob URL of a text column', '"' + URL + '"');
      finally
        R.Free;
      end;
      R := Query(C, 'SELECT ID, PICTURE AS "Picture" FROM PRODUCTS');
      try
        R.Open;
        R.FieldByName('PICTURE').GetBlobURL(InDb, False, URL, False);
        Put('blob URL', URL);
        R.FieldByName('picture').GetBlobURL(InDb, False, URL, True);
        Put('blob URL escaped', URL);
      finally
        R.Free;
      end;
    finally
      C.Free;
    end;
  finally
    Table.Free;
    Orders.Free;
  end;

  O := TDBObject.Create;
  try
    Put('new TDBObject', IntToStr(Ord(O.Status)) + ' ' + IntToStr(Ord(O.UpdateStatus)) + ' ' +
      BoolToStr(O.IsChanged, True));
    O.Status := dbsModified;
    Put('modified TDBObject changed', BoolToStr(O.IsChanged, True));
  finally
    O.Free;
  end;

  Lines := TStringList.Create;
  try
    Lines.Add('StatementInfo=True');
    Lines.Add('Statement=False');
    Lines.Add('Connection=true');
    Lines.Add('Prepare=False');
    SQLMonitorGroups(Lines, Monitor, Statement);
    Put('monitor groups', IntToHex(Monitor, 2) + ' ' + IntToHex(Statement, 2));
    ApplySQLMonitorSettings(False, Lines);
    Put('monitor disabled', BoolToStr(SQLMonitorEnabled, True));
    ApplySQLMonitorSettings(True, Lines);
    Put('monitor enabled', BoolToStr(SQLMonitorEnabled, True) + ' ' + IntToHex(SQLMonitorMonitorGroups, 2));
    ApplySQLMonitorSettings(False, nil);
    Put('monitor switched off', BoolToStr(SQLMonitorEnabled, True) + ' ' + IntToHex(SQLMonitorMonitorGroups, 2));
  finally
    Lines.Free;
  end;
end;

function ReadBytes(const FileName: string): string;
var
  F: TFileStream;
begin
  F := TFileStream.Create(FileName, fmOpenRead);
  try
    SetLength(Result, F.Size);
    if Result <> '' then
      F.ReadBuffer(Result[1], Length(Result));
  finally
    F.Free;
  end;
end;

procedure CaseFileBlobs;
const
  Outside: array[0..3] of string = ('../escape.txt', '/tmp/abs.txt', 'sub/../../x.txt', 'link/x.txt');
var
  Table: TDBTableInfo;
  Info: TDBFieldInfo;
  Source, Column: TMemoryStream;
  Blob, Again, Old: TDBFileBlob;
  Bytes, Names: string;
  I: Integer;
  Info2: TSearchRec;
  Listing: TStringList;
begin
  FileBlobRoot := Scratch + '/app';
  Table := TDBTableInfo.Create;
  try
    Info := Table.AddField('Attachment', 'ATTACHMENT', False);
    Info.StoredInDatabase := False;
    Info.BlobFolder := 'uploads';
    SetLength(Bytes, 70000);
    for I := 1 to Length(Bytes) do
      Bytes[I] := Chr((I * 7) and 255);
    Source := TMemoryStream.Create;
    Column := TMemoryStream.Create;
    try
      Source.WriteBuffer(Bytes[1], Length(Bytes));
      for I := 1 to 3 do
      begin
        Blob := TDBFileBlob.Create(Column, False, False, Info);
        try
          Source.Position := 0;
          Blob.LoadFromFile('a.txt', Source);
          Put('save ' + IntToStr(I) + ' of a.txt', BoolToStr(Blob.Save(nil), True) + ' ' + Blob.StoredPath);
        finally
          Blob.Free;
        end;
      end;
      Listing := TStringList.Create;
      try
        Listing.Sorted := True;
        if FindFirst(Scratch + '/app/uploads/*', faAnyFile, Info2) = 0 then
        begin
          repeat
            if (Info2.Name <> '.') and (Info2.Name <> '..') then
              Listing.Add(Info2.Name);
          until FindNext(Info2) <> 0;
          FindClose(Info2);
        end;
        Listing.Delimiter := ' ';
        Put('files in the blob folder', Listing.DelimitedText);
      finally
        Listing.Free;
      end;

      { The column now holds the third record: read it back. }
      Again := TDBFileBlob.Create(Column, False, True, Info);
      try
        Put('round trip', Again.StoredPath + ' ' + BoolToStr((Again.Contents.Size = Length(Bytes)) and
          CompareMem(Again.Contents.Memory, @Bytes[1], Length(Bytes)), 'byte-identical', 'differs') + ' ' +
          BoolToStr(ReadBytes(Again.GetFullPath) = Bytes, 'file-identical', 'file differs'));
        { Saving over the same full path overwrites in place. }
        Old := TDBFileBlob.Create(Column, True, True, Info);
        try
          Again.Contents.Clear;
          Again.Contents.WriteBuffer('new', 3);
          Again.ModifiedTime := Again.ModifiedTime + 1;
          Put('save over the old blob', BoolToStr(Again.Save(Old), True) + ' ' + Again.StoredPath + ' ' +
            ReadBytes(Again.GetFullPath));
          Put('unchanged blob not saved', BoolToStr(Again.Save(Again), True));
        finally
          Old.Free;
        end;
      finally
        Again.Free;
      end;

      { Stored paths that would leave the folder. }
      for Names in Outside do
      begin
        if Names = 'link/x.txt' then
          fpSymlink(PChar(Scratch), PChar(Scratch + '/app/uploads/link'));
        Blob := TDBFileBlob.Create(Column, False, False, Info);
        try
          Source.Position := 0;
          Blob.LoadFromFile('x.txt', Source);
          Blob.StoredPath := Names;
          Put('save to ' + Names, BoolToStr(Blob.Save(nil), True));
        finally
          Blob.Free;
        end;
        Blob := TDBFileBlob.Create(Column, False, False, Info);
        try
          Blob.FileName := 'x.txt';
          Blob.StoredPath := Names;
          Blob.Write;
          Blob.Read(False);
          Put('read of ' + Names, '"' + Blob.StoredPath + '" size ' + IntToStr(Blob.Contents.Size));
        finally
          Blob.Free;
        end;
      end;
      Put('nothing written outside', BoolToStr(not FileExists(Scratch + '/app/escape.txt') and
        not FileExists(Scratch + '/x.txt'), True));

      Blob := TDBFileBlob.Create(Column, False, False, Info);
      try
        Blob.StoredPath := 'a.txt';
        Blob.Clear(True);
        Put('clear deletes the file', BoolToStr(not FileExists(Scratch + '/app/uploads/a.txt'), True));
      finally
        Blob.Free;
      end;
    finally
      Source.Free;
      Column.Free;
    end;
  finally
    Table.Free;
  end;
end;

{ Removes a folder and what it holds; links are removed, not followed. }
procedure DeleteTree(const Folder: string);
var
  Found: TSearchRec;
  Path: string;
  Info: Stat;
begin
  if FindFirst(Folder + '/*', faAnyFile or faSymLink, Found) = 0 then
  begin
    repeat
      if (Found.Name = '.') or (Found.Name = '..') then
        Continue;
      Path := Folder + '/' + Found.Name;
      if (fpLStat(Path, Info) = 0) and fpS_ISDIR(Info.st_mode) then
        DeleteTree(Path)
      else
        fpUnlink(Path);
    until FindNext(Found) <> 0;
    FindClose(Found);
  end;
  fpRmdir(Folder);
end;

type
  { Saves its own bytes under one shared name several times and reads each
    record back. }
  TBlobWriter = class(TThread)
  public
    Info: TDBFieldInfo;
    Seed: Integer;
    Paths: TStringList;
    Same: Boolean;
    procedure Execute; override;
  end;

procedure TBlobWriter.Execute;
var
  Bytes: string;
  I, Round: Integer;
  Source, Column: TMemoryStream;
  Blob, Back: TDBFileBlob;
begin
  Same := True;
  SetLength(Bytes, 20000 + Seed);
  for I := 1 to Length(Bytes) do
    Bytes[I] := Chr((I * Seed + Seed) and 255);
  Source := TMemoryStream.Create;
  Column := TMemoryStream.Create;
  try
    Source.WriteBuffer(Bytes[1], Length(Bytes));
    for Round := 1 to 5 do
    begin
      Blob := TDBFileBlob.Create(Column, False, False, Info);
      try
        Source.Position := 0;
        Blob.LoadFromFile('b.txt', Source);
        if not Blob.Save(nil) then
          Same := False;
      finally
        Blob.Free;
      end;
      Back := TDBFileBlob.Create(Column, False, True, Info);
      try
        Paths.Add(Back.StoredPath);
        if (Back.Contents.Size <> Length(Bytes)) or not CompareMem(Back.Contents.Memory, @Bytes[1],
          Length(Bytes)) then
          Same := False;
      finally
        Back.Free;
      end;
    end;
  finally
    Source.Free;
    Column.Free;
  end;
end;

procedure CaseBlobThreads;
var
  Table: TDBTableInfo;
  Writers: array[0..7] of TBlobWriter;
  All: TStringList;
  I: Integer;
  Same: Boolean;
begin
  FileBlobRoot := Scratch + '/app';
  Table := TDBTableInfo.Create;
  All := TStringList.Create;
  try
    All.Sorted := True;
    All.Duplicates := dupIgnore;
    with Table.AddField('Attachment', 'ATTACHMENT', False) do
    begin
      StoredInDatabase := False;
      BlobFolder := 'threads';
    end;
    for I := 0 to High(Writers) do
    begin
      Writers[I] := TBlobWriter.Create(True);
      Writers[I].Info := Table.Fields[0];
      Writers[I].Seed := I + 1;
      Writers[I].Paths := TStringList.Create;
    end;
    for I := 0 to High(Writers) do
      Writers[I].Start;
    Same := True;
    for I := 0 to High(Writers) do
    begin
      Writers[I].WaitFor;
      Same := Same and Writers[I].Same;
      All.AddStrings(Writers[I].Paths);
      Writers[I].Paths.Free;
      Writers[I].Free;
    end;
    Put('eight threads saving b.txt five times', IntToStr(All.Count) + ' distinct files, ' +
      BoolToStr(Same, 'every record reads its own bytes', 'bytes differ'));
  finally
    All.Free;
    Table.Free;
  end;
end;

procedure Compare;
var
  Want: TStringList;
  I: Integer;
  Bad: Boolean;
begin
  if (ParamCount >= 6) and (ParamStr(6) = '--write') then
  begin
    Output.SaveToFile(Expected);
    WriteLn('wrote ', Expected);
    Exit;
  end;
  Want := TStringList.Create;
  try
    Want.LoadFromFile(Expected);
    Bad := Want.Count <> Output.Count;
    for I := 0 to Output.Count - 1 do
      if (I >= Want.Count) or (Want[I] <> Output[I]) then
      begin
        Bad := True;
        WriteLn('got:  ', Output[I]);
        if I < Want.Count then
          WriteLn('want: ', Want[I]);
      end;
    if Bad then
    begin
      WriteLn('output differs from ', Expected, ' (', Output.Count, ' lines, ', Want.Count, ' expected)');
      Halt(1);
    end;
    WriteLn(Output.Count, ' lines as expected');
  finally
    Want.Free;
  end;
end;

var
  Handle: Pointer;
begin
  if ParamCount < 5 then
    Fail('usage: rtdbtest <scratch> <engine folder> <shop.sql> <shop.Bvr> <expected> [--write]');
  Scratch := ExpandFileName(ParamStr(1));
  EngineFolder := ParamStr(2);
  ShopSQL := ExpandFileName(ParamStr(3));
  ShopCatalog := ParamStr(4);
  Expected := ParamStr(5);
  DeleteTree(Scratch);
  ForceDirectories(Scratch);
  if brv_db_use_engine_folders(PChar(EngineFolder + '/root'), Length(EngineFolder) + 5,
    PChar(EngineFolder + '/lock'), Length(EngineFolder) + 5, PChar(EngineFolder + '/tmp'),
    Length(EngineFolder) + 4) <> BRV_OK then
    Fail('engine folders');
  MakeDatabase;
  Handle := nil;
  if brv_catalog_load(PChar(ShopCatalog), Length(ShopCatalog), Now, 0, @Handle) <> BRV_OK then
    Fail('catalog ' + ShopCatalog);
  CatalogHandle := Handle;
  CatalogQueryResolver := @ResolveFromCatalog;

  Output := TStringList.Create;
  Connector := TIBOServiceConnector.Create;
  try
    Connector.DBName := Database;
    Connector.DBUserID := 'SYSDBA';
    Connector.DBCharSet := 'UTF8';
    CaseQuoting;
    CaseFieldsOfJoinedTables;
    CaseValuesAndAttributes;
    CaseDisplayText;
    CaseNumberHelpers;
    CaseQueryNames;
    CaseHostileNames;
    CaseParametersAndTransactions;
    CasePreparedAgain;
    CaseSharedDatabase;
    CasePool;
    CaseBlobRecordsAndURLs;
    CaseCatalogTablesAndLooseRoutines;
    CaseProvider;
    CaseDamagedRecords;
    CaseFileBlobs;
    CaseBlobThreads;
    Compare;
  finally
    Connector.Free;
    Output.Free;
    brv_db_pool_clear;
    brv_catalog_free(CatalogHandle);
  end;
end.
