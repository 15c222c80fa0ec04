{ Documents bound to the application catalog: the connector a document
  reads through, the columns a filter from outside may name, and the texts
  of its band levels built from the catalog's table and document records.
  Catalog records are only read; any request thread. }
unit rtdocument;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, rtcatalog, rtconnectors, rtdatabase, rtcontrols, rtdocquery;

{ The document's connector: its catalog record's, else the catalog's default
  connector when allowed; nil for none. }
function DocumentConnector(Document: TWebDocument; AllowDefault: Boolean): TServiceConnector;
{ What the level texts of a document are built from. Group and aggregate
  expressions of the catalog that are not plain columns, literals or
  aggregates of them are left out. }
procedure DocumentQueryInput(Document: TWebDocument; out Input: TLevelQueryInput; Aggregates: TStrings);
{ The text of a band level, empty when the level needs none. }
function DocumentLevelSQL(Document: TWebDocument; Level: Integer): string;
procedure CatalogFilterColumns(Document: TWebDocument; Columns: TStrings);

implementation

function DocumentConnector(Document: TWebDocument; AllowDefault: Boolean): TServiceConnector;
var
  Data: TWebDocumentData;
begin
  Result := nil;
  Data := Catalog.FindDocument(Document.DocumentName);
  if Data = nil then
  begin
    if AllowDefault then
      Result := Catalog.DefaultConnector;
    Exit;
  end;
  if Data.DataConnectorID <> '' then
    Result := Catalog.FindConnector(Data.DataConnectorID)
  else
    Result := Catalog.DefaultConnector;
end;

procedure CatalogFilterColumns(Document: TWebDocument; Columns: TStrings);
var
  Table: TDBTableInfo;
  I: Integer;
begin
  Table := Catalog.FindTable(Document.DataSource);
  if Table = nil then
    Exit;
  for I := 0 to Table.FieldCount - 1 do
    Columns.Add(Table.Fields[I].Name + '=' + Table.Fields[I].SQLName);
end;

procedure DocumentQueryInput(Document: TWebDocument; out Input: TLevelQueryInput; Aggregates: TStrings);
var
  Table: TDBTableInfo;
  Data: TWebDocumentData;
  Connector: TServiceConnector;
  Columns: TStringList;
  I, P: Integer;
  Quoted: string;
begin
  Input := Default(TLevelQueryInput);
  Input.DataSource := Document.DataSource;
  Connector := DocumentConnector(Document, True);
  Input.HasConnector := Connector <> nil;
  if Connector is TDatabaseServiceConnector then
  begin
    Input.Capabilities := TDatabaseServiceConnector(Connector).GetCapabilities;
    Quoted := TDatabaseServiceConnector(Connector).QuoteIdentifier('X');
    P := Pos('X', Quoted);
    Input.LeftQuote := Copy(Quoted, 1, P - 1);
    Input.RightQuote := Copy(Quoted, P + 1, MaxInt);
  end;
  Table := Catalog.FindTable(Document.DataSource);
  if Table <> nil then
  begin
    Input.Kind := skTable;
    Input.TableSQLName := Table.SQLName;
    SetLength(Input.Fields, Table.FieldCount);
    for I := 0 to Table.FieldCount - 1 do
    begin
      Input.Fields[I].Name := Table.Fields[I].Name;
      Input.Fields[I].SQLName := Table.Fields[I].SQLName;
    end;
  end;
  for I := 0 to 25 do
    Input.BandPresent[I] := Document.Bands[I] <> nil;
  Input.Filter := Document.SQLFilter;
  Data := Catalog.FindDocument(Document.DocumentName);
  Input.HasRecord := Data <> nil;
  if Data = nil then
    Exit;
  Columns := TStringList.Create;
  try
    CatalogFilterColumns(Document, Columns);
    for I := 0 to 9 do
      if CheckCatalogExpression(Data.Groups[I].FieldExpression, Columns) then
      begin
        Input.Groups[I].Expression := Data.Groups[I].FieldExpression;
        Input.Groups[I].SortOrder := Data.Groups[I].SortOrder;
      end;
    if Aggregates <> nil then
    begin
      for I := 0 to Data.Expressions1.Count - 1 do
        if CheckCatalogExpression(Data.Expressions1.ValueFromIndex[I], Columns) then
          Aggregates.Add(Data.Expressions1[I]);
      Input.Aggregates := Aggregates;
    end;
  finally
    Columns.Free;
  end;
end;

function DocumentLevelSQL(Document: TWebDocument; Level: Integer): string;
var
  Input: TLevelQueryInput;
  Aggregates: TStringList;
begin
  Aggregates := TStringList.Create;
  try
    DocumentQueryInput(Document, Input, Aggregates);
    Result := BuildLevelSQL(Input, Level);
  finally
    Aggregates.Free;
  end;
end;

initialization
  DocumentColumnsHook := @CatalogFilterColumns;

end.
