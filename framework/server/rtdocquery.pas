{ The SQL texts a document reads its data with, one per band level, and the
  check that turns a filter condition from outside into SQL whose names are
  the data source's columns and whose literals are parameters.

  Pure functions over their inputs; any thread. }
unit rtdocquery;

{$mode objfpc}{$H+}
{ On the path of every served page: compiled optimised. }
{$OPTIMIZATION ON}

interface

uses
  Classes, SysUtils;

const
  { Capability bits of a connector that matter here. }
  capTakesSQL = 2;
  capCountFunction = 8;
  MainLevel = 12;
  EditableLevel = 13;
  { Prefix of the parameters a checked filter binds its literals to. }
  FilterParameterPrefix = 'BRVF';

type
  TSourceKind = (skNone, skTable, skQuery);

  TSourceField = record
    Name: string;
    SQLName: string;
    DataType: Integer;
    IsLookup: Boolean;
    { The lookup table as the field names it, its SQL name, and the SQL names
      of its key and display fields; empty when missing. }
    LookupTable: string;
    LookupTableSQLName: string;
    LookupKeySQLName: string;
    LookupDisplaySQLName: string;
  end;

  TDocumentGroupInfo = record
    Expression: string;
    SortOrder: Integer;
  end;

  { What the level texts are built from. }
  TLevelQueryInput = record
    Kind: TSourceKind;
    DataSource: string;
    TableSQLName: string;
    QuerySQL: string;
    Fields: array of TSourceField;
    Groups: array[0..9] of TDocumentGroupInfo;
    { Lines name=expression. }
    Aggregates: TStrings;
    HasConnector: Boolean;
    Capabilities: Integer;
    LeftQuote, RightQuote: string;
    { Band kinds present in the document. }
    BandPresent: array[0..25] of Boolean;
    HasRecord: Boolean;
    { The checked filter condition, empty for none. }
    Filter: string;
  end;

  { A filter condition that passed the check: SQL text and the values of its
    parameters (name=value lines, in order). }
  TCheckedFilter = record
    SQL: string;
    Parameters: TStringList;
  end;

function QuoteName(const Input: TLevelQueryInput; const Name: string): string;
function GroupLevelOfKind(Kind: Integer): Integer;
{ The text of a level, empty when the level needs none. }
function BuildLevelSQL(const Input: TLevelQueryInput; Level: Integer): string;
{ Checks a filter condition from outside: column names of Columns (matched
  ignoring case, written quoted with their SQL names, given as Name=SQLName
  lines), numeric and string literals (bound as parameters), comparisons,
  AND, OR, NOT, LIKE, BETWEEN, IN, IS [NOT] NULL and parentheses. Anything
  else fails. Parameters receives the literals as name=value lines. }
function CheckSQLFilter(const Text: string; Columns: TStrings; const LeftQuote, RightQuote: string;
  out SQL: string; Parameters: TStrings): Boolean;
{ Checks a group or aggregate expression of the catalog: a column, a literal
  or one of Sum, Avg, Min, Max, Count over a column or "*". }
function CheckCatalogExpression(const Text: string; Columns: TStrings): Boolean;

implementation

function IsNameChar(C: Char): Boolean;
begin
  Result := C in ['A'..'Z', 'a'..'z', '0'..'9', '_'];
end;

function QuoteName(const Input: TLevelQueryInput; const Name: string): string;
var
  I: Integer;
begin
  if (Input.LeftQuote <> '') and (Input.RightQuote <> '') then
    Exit(Input.LeftQuote + StringReplace(Name, Input.RightQuote, Input.RightQuote + Input.RightQuote,
      [rfReplaceAll]) + Input.RightQuote);
  Result := Name;
  for I := 1 to Length(Result) do
    if not IsNameChar(Result[I]) then
      Result[I] := '_';
end;

function GroupLevelOfKind(Kind: Integer): Integer;
begin
  if (Kind >= 14) and (Kind <= 23) then
    Result := Kind - 14
  else
    Result := 0;
end;

function TrimList(const Text: string): string;
begin
  Result := TrimRight(Text);
  if (Result <> '') and (Result[Length(Result)] = ',') then
    Delete(Result, Length(Result), 1);
end;

function SourceText(const Input: TLevelQueryInput): string;
var
  I: Integer;
  F: TSourceField;
  HasLookup: Boolean;
  QT, Col: string;
begin
  case Input.Kind of
    skNone: Exit('');
    skQuery: Exit('(' + Input.QuerySQL + ') ' + QuoteName(Input, 'DerivedTableAlias'));
    skTable: ;
  end;
  QT := QuoteName(Input, Input.TableSQLName);
  HasLookup := False;
  for I := 0 to High(Input.Fields) do
    if Input.Fields[I].IsLookup then
      HasLookup := True;
  if not HasLookup then
    Exit(QT);
  Result := '(SELECT ';
  for I := 0 to High(Input.Fields) do
  begin
    F := Input.Fields[I];
    Col := QT + '.' + QuoteName(Input, F.SQLName);
    if not F.IsLookup then
      Result := Result + Col + ', '
    else if (F.LookupTableSQLName <> '') and (F.LookupDisplaySQLName <> '') then
    begin
      if (F.DataType = 26) or (F.DataType = 27) then
        Col := 'GUIDToString(' + Col + ')';
      Result := Result + Col + ' || '':'' || ' + QuoteName(Input, F.LookupTableSQLName) + '.' +
        QuoteName(Input, F.LookupDisplaySQLName) + ' AS ' + QuoteName(Input, F.SQLName) + ', ';
    end;
  end;
  Result := TrimList(Result) + ' FROM ' + QT;
  for I := 0 to High(Input.Fields) do
  begin
    F := Input.Fields[I];
    if F.IsLookup and (F.LookupTableSQLName <> '') then
      Result := Result + ' LEFT JOIN ' + QuoteName(Input, F.LookupTable) + ' ON ' + QT + '.' +
        QuoteName(Input, F.SQLName) + ' = ' + QuoteName(Input, F.LookupTableSQLName) + '.' +
        QuoteName(Input, F.LookupKeySQLName);
  end;
  Result := Result + ')';
end;

function OrderList(const Input: TLevelQueryInput; LowKind: Integer): string;
var
  K: Integer;
  G: TDocumentGroupInfo;
begin
  Result := '';
  for K := 23 downto LowKind do
  begin
    G := Input.Groups[GroupLevelOfKind(K)];
    if G.Expression = '' then
      Continue;
    if G.SortOrder = 1 then
      Result := Result + G.Expression + ' DESC, '
    else
      Result := Result + G.Expression + ', ';
  end;
end;

function BuildLevelSQL(const Input: TLevelQueryInput; Level: Integer): string;
var
  S, Order, GroupBy, Name, Expr: string;
  I, K: Integer;
  G: TDocumentGroupInfo;
begin
  Result := '';
  if not Input.HasConnector or ((Input.Capabilities and capTakesSQL) = 0) then
  begin
    if Level = MainLevel then
      Result := Input.DataSource;
    Exit;
  end;
  S := SourceText(Input);
  if S = '' then
    Exit;
  if Level = MainLevel then
  begin
    Order := OrderList(Input, 14);
    if Order <> '' then
      Result := 'SELECT * FROM ' + S + ' ORDER BY ' + TrimList(Order)
    else if Input.Kind = skQuery then
      Result := Input.QuerySQL
    else
      Result := 'SELECT * FROM ' + S;
    if Input.Filter <> '' then
      Result := 'SELECT * FROM (' + Result + ') X WHERE ' + Input.Filter;
    Exit;
  end;
  if (Level < 0) or (Level > 25) or not Input.BandPresent[Level] or not Input.HasRecord then
    Exit;
  Result := 'SELECT ';
  if Input.Aggregates <> nil then
    for I := 0 to Input.Aggregates.Count - 1 do
    begin
      Name := Input.Aggregates.Names[I];
      Expr := Input.Aggregates.ValueFromIndex[I];
      if Name <> '' then
        Result := Result + Expr + ' AS ' + QuoteName(Input, Name) + ', ';
    end;
  if (Input.Capabilities and capCountFunction) <> 0 then
    Result := Result + 'Count(' + Input.Groups[GroupLevelOfKind(Level)].Expression + ') AS ' +
      QuoteName(Input, 'GroupCnt' + IntToStr(Level - 14)) + ', '
  else
    Result := Result + 'Sum(1)  AS ' + QuoteName(Input, 'GroupCnt' + IntToStr(Level - 14)) + ', ';
  GroupBy := '';
  for K := 23 downto Level do
  begin
    G := Input.Groups[GroupLevelOfKind(K)];
    if G.Expression = '' then
      Continue;
    Result := Result + G.Expression + ' AS ' + QuoteName(Input, 'GroupID' + IntToStr(K - 14)) + ', ';
    GroupBy := GroupBy + G.Expression + ', ';
  end;
  Result := TrimList(Result) + ' FROM ' + S + ' ';
  { The filter picks rows before they are grouped, so that the groups
    count the details the main level shows. }
  if (GroupBy <> '') and (Input.Filter <> '') then
    Result := Result + 'WHERE ' + Input.Filter + ' ';
  if GroupBy <> '' then
    Result := Result + 'GROUP BY ' + TrimList(GroupBy) + ' ';
  Order := OrderList(Input, Level);
  if Order <> '' then
    Result := Result + ' ORDER BY ' + TrimList(Order);
end;

{ The filter check. }

type
  TTokenKind = (tkEnd, tkName, tkQuotedName, tkNumber, tkString, tkSymbol, tkBad);

  TFilterParser = class(TObject)
  private
    FText: string;
    FPos: Integer;
    FKind: TTokenKind;
    FToken: string;
    FColumns: TStrings;
    FLeftQuote, FRightQuote: string;
    FParameters: TStrings;
    FOut: string;
    FDepth: Integer;
    procedure Next;
    function IsWord(const W: string): Boolean;
    function IsSymbol(const S: string): Boolean;
    function Operand(out Text: string): Boolean;
    function Predicate: Boolean;
    function NotExpr: Boolean;
    function AndExpr: Boolean;
    function OrExpr: Boolean;
    function ColumnSQL(const Name: string; out Text: string): Boolean;
    function AddParameter(const Value: string): string;
  public
    constructor Create(const AText: string; AColumns: TStrings; const ALeft, ARight: string;
      AParameters: TStrings);
    function Parse(out SQL: string): Boolean;
    function ParseCatalogExpression: Boolean;
  end;

const
  MaxFilterDepth = 64;

constructor TFilterParser.Create(const AText: string; AColumns: TStrings; const ALeft, ARight: string;
  AParameters: TStrings);
begin
  inherited Create;
  FText := AText;
  FPos := 1;
  FColumns := AColumns;
  FLeftQuote := ALeft;
  FRightQuote := ARight;
  FParameters := AParameters;
  Next;
end;

procedure TFilterParser.Next;
var
  Start: Integer;
  C: Char;
begin
  while (FPos <= Length(FText)) and (FText[FPos] in [' ', #9, #10, #13]) do
    Inc(FPos);
  FToken := '';
  if FPos > Length(FText) then
  begin
    FKind := tkEnd;
    Exit;
  end;
  C := FText[FPos];
  Start := FPos;
  if C in ['A'..'Z', 'a'..'z', '_'] then
  begin
    while (FPos <= Length(FText)) and (FText[FPos] in ['A'..'Z', 'a'..'z', '0'..'9', '_', '$']) do
      Inc(FPos);
    FKind := tkName;
    FToken := Copy(FText, Start, FPos - Start);
  end
  else if C in ['0'..'9'] then
  begin
    while (FPos <= Length(FText)) and (FText[FPos] in ['0'..'9']) do
      Inc(FPos);
    if (FPos <= Length(FText)) and (FText[FPos] = '.') then
    begin
      Inc(FPos);
      while (FPos <= Length(FText)) and (FText[FPos] in ['0'..'9']) do
        Inc(FPos);
    end;
    if (FPos <= Length(FText)) and (FText[FPos] in ['E', 'e']) then
    begin
      Inc(FPos);
      if (FPos <= Length(FText)) and (FText[FPos] in ['+', '-']) then
        Inc(FPos);
      if (FPos > Length(FText)) or not (FText[FPos] in ['0'..'9']) then
      begin
        FKind := tkBad;
        Exit;
      end;
      while (FPos <= Length(FText)) and (FText[FPos] in ['0'..'9']) do
        Inc(FPos);
    end;
    FKind := tkNumber;
    FToken := Copy(FText, Start, FPos - Start);
    { A number runs straight into a name: not a literal. }
    if (FPos <= Length(FText)) and (FText[FPos] in ['A'..'Z', 'a'..'z', '_', '$']) then
      FKind := tkBad;
  end
  else if (C = '''') or (C = '"') then
  begin
    Inc(FPos);
    FKind := tkBad;
    while FPos <= Length(FText) do
    begin
      if FText[FPos] = C then
      begin
        if (FPos < Length(FText)) and (FText[FPos + 1] = C) then
        begin
          FToken := FToken + C;
          Inc(FPos, 2);
          Continue;
        end;
        Inc(FPos);
        if C = '''' then
          FKind := tkString
        else
          FKind := tkQuotedName;
        Break;
      end;
      FToken := FToken + FText[FPos];
      Inc(FPos);
    end;
  end
  else
  begin
    FKind := tkSymbol;
    if (FPos < Length(FText)) and ((Copy(FText, FPos, 2) = '<>') or (Copy(FText, FPos, 2) = '<=') or
      (Copy(FText, FPos, 2) = '>=') or (Copy(FText, FPos, 2) = '!=')) then
    begin
      FToken := Copy(FText, FPos, 2);
      Inc(FPos, 2);
    end
    else if C in ['=', '<', '>', '(', ')', ',', '-'] then
    begin
      FToken := C;
      Inc(FPos);
    end
    else
      FKind := tkBad;
  end;
end;

function TFilterParser.IsWord(const W: string): Boolean;
begin
  Result := (FKind = tkName) and SameText(FToken, W);
end;

function TFilterParser.IsSymbol(const S: string): Boolean;
begin
  Result := (FKind = tkSymbol) and (FToken = S);
end;

function TFilterParser.ColumnSQL(const Name: string; out Text: string): Boolean;
var
  I: Integer;
  SQLName: string;
begin
  for I := 0 to FColumns.Count - 1 do
    if SameText(FColumns.Names[I], Name) or SameText(FColumns.ValueFromIndex[I], Name) or
      ((FColumns.Names[I] = '') and SameText(FColumns[I], Name)) then
    begin
      SQLName := FColumns.ValueFromIndex[I];
      if FColumns.Names[I] = '' then
        SQLName := FColumns[I];
      if (FLeftQuote <> '') and (FRightQuote <> '') then
        Text := FLeftQuote + StringReplace(SQLName, FRightQuote, FRightQuote + FRightQuote,
          [rfReplaceAll]) + FRightQuote
      else
        Text := SQLName;
      Exit(True);
    end;
  Result := False;
end;

function TFilterParser.AddParameter(const Value: string): string;
begin
  if FParameters = nil then
    Exit('?');
  Result := FilterParameterPrefix + IntToStr(FParameters.Count + 1);
  FParameters.Add(Result + '=' + Value);
  Result := ':' + Result;
end;

function TFilterParser.Operand(out Text: string): Boolean;
var
  Negative: Boolean;
begin
  Result := False;
  Text := '';
  Negative := IsSymbol('-');
  if Negative then
    Next;
  case FKind of
    tkNumber:
      begin
        if Negative then
          Text := AddParameter('-' + FToken)
        else
          Text := AddParameter(FToken);
        Next;
        Exit(True);
      end;
    tkString:
      begin
        if Negative then
          Exit;
        Text := AddParameter(FToken);
        Next;
        Exit(True);
      end;
    tkName, tkQuotedName:
      begin
        if Negative or not ColumnSQL(FToken, Text) then
          Exit;
        Next;
        Exit(True);
      end;
    tkEnd, tkSymbol, tkBad: Exit;
  end;
end;

function TFilterParser.Predicate: Boolean;
var
  Left, Right, High_, Item: string;
  Negated: Boolean;
begin
  Result := False;
  if IsSymbol('(') then
  begin
    Inc(FDepth);
    if FDepth > MaxFilterDepth then
      Exit;
    Next;
    FOut := FOut + '(';
    if not OrExpr or not IsSymbol(')') then
      Exit;
    Next;
    FOut := FOut + ')';
    Dec(FDepth);
    Exit(True);
  end;
  if not Operand(Left) then
    Exit;
  if IsWord('IS') then
  begin
    Next;
    Negated := IsWord('NOT');
    if Negated then
      Next;
    if not IsWord('NULL') then
      Exit;
    Next;
    if Negated then
      FOut := FOut + Left + ' IS NOT NULL'
    else
      FOut := FOut + Left + ' IS NULL';
    Exit(True);
  end;
  if (FKind = tkSymbol) and ((FToken = '=') or (FToken = '<>') or (FToken = '!=') or (FToken = '<') or
    (FToken = '<=') or (FToken = '>') or (FToken = '>=')) then
  begin
    Item := FToken;
    if Item = '!=' then
      Item := '<>';
    Next;
    if not Operand(Right) then
      Exit;
    FOut := FOut + Left + ' ' + Item + ' ' + Right;
    Exit(True);
  end;
  Negated := IsWord('NOT');
  if Negated then
    Next;
  if Negated then
    Left := Left + ' NOT';
  if IsWord('LIKE') then
  begin
    Next;
    if not Operand(Right) then
      Exit;
    FOut := FOut + Left + ' LIKE ' + Right;
    Exit(True);
  end;
  if IsWord('BETWEEN') then
  begin
    Next;
    if not Operand(Right) or not IsWord('AND') then
      Exit;
    Next;
    if not Operand(High_) then
      Exit;
    FOut := FOut + Left + ' BETWEEN ' + Right + ' AND ' + High_;
    Exit(True);
  end;
  if IsWord('IN') then
  begin
    Next;
    if not IsSymbol('(') then
      Exit;
    Next;
    Right := '';
    repeat
      if not Operand(Item) then
        Exit;
      if Right <> '' then
        Right := Right + ', ';
      Right := Right + Item;
      if not IsSymbol(',') then
        Break;
      Next;
    until False;
    if not IsSymbol(')') then
      Exit;
    Next;
    FOut := FOut + Left + ' IN (' + Right + ')';
    Exit(True);
  end;
end;

function TFilterParser.NotExpr: Boolean;
begin
  if IsWord('NOT') then
  begin
    Inc(FDepth);
    if FDepth > MaxFilterDepth then
      Exit(False);
    Next;
    FOut := FOut + 'NOT ';
    Result := NotExpr();
    Dec(FDepth);
    Exit;
  end;
  Result := Predicate;
end;

function TFilterParser.AndExpr: Boolean;
begin
  if not NotExpr then
    Exit(False);
  while IsWord('AND') do
  begin
    Next;
    FOut := FOut + ' AND ';
    if not NotExpr then
      Exit(False);
  end;
  Result := True;
end;

function TFilterParser.OrExpr: Boolean;
begin
  if not AndExpr then
    Exit(False);
  while IsWord('OR') do
  begin
    Next;
    FOut := FOut + ' OR ';
    if not AndExpr then
      Exit(False);
  end;
  Result := True;
end;

function TFilterParser.Parse(out SQL: string): Boolean;
begin
  FOut := '';
  SQL := '';
  Result := OrExpr and (FKind = tkEnd);
  if Result then
    SQL := FOut;
end;

function TFilterParser.ParseCatalogExpression: Boolean;
var
  Text: string;
begin
  if (FKind = tkName) and (SameText(FToken, 'Sum') or SameText(FToken, 'Avg') or SameText(FToken, 'Min') or
    SameText(FToken, 'Max') or SameText(FToken, 'Count')) and (FPos <= Length(FText)) then
  begin
    Next;
    if not IsSymbol('(') then
      Exit(False);
    Next;
    if (FKind = tkBad) and (FToken = '') and (Copy(FText, FPos, 1) = '*') then
    begin
      Inc(FPos);
      Next;
    end
    else if not Operand(Text) then
      Exit(False);
    if not IsSymbol(')') then
      Exit(False);
    Next;
    Exit(FKind = tkEnd);
  end;
  Result := Operand(Text) and (FKind = tkEnd);
end;

function CheckSQLFilter(const Text: string; Columns: TStrings; const LeftQuote, RightQuote: string;
  out SQL: string; Parameters: TStrings): Boolean;
var
  P: TFilterParser;
  Params: TStringList;
begin
  SQL := '';
  Params := TStringList.Create;
  P := TFilterParser.Create(Text, Columns, LeftQuote, RightQuote, Params);
  try
    Result := (Trim(Text) <> '') and P.Parse(SQL);
    if Result and (Parameters <> nil) then
      Parameters.AddStrings(Params);
  finally
    P.Free;
    Params.Free;
  end;
end;

function CheckCatalogExpression(const Text: string; Columns: TStrings): Boolean;
var
  P: TFilterParser;
  Params: TStringList;
begin
  { Most groups and aggregates are empty: no parser for them. }
  if Trim(Text) = '' then
    Exit(False);
  Params := TStringList.Create;
  P := TFilterParser.Create(Text, Columns, '', '', Params);
  try
    Result := P.ParseCatalogExpression;
  finally
    P.Free;
    Params.Free;
  end;
end;

end.
