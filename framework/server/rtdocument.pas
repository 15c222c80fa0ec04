{ Documents bound to the application catalog: the connector a document
  reads through, the columns a filter from outside may name, and the texts
  of its band levels built from the catalog's table and document records.
  Catalog records are only read; any request thread. }
unit rtdocument;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, rtcatalog, rtconnectors, rtdatabase, rthttp, rtserver, rtcontrols, rtdocquery, rtdocdata;

const
  { Connector capability: opens record sets. }
  capRecordsets = 1;
  FirstLevel = 12;
  LastLevel = 23;

type
  { Draws a document on a canvas. }
  TContentGenerator = class(TObject)
  public
    Canvas: TWebCanvas;
    PassMode: Byte;
    Document: TWebDocument;
    constructor Create(ADocument: TWebDocument); virtual;
    procedure Execute(ACanvas: TWebCanvas); virtual;
  end;

  TContentGeneratorClass = class of TContentGenerator;

  { The data side of a document's rendering: one record set per band level,
    the controls bound to their fields, the moves through the main record
    set and the link of a sub-document to its outermost document's row. }
  TWebDocumentGenerator = class(TContentGenerator)
  private
    FConnection: TDatabaseServiceConnection;
    FRecordsets: array[FirstLevel..LastLevel] of TAnyDBRecordset;
    FLevelSQL: array[FirstLevel..LastLevel] of string;
    FRows: TRecordsetRows;
    FValues: TRecordsetValues;
    FParameters: TStringList;
  public
    EndOfData: Boolean;
    CurrentBandKind: Byte;
    constructor Create(ADocument: TWebDocument); override;
    destructor Destroy; override;
    function GetRootGenerator: TWebDocumentGenerator;
    function Recordset(Level: Integer): TAnyDBRecordset;
    procedure OpenRecordsets; virtual;
    procedure CloseRecordsets; virtual;
    procedure BindControlFields; virtual;
    procedure ActivateRecordsets(Reopen: Boolean); virtual;
    procedure NextRecord; virtual;
    procedure LinkToMaster(Level: Integer); virtual;
    function IsFirstPass: Boolean;
    procedure Run(Mode: Byte); virtual;
  end;

  { A request's document the catalog does not hold. }
  EDocumentNotFound = class(Exception);

  { The base server class of form and report requests. }
  TWebDocumentServer = class(THttpServer)
  protected
    { The template of the catalog's document this server answers; without
      one raises EDocumentNotFound, which names the document as a Kind. }
    function CatalogTemplate(const Kind: string): string;
  public
    { Server-cache lifetime in days: none for "_blank" or without a catalog
      record, else the record's seconds as days. }
    function GetCacheDuration: Double; override;
  end;

  { A document made for a request of a server, or without one at design
    time: the base of the run-time form and report classes, and through
    them of generated document classes. }
  TServerDocument = class(TWebDocument)
  private
    FHttpServer: THttpServer;
    function GetBandRecordSet(BandType: TBandType): TAnyDBRecordset;
  public
    { Takes the request's time-zone offset ("tzo"), theme ("thm"),
      language ("lng") and locale name ("loc"); without a server the
      catalog's theme. Then the parameters' defaults. }
    constructor Create(AHttpServer: THttpServer; ADocumentName: string; ATemplateFile: string;
      ACapabilities: string); overload; virtual;
    { Makes this document an instance of its template (the document
      template resolver's) for the server's request; raises when there is
      no template. }
    function Load(const BundleKey: string): Boolean; virtual;
    function GetParameterValueByName(const AName: string): string; override;
    { Gives a band level's parameters their values; generated classes fill
      it in. }
    procedure BindParameters(BandType: TBandType); virtual;
    { A field of the main record set by its column name; nil without one. }
    function GetDBField(Index: Integer; const DatabaseName: string): TAnyDBField;
    function GetDBCharSet: string;
    function GetConnector(AllowDefault: Boolean): TServiceConnector; virtual;
    property HTTPServer: THttpServer read FHttpServer;
    { The record set of a band kind's level; nil before the generator opened
      it. }
    property BandRecordSets[BandType: TBandType]: TAnyDBRecordset read GetBandRecordSet;
  end;

  TServerDocumentClass = class of TServerDocument;

{ Generated document classes by document name (compared without regard to
  case); registered while the application starts, read by request threads. }
procedure RegisterDocumentClass(const AName: string; AClass: TServerDocumentClass; AIsReport: Boolean);
{ Nil when no class has the name. }
function FindDocumentClass(const AName: string; out AIsReport: Boolean): TServerDocumentClass;

{ Draws Document on Canvas with its generator of AClass, made on first use
  and kept by the document. }
procedure RunDocumentGenerator(Document: TWebDocument; AClass: TContentGeneratorClass; Canvas: TWebCanvas);

{ A document for a request of Server: the class registered under Name when
  it is registered as a report exactly when AsReport is (a report's also
  deriving from Fallback), else Fallback; loaded from TemplateFile unless it
  loaded itself as it was made, as generated classes do. }
function CreateServedDocument(Server: THttpServer; const Name, TemplateFile, Capabilities: string;
  Fallback: TServerDocumentClass; AsReport: Boolean): TServerDocument;

{ A control's shown value: its display text; a value set is shown as text
  (a null value as empty). }
function GetControlValue(C: TWebControl): Variant;
procedure SetControlValue(C: TWebControl; const AValue: Variant);

{ The record-set level of a band kind: the group's count level for group
  bands, else the main level. }
function BandLevel(BandType: TBandType): Integer;

{ A request's parameters as name=value lines (the last of a repeated name
  wins), for TakeRequestValues. }
procedure GetRequestValues(Request: THttpRequest; Values: TStrings);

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
{ Takes the Caption and Hint texts of the document's language for every
  control without a data field ("<document>.<control>.Caption"). }
procedure LocalizeDocument(Document: TWebDocument);

implementation

uses
  Variants, SyncObjs;

procedure LocalizeDocument(Document: TWebDocument);

  procedure Localize(C: TWebControl);
  var
    I: Integer;
    Prefix, Text: string;
  begin
    for I := 0 to C.ChildCount - 1 do
      Localize(C.Children[I]);
    if C.DataField <> '' then
      Exit;
    Prefix := Document.Name + '.' + C.Name + '.';
    if Catalog.Languages.GetString(Document.Language, Prefix + 'Caption', Text) then
      C.Caption := Text;
    if Catalog.Languages.GetString(Document.Language, Prefix + 'Hint', Text) then
      C.Hint := Text;
  end;

begin
  if (Document.Language = '') or not Catalog.Languages.HasLanguage(Document.Language) then
    Exit;
  Localize(Document);
end;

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
  NeedColumns: Boolean;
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
  { The table's columns are listed only for a form with a group or an aggregate. }
  NeedColumns := (Aggregates <> nil) and (Data.Expressions1.Count > 0);
  for I := 0 to 9 do
    if Trim(Data.Groups[I].FieldExpression) <> '' then
      NeedColumns := True;
  if not NeedColumns then
  begin
    if Aggregates <> nil then
      Input.Aggregates := Aggregates;
    Exit;
  end;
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

function GatheredLevelSQL(Document: TWebDocument; Level: Integer): string;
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

{ The texts of levels built before, by everything a text is built from:
  the document's name, source, filter and bands, the level, what its
  connector answers, and the catalog records as they are while the catalog
  generation stays (those are looked up by the document's name and source). }
const
  MaxKeptLevelTexts = 512;

type
  TKeptLevelText = class(TObject)
  public
    Text: string;
  end;

var
  GLevelTexts: TStringList = nil; { keys, sorted, owning a TKeptLevelText each; under GLevelTextsLock }
  GLevelTextsLock: TCriticalSection = nil;
  GLevelTextsGeneration: LongInt = 0;

function LevelTextKey(Document: TWebDocument; Level: Integer; Generation: LongInt): string;

  function Part(const Text: string): string;
  begin
    Result := IntToStr(Length(Text)) + ':' + Text;
  end;

var
  Connector: TServiceConnector;
  Bands: string[26];
  I: Integer;
begin
  Connector := DocumentConnector(Document, True);
  Bands[0] := #26;
  for I := 0 to 25 do
    Bands[I + 1] := Char(Ord('0') + Ord(Document.Bands[I] <> nil));
  Result := IntToStr(Generation) + ' ' + IntToStr(Level) + ' ' + Bands + ' ' + Part(Document.DocumentName) +
    Part(Document.DataSource) + Part(Document.SQLFilter);
  if Connector = nil then
    Result := Result + '-'
  else if Connector is TDatabaseServiceConnector then
    Result := Result + IntToStr(TDatabaseServiceConnector(Connector).GetCapabilities) + ' ' +
      Part(TDatabaseServiceConnector(Connector).QuoteIdentifier('X'))
  else
    Result := Result + '+';
end;

function KeptLevelSQL(Document: TWebDocument; Level: Integer): string;
var
  Generation: LongInt;
  Key: string;
  At: Integer;
  Kept: TKeptLevelText;
begin
  Generation := CatalogGeneration;
  Key := LevelTextKey(Document, Level, Generation);
  GLevelTextsLock.Enter;
  try
    if GLevelTexts.Find(Key, At) then
      Exit(TKeptLevelText(GLevelTexts.Objects[At]).Text);
  finally
    GLevelTextsLock.Leave;
  end;
  Result := GatheredLevelSQL(Document, Level);
  { Built while the catalog changed: not kept. }
  if CatalogGeneration <> Generation then
    Exit;
  GLevelTextsLock.Enter;
  try
    if (GLevelTextsGeneration <> Generation) or (GLevelTexts.Count >= MaxKeptLevelTexts) then
    begin
      GLevelTexts.Clear;
      GLevelTextsGeneration := Generation;
    end;
    if not GLevelTexts.Find(Key, At) then
    begin
      Kept := TKeptLevelText.Create;
      Kept.Text := Result;
      GLevelTexts.AddObject(Key, Kept);
    end;
  finally
    GLevelTextsLock.Leave;
  end;
end;

function DocumentLevelSQL(Document: TWebDocument; Level: Integer): string;
begin
  { A group level whose band the document lacks reads nothing: its input
    (a record that is costly to set up and clear) is not gathered. }
  if (Level <> MainLevel) and ((Level < 0) or (Level > 25) or (Document.Bands[Level] = nil)) then
    Exit('');
  Result := KeptLevelSQL(Document, Level);
end;

function TWebDocumentServer.GetCacheDuration: Double;
begin
  if SameText(Request.DocumentName, '_blank') or (ItemRecord = nil) then
    Exit(0);
  Result := ItemRecord.ServerCacheFreq;
  if Result > 0 then
    Result := Result / 86400;
end;

function TWebDocumentServer.CatalogTemplate(const Kind: string): string;
begin
  if ItemRecord = nil then
    raise EDocumentNotFound.Create(Kind + ' ''' + Request.DocumentName + ''' not found in catalog!');
  Result := TWebDocumentData(ItemRecord).TemplateName;
end;

procedure RunDocumentGenerator(Document: TWebDocument; AClass: TContentGeneratorClass; Canvas: TWebCanvas);
begin
  if not (Document.Generator is AClass) then
  begin
    FreeAndNil(Document.Generator);
    Document.Generator := AClass.Create(Document);
  end;
  TContentGenerator(Document.Generator).Execute(Canvas);
end;

function CreateServedDocument(Server: THttpServer; const Name, TemplateFile, Capabilities: string;
  Fallback: TServerDocumentClass; AsReport: Boolean): TServerDocument;
var
  AClass: TServerDocumentClass;
  IsReport: Boolean;
begin
  AClass := FindDocumentClass(Name, IsReport);
  if (AClass = nil) or (IsReport <> AsReport) or (AsReport and not AClass.InheritsFrom(Fallback)) then
    AClass := Fallback;
  Result := AClass.Create(Server, Name, TemplateFile, Capabilities);
  try
    if Result.ChildCount = 0 then
      Result.Load(TemplateFile);
  except
    Result.Free;
    raise;
  end;
end;

procedure GetRequestValues(Request: THttpRequest; Values: TStrings);
var
  I, At: Integer;
  P: TURLParameter;
begin
  for I := 0 to Request.ParamCount - 1 do
  begin
    P := Request.Params[I];
    { A name holding "=" or a line break would read as another value. }
    if (P.Name = '') or (Pos('=', P.Name) > 0) or (Pos(#10, P.Name) > 0) or (Pos(#13, P.Name) > 0) or
      (Pos(#10, P.Value) > 0) or (Pos(#13, P.Value) > 0) then
      Continue;
    At := Values.IndexOfName(P.Name);
    if At >= 0 then
      Values.Delete(At);
    Values.Add(P.Name + '=' + P.Value);
  end;
end;

const
  SNoTemplate = 'Document "%s" has no template';

var
  GDocumentClasses: TStringList = nil;

procedure RegisterDocumentClass(const AName: string; AClass: TServerDocumentClass; AIsReport: Boolean);
var
  At: Integer;
begin
  if GDocumentClasses = nil then
  begin
    GDocumentClasses := TStringList.Create;
    GDocumentClasses.CaseSensitive := False;
  end;
  { Name=1 for a report, Name=0 for a form; the class as the line's object. }
  At := GDocumentClasses.IndexOfName(AName);
  if At >= 0 then
    GDocumentClasses.Delete(At);
  GDocumentClasses.AddObject(AName + '=' + BoolToStr(AIsReport, '1', '0'), TObject(AClass));
end;

function FindDocumentClass(const AName: string; out AIsReport: Boolean): TServerDocumentClass;
var
  At: Integer;
begin
  AIsReport := False;
  if GDocumentClasses = nil then
    Exit(nil);
  At := GDocumentClasses.IndexOfName(AName);
  if At < 0 then
    Exit(nil);
  AIsReport := GDocumentClasses.ValueFromIndex[At] = '1';
  Result := TServerDocumentClass(GDocumentClasses.Objects[At]);
end;

function GetControlValue(C: TWebControl): Variant;
begin
  Result := C.GetDisplayText;
end;

procedure SetControlValue(C: TWebControl; const AValue: Variant);
begin
  if VarIsNull(AValue) or VarIsEmpty(AValue) then
    C.SetDisplayText('')
  else
    C.SetDisplayText(VarToStr(AValue));
end;

function BandLevel(BandType: TBandType): Integer;
begin
  if BandType in [btGroupHeader9..btGroupHeader0] then
    Result := 25 - BandType
  else if BandType in [btGroupFooter0..btGroupFooter9] then
    Result := BandType
  else
    Result := MainLevel;
end;

{ TServerDocument }

constructor TServerDocument.Create(AHttpServer: THttpServer; ADocumentName: string; ATemplateFile: string;
  ACapabilities: string);
var
  Values: TStringList;
begin
  CreateDocument(ADocumentName, ATemplateFile, ACapabilities);
  FHttpServer := AHttpServer;
  if AHttpServer <> nil then
  begin
    Values := TStringList.Create;
    try
      GetRequestValues(AHttpServer.Request, Values);
      TimeZoneOffset := StrToIntDef(Trim(Values.Values['tzo']), 0);
      ThemeName := Values.Values['thm'];
      Language := Values.Values['lng'];
      LocaleName := Values.Values['loc'];
    finally
      Values.Free;
    end;
  end
  else
    ThemeName := Catalog.ThemeName;
  SetupDefaultParameters;
end;

function TServerDocument.Load(const BundleKey: string): Boolean;
var
  Template: TWebDocument;
  Values: TStringList;
begin
  Template := nil;
  if Assigned(DocumentTemplateResolver) then
    Template := DocumentTemplateResolver(DocumentName);
  if Template = nil then
    raise ERenderError.CreateFmt(SNoTemplate, [DocumentName]);
  Values := nil;
  try
    if FHttpServer <> nil then
    begin
      Values := TStringList.Create;
      GetRequestValues(FHttpServer.Request, Values);
    end;
    LoadFromTemplate(Template, Values);
  finally
    Values.Free;
  end;
  Result := True;
end;

function TServerDocument.GetParameterValueByName(const AName: string): string;
var
  P: TURLParameter;
begin
  if FHttpServer <> nil then
  begin
    P := FHttpServer.Request.FindParam(AName);
    if P <> nil then
      Exit(P.Value);
  end;
  Result := inherited GetParameterValueByName(AName);
end;

procedure TServerDocument.BindParameters(BandType: TBandType);
begin
end;

function TServerDocument.GetBandRecordSet(BandType: TBandType): TAnyDBRecordset;
begin
  Result := nil;
  if Generator is TWebDocumentGenerator then
    Result := TWebDocumentGenerator(Generator).Recordset(BandLevel(BandType));
end;

function TServerDocument.GetDBField(Index: Integer; const DatabaseName: string): TAnyDBField;
var
  Rows: TAnyDBRecordset;
begin
  Result := nil;
  Rows := GetBandRecordSet(btDetail);
  if Rows <> nil then
    Result := Rows.FindField(DatabaseName);
end;

function TServerDocument.GetDBCharSet: string;
var
  Connector: TServiceConnector;
begin
  Result := '';
  Connector := GetConnector(True);
  if Connector is TDatabaseServiceConnector then
    Result := TDatabaseServiceConnector(Connector).DBCharSet;
end;

function TServerDocument.GetConnector(AllowDefault: Boolean): TServiceConnector;
begin
  Result := DocumentConnector(Self, AllowDefault);
end;

{ TContentGenerator }

constructor TContentGenerator.Create(ADocument: TWebDocument);
begin
  inherited Create;
  Document := ADocument;
end;

procedure TContentGenerator.Execute(ACanvas: TWebCanvas);
begin
end;

{ TWebDocumentGenerator }

constructor TWebDocumentGenerator.Create(ADocument: TWebDocument);
begin
  inherited Create(ADocument);
  FParameters := TStringList.Create;
  Canvas := GetRootGenerator.Canvas;
  CurrentBandKind := btDetail;
  OpenRecordsets;
end;

destructor TWebDocumentGenerator.Destroy;
begin
  CloseRecordsets;
  FParameters.Free;
  inherited Destroy;
end;

function TWebDocumentGenerator.GetRootGenerator: TWebDocumentGenerator;
var
  Doc: TWebDocument;
begin
  Result := Self;
  Doc := Document;
  while Doc.IsHosted and (Doc.HostControl.Document <> nil) and
    (Doc.HostControl.Document.Generator is TWebDocumentGenerator) do
  begin
    Doc := Doc.HostControl.Document;
    Result := TWebDocumentGenerator(Doc.Generator);
  end;
end;

function TWebDocumentGenerator.Recordset(Level: Integer): TAnyDBRecordset;
begin
  if (Level < FirstLevel) or (Level > LastLevel) then
    Exit(nil);
  Result := FRecordsets[Level];
end;

function IsLinked(Doc: TWebDocument): Boolean;
begin
  Result := Doc.IsHosted and (Doc.HostControl.LinkChildField <> '') and (Doc.HostControl.LinkMasterField <> '');
end;

procedure TWebDocumentGenerator.OpenRecordsets;
var
  Level, I: Integer;
  SQL, ChildColumn: string;
  Connector: TServiceConnector;
  Columns: TStringList;
begin
  if (Document.DataSource = '') or (Document.ViewMode = vmSingle) then
    Exit;
  Connector := DocumentConnector(Document, True);
  if not (Connector is TDatabaseServiceConnector) or
    ((TDatabaseServiceConnector(Connector).GetCapabilities and capRecordsets) = 0) then
    Exit;
  FParameters.Assign(Document.FilterParameters);
  for Level := FirstLevel to LastLevel do
  begin
    FreeAndNil(FRecordsets[Level]);
    SQL := Document.GetLevelSQL(Level);
    if SQL = '' then
      Continue;
    { A linked sub-document reads the rows of the outer row only. }
    if (Level = MainLevel) and IsLinked(Document) then
    begin
      ChildColumn := '';
      Columns := TStringList.Create;
      try
        CatalogFilterColumns(Document, Columns);
        for I := 0 to Columns.Count - 1 do
          if SameText(Columns.Names[I], Document.HostControl.LinkChildField) or
            SameText(Columns.ValueFromIndex[I], Document.HostControl.LinkChildField) then
            ChildColumn := Columns.ValueFromIndex[I];
      finally
        Columns.Free;
      end;
      if ChildColumn <> '' then
        SQL := 'SELECT * FROM (' + SQL + ') L WHERE ' +
          TDatabaseServiceConnector(Connector).QuoteIdentifier(ChildColumn) + ' = :MasterField';
    end;
    if FConnection = nil then
      FConnection := TDatabaseServiceConnection(Connector.CreateConnection);
    FLevelSQL[Level] := SQL;
    FRecordsets[Level] := CreateLevelRecordset(FConnection, SQL, Document.DataSource, FParameters);
    FRecordsets[Level].Prepare;
  end;
  if FRecordsets[MainLevel] <> nil then
  begin
    FRows := TRecordsetRows.Create(FRecordsets[MainLevel], FLevelSQL[MainLevel], FParameters);
    FValues := TRecordsetValues.Create(FRecordsets[MainLevel]);
    Document.MainRows := FRows;
    Document.MainValues := FValues;
  end;
end;

procedure TWebDocumentGenerator.CloseRecordsets;
var
  Level: Integer;
begin
  if Document.MainRows = FRows then
    Document.MainRows := nil;
  if Document.MainValues = FValues then
    Document.MainValues := nil;
  FreeAndNil(FRows);
  FreeAndNil(FValues);
  for Level := FirstLevel to LastLevel do
    if FRecordsets[Level] <> nil then
    begin
      try
        if FRecordsets[Level].Active then
          FRecordsets[Level].Close;
      except
        { Closing a broken record set must not keep the others open. }
      end;
      FreeAndNil(FRecordsets[Level]);
    end;
  FreeAndNil(FConnection);
end;

{ The level whose record set feeds a control. }
function DataLevel(C: TWebControl): Integer;
begin
  Result := MainLevel;
  if not C.Aggregate then
    Exit;
  if C.BandKind in [2..11] then
    Result := 25 - C.BandKind
  else if C.BandKind in [14..23] then
    Result := C.BandKind;
end;

procedure TWebDocumentGenerator.BindControlFields;
var
  Data: TWebDocumentData;

  procedure BindTree(C: TWebControl; Level: Integer; R: TAnyDBRecordset);
  var
    I: Integer;
    Field: TAnyDBField;
  begin
    C.Aggregate := C.Bound and (Data <> nil) and (Data.Expressions1.IndexOfName(C.Name) >= 0);
    if C.Bound and (C.Aggregate or not C.Expression) and (DataLevel(C) = Level) then
      try
        if C.Aggregate then
          Field := R.FindField(C.Name)
        else
          Field := R.FindField(C.DataField);
        C.BoundField := Field;
      except
        C.BoundField := nil;
      end;
    for I := 0 to C.ChildCount - 1 do
      BindTree(C.Children[I], Level, R);
  end;

var
  Level, Kind, Footer: Integer;
  Header, FooterBand: TAbstractWebBand;
  GroupID, GroupCount: TObject;
begin
  Data := Catalog.FindDocument(Document.DocumentName);
  for Level := FirstLevel to LastLevel do
    if FRecordsets[Level] <> nil then
      for Kind := 0 to 25 do
        if Document.Bands[Kind] <> nil then
          BindTree(Document.Bands[Kind], Level, FRecordsets[Level]);
  for Kind := 2 to 11 do
  begin
    Footer := 25 - Kind;
    Header := Document.Bands[Kind];
    FooterBand := Document.Bands[Footer];
    if (Header = nil) and (FooterBand = nil) then
      Continue;
    GroupID := nil;
    GroupCount := nil;
    if FRecordsets[MainLevel] <> nil then
      GroupID := FRecordsets[MainLevel].FindField('GroupID' + IntToStr(Footer - 14));
    if FRecordsets[Footer] <> nil then
      GroupCount := FRecordsets[Footer].FindField('GroupCnt' + IntToStr(Footer - 14));
    if Header <> nil then
    begin
      Header.GroupIDField := GroupID;
      Header.GroupCountField := GroupCount;
    end;
    if FooterBand <> nil then
    begin
      FooterBand.GroupIDField := GroupID;
      FooterBand.GroupCountField := GroupCount;
    end;
  end;
end;

procedure TWebDocumentGenerator.ActivateRecordsets(Reopen: Boolean);
var
  Level: Integer;
  R: TAnyDBRecordset;
begin
  for Level := FirstLevel to LastLevel do
  begin
    R := FRecordsets[Level];
    if R = nil then
      Continue;
    if Reopen then
    begin
      if R.Active then
        R.Close;
      R.Prepare;
      Document.BeforeOpenLevel(Level);
    end;
    if Document.IsHosted then
      LinkToMaster(Level);
    if (Level = MainLevel) and (Document.StartingOffset = StartOfLastPage) then
      Document.ResolveStartingOffset(FRows.RecordCount);
    if R.Active then
      R.Close;
    R.Open;
  end;
  EndOfData := (FRecordsets[MainLevel] = nil) or FRecordsets[MainLevel].Eof;
  if Assigned(Document.OnFirstRecord) then
    Document.OnFirstRecord(Document, EndOfData);
end;

procedure TWebDocumentGenerator.NextRecord;
var
  R: TAnyDBRecordset;
begin
  R := FRecordsets[MainLevel];
  if R = nil then
  begin
    EndOfData := True;
    Exit;
  end;
  if EndOfData then
    Exit;
  if not R.Eof then
    R.Next;
  EndOfData := R.Eof;
  if Assigned(Document.OnNextRecord) then
    Document.OnNextRecord(Document, EndOfData);
end;

procedure TWebDocumentGenerator.LinkToMaster(Level: Integer);
var
  R, Master: TAnyDBRecordset;
  Param: TAnyDBParameter;
  Field: TAnyDBField;
begin
  if not IsLinked(Document) then
    Exit;
  R := FRecordsets[Level];
  if R = nil then
    Exit;
  if R.Active then
    R.Close;
  try
    Param := R.FindParam('MasterField');
  except
    Param := nil;
  end;
  if Param = nil then
    Exit;
  Master := GetRootGenerator.Recordset(MainLevel);
  if Master = nil then
    Exit;
  Field := Master.FindField(Document.HostControl.LinkMasterField);
  if Field <> nil then
    Param.AsString := Field.AsString;
end;

function TWebDocumentGenerator.IsFirstPass: Boolean;
begin
  Result := PassMode = 0;
end;

procedure TWebDocumentGenerator.Run(Mode: Byte);
begin
  PassMode := Mode;
end;

function FieldText(Field: TObject): string;
begin
  Result := TAnyDBField(Field).AsString;
end;

function FieldChars(Field: TObject; out P: PChar; out Len: SizeInt): Boolean;
begin
  Result := TAnyDBField(Field).GetTextChars(P, Len);
end;

initialization
  DocumentColumnsHook := @CatalogFilterColumns;
  DocumentLevelSQLHook := @DocumentLevelSQL;
  DocumentLocalizeHook := @LocalizeDocument;
  BoundFieldText := @FieldText;
  BoundFieldChars := @FieldChars;

  GLevelTexts := TStringList.Create;
  GLevelTexts.CaseSensitive := True;
  GLevelTexts.UseLocale := False;
  GLevelTexts.OwnsObjects := True;
  GLevelTexts.Sorted := True;
  GLevelTextsLock := TCriticalSection.Create;

finalization
  FreeAndNil(GDocumentClasses);
  FreeAndNil(GLevelTexts);
  FreeAndNil(GLevelTextsLock);
end.
