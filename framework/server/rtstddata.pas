{ The standard controls' data, from the catalog and the databases: the
  field kind of a bound control, the blob address of its field, the rows
  of a combo box's lookup and of a repeater. Naming the unit connects
  them. }
unit rtstddata;

{$mode objfpc}{$H+}
{ On the path of every served page: compiled optimised. }
{$OPTIMIZATION ON}

interface

uses
  Classes, SysUtils, Contnrs, rtcontrols, rtcontrolsstd;

{ The rows of a lookup's table, at most MaxRecords values when that is 0 or
  more. Raises when the data source is missing or not a database; rows read
  before a failure stay in the lists. }
procedure LoadLookupRows(Combo: ComboBox; Values, Texts: TStrings; MaxRecords: Integer);
{ The rows of a repeater's table (at most MaxRepeats when that is 1 or
  more, else at most DocumentPageSizeLimit), its SQLFilter taken only when
  it passes the filter check (its literals bound as parameters). }
procedure LoadRepeaterRows(R: Repeater; Rows: TFPObjectList);

implementation

uses
  rtconnectors, rtdatabase, rtcatalog, rtdocument, rtdocdata, rtdocquery, rtlog;

function FieldInfoOf(C: TWebControl): TDBFieldInfo;
var
  Table: TDBTableInfo;
begin
  Result := nil;
  if C.DataField = '' then
    Exit;
  Table := Catalog.FindTable(C.GetDataSourceName);
  if Table <> nil then
    Result := Table.FindFieldByAnyName(C.DataField);
end;

function CatalogFieldKind(Control: TWebControl): Integer;
var
  Info: TDBFieldInfo;
begin
  Info := FieldInfoOf(Control);
  if Info = nil then
    Exit(-1);
  Result := Info.DataType;
end;

function FieldBlobAddress(Control: TWebControl): string;
var
  Info: TDBFieldInfo;
begin
  Result := '';
  Info := FieldInfoOf(Control);
  if (Info = nil) or not (Control.BoundField is TAnyDBField) then
    Exit;
  TAnyDBField(Control.BoundField).GetBlobURL(Info, False, Result, False);
end;

procedure LoadLookupRows(Combo: ComboBox; Values, Texts: TStrings; MaxRecords: Integer);
var
  Table: TDBTableInfo;
  Connector: TServiceConnector;
  DB: TDatabaseServiceConnector;
  Connection: TDatabaseServiceConnection;
  R: TAnyDBRecordset;
  DataName, TextName, SQL: string;
  DataField, TextField: TAnyDBField;
begin
  Table := Catalog.FindTable(Combo.LookupDataSource);
  if Table = nil then
    raise Exception.CreateFmt('Lookup data source "%s" not found', [Combo.LookupDataSource]);
  Connector := nil;
  if Combo.Document <> nil then
    Connector := DocumentConnector(Combo.Document, True);
  if not (Connector is TDatabaseServiceConnector) then
    raise Exception.CreateFmt('Lookup data source "%s" is not in a database', [Combo.LookupDataSource]);
  DB := TDatabaseServiceConnector(Connector);
  DataName := Combo.LookupDataField;
  if DataName = '' then
    DataName := Combo.LookupTextField;
  TextName := Combo.LookupTextField;
  if TextName = '' then
    TextName := DataName;
  SQL := 'SELECT ' + DB.QuoteIdentifier(DataName);
  if not SameText(TextName, DataName) then
    SQL := SQL + ',' + DB.QuoteIdentifier(TextName);
  SQL := SQL + ' FROM ' + DB.QuoteIdentifier(Table.SQLName);
  Connection := TDatabaseServiceConnection(Connector.CreateConnection);
  try
    R := CreateLevelRecordset(Connection, SQL, Table.Name, nil);
    try
      R.Open;
      DataField := R.FindField(DataName);
      TextField := R.FindField(TextName);
      if (DataField = nil) or (TextField = nil) then
        Exit;
      while not R.Eof do
      begin
        if (MaxRecords >= 0) and (Values.Count >= MaxRecords) then
          Break;
        Values.Add(DataField.AsString);
        Texts.AddObject(TextField.AsString, TObject(PtrInt(Values.Count - 1)));
        R.Next;
      end;
    finally
      R.Free;
    end;
  finally
    Connection.Free;
  end;
end;

type
  { One row's values by the catalog's field names and SQL names. }
  TRowValues = class(TFieldValues)
  public
    Values: TStringList;
    constructor Create;
    destructor Destroy; override;
    function FindValue(const FieldName: string; out Value: string): Boolean; override;
  end;

constructor TRowValues.Create;
begin
  inherited Create;
  Values := TStringList.Create;
  Values.CaseSensitive := False;
end;

destructor TRowValues.Destroy;
begin
  Values.Free;
  inherited Destroy;
end;

function TRowValues.FindValue(const FieldName: string; out Value: string): Boolean;
var
  I: Integer;
begin
  I := Values.IndexOfName(FieldName);
  Result := I >= 0;
  if Result then
    Value := Values.ValueFromIndex[I]
  else
    Value := '';
end;

procedure LoadRepeaterRows(R: Repeater; Rows: TFPObjectList);
var
  Table: TDBTableInfo;
  Connector: TServiceConnector;
  Connection: TDatabaseServiceConnection;
  Columns, Parameters: TStringList;
  Recordset: TAnyDBRecordset;
  SQL, Filter: string;
  Limit, I: Integer;
  Row: TRowValues;
  Field: TAnyDBField;
begin
  Table := Catalog.FindTable(R.DataSource);
  if Table = nil then
    raise Exception.CreateFmt('Repeater data source "%s" not found', [R.DataSource]);
  Connector := nil;
  if R.Document <> nil then
    Connector := DocumentConnector(R.Document, True);
  if not (Connector is TDatabaseServiceConnector) then
    raise Exception.CreateFmt('Repeater data source "%s" is not in a database', [R.DataSource]);
  Limit := DocumentPageSizeLimit;
  if R.MaxRepeats >= 1 then
    Limit := R.MaxRepeats;
  Columns := TStringList.Create;
  Parameters := TStringList.Create;
  try
    for I := 0 to Table.FieldCount - 1 do
      Columns.Add(Table.Fields[I].Name + '=' + Table.Fields[I].SQLName);
    SQL := 'SELECT * FROM ' + TDatabaseServiceConnector(Connector).QuoteIdentifier(Table.SQLName);
    if (Trim(R.SQLFilter) <> '') and CheckSQLFilter(R.SQLFilter, Columns, '"', '"', Filter, Parameters) then
      SQL := SQL + ' WHERE ' + Filter;
    Connection := TDatabaseServiceConnection(Connector.CreateConnection);
    try
      Recordset := CreateLevelRecordset(Connection, SQL, Table.Name, Parameters);
      try
        Recordset.Open;
        while not Recordset.Eof and (Rows.Count < Limit) do
        begin
          Row := TRowValues.Create;
          Rows.Add(Row);
          for I := 0 to Table.FieldCount - 1 do
          begin
            Field := Recordset.FindField(Table.Fields[I].SQLName);
            if Field = nil then
              Continue;
            Row.Values.Add(Table.Fields[I].Name + '=' + Field.AsString);
            Row.Values.Add(Table.Fields[I].SQLName + '=' + Field.AsString);
          end;
          Recordset.Next;
        end;
      finally
        Recordset.Free;
      end;
    finally
      Connection.Free;
    end;
  finally
    Parameters.Free;
    Columns.Free;
  end;
end;

{ The current main row of a document rendered by its generator. }
procedure CurrentRecordFields(Document: TWebDocument; Fields: TStrings);
var
  R: TAnyDBRecordset;
  Table: TDBTableInfo;
  Info: TDBFieldInfo;
  Field: TAnyDBField;
  I: Integer;
  Value: string;
begin
  if not (Document.Generator is TWebDocumentGenerator) then
    Exit;
  R := TWebDocumentGenerator(Document.Generator).Recordset(MainLevel);
  if (R = nil) or R.Eof then
    Exit;
  Table := Catalog.FindTable(Document.DataSource);
  for I := 0 to R.FieldCount - 1 do
  begin
    Field := R.Fields[I];
    Info := nil;
    if Table <> nil then
      Info := Table.FindFieldBySQLName(Field.Name);
    if (Info <> nil) and (Info.DataType >= FieldKindBlobFirst) and (Info.DataType <= FieldKindBlobLast) then
    begin
      Field.GetBlobURL(Info, False, Value, False);
      Fields.Add(Field.Name + '=' + #1 + Value);
      Continue;
    end;
    Value := Field.AsString;
    if (Value = '') and Field.IsNumeric then
      Value := '0';
    Fields.Add(Field.Name + '=' + Value);
  end;
end;

procedure LogLine(const Text: string);
begin
  Log(Text);
end;

initialization
  BoundFieldKind := @CatalogFieldKind;
  BoundBlobAddress := @FieldBlobAddress;
  ComboLookupHook := @LoadLookupRows;
  RepeaterRowsHook := @LoadRepeaterRows;
  RecordFieldsHook := @CurrentRecordFields;
  StdControlLog := @LogLine;

end.
