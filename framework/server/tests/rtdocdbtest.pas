{ The level texts of documents run on Firebird: an embedded database made
  with isql-fb from tests/data/orders.sql, each generated text compared with
  the rows of a hand-written statement.

  rtdocdbtest <scratch folder> <engine folder> <orders.sql> <orders.Bvr> }
program rtdocdbtest;

{$mode objfpc}{$H+}

uses
  cthreads, Classes, SysUtils, rtdbfixture, StrUtils, ctypes, rtapi, rtos, rtcatalog, rtconnectors, rtdatabase, rtconnectorsibo, rtcontrols,
  rtdocquery, rtdocdata, rtdocument, rtcontrolsstd, rtlanguages, rthttp, rtserver, rtdocform, rtdocreport, rtformgen, rtpdfcanvas, rtreportgen, Variants;

type
  { A request as a host gives it: only its address and query. }
  TFakeBinding = class(THostBinding)
  public
    URL, Query: string;
    function GetServerVariable(const Name: string): string; override;
    procedure SendHeaders(Headers: TStrings); override;
    procedure WriteClient(Data: Pointer; Count: Int64); override;
    procedure SetLogData(const Text: string); override;
    function GetMethod: string; override;
    function GetURL: string; override;
    function GetQueryString: string; override;
  end;

type
  { Shaped as generated document classes are: the constructor loads the
    instance, InitializeControls takes a control, the defaults and the
    grouping come from the hooks. }
  TTestForm = class(Form)
  public
    Amount: TWebControl;
    constructor Create(AHttpServer: THttpServer; ADocumentName: string; ATemplateFile: string;
      ACapabilities: string); override;
    procedure InitializeControls; override;
    procedure SetupDefaultParameters; override;
  end;

  TTestReport = class(Report)
  public
    Grouped: string;
    constructor Create(AHttpServer: THttpServer; ADocumentName: string; ATemplateFile: string;
      ACapabilities: string); override;
    procedure SetGroupingInfo(ABand: TAbstractWebBand); override;
  end;

constructor TTestForm.Create(AHttpServer: THttpServer; ADocumentName: string; ATemplateFile: string;
  ACapabilities: string);
begin
  inherited Create(AHttpServer, ADocumentName, ATemplateFile, ACapabilities);
  DocumentProcName := 'TTestForm';
  try
    Load(TemplateFile);
  except
  end;
end;

procedure TTestForm.InitializeControls;
begin
  Amount := GetControlByName('Amount');
end;

procedure TTestForm.SetupDefaultParameters;
begin
  DefaultParameters.Add('ViewMode=vmSingle');
  DefaultParameters.Add('Customer=it''s');
end;

constructor TTestReport.Create(AHttpServer: THttpServer; ADocumentName: string; ATemplateFile: string;
  ACapabilities: string);
begin
  inherited Create(AHttpServer, ADocumentName, ATemplateFile, ACapabilities);
  try
    Load(TemplateFile);
  except
  end;
end;

procedure TTestReport.SetGroupingInfo(ABand: TAbstractWebBand);
begin
  Grouped := Grouped + IntToStr(ABand.Kind) + ' ';
  case ABand.Kind of
    btGroupHeader1, btGroupFooter1:
      begin
        ABand.GroupID := 'REGION';
        ABand.SortOrder := 'DESC';
        if ABand.Kind = btGroupHeader1 then
          ABand.GroupKeepTogether := gktWholeGroup;
      end;
  end;
end;

function TFakeBinding.GetServerVariable(const Name: string): string;
begin
  Result := '';
end;

procedure TFakeBinding.SendHeaders(Headers: TStrings);
begin
end;

procedure TFakeBinding.WriteClient(Data: Pointer; Count: Int64);
begin
end;

procedure TFakeBinding.SetLogData(const Text: string);
begin
end;

function TFakeBinding.GetMethod: string;
begin
  Result := 'GET';
end;

function TFakeBinding.GetURL: string;
begin
  Result := URL;
end;

function TFakeBinding.GetQueryString: string;
begin
  Result := Query;
end;

var
  Failures: Integer = 0;
  Checks: Integer = 0;
  Scratch, EngineFolder, OrdersSQL, OrdersCatalog, Database: string;
  Connector: TIBOServiceConnector;
  Connection: TDatabaseServiceConnection;

procedure Fail(const Text: string);
begin
  WriteLn(StdErr, Text);
  Halt(2);
end;

procedure Check(Condition: Boolean; const What: string);
begin
  Inc(Checks);
  if not Condition then
  begin
    Inc(Failures);
    WriteLn('FAILED: ', What);
  end;
end;

procedure CheckEqual(const Actual, Expected, What: string);
begin
  Check(Actual = Expected, What + ': got "' + Actual + '", expected "' + Expected + '"');
end;

procedure MakeDatabase;
begin
  try
    Database := MakeOrdersDatabase(Scratch, OrdersSQL);
  except
    on E: Exception do
      Fail(E.Message);
  end;
end;

{ Every row as its values joined with "|", rows joined with LF, in the order
  read; the chosen columns only when Columns is given. }
function Rows(const SQL: string; Parameters: TStrings; const Columns: array of Integer): string;
var
  R: TAnyDBRecordset;
  I: Integer;
  Line: string;
begin
  Result := '';
  R := CreateLevelRecordset(Connection, SQL, 'q', Parameters);
  try
    R.Open;
    while not R.Eof do
    begin
      Line := '';
      if Length(Columns) = 0 then
        for I := 0 to R.FieldCount - 1 do
          Line := Line + R.Fields[I].AsString + '|'
      else
        for I := 0 to High(Columns) do
          Line := Line + R.Fields[Columns[I]].AsString + '|';
      Result := Result + Line + #10;
      R.Next;
    end;
  finally
    R.Free;
  end;
end;

function Sorted(const Text: string): string;
var
  L: TStringList;
begin
  L := TStringList.Create;
  try
    L.Text := Text;
    L.Sort;
    Result := L.Text;
  finally
    L.Free;
  end;
end;

function OrdersInput: TLevelQueryInput;
var
  I: Integer;
  Names: array[0..4] of string = ('ID', 'CUSTOMERID', 'REGION', 'AMOUNT', 'QUANTITY');
begin
  Result := Default(TLevelQueryInput);
  Result.Kind := skTable;
  Result.DataSource := 'Orders';
  Result.TableSQLName := 'ORDERS';
  Result.HasConnector := True;
  Result.Capabilities := Connector.GetCapabilities;
  Result.LeftQuote := '"';
  Result.RightQuote := '"';
  Result.HasRecord := True;
  SetLength(Result.Fields, 5);
  for I := 0 to 4 do
    Result.Fields[I].SQLName := Names[I];
  for I := 0 to 25 do
    Result.BandPresent[I] := False;
end;

function Columns: TStringList;
begin
  Result := TStringList.Create;
  Result.Add('Id=ID');
  Result.Add('Customer=CUSTOMERID');
  Result.Add('Region=REGION');
  Result.Add('Amount=AMOUNT');
  Result.Add('Quantity=QUANTITY');
end;

procedure CaseTableAndFilter;
var
  Q: TLevelQueryInput;
  Cols, Params: TStringList;
  Filter: string;
begin
  Q := OrdersInput;
  CheckEqual(Sorted(Rows(BuildLevelSQL(Q, MainLevel), nil, [])), Sorted(Rows('SELECT * FROM ORDERS', nil, [])),
    'table rows');
  Cols := Columns;
  Params := TStringList.Create;
  try
    Check(CheckSQLFilter('Amount > 100 AND (Region IN (''N'', ''E'') OR Region IS NULL) AND NOT Quantity BETWEEN 2 AND 3',
      Cols, '"', '"', Filter, Params), 'filter accepted');
    Q.Filter := Filter;
    CheckEqual(Sorted(Rows(BuildLevelSQL(Q, MainLevel), Params, [])),
      Sorted(Rows('SELECT * FROM ORDERS WHERE AMOUNT > 100 AND (REGION IN (''N'', ''E'') OR REGION IS NULL) ' +
      'AND NOT QUANTITY BETWEEN 2 AND 3', nil, [])), 'filtered rows');
    Check(Rows(BuildLevelSQL(Q, MainLevel), Params, []) <> '', 'filter leaves rows');

    { A literal that looks like SQL is a value: it finds only the row that
      holds it. }
    Params.Clear;
    Check(CheckSQLFilter('Region = ''x'''' OR ''''1''''=''''1''', Cols, '"', '"', Filter, Params), 'quoted literal');
    Q.Filter := Filter;
    CheckEqual(Rows(BuildLevelSQL(Q, MainLevel), Params, [0]),
      Rows('SELECT ID FROM ORDERS WHERE REGION = ''x'''' OR ''''1''''=''''1'' ORDER BY ID', nil, []),
      'hostile literal bound as a value');
    Params.Clear;
    Check(not CheckSQLFilter('1=1; DELETE FROM ORDERS', Cols, '"', '"', Filter, Params), 'statement refused');
    CheckEqual(Rows('SELECT COUNT(*) FROM ORDERS', nil, []), '45|' + #10, 'orders intact');
  finally
    Params.Free;
    Cols.Free;
  end;
end;

procedure CaseGroups;
var
  Q: TLevelQueryInput;
  Aggregates: TStringList;
begin
  Q := OrdersInput;
  Q.Groups[1].Expression := 'CUSTOMERID';
  Q.Groups[0].Expression := 'REGION';
  Q.Groups[0].SortOrder := 1;
  Q.BandPresent[15] := True;
  Q.BandPresent[14] := True;
  Aggregates := TStringList.Create;
  try
    Aggregates.Add('Total=Sum(AMOUNT)');
    Q.Aggregates := Aggregates;
    CheckEqual(Rows(BuildLevelSQL(Q, MainLevel), nil, [1, 2]),
      Rows('SELECT CUSTOMERID, REGION FROM ORDERS ORDER BY CUSTOMERID, REGION DESC', nil, []), 'group order');
    CheckEqual(Rows(BuildLevelSQL(Q, 15), nil, []),
      Rows('SELECT SUM(AMOUNT), COUNT(*), CUSTOMERID FROM ORDERS GROUP BY CUSTOMERID ORDER BY CUSTOMERID',
      nil, []), 'group level 1 counts');
    CheckEqual(Rows(BuildLevelSQL(Q, 14), nil, []),
      Rows('SELECT SUM(AMOUNT), COUNT(*), CUSTOMERID, REGION FROM ORDERS GROUP BY CUSTOMERID, REGION ' +
      'ORDER BY CUSTOMERID, REGION DESC', nil, []), 'group level 0 counts');
  finally
    Aggregates.Free;
  end;
end;

procedure CaseLookup;
var
  Q: TLevelQueryInput;
begin
  Q := OrdersInput;
  Q.Fields[1].IsLookup := True;
  Q.Fields[1].LookupTable := 'CUSTOMERS';
  Q.Fields[1].LookupTableSQLName := 'CUSTOMERS';
  Q.Fields[1].LookupKeySQLName := 'ID';
  Q.Fields[1].LookupDisplaySQLName := 'NAME';
  CheckEqual(Sorted(Rows(BuildLevelSQL(Q, MainLevel), nil, [])),
    Sorted(Rows('SELECT O.ID, O.CUSTOMERID || '':'' || C.NAME, O.REGION, O.AMOUNT, O.QUANTITY FROM ORDERS O ' +
    'LEFT JOIN CUSTOMERS C ON O.CUSTOMERID = C.ID', nil, [])), 'lookup rows');
  Check(Pos('2:O''Brien|', Rows(BuildLevelSQL(Q, MainLevel), nil, [])) > 0, 'lookup value is key and name');
end;

procedure CaseLastPage;
var
  Q: TLevelQueryInput;
  Doc: TWebDocument;
  R: TAnyDBRecordset;
  DocRows: TRecordsetRows;
  Request: TStringList;
  SQL: string;
begin
  Q := OrdersInput;
  SQL := BuildLevelSQL(Q, MainLevel);
  Doc := TWebDocument.CreateDocument('F', 'F.xml', 'JavaScript');
  Request := TStringList.Create;
  R := CreateLevelRecordset(Connection, SQL, 'Orders', nil);
  DocRows := TRecordsetRows.Create(R, SQL, nil);
  try
    Request.Add('StartingOffset=-1000');
    Request.Add('PageSize=10');
    Doc.TakeRequestValues(Request);
    Doc.ResolveStartingOffset(DocRows.RecordCount);
    Check(Doc.StartingOffset = 40, 'last page of 45 rows starts at 40, got ' + IntToStr(Doc.StartingOffset));
    Doc.MainRows := DocRows;
    Check(Doc.CountRecords = 45, 'count on the last page, got ' + IntToStr(Doc.CountRecords));
  finally
    DocRows.Free;
    R.Free;
    Request.Free;
    Doc.Free;
  end;
end;

{ A request's values reach the document; the document server's cache
  lifetime comes from the catalog record. }
procedure CaseRequest;
var
  Binding: TFakeBinding;
  Request: THttpRequest;
  Response: THttpResponse;
  Server: TWebDocumentServer;
  Values: TStringList;
begin
  Binding := TFakeBinding.Create;
  Values := TStringList.Create;
  try
    Binding.URL := '/OrdersForm';
    Binding.Query := 'cls=form&PageSize=5&PageSize=1000000&SQLFilter=Amount%20%3E%201&x%3Dy=1&StartingOffset=abc';
    Request := THttpRequest.Create(Binding);
    Response := THttpResponse.Create(Binding);
    Server := TWebDocumentServer.Create(Request, Response);
    try
      GetRequestValues(Request, Values);
      CheckEqual(Values.Values['PageSize'], '1000000', 'last value of a repeated parameter');
      Check(Values.IndexOfName('x') < 0, 'a name holding "=" is left out');
      Check(Server.GetCacheDuration = 0, 'no cache without a record');
      Server.ItemRecord := Catalog.FindDocument('OrdersForm');
      Server.ItemRecord.ServerCacheFreq := 43200;
      Check(Abs(Server.GetCacheDuration - 0.5) < 1e-9, 'cache lifetime in days');
    finally
      Server.Free;
      Response.Free;
      Request.Free;
    end;
  finally
    Values.Free;
    Binding.Free;
  end;
end;

{ An instance in a language of the catalog takes its controls' texts;
  bound controls keep theirs. }
procedure CaseLocalized(Template: TWebDocument);
var
  Doc: TWebDocument;
  Request: TStringList;
  Data: TLanguageData;
begin
  Data := Catalog.Languages.GetLanguageData('de', True);
  Data.SetString('OrdersForm.Title.Caption', 'Bestellungen');
  Data.SetString('OrdersForm.Title.Hint', 'Alle');
  Data.SetString('OrdersForm.Amount.Caption', 'never');
  Template.LoadTemplate('<?xml version="1.0"?>' + LineEnding + '<brn:object brn:name="OrdersForm" brn:class="T" ' +
    'DataSource="Orders"><brn:object brn:name="Detail" brn:class="Band"><brn:object brn:name="Title" ' +
    'brn:class="TextLabel" Caption="''Orders''"/><brn:object brn:name="Amount" brn:class="TextLabel" ' +
    'DataField="AMOUNT" Caption="''Amount''"/></brn:object></brn:object>');
  Request := TStringList.Create;
  Doc := TWebDocument.CreateDocument('OrdersForm', 'OrdersForm.xml', 'JavaScript');
  try
    Request.Text := 'lng=de' + LineEnding + 'tzo=x' + LineEnding + 'thm=Blue';
    Doc.LoadFromTemplate(Template, Request);
    CheckEqual(Doc.FindControl('Title').Caption, 'Bestellungen', 'caption in the request''s language');
    CheckEqual(Doc.FindControl('Title').Hint, 'Alle', 'hint in the request''s language');
    CheckEqual(Doc.FindControl('Amount').Caption, 'Amount', 'bound control not localised');
    Check((Doc.TimeZoneOffset = 0) and (Doc.ThemeName = 'Blue'), 'time-zone offset and theme from the request');
  finally
    Doc.Free;
    Request.Free;
  end;
  Doc := TWebDocument.CreateDocument('OrdersForm', 'OrdersForm.xml', 'JavaScript');
  try
    Doc.LoadFromTemplate(Template, nil);
    CheckEqual(Doc.FindControl('Title').Caption, 'Orders', 'no language, no translation');
  finally
    Doc.Free;
  end;
end;

{ A document of the catalog: its groups and aggregates, its columns for a
  filter from outside; expressions that are not columns or aggregates are
  left out. }
procedure CaseCatalogDocument;
var
  Error: string;
  Doc: TWebDocument;
  Request: TStringList;
begin
  if not Catalog.LoadResourceFileFrom(OrdersCatalog, Error) then
    Fail('catalog: ' + Error);
  { The catalog names the database relative to its root folder; the test's
    database lies in the scratch folder. }
  TIBOServiceConnector(Catalog.DefaultConnector).DBName := Database;
  TIBOServiceConnector(Catalog.DefaultConnector).DBLocation := '';
  TIBOServiceConnector(Catalog.DefaultConnector).DBUserID := 'SYSDBA';
  TIBOServiceConnector(Catalog.DefaultConnector).DBCharSet := 'UTF8';
  Doc := TWebDocument.CreateDocument('OrdersForm', 'OrdersForm.xml', 'JavaScript');
  Request := TStringList.Create;
  try
    Doc.LoadTemplate('<?xml version="1.0"?>' + LineEnding + '<brn:object brn:name="OrdersForm" brn:class="TOrdersForm" ' +
      'DataSource="Orders"><brn:object brn:name="Detail" brn:class="Band"/>' +
      '<brn:object brn:name="GFooter0" brn:class="Band"/></brn:object>');
    CheckEqual(DocumentLevelSQL(Doc, MainLevel), 'SELECT * FROM "ORDERS" ORDER BY CUSTOMERID', 'catalog main level');
    CheckEqual(DocumentLevelSQL(Doc, 14), 'SELECT Sum(AMOUNT) AS "Total", Sum(1)  AS "GroupCnt0", ' +
      'CUSTOMERID AS "GroupID0" FROM "ORDERS" GROUP BY CUSTOMERID  ORDER BY CUSTOMERID', 'catalog group level');
    CheckEqual(Rows(DocumentLevelSQL(Doc, 14), nil, []),
      Rows('SELECT SUM(AMOUNT), COUNT(*), CUSTOMERID FROM ORDERS GROUP BY CUSTOMERID ORDER BY CUSTOMERID', nil, []),
      'catalog group rows');
    CheckEqual(DocumentLevelSQL(Doc, 15), '', 'a group level without its band reads nothing');
    Request.Add('SQLFilter=Customer = 2 AND Region <> ''N''');
    Doc.TakeRequestValues(Request);
    CheckEqual(Doc.SQLFilter, '"CUSTOMERID" = :BRVF1 AND "REGION" <> :BRVF2', 'request filter over catalog columns');
    CheckEqual(Sorted(Rows(DocumentLevelSQL(Doc, MainLevel), Doc.FilterParameters, [0])),
      Sorted(Rows('SELECT ID FROM ORDERS WHERE CUSTOMERID = 2 AND REGION <> ''N''', nil, [])),
      'filtered catalog rows');
    { A text built before answers only for the same source and filter. }
    Doc.DataSource := 'Nowhere';
    CheckEqual(DocumentLevelSQL(Doc, MainLevel), '', 'a source the catalog lacks, after a text of the same document');
    Doc.DataSource := 'Orders';
    CheckEqual(DocumentLevelSQL(Doc, MainLevel), 'SELECT * FROM (SELECT * FROM "ORDERS" ORDER BY CUSTOMERID) X ' +
      'WHERE "CUSTOMERID" = :BRVF1 AND "REGION" <> :BRVF2', 'the filtered text again');
    Request.Text := 'SQLFilter=ID IN (SELECT ID FROM ORDERS)';
    Doc.TakeRequestValues(Request);
    CheckEqual(Doc.SQLFilter, '"CUSTOMERID" = :BRVF1 AND "REGION" <> :BRVF2', 'subquery filter ignored');
    CaseLocalized(Doc);
    CaseRequest;
  finally
    Request.Free;
    Doc.Free;
  end;
end;

var
  Templates: TStringList;

function FindTemplate(const DocumentName: string): TWebDocument;
var
  I: Integer;
begin
  I := Templates.IndexOf(DocumentName);
  if I < 0 then
    Exit(nil);
  Result := TWebDocument(Templates.Objects[I]);
end;

{ A customers form showing each customer's orders in a linked sub-form: the
  sub-form's rows follow the outer row. }
procedure CaseMasterDetail;
var
  CustomersT, OrdersT, Outer, Inner: TWebDocument;
  OuterGen, InnerGen: TWebDocumentGenerator;
  Got, Want, Line: string;
  Lines, Amounts, Raw: TStringList;
  Canvas: THTMLCanvas;
  NameLabel: TWebControl;
  I: Integer;
  SawName: Boolean;
begin
  SawName := False;
  Templates := TStringList.Create;
  Amounts := TStringList.Create;
  Raw := TStringList.Create;
  DocumentTemplateResolver := @FindTemplate;
  CustomersT := TWebDocument.CreateDocument('CustomersForm', 'CustomersForm.xml', 'JavaScript');
  OrdersT := TWebDocument.CreateDocument('OrdersForm', 'OrdersForm.xml', 'JavaScript');
  Lines := TStringList.Create;
  try
    CustomersT.LoadTemplate('<?xml version="1.0"?>' + LineEnding + '<brn:object brn:name="CustomersForm" ' +
      'brn:class="TCustomersForm" DataSource="Customers" ViewMode="vmContinuous">' +
      '<brn:object brn:name="Detail" brn:class="Band"><brn:object brn:name="CustomerName" brn:class="TextLabel" ' +
      'DataField="Name"/><brn:object brn:name="Orders" brn:class="SubForm" Form="''OrdersForm''" ' +
      'LinkMasterField="ID" LinkChildField="Customer"/></brn:object></brn:object>');
    OrdersT.LoadTemplate('<?xml version="1.0"?>' + LineEnding + '<brn:object brn:name="OrdersForm" ' +
      'brn:class="TOrdersForm" DataSource="Orders" ViewMode="vmContinuous">' +
      '<brn:object brn:name="Detail" brn:class="Band"><brn:object brn:name="Amount" brn:class="TextLabel" ' +
      'DataField="AMOUNT"/></brn:object></brn:object>');
    Templates.AddObject('CustomersForm', CustomersT);
    Templates.AddObject('OrdersForm', OrdersT);
    Outer := TWebDocument.CreateDocument('CustomersForm', 'CustomersForm.xml', 'JavaScript');
    try
      Outer.LoadFromTemplate(CustomersT, nil);
      Inner := TWebSubDocument(Outer.FindControl('Orders')).SubDocument;
      OuterGen := TWebDocumentGenerator.Create(Outer);
      Outer.Generator := OuterGen;
      InnerGen := TWebDocumentGenerator.Create(Inner);
      Inner.Generator := InnerGen;
      Check(InnerGen.GetRootGenerator = OuterGen, 'root generator is the outer one');
      OuterGen.ActivateRecordsets(True);
      OuterGen.BindControlFields;
      NameLabel := Outer.FindControl('CustomerName');
      while not OuterGen.EndOfData do
      begin
        InnerGen.ActivateRecordsets(True);
        InnerGen.BindControlFields;
        Amounts.Clear;
        while not InnerGen.EndOfData do
        begin
          Amounts.Add(Inner.FindControl('Amount').GetDisplayText);
          InnerGen.NextRecord;
        end;
        Amounts.Sort;
        Lines.Add(OuterGen.Recordset(MainLevel).FieldByName('ID').AsString + ':' +
          StringReplace(Amounts.Text, LineEnding, ' ', [rfReplaceAll]));
        if NameLabel.GetDisplayText = 'O''Brien' then
        begin
          SawName := True;
          Canvas := THTMLCanvas.Create;
          try
            NameLabel.WriteContent(Canvas);
            CheckEqual(Canvas.Lines.Text, 'O&#39;Brien' + LineEnding, 'bound field text escaped');
          finally
            Canvas.Free;
          end;
        end;
        OuterGen.NextRecord;
      end;
      Check(SawName, 'bound label shows the customer''s name');
      Lines.Sort;
      Got := Lines.Text;
      Lines.Clear;
      Raw.Text := Rows('SELECT C.ID, O.AMOUNT FROM CUSTOMERS C LEFT JOIN ORDERS O ON O.CUSTOMERID = C.ID ' +
        'ORDER BY C.ID', nil, []);
      Amounts.Clear;
      Want := '';
      for I := 0 to Raw.Count - 1 do
      begin
        Line := Copy(Raw[I], 1, Pos('|', Raw[I]) - 1);
        if Copy(Raw[I], Length(Line) + 2, MaxInt) <> '|' then
          Amounts.Add(Copy(Raw[I], Length(Line) + 2, Length(Raw[I]) - Length(Line) - 2));
        if (I = Raw.Count - 1) or (Copy(Raw[I + 1], 1, Length(Line) + 1) <> Line + '|') then
        begin
          Amounts.Sort;
          Lines.Add(Line + ':' + StringReplace(Amounts.Text, LineEnding, ' ', [rfReplaceAll]));
          Amounts.Clear;
        end;
      end;
      Lines.Sort;
      Want := Lines.Text;
      CheckEqual(Got, Want, 'each customer shows its own orders');
      Check(Pos('2:', Got) > 0, 'customers read');
    finally
      Outer.Free;
    end;
  finally
    DocumentTemplateResolver := nil;
    Lines.Free;
    Amounts.Free;
    Raw.Free;
    CustomersT.Free;
    OrdersT.Free;
    Templates.Free;
  end;
end;


type
  { Keeps the status a server sets. }
  TStatusBinding = class(TFakeBinding)
  public
    Code: Integer;
    procedure SetStatus(ACode: Integer); override;
  end;

procedure TStatusBinding.SetStatus(ACode: Integer);
begin
  Code := ACode;
  inherited SetStatus(ACode);
end;

{ A document request run as the host runs it: the server of the request's
  kind, Execute; the body and the status. }
function Serve(ServerClass: THttpServerClass; const URL, Query: string; out Status: Integer): string;
var
  Binding: TStatusBinding;
  Request: THttpRequest;
  Response: THttpResponse;
  Server: THttpServer;
begin
  Binding := TStatusBinding.Create;
  Binding.Code := 200;
  Binding.URL := URL;
  Binding.Query := Query;
  Request := THttpRequest.Create(Binding);
  Response := THttpResponse.Create(Binding);
  Server := ServerClass.Create(Request, Response);
  try
    Server.Execute;
    Result := Response.AsText;
    Status := Binding.Code;
  finally
    Server.Free;
    Response.Free;
    Request.Free;
    Binding.Free;
  end;
end;

{ The texts between tags, in order, joined with spaces. }
function HtmlTexts(const Html: string): string;
var
  I, Start: Integer;
  T: string;
begin
  Result := '';
  I := 1;
  while I <= Length(Html) do
  begin
    if Html[I] = '>' then
    begin
      Start := I + 1;
      while (I <= Length(Html)) and (Html[I] <> '<') do
        Inc(I);
      T := Trim(Copy(Html, Start, I - Start));
      if T <> '' then
        Result := Result + T + ' ';
    end
    else
      Inc(I);
  end;
  Result := Trim(Result);
end;

function Occurrences(const Part, Text: string): Integer; forward;

{ The detail band's label, one element per printed detail; its hidden
  display-format input ("...HI") is not another detail. }
function LabelsIn(const Body: string): Integer;
begin
  Result := Occurrences('_IdLabel', Body) - Occurrences('_IdLabelHI', Body);
end;

function Occurrences(const Part, Text: string): Integer;
var
  At: Integer;
begin
  Result := 0;
  At := Pos(Part, Text);
  while At > 0 do
  begin
    Inc(Result);
    At := PosEx(Part, Text, At + Length(Part));
  end;
end;

procedure SaveText(const FileName, Text: string);
begin
  with TFileStream.Create(FileName, fmCreate) do
    try
      if Text <> '' then
        WriteBuffer(Text[1], Length(Text));
    finally
      Free;
    end;
end;

{ GenForm rendered without script support for a request's values. }
function StaticForm(const Query: string): string;
var
  Binding: TStatusBinding;
  Request: THttpRequest;
  Response: THttpResponse;
  Server: THttpServer;
  Doc: TWebDocument;
  Canvas: THTMLCanvas;
begin
  Binding := TStatusBinding.Create;
  Binding.URL := '/GenForm';
  Binding.Query := Query;
  Request := THttpRequest.Create(Binding);
  Response := THttpResponse.Create(Binding);
  Server := TWebDocumentServer.Create(Request, Response);
  Canvas := THTMLCanvas.Create;
  Doc := nil;
  try
    Doc := CreateServedForm(Server, 'GenForm', 'GenForm.xml', '');
    GenerateForm(Doc, Canvas);
    Result := Canvas.Text;
  finally
    Doc.Free;
    Canvas.Free;
    Server.Free;
    Response.Free;
    Request.Free;
    Binding.Free;
  end;
end;


{ The value of the hidden input whose id ends with Suffix, or ''. }
function HiddenValue(const Body, Suffix: string): string;
var
  P: Integer;
begin
  Result := '';
  P := Pos(Suffix + '"', Body);
  if P = 0 then
    Exit;
  P := PosEx('value="', Body, P);
  if P = 0 then
    Exit;
  Inc(P, Length('value="'));
  Result := Copy(Body, P, PosEx('"', Body, P) - P);
end;

{ The form generator and server: bands in kind order, groups with their
  totals, a page of details from the starting offset, the editable band,
  the error block of an unknown form. }
procedure CaseFormGenerator;
const
  GenXML = '<?xml version="1.0"?>' + LineEnding + '<brn:object brn:name="GenForm" brn:class="TGenForm" ' +
    'DataSource="Orders" Width="120000">' +
    '<brn:object brn:name="Detail" brn:class="Band" Height="6000" Width="120000"><brn:object brn:name="IdLabel" ' +
    'brn:class="TextLabel" DataField="Id" Left="20000" Top="500" Width="30000" Height="5000" Color="16764057"/>' +
    '</brn:object>' +
    '<brn:object brn:name="DocumentFooter" brn:class="Band" Height="8000" Width="120000"><brn:object brn:name="DF" ' +
    'brn:class="TextLabel" Caption="DF" Left="2000" Top="1000" Width="100000" Height="6000" Color="10079487"/>' +
    '</brn:object>' +
    '<brn:object brn:name="GFooter0" brn:class="Band" Height="6000" Width="120000"><brn:object brn:name="Total" ' +
    'brn:class="TextLabel" DataField="Total" Left="60000" Top="500" Width="30000" Height="5000" ' +
    'Color="10092441"/></brn:object>' +
    '<brn:object brn:name="DocumentHeader" brn:class="Band" Height="10000" Width="120000"><brn:object brn:name="DH" ' +
    'brn:class="TextLabel" Caption="DH" Left="2000" Top="2000" Width="100000" Height="6000" Color="6750207"/>' +
    '</brn:object>' +
    '<brn:object brn:name="DetailEditable" brn:class="Band" Height="7000" Width="120000"><brn:object brn:name="ED" ' +
    'brn:class="TextLabel" Caption="ED" Left="20000" Top="1000" Width="70000" Height="5000" Color="16751052"/>' +
    '</brn:object>' +
    '<brn:object brn:name="GHeader0" brn:class="Band" Height="7000" Width="120000"><brn:object brn:name="GH" ' +
    'brn:class="TextLabel" Caption="GH" Left="5000" Top="1000" Width="50000" Height="5000" Color="13421823"/>' +
    '</brn:object></brn:object>';
var
  GenT: Form;
  Body, Texts, Want, Filter: string;
  Status, I: Integer;
  Ids, Totals, Groups: TStringList;
  Parts: TStringArray;
begin
  Templates := TStringList.Create;
  DocumentTemplateResolver := @FindTemplate;
  GenT := Form.Create(nil, 'GenForm', 'GenForm.xml', 'JavaScript');
  Ids := TStringList.Create;
  Totals := TStringList.Create;
  Groups := TStringList.Create;
  try
    CheckEqual(GenT.LoadTemplate(GenXML), '', 'generated form template read');
    Templates.AddObject('GenForm', GenT);

    Body := Serve(TFormServer, '/GenForm', 'cls=form&ViewMode=vmSingle', Status);
    Check(Status = 200, 'single form answers 200');
    CheckEqual(HtmlTexts(Body), 'DH GH ED DF', 'single view: each band once in kind order, no records');
    Check(Pos('<div id="GenForm" style="visibility:hidden;">', Body) > 0, 'hidden container named by the form');
    Check(Pos('_PMRecordCount"    type="hidden" value="', Body) > 0, 'hidden count input');
    Check(LabelsIn(Body) = 1, 'the detail band once');

    { All rows: per customer the header, its orders, the total. }
    Body := Serve(TFormServer, '/GenForm', 'cls=form', Status);
    Texts := HtmlTexts(Body);
    Parts := Texts.Split([' ']);
    Groups.Clear;
    for I := 1 to High(Parts) - 1 do
      if Parts[I] = 'GH' then
        Ids.Clear
      else if Pos('.', Parts[I]) > 0 then
      begin
        Ids.Sort;
        Groups.Add(StringReplace(Trim(Ids.Text), LineEnding, ',', [rfReplaceAll]) + '=' + Parts[I]);
      end
      else
        Ids.Add(Parts[I]);
    Check((Parts[0] = 'DH') and (Parts[High(Parts)] = 'DF'), 'document header first, footer last: ' + Texts);
    Check(Occurrences('GH', Texts) = Groups.Count, 'one header per footer: ' + Texts);
    Want := '';
    Totals.Text := Rows('SELECT LIST(ID), SUM(AMOUNT) FROM (SELECT CUSTOMERID, ID, AMOUNT FROM ORDERS ' +
      'ORDER BY CUSTOMERID, ID) GROUP BY CUSTOMERID ORDER BY CUSTOMERID', nil, []);
    for I := 0 to Totals.Count - 1 do
    begin
      Ids.CommaText := Copy(Totals[I], 1, Pos('|', Totals[I]) - 1);
      Ids.Sort;
      Want := Want + Ids.CommaText + '=' + ExtractDelimited(2, Totals[I], ['|']) + LineEnding;
    end;
    CheckEqual(Groups.Text, Want, 'groups with their orders and totals');
    { The count written back, read from the rows drawn or counted apart. }
    CheckEqual(HiddenValue(Body, '_PMRecordCount'),
      ExtractDelimited(1, Rows('SELECT COUNT(*) FROM ORDERS', nil, []), ['|']), 'every row: the count of the rows');
    CheckEqual(HiddenValue(Serve(TFormServer, '/GenForm', 'cls=form&SQLFilter=Id%20%3C%2010', Status),
      '_PMRecordCount'), '9', 'a filter: the count of the rows it keeps');
    CheckEqual(HiddenValue(Serve(TFormServer, '/GenForm', 'cls=form&SQLFilter=Id%20%3C%200', Status),
      '_PMRecordCount'), '0', 'no rows: a count of 0');

    { One page of ten from the fifth record. }
    Body := Serve(TFormServer, '/GenForm', 'cls=form&PageSize=10&StartingOffset=5', Status);
    Check(LabelsIn(Body) = 10, 'ten details from the offset, got ' + IntToStr(LabelsIn(
      Body)));
    Check(Pos('_PMStartingOffset" type="hidden" value="5"/>', Body) > 0, 'starting offset written back');

    { The same without script support, as a browser shows it
      (form_oracle.py takes screenshots). }
    SaveText(Scratch + '/form-single.html', StaticForm('ViewMode=vmSingle'));
    SaveText(Scratch + '/form-editable.html', StaticForm('ViewMode=vmContinuousEditable&PageSize=4&StartingOffset=10'));

    { No records: header and footer; editable: one blank detail, then the editable band. }
    CheckEqual(HtmlTexts(Serve(TFormServer, '/GenForm', 'cls=form&SQLFilter=Id%20%3C%200', Status)), 'DH DF',
      'no records: header and footer only');
    Body := Serve(TFormServer, '/GenForm', 'cls=form&SQLFilter=Id%20%3C%200&ViewMode=vmContinuousEditable', Status);
    CheckEqual(HtmlTexts(Body), 'DH ED DF', 'editable without records');
    Check(LabelsIn(Body) = 1, 'editable without records: one blank detail');
    Body := Serve(TFormServer, '/GenForm', 'cls=form&SQLFilter=Id%20%3D%203&ViewMode=vmContinuousEditable', Status);
    CheckEqual(HtmlTexts(Body), 'DH GH 3 111.50 ED DF', 'editable band after the details and groups');

    { Filters of literals alone pass the filter check, and the engine
      refuses the statement: the client reads a plain message, never the
      engine's own text. }
    for Filter in ['1%3D1', '%27a%27%3D%27a%27', '1%3C2'] do
    begin
      Body := Serve(TFormServer, '/GenForm', 'cls=form&SQLFilter=' + Filter, Status);
      Check((Status = 200) or ((Status = 500) and (Pos('The data of the form could not be read', Body) > 0)),
        Filter + ': the form or a plain message, got ' + IntToStr(Status) + ' ' + Copy(Body, 1, 300));
      Check(Pos('Dynamic SQL Error', Body) + Pos('Data type unknown', Body) = 0, Filter + ': no engine text: ' + Body);
    end;

    { An instance name from the request stays inside its attributes. }
    Body := Serve(TFormServer, '/GenForm', 'cls=form&ViewMode=vmSingle&ins=x%22%3C%2Fscript%3E%27', Status);
    Check(Pos('<div id="x&quot;&lt;/script&gt;&#39;" style="visibility:hidden;">', Body) > 0,
      'instance name escaped in the container: ' + Copy(Body, 1, 120));
    Check(Pos('</script>', Body) = 0, 'no script end from the instance name');

    { An unknown form: 404 with the block the browser program reads;
      nothing of the name ends the markup. }
    Body := Serve(TFormServer, '/No"</script>''' + #0 + 'x', 'cls=form', Status);
    Check(Status = 404, 'unknown form answers 404, got ' + IntToStr(Status));
    CheckEqual(Copy(Body, 1, 4), '####', 'error block marker');
    Check(Pos('</script>', Body) = 0, 'name escaped: ' + Body);
    Check(Pos(#0, Body) = 0, 'no NUL in the block');
    Check(Pos('not found in catalog!', Body) > 0, 'not-found message');
    Check(Pos('&quot;&lt;/script&gt;&#39;&#xFFFD;x', Body) > 0, 'name shown escaped: ' + Body);
  finally
    DocumentTemplateResolver := nil;
    Groups.Free;
    Totals.Free;
    Ids.Free;
    GenT.Free;
    Templates.Free;
  end;
end;


{ A report's description: a small custom page (60 mm high, 5 mm margins)
  with page header and footer, a repeating customer header, the orders and
  each customer's total. Detail holds the detail band's attributes. }
function InvoicesXML(const Detail: string; DetailHeight: Integer; const Options: string = '';
  const FooterField: string = ''; const DetailExtra: string = ''): string;
begin
  Result := '<?xml version="1.0"?>' + LineEnding + '<brn:object brn:name="Invoices" brn:class="TInvoices" ' +
    'DataSource="Orders"' + Options + ' PageSize="psCustom" PageWidth="100000" PageHeight="60000" LeftMargin="5000" ' +
    'TopMargin="5000" RightMargin="5000" BottomMargin="5000">' +
    '<brn:object brn:name="DocumentHeader" brn:class="Band" Height="10000"><brn:object brn:name="Title" ' +
    'brn:class="TextLabel" Caption="INVOICES" Width="60000" Height="5000"/></brn:object>' +
    '<brn:object brn:name="PageHeader" brn:class="Band" Height="5000"><brn:object brn:name="PH" ' +
    'brn:class="TextLabel" Caption="PAGEHEAD" Width="60000" Height="4000"/></brn:object>' +
    '<brn:object brn:name="GHeader0" brn:class="Band" Height="6000" RepeatBand="True">' +
    '<brn:object brn:name="GL" brn:class="TextLabel" Caption="GROUP" Width="20000" Height="4000"/>' +
    '<brn:object brn:name="GC" brn:class="TextLabel" DataField="CUSTOMERID" Left="25000" Width="20000" ' +
    'Height="4000"/></brn:object>' +
    '<brn:object brn:name="Detail" brn:class="Band" Height="' + IntToStr(DetailHeight) + '"' + Detail + '>' +
    '<brn:object brn:name="OL" brn:class="TextLabel" Caption="Order" Width="20000" Height="4000"/>' +
    '<brn:object brn:name="OrderId" brn:class="TextLabel" DataField="ID" Left="25000" Width="20000" ' +
    'Height="4000"/>' + DetailExtra + '</brn:object>' +
    '<brn:object brn:name="GFooter0" brn:class="Band" Height="6000"><brn:object brn:name="Total" ' +
    'brn:class="TextLabel" DataField="Total" Width="40000" Height="4000"/></brn:object>' +
    '<brn:object brn:name="PageFooter" brn:class="Band" Height="5000"><brn:object brn:name="PF" ' +
    'brn:class="TextLabel" Caption="PAGEFOOT" Width="60000" Height="4000"/>' + FooterField + '</brn:object>' +
    '<brn:object brn:name="DocumentFooter" brn:class="Band" Height="8000"><brn:object brn:name="End" ' +
    'brn:class="TextLabel" Caption="END" Width="60000" Height="4000"/></brn:object></brn:object>';
end;

{ Prints the Invoices report of a description; its pages counted by the
  paginating pass and drawn by the output pass; the PDF into the scratch
  folder as <FileName>.pdf with the pagination pass's count in
  <FileName>.pages. }
function PrintInvoices(const XML, FileName: string; out Drawn: Integer): Integer;
var
  T, R: Report;
  PDF: TDevicePDFCanvas;
  Bytes: RawByteString;
  Output: TStringList;
begin
  Templates := TStringList.Create;
  DocumentTemplateResolver := @FindTemplate;
  T := Report.Create(nil, 'Invoices', 'Invoices.xml', '');
  R := nil;
  PDF := nil;
  try
    CheckEqual(T.LoadTemplate(XML), '', FileName + ': report template read');
    Templates.AddObject('Invoices', T);
    R := CreateServedReport(nil, 'Invoices', 'Invoices.xml');
    PDF := TDevicePDFCanvas.Create(nil, R);
    GenerateReport(R, PDF);
    Result := R.PageCount;
    Drawn := TReportGenerator(R.Generator).PagesDrawn;
    Bytes := PDF.Output;
    with TFileStream.Create(Scratch + '/' + FileName + '.pdf', fmCreate) do
      try
        WriteBuffer(Bytes[1], Length(Bytes));
      finally
        Free;
      end;
    Output := TStringList.Create;
    try
      Output.Add(IntToStr(Result));
      Output.SaveToFile(Scratch + '/' + FileName + '.pages');
    finally
      Output.Free;
    end;
  finally
    DocumentTemplateResolver := nil;
    PDF.Free;
    R.Free;
    T.Free;
    Templates.Free;
  end;
end;

{ A customers report with each customer's orders in an embedded report
  (report_pdf.py reads <FileName>.pdf): the customer's band and the
  embedded report's control as high as given, each order as high as given. }
procedure PrintCustomers(const FileName: string; BandHeight, ControlHeight, OrderHeight: Integer);
var
  CustomersT, OrdersT, R: Report;
  PDF: TDevicePDFCanvas;
  Bytes: RawByteString;
begin
  Templates := TStringList.Create;
  DocumentTemplateResolver := @FindTemplate;
  CustomersT := Report.Create(nil, 'CustomersForm', 'CustomersForm.xml', '');
  OrdersT := Report.Create(nil, 'OrdersForm', 'OrdersForm.xml', '');
  R := nil;
  PDF := nil;
  try
    CheckEqual(CustomersT.LoadTemplate('<?xml version="1.0"?>' + LineEnding + '<brn:object ' +
      'brn:name="CustomersForm" brn:class="TCustomers" DataSource="Customers" PageSize="psA4" TopMargin="10000" ' +
      'LeftMargin="10000"><brn:object brn:name="Detail" brn:class="Band" Height="' + IntToStr(BandHeight) + '">' +
      '<brn:object brn:name="CustomerName" brn:class="TextLabel" DataField="Name" Width="50000" Height="5000"/>' +
      '<brn:object brn:name="Orders" brn:class="SubReport" Report="''OrdersForm''" LinkMasterField="ID" ' +
      'LinkChildField="Customer" Left="60000" Top="0" Width="60000" Height="' + IntToStr(ControlHeight) +
      '"/></brn:object></brn:object>'),
      '', 'customers report read');
    CheckEqual(OrdersT.LoadTemplate('<?xml version="1.0"?>' + LineEnding + '<brn:object brn:name="OrdersForm" ' +
      'brn:class="TOrders" DataSource="Orders"><brn:object brn:name="Detail" brn:class="Band" Height="' +
      IntToStr(OrderHeight) + '">' +
      '<brn:object brn:name="OrderId" brn:class="TextLabel" DataField="ID" Width="30000" Height="4000" ' +
      'Caption="#"/></brn:object></brn:object>'), '', 'orders report read');
    Templates.AddObject('CustomersForm', CustomersT);
    Templates.AddObject('OrdersForm', OrdersT);
    R := CreateServedReport(nil, 'CustomersForm', 'CustomersForm.xml');
    PDF := TDevicePDFCanvas.Create(nil, R);
    GenerateReport(R, PDF);
    Check(R.PageCount = TReportGenerator(R.Generator).PagesDrawn, FileName + ': pagination pass counts the pages');
    Bytes := PDF.Output;
    with TFileStream.Create(Scratch + '/' + FileName + '.pdf', fmCreate) do
      try
        WriteBuffer(Bytes[1], Length(Bytes));
      finally
        Free;
      end;
  finally
    DocumentTemplateResolver := nil;
    PDF.Free;
    R.Free;
    OrdersT.Free;
    CustomersT.Free;
    Templates.Free;
  end;
end;

{ The report generator over the orders: pages of the paginating pass are
  the pages drawn; one order a page with a page break after the detail; a
  band taller than a page is split; an unknown report gives 500. }
procedure CaseReportGenerator;
var
  Pages, Drawn, Status, Single: Integer;
  Body: string;
begin
  Pages := PrintInvoices(InvoicesXML('', 8000), 'invoices', Drawn);
  Check(Pages > 3, 'invoices run over several pages, got ' + IntToStr(Pages));
  Check(Pages = Drawn, 'pagination pass counts the pages drawn: ' + IntToStr(Pages) + ' and ' + IntToStr(Drawn));

  Pages := PrintInvoices(InvoicesXML(' ForceNewPage="pbAfter"', 8000), 'forced', Drawn);
  Check(Pages = 45, 'one order a page, no empty last page, got ' + IntToStr(Pages));
  Check(Pages = Drawn, 'forced: pagination pass counts the pages drawn');

  { Each 80 mm order on a page with 40 mm of room: split over pages. }
  Pages := PrintInvoices(InvoicesXML(' KeepTogether="True"', 80000), 'tall', Drawn);
  Check(Pages >= 90, 'bands taller than a page split over pages, got ' + IntToStr(Pages));
  Check(Pages = Drawn, 'tall: pagination pass counts the pages drawn');

  { Page header options: none on the first page; none on the document
    footer's page (report_pdf.py reads the pages). }
  Pages := PrintInvoices(InvoicesXML('', 8000, ' PageHeaderOption="poNotWithReportHeader"'), 'nohead', Drawn);
  Check(Pages = Drawn, 'nohead: pagination pass counts the pages drawn');
  Pages := PrintInvoices(InvoicesXML('', 8000, ' PageHeaderOption="poNotWithReportFooter" ' +
    'PageFooterOption="poNotWithReportHeaderFooter"'), 'nofoot', Drawn);
  Check(Pages = Drawn, 'nofoot: pagination pass counts the pages drawn');

  { Two columns: across, then down; down, then across. }
  Single := PrintInvoices(InvoicesXML('', 8000), 'invoices', Drawn);
  Pages := PrintInvoices(InvoicesXML('', 8000, ' ColumnCount="2" ColumnWidth="45000" ' +
    'ColumnLayout="clAcrossThenDown"'), 'across', Drawn);
  Check((Pages = Drawn) and (Pages < Single), 'across: fewer pages than one column, got ' + IntToStr(Pages));
  Pages := PrintInvoices(InvoicesXML('', 8000, ' ColumnCount="2" ColumnWidth="45000" ' +
    'ColumnLayout="clDownThenAcross"'), 'down', Drawn);
  Check((Pages = Drawn) and (Pages < Single), 'down: fewer pages than one column, got ' + IntToStr(Pages));

  { A page footer showing a field: a record of its own page. }
  Pages := PrintInvoices(InvoicesXML('', 8000, '', '<brn:object brn:name="LastId" brn:class="TextLabel" ' +
    'DataField="ID" Left="65000" Width="20000" Height="4000"/>'), 'footid', Drawn);
  Check(Pages = Drawn, 'footid: pagination pass counts the pages drawn');

  Pages := PrintInvoices(InvoicesXML('', 8000, ' SQLFilter="ID &lt; 0"'), 'empty', Drawn);
  Check((Pages = 1) and (Drawn = 1), 'a report without records is one page, got ' + IntToStr(Pages));

  PrintCustomers('customers', 60000, 60000, 4500);
  { Eleven orders of 9 mm in a 10 mm control of a 15 mm band: the band
    grows to hold them, and the customers run over several pages. }
  PrintCustomers('grown', 15000, 10000, 9000);
  { Orders of 30 mm: a customer's grown band is taller than a page and
    splits, each page showing its own part of the embedded report. }
  PrintCustomers('grownsplit', 15000, 10000, 30000);

  { A page-break control halfway down the detail: each order's second half
    opens the next page. }
  Pages := PrintInvoices(InvoicesXML('', 12000, '', '', '<brn:object brn:name="Break" brn:class="PageBreak" ' +
    'Top="5000" Width="1000" Height="1000"/><brn:object brn:name="TL" brn:class="TextLabel" Caption="TAIL" ' +
    'Top="7000" Width="20000" Height="4000"/><brn:object brn:name="TailId" brn:class="TextLabel" DataField="ID" ' +
    'Left="25000" Top="7000" Width="20000" Height="4000"/>'), 'breakctl', Drawn);
  Check(Pages = Drawn, 'breakctl: pagination pass counts the pages drawn');
  Check(Pages >= 45, 'breakctl: a page ends at every order''s page-break control, got ' + IntToStr(Pages));

  { Down, then across with orders of 30 mm that may split: a split order
    goes on at the top of the next column. }
  Pages := PrintInvoices(InvoicesXML(' KeepTogether="False"', 30000, ' ColumnCount="2" ColumnWidth="45000" ' +
    'ColumnLayout="clDownThenAcross"', '', '<brn:object brn:name="TL" brn:class="TextLabel" Caption="TAIL" ' +
    'Top="25000" Width="20000" Height="4000"/><brn:object brn:name="TailId" brn:class="TextLabel" DataField="ID" ' +
    'Left="25000" Top="25000" Width="20000" Height="4000"/>'), 'downsplit', Drawn);
  Check(Pages = Drawn, 'downsplit: pagination pass counts the pages drawn');

  { Orders wider than the paper (90 mm between the margins): labels at
    95 mm and 185 mm put every page on three pages side by side, each page
    of the report followed by its second and third part. }
  Single := PrintInvoices(InvoicesXML('', 8000), 'invoices', Drawn);
  Pages := PrintInvoices(InvoicesXML('', 8000, '', '', '<brn:object brn:name="ML" brn:class="TextLabel" ' +
    'Caption="MID" Left="95000" Width="20000" Height="4000"/><brn:object brn:name="MidId" brn:class="TextLabel" ' +
    'DataField="ID" Left="120000" Width="20000" Height="4000"/><brn:object brn:name="FL" brn:class="TextLabel" ' +
    'Caption="FAR" Left="185000" Width="20000" Height="4000"/><brn:object brn:name="FarId" ' +
    'brn:class="TextLabel" DataField="ID" Left="205000" Width="20000" Height="4000"/>'), 'wide', Drawn);
  Check(Pages = Drawn, 'wide: pagination pass counts the pages drawn: ' + IntToStr(Pages) + ' and ' +
    IntToStr(Drawn));
  Check(Pages = 3 * Single, 'wide: three pages side by side for each of ' + IntToStr(Single) + ', got ' +
    IntToStr(Pages));

  Body := Serve(TReportServer, '/Nowhere', 'cls=rep', Status);
  Check(Status = 500, 'unknown report answers 500, got ' + IntToStr(Status));
  CheckEqual(Body, '', 'unknown report: no body');
end;


{ A customers form with each customer's orders in a linked sub-form,
  served: every customer is followed by the numbers of its own orders, the
  sub-form written inside the host's rendering (no hidden inputs of its
  own, the host's text kept). }
procedure CaseSubForms;
var
  CustomersT, OrdersT: Form;
  Body, Name, Got, Want, Line: string;
  Parts: TStringArray;
  Groups, Ids, Raw: TStringList;
  I, Status: Integer;
begin
  Templates := TStringList.Create;
  DocumentTemplateResolver := @FindTemplate;
  CustomersT := Form.Create(nil, 'CustomersForm', 'CustomersForm.xml', 'JavaScript');
  OrdersT := Form.Create(nil, 'OrdersForm', 'OrdersForm.xml', 'JavaScript');
  Groups := TStringList.Create;
  Ids := TStringList.Create;
  Raw := TStringList.Create;
  try
    CustomersT.LoadTemplate('<?xml version="1.0"?>' + LineEnding + '<brn:object brn:name="CustomersForm" ' +
      'brn:class="TCustomersForm" DataSource="Customers"><brn:object brn:name="Detail" brn:class="Band">' +
      '<brn:object brn:name="CustomerName" brn:class="TextLabel" DataField="Name"/><brn:object ' +
      'brn:name="Orders" brn:class="SubForm" Form="''OrdersForm''" LinkMasterField="ID" LinkChildField="Customer"/>' +
      '</brn:object></brn:object>');
    OrdersT.LoadTemplate('<?xml version="1.0"?>' + LineEnding + '<brn:object brn:name="OrdersForm" ' +
      'brn:class="TOrdersForm" DataSource="Orders"><brn:object brn:name="Detail" brn:class="Band">' +
      '<brn:object brn:name="OrderId" brn:class="TextLabel" DataField="ID"/></brn:object></brn:object>');
    Templates.AddObject('CustomersForm', CustomersT);
    Templates.AddObject('OrdersForm', OrdersT);
    Body := Serve(TFormServer, '/CustomersForm', 'cls=form', Status);
    Check(Status = 200, 'customers form answers 200');
    CheckEqual(IntToStr(Occurrences('_PMRecordCount', Body)), '1', 'hidden inputs of the served form only');
    Parts := HtmlTexts(Body).Split([' ']);
    Name := '';
    for I := 0 to High(Parts) + 1 do
      if (I > High(Parts)) or (StrToIntDef(Parts[I], -1) < 0) then
      begin
        if Name <> '' then
        begin
          Ids.Sort;
          Groups.Add(Name + '=' + Ids.CommaText);
        end;
        Ids.Clear;
        if I <= High(Parts) then
          Name := Parts[I];
      end
      else
        Ids.Add(Parts[I]);
    Groups.Sort;
    Got := Groups.Text;
    Groups.Clear;
    Raw.Text := Rows('SELECT C.NAME, LIST(O.ID) FROM CUSTOMERS C LEFT JOIN ORDERS O ON O.CUSTOMERID = C.ID ' +
      'GROUP BY C.NAME', nil, []);
    for Line in Raw do
    begin
      Ids.CommaText := ExtractDelimited(2, Line, ['|']);
      Ids.Sort;
      Groups.Add(HtmlEscape(ExtractDelimited(1, Line, ['|'])) + '=' + Ids.CommaText);
    end;
    Groups.Sort;
    Want := Groups.Text;
    CheckEqual(Got, Want, 'each customer followed by its own orders');
    Check(Pos('Ames=12,16,20,24,28,32,36,4,40,8', Got) > 0, 'orders of the first customer: ' + Got);
  finally
    DocumentTemplateResolver := nil;
    Raw.Free;
    Ids.Free;
    Groups.Free;
    OrdersT.Free;
    CustomersT.Free;
    Templates.Free;
  end;
end;

{ A request's binding, request and server, freed together. }
type
  TRequestScope = record
    Binding: TFakeBinding;
    Request: THttpRequest;
    Response: THttpResponse;
    Server: THttpServer;
  end;

function OpenRequest(const Query: string): TRequestScope;
begin
  Result.Binding := TFakeBinding.Create;
  Result.Binding.URL := '/OrdersForm';
  Result.Binding.Query := Query;
  Result.Request := THttpRequest.Create(Result.Binding);
  Result.Response := THttpResponse.Create(Result.Binding);
  Result.Server := TWebDocumentServer.Create(Result.Request, Result.Response);
end;

procedure CloseRequest(var Scope: TRequestScope);
begin
  Scope.Server.Free;
  Scope.Response.Free;
  Scope.Request.Free;
  Scope.Binding.Free;
end;

{ Run-time forms and reports made as generated classes make them: from the
  template for a request, or without one. }
procedure CaseFormsAndReports;
const
  FormXML = '<?xml version="1.0"?>' + LineEnding + '<brn:object brn:name="OrdersForm" brn:class="TOrdersForm" ' +
    'DataSource="Orders" ColumnCount="2" ColumnLayout="clDownThenAcross"><brn:object brn:name="Detail" ' +
    'brn:class="Band"><brn:object brn:name="Low" brn:class="TextLabel" Top="20" Left="0"/>' +
    '<brn:object brn:name="RightHigh" brn:class="TextLabel" Top="10" Left="50"/>' +
    '<brn:object brn:name="Amount" brn:class="TextLabel" Top="10" Left="5" DataField="AMOUNT"/>' +
    '<brn:object brn:name="Twin" brn:class="TextLabel" Top="10" Left="5"/>' +
    '<brn:object brn:name="Flow" brn:class="Container" Layout="lFlow" Top="0">' +
    '<brn:object brn:name="F2" brn:class="TextLabel" Top="9"/><brn:object brn:name="F1" brn:class="TextLabel" ' +
    'Top="1"/></brn:object></brn:object></brn:object>';
  ReportXML = '<?xml version="1.0"?>' + LineEnding + '<brn:object brn:name="OrdersReport" ' +
    'brn:class="TOrdersReport" DataSource="Orders" PageSize="psLetter" PageWidth="215900">' +
    '<brn:object brn:name="GHeader1" brn:class="Band"/><brn:object brn:name="Detail" brn:class="Band">' +
    '<brn:object brn:name="Total" brn:class="TextLabel"/></brn:object>' +
    '<brn:object brn:name="GFooter1" brn:class="Band"/></brn:object>';
var
  FormT: Form;
  ReportT: Report;
  F: TTestForm;
  R: TTestReport;
  Plain: Form;
  Scope: TRequestScope;
  Canvas: THTMLCanvas;
  Names: string;
  I: Integer;
  IsReport: Boolean;
  Gen: TWebDocumentGenerator;
begin
  Templates := TStringList.Create;
  DocumentTemplateResolver := @FindTemplate;
  FormT := Form.Create(nil, 'OrdersForm', 'OrdersForm.xml', 'JavaScript');
  ReportT := Report.Create(nil, 'OrdersReport', 'OrdersReport.xml', '');
  try
    CheckEqual(FormT.LoadTemplate(FormXML), '', 'form template read');
    CheckEqual(ReportT.LoadTemplate(ReportXML), '', 'report template read');
    Templates.AddObject('OrdersForm', FormT);
    Templates.AddObject('OrdersReport', ReportT);
    Names := '';
    for I := 0 to FormT.Bands[btDetail].ChildCount - 1 do
      Names := Names + FormT.Bands[btDetail].Children[I].Name + ' ';
    CheckEqual(Names, 'Flow Amount Twin RightHigh Low ', 'absolute children by top, left, then creation');
    CheckEqual(FormT.FindControl('Flow').Children[0].Name, 'F2', 'a flowing container keeps its order');

    { Without a server: the parameters' defaults. }
    F := TTestForm.Create(nil, 'OrdersForm', 'OrdersForm.xml', 'JavaScript');
    try
      Check(F.Amount = F.FindControl('Amount'), 'InitializeControls ran on the instance');
      Check(F.ViewMode = vmSingle, 'view mode from the default parameter');
      CheckEqual(F.GetParameterValueByName('Customer'), 'it''s', 'parameter default');
      Check(not F.IsMultiColumn, 'a single-record form is not multi-column');
      Check(F.ColumnLayout = clAcrossThenDown, 'a form lays columns across, then down');
    finally
      F.Free;
    end;

    { A request's values, its instance name escaped in the hidden inputs. }
    Scope := OpenRequest('ViewMode=vmContinuousEditable&ins=a%22b%3C&Customer=Bob&tzo=60');
    F := TTestForm.Create(Scope.Server, 'OrdersForm', 'OrdersForm.xml', 'JavaScript');
    Canvas := THTMLCanvas.Create;
    try
      Check(F.ViewMode = vmContinuousEditable, 'view mode from the request');
      Check(F.IsMultiColumn, 'two columns when continuous');
      Check(F.TimeZoneOffset = 60, 'time-zone offset from the request');
      CheckEqual(F.GetParameterValueByName('Customer'), 'Bob', 'request value over the default');
      F.HTTPServer.Request.SetURLParameterValue('Customer', 'Ann');
      CheckEqual(F.GetParameterValueByName('Customer'), 'Ann', 'a parameter set on the request');
      F.InsertOutParametersIntoHTML(Canvas);
      CheckEqual(Canvas.Text, '<input id="a&quot;b&lt;_PMRecordCount"    type="hidden" value="0"/>'#13 +
        '<input id="a&quot;b&lt;_PMStartingOffset" type="hidden" value="0"/>'#13, 'hidden inputs');
      Check(F.BandRecordSets[btDetail] = nil, 'no record set before a generator');
      Check(F.GetDBField(0, 'AMOUNT') = nil, 'no field before a generator');
    finally
      Canvas.Free;
      F.Free;
      CloseRequest(Scope);
    end;

    { With data: the detail band's record set and the main row's field. }
    Scope := OpenRequest('ViewMode=vmContinuous');
    F := TTestForm.Create(Scope.Server, 'OrdersForm', 'OrdersForm.xml', 'JavaScript');
    try
      Gen := TWebDocumentGenerator.Create(F);
      F.Generator := Gen;
      Gen.ActivateRecordsets(True);
      Check(F.BandRecordSets[btDetail] = Gen.Recordset(MainLevel), 'detail band reads the main level');
      Check(F.GetDBField(0, 'AMOUNT') = Gen.Recordset(MainLevel).FieldByName('AMOUNT'), 'main row''s field');
      CheckEqual(F.GetDBCharSet, 'UTF8', 'the connector''s character set');
    finally
      F.Free;
      CloseRequest(Scope);
    end;

    Plain := Form.Create(nil, 'Nowhere', 'Nowhere.xml', '');
    try
      try
        Plain.Load('');
        Fail('a document without a template loads');
      except
        on E: ERenderError do
          CheckEqual(E.Message, 'Document "Nowhere" has no template', 'no template');
      end;
    finally
      Plain.Free;
    end;

    { A report: grouping hooks per group band, the paper size beside the
      records per page, always continuous. }
    Scope := OpenRequest('ViewMode=vmSingle');
    R := TTestReport.Create(Scope.Server, 'OrdersReport', 'OrdersReport.xml', '');
    try
      CheckEqual(R.Grouped, '10 15 ', 'grouping info for each group band');
      CheckEqual(R.Bands[btGroupHeader1].GroupID, 'REGION', 'group expression');
      CheckEqual(R.Bands[btGroupFooter1].SortOrder, 'DESC', 'sort order');
      Check(R.Bands[btGroupHeader1].GroupKeepTogether = gktWholeGroup, 'header keeps its group together');
      Check(R.Bands[btGroupFooter1].GroupKeepTogether = gktNone, 'footer keeps nothing together');
      Check((R.PageSize = psLetter) and (R.PageWidth = 215900), 'paper from the description');
      Check(TWebDocument(R).PageSize = -1, 'records per page unchanged');
      Check(R.ViewMode = vmContinuous, 'a report is continuous');
      Check(R.IsReport, 'marked as a report');
      R.FindControl('Total').Value := 12.5;
      CheckEqual(R.FindControl('Total').Caption, '12.5', 'a calculated value shown as text');
      R.FindControl('Total').Value := Null;
      CheckEqual(R.FindControl('Total').Caption, '', 'a null value shown empty');
    finally
      R.Free;
      CloseRequest(Scope);
    end;

    Catalog.RegisterDocClass('OrdersForm', TTestForm, False);
    Catalog.RegisterDocClass('OrdersReport', TTestReport, True);
    Check((FindDocumentClass('ordersform', IsReport) = TTestForm) and not IsReport, 'form class by name');
    Check((FindDocumentClass('OrdersReport', IsReport) = TTestReport) and IsReport, 'report class by name');
    Check(FindDocumentClass('Nowhere', IsReport) = nil, 'unknown document class');
  finally
    DocumentTemplateResolver := nil;
    FormT.Free;
    ReportT.Free;
    Templates.Free;
  end;
end;

begin
  if ParamCount < 4 then
    Fail('usage: rtdocdbtest <scratch> <engine folder> <orders.sql> <orders.Bvr>');
  OrdersCatalog := ParamStr(4);
  Scratch := ExpandFileName(ParamStr(1));
  EngineFolder := ParamStr(2);
  OrdersSQL := ExpandFileName(ParamStr(3));
  ForceDirectories(Scratch);
  if brv_db_use_engine_folders(PChar(EngineFolder + '/root'), Length(EngineFolder) + 5,
    PChar(EngineFolder + '/lock'), Length(EngineFolder) + 5, PChar(EngineFolder + '/tmp'),
    Length(EngineFolder) + 4) <> BRV_OK then
    Fail('engine folders');
  MakeDatabase;
  Connector := TIBOServiceConnector.Create;
  try
    Connector.DBName := Database;
    Connector.DBUserID := 'SYSDBA';
    Connector.DBCharSet := 'UTF8';
    Connection := TDatabaseServiceConnection(Connector.CreateConnection);
    try
      CaseTableAndFilter;
      CaseGroups;
      CaseLookup;
      CaseLastPage;
      CaseCatalogDocument;
      CaseMasterDetail;
      CaseFormGenerator;
      CaseSubForms;
      CaseReportGenerator;
      CaseFormsAndReports;
    finally
      Connection.Free;
    end;
  finally
    Connector.Free;
    brv_db_pool_clear;
  end;
  WriteLn(Checks, ' checks, ', Failures, ' failed');
  if Failures > 0 then
    Halt(1);
end.
