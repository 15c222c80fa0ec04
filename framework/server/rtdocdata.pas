{ A document's record sets: a level's text opened with its filter's
  parameters bound, the rows a document counts and the field values its
  controls show. One request thread. }
unit rtdocdata;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, rtconnectors, rtcontrols;

type
  { The main record set as the document counts it. The record count comes
    from a count over the same text, so the rows are not read for it;
    once the record set has been read to its end, from its rows. }
  TRecordsetRows = class(TDocumentRows)
  private
    FRecordset: TAnyDBRecordset;
    FSQL: string;
    FParameters: TStrings;
  public
    constructor Create(ARecordset: TAnyDBRecordset; const ASQL: string; AParameters: TStrings);
    function RecordCount: Integer; override;
    procedure First; override;
    procedure Next; override;
    function Eof: Boolean; override;
    property Recordset: TAnyDBRecordset read FRecordset;
  end;

  { The current row's values by field name. }
  TRecordsetValues = class(TFieldValues)
  private
    FRecordset: TAnyDBRecordset;
  public
    constructor Create(ARecordset: TAnyDBRecordset);
    function FindValue(const FieldName: string; out Value: string): Boolean; override;
  end;

{ Creates a record set on a level's text and binds the parameters (name=value
  lines) the text names; it only reads (see SetReadingOnly). The caller opens
  and frees it. }
function CreateLevelRecordset(Connection: TDatabaseServiceConnection; const SQL, SourceName: string;
  Parameters: TStrings): TAnyDBRecordset;

implementation

function CreateLevelRecordset(Connection: TDatabaseServiceConnection; const SQL, SourceName: string;
  Parameters: TStrings): TAnyDBRecordset;
var
  I: Integer;
begin
  Result := Connection.CreateRecordset(SQL, SourceName, False, 0);
  try
    Result.SetReadingOnly(True);
    if Parameters <> nil then
      for I := 0 to Parameters.Count - 1 do
        if Pos(':' + Parameters.Names[I], SQL) > 0 then
          Result.ParamByName(Parameters.Names[I]).AsString := Parameters.ValueFromIndex[I];
  except
    Result.Free;
    raise;
  end;
end;

constructor TRecordsetRows.Create(ARecordset: TAnyDBRecordset; const ASQL: string; AParameters: TStrings);
begin
  inherited Create;
  FRecordset := ARecordset;
  FSQL := ASQL;
  FParameters := AParameters;
end;

function TRecordsetRows.RecordCount: Integer;
var
  R: TAnyDBRecordset;
begin
  { A cursor read to its end has counted the rows of the same text: a
    document showing every row asks for the count after drawing them. }
  if FRecordset.Active and FRecordset.Eof and (FRecordset.RowNumber >= 0) then
    Exit(FRecordset.RowNumber);
  R := CreateLevelRecordset(FRecordset.Connection, 'SELECT COUNT(*) FROM (' + FSQL + ') C', 'count',
    FParameters);
  try
    R.Open;
    if R.Eof then
      Exit(0);
    Result := StrToIntDef(R.Fields[0].AsString, 0);
  finally
    R.Free;
  end;
end;

procedure TRecordsetRows.First;
begin
  if FRecordset.Active then
    FRecordset.Close;
  FRecordset.Open;
end;

procedure TRecordsetRows.Next;
begin
  FRecordset.Next;
end;

function TRecordsetRows.Eof: Boolean;
begin
  Result := FRecordset.Eof;
end;

constructor TRecordsetValues.Create(ARecordset: TAnyDBRecordset);
begin
  inherited Create;
  FRecordset := ARecordset;
end;

function TRecordsetValues.FindValue(const FieldName: string; out Value: string): Boolean;
var
  Field: TAnyDBField;
begin
  Value := '';
  Field := FRecordset.FindField(FieldName);
  Result := Field <> nil;
  if Result then
    Value := Field.AsString;
end;

end.
