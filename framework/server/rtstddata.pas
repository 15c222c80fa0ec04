{ The standard controls' data, from the catalog and the databases: the
  field kind of a bound control, the blob address of its field, and the
  rows of a combo box's lookup. Naming the unit connects them. }
unit rtstddata;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, rtcontrols, rtcontrolsstd;

{ The rows of a lookup's table, at most MaxRecords values when that is 0 or
  more. Raises when the data source is missing or not a database; rows read
  before a failure stay in the lists. }
procedure LoadLookupRows(Combo: ComboBox; Values, Texts: TStrings; MaxRecords: Integer);

implementation

uses
  rtconnectors, rtdatabase, rtcatalog, rtdocument, rtdocdata, rtlog;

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

procedure LogLine(const Text: string);
begin
  Log(Text);
end;

initialization
  BoundFieldKind := @CatalogFieldKind;
  BoundBlobAddress := @FieldBlobAddress;
  ComboLookupHook := @LoadLookupRows;
  StdControlLog := @LogLine;

end.
