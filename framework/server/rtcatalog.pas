{ The application catalog: the run time's description of the built
  application, read once at start-up from the resource file (".Bvr") by the
  catalog engine of the run time, then only read by request threads.
  Look-ups by name never raise: a miss gives nil. }
unit rtcatalog;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, Contnrs, SyncObjs, IniFiles, rtapi, rtos, rtlog, rtplugins, rtlanguages, rtlocale, rtconnectors,
  rtdatabase;

type
  TVappType = (wvStandAlone, wvBravelPlugIn, wvIISPlugIn, wvApachePlugIn);
  TRunMode = (rmMaster, rmWorker, rmService, rmApacheCmd, rmDebug, rmPlugIn, rmUnknown);

  { One resource of the resource file; its bytes stay in the mapped file. }
  TResourceData = class(TObject)
  public
    Name: string;
    ResourceType: string;
    Data: PChar;
    Size: SizeUInt;
    LoadTime: TDateTime;
    function AsString: string;
  end;

  TURLParameter = class(TObject)
  public
    Name: string;
    Value: string;
    constructor Create(const AName, AValue: string);
  end;

  TPageParameter = class(TURLParameter);

  { The parameters of a page's sub-form: double-quoted name=value items
    separated by ","; a later item of a name replaces its value. }
  TPageSubformParameters = class(TObject)
  private
    FItems: TObjectList;
    function GetCount: Integer;
    function GetItem(Index: Integer): TPageParameter;
  public
    constructor Create;
    destructor Destroy; override;
    { Reads the items of Text; False (keeping what was read) at the first
      item that is not well formed. }
    function Parse(const Text: string): Boolean;
    { The last parameter of that name (case ignored), or nil. }
    function Find(const Name: string): TPageParameter;
    procedure SetValue(const Name, Value: string);
    { The items written back, from the last to the first. }
    function AsText: string;
    property Count: Integer read GetCount;
    property Items[Index: Integer]: TPageParameter read GetItem; default;
  end;

  TPageSubform = class(TObject)
  public
    Form: string;
    FormQualifier: string;
    { The owner form's name, ":" and the sub-form control's name. }
    SubformPath: string;
    Parameters: TPageSubformParameters;
    ParametersText: string;
    constructor Create;
    destructor Destroy; override;
  end;

  { A page of the catalog and the sub-forms its state shows. }
  TPageData = class(TObject)
  private
    FSubforms: TObjectList;
    function GetSubformCount: Integer;
    function GetSubform(Index: Integer): TPageSubform;
  public
    Name, State, Params, WebDocName, Title, Description: string;
    ContentWidth: Integer;
    constructor Create;
    destructor Destroy; override;
    { The first sub-form of that path (case ignored), or nil. }
    function FindSubform(const Path: string): TPageSubform;
    property SubformCount: Integer read GetSubformCount;
    property Subforms[Index: Integer]: TPageSubform read GetSubform;
  end;

  { The base of the catalog's item records: the caching options that the
    server classes read. }
  TItemData = class(TObject)
  public
    Name: string;
    { 1 cache, 2 do not cache, 0 automatic. }
    BrowserCacheStyle: Byte;
    AllowServerCaching: Boolean;
    ServerCacheFreq: Integer;
    ConnectorID: string;
    { 0 none when the browser must not cache, else 2 public with server
      caching, else 1 private. }
    function CacheMode: Integer;
  end;

  TWebParameter = class(TURLParameter)
  public
    Category: Byte;
    Definition1, Definition2: string;
  end;

  TDocumentGroup = class(TObject)
  public
    FieldExpression: string;
    { 1 means descending. }
    SortOrder: Byte;
    ShowGroupHeaderFooter: Boolean;
    KeepTogether: Byte;
    SQLExpression: string;
  end;

  { A form or report of the catalog. }
  TWebDocumentData = class(TItemData)
  private
    FGroups: array[0..9] of TDocumentGroup;
    FParameters: TList;
    function GetGroupItem(Index: Integer): TDocumentGroup;
    function GetParameterCount: Integer;
    function GetParameter(Index: Integer): TWebParameter;
  public
    DataConnectorID: string;
    DescriptionName: string;
    Expressions1, Expressions2: TStringList;
    constructor Create;
    destructor Destroy; override;
    { The group of a report band type (only its low 7 bits count). }
    function GetGroup(BandType: Integer): TDocumentGroup;
    { True when a line of the first expression list names the field. }
    function HasExpressionField(const FieldName: string): Boolean;
    { The name of the document's description: its own, else "<name>.xml". }
    function TemplateName: string;
    property Groups[Index: Integer]: TDocumentGroup read GetGroupItem;
    property ParameterCount: Integer read GetParameterCount;
    property Parameters[Index: Integer]: TWebParameter read GetParameter;
  end;

  TFormData = class(TWebDocumentData);
  TReportData = class(TWebDocumentData);

  TCatalog = class(TObject)
  private
    FPages: TStringList; { found TPageData objects, kept until the catalog goes }
    FDebugModules: Pointer; { the browser debug modules of a debug run, or nil }
    FLocales: TStringList; { name -> TLocaleInfo, owned }
    FForms, FReports: TStringList; { found document records, kept until the catalog goes }
    { Names asked for as documents that are forms without a report of the
      same name (exactly as asked; a bounded number), kept until the catalog
      goes: a form's name is not looked for among the reports again. }
    FFormsNotReports: TStringList;
    FHandle: Pointer;
    FLock: TCriticalSection;
    FPathsDone: Boolean;
    FRootDirectory: string;
    FModuleFileName: string;
    FHostedNode: Boolean;
    FBasePath: string;
    FResources: TStringList; { found TResourceData objects, kept until the catalog goes }
    FResourceFiles: TStringList;
    FLoadTime: TDateTime;
    FPostLimits: TPostSubmitLimits;
    FPlugIns: TVappPlugins;
    FPlugInsConfigured: Boolean;
    FWebForwarding: TStringList;
    FBaseURLs: TStringList;
    FBaseURLsDone: Boolean;
    FBaseURLsReady: Boolean; { the list is complete: read without the lock }
    FDBUserID, FDBPassword: string;
    FLanguages: TLanguages;
    FDefaultConnector: TDatabaseServiceConnector;
    FConnectors: TStringList; { connector identifier -> TServiceConnector, owned }
    FOpenConnections: TList; { TDatabaseServiceConnection held while serving }
    FTables: TStringList; { "N:" or "S:" + upper-cased name -> TDBTableInfo, owned }
    { A sorted copy of FTables read without the lock: never changed once
      published, replaced whole (under the lock) when a table is added; the
      replaced copies are kept until the catalog goes, as a reader may still
      search one. }
    FTableIndex: TStringList;
    FRetiredIndexes: TFPList;
    procedure PublishTableIndex;
    procedure MakeDefaultConnector;
    procedure ReadCredentials;
    procedure ComputePaths;
    function FindIn(Handle: Pointer; const Name: string): TResourceData;
    function FindDocumentOf(Report: Boolean; const Name: string): TWebDocumentData;
    procedure ReadNodeFile;
    procedure ScanFolder(const Start, Relative: string);
    function Text(const Name: string): string;
    procedure LoadOrUnloadPlugIns(Load: Boolean);
  public
    constructor Create;
    destructor Destroy; override;
    { Start-up, on one thread before requests are served. }
    procedure LoadCatalog;
    procedure LoadResourceFile;
    { Reads a given resource file; False and Error when it is damaged. }
    function LoadResourceFileFrom(const FileName: string; out Error: string): Boolean;
    procedure ScanResourceFiles;
    { The application settings file: web forwarding, plug-ins, POST limits. }
    procedure LoadSettingsFile;
    procedure LoadPlugIns;
    procedure UnloadPlugIns;
    function FindPlugInForRequest(const HttpHost, UrlPath: string): TVappPlugIn;
    function GetBaseURLs: TStrings;
    property PostLimits: TPostSubmitLimits read FPostLimits;
    property Languages: TLanguages read FLanguages;
    property PlugIns: TVappPlugins read FPlugIns;
    property PlugInsConfigured: Boolean read FPlugInsConfigured;
    property WebForwarding: TStringList read FWebForwarding;
    { The default connector's login: the user name of the resource file,
      then the [Database] section of the application settings file, then the
      node file. The password never comes from the resource file. }
    property DBUserID: string read FDBUserID;
    property DBPassword: string read FDBPassword;
    { The application's own database (a Firebird connector over the global
      record's settings and the login above); nil before the resource file
      is read. }
    property DefaultConnector: TDatabaseServiceConnector read FDefaultConnector;
    { The further connectors, registered by the application's generated
      start-up code; the catalog owns them. Identifiers compare exactly. }
    procedure AddConnector(Connector: TServiceConnector);
    function FindConnector(const ConnectorID: string): TServiceConnector;
    function ConnectorCount: Integer;
    function GetConnector(Index: Integer): TServiceConnector;
    { Connects to the default connector's database and closes again; a
      failure is fatal ("Unable to connect to the Firebird database server;
      the Vapp will now terminate", exit code 1). }
    procedure TestDatabaseConnection;
    { Before serving: tests the default database when UseBVD is set, then
      opens one connection of the default and of every registered database
      connector (a further connector that cannot be reached is logged, not
      fatal) and holds them until CloseConnectors. }
    procedure OpenConnectors;
    { At shut-down: closes the held connections and the engine's pool. }
    procedure CloseConnectors;
    { The MIME type of a file extension (with or without its "."; case
      ignored), empty when the catalog has none. }
    function GetMIMEType(const Extension: string): string;
    { The system SQL of a catalog query by name (case ignored); False when
      the catalog has no such query. }
    function QuerySystemSQL(const QueryName: string; out SystemSQL: string): Boolean;
    { A table's record (its fields with their key flags and blob settings)
      by name, or with BySQLName by its SQL name (case ignored); nil when
      there is none. The catalog owns it. }
    function FindTable(const Name: string; BySQLName: Boolean = False): TDBTableInfo;

    function GetRootDirectory: string;
    function GetModuleFileName: string;
    function IsHostedNode: Boolean;
    function GetLogDirectory: string;
    function GetLanguagesDirectory: string;
    function GetBackgroundImageName: string;
    function HasBackgroundImage: Boolean;
    function BasePath: string;

    function FindResource(const Name: string): TResourceData;
    { A browser debug module by name (as resources), or nil. }
    function FindDebugModule(const Name: string): TResourceData;
    { In a debug run, the application's ".bdm" file of its build folder. }
    procedure LoadDebugModules;
    { The default locale ("DefaultLocale.xml") and the catalog's further
      locales, read from their resources. }
    procedure LoadLocales;
    { A locale by name (case ignored); an empty name gives the default
      locale; nil when missing. }
    function FindLocale(const Name: string): TLocaleInfo;
    { Forms and reports by name (case ignored), or nil; FindDocument looks
      at the reports first. }
    function FindForm(const Name: string): TFormData;
    function FindReport(const Name: string): TReportData;
    function FindDocument(const Name: string): TWebDocumentData;
    { A page by name (case ignored), or nil. }
    function FindPage(const Name: string): TPageData;
    { The kind of the module record of that name (1: a page's browser
      module); false when the catalog has none. }
    function FindModuleKind(const Name: string; out Kind: Integer): Boolean;
    { The catalog's browser-constant records of the script modules into
      Languages. }
    procedure LoadBrowserConstants;
    { The page a request path matches: its name and, per parameter, a
      name=value line in Parameters. }
    function MatchPage(const Path: string; out PageName: string; Parameters: TStrings): Boolean;
    function IsResourceFile(const RelativePath: string): Boolean;
    function Setting(const Name: string): string;
    function GetVappBrowserCharSet: string;
    { The character set of the application's pages. }
    property VappBrowserCharSet: string read GetVappBrowserCharSet;
    function Describe: string;

    function Title: string;
    function VappType: TVappType;
    function VappGUID: string;
    function HTTPPort: Integer;
    function HTTPSPort: Integer;
    function UseCompression: Boolean;
    function UseBVD: Boolean;
    function CertificateFile: string;
    function CertificateKeyFile: string;
    function BaseURL: string;
    function ThemeName: string;
  end;

{ The one catalog of the process, made on first use. }
function Catalog: TCatalog;
{ A number that changes whenever a catalog is made, loaded (again once its
  default connector is made), given a connector or goes: what was worked
  out from the catalog's records and connectors under one number holds
  while the number stays. }
function CatalogGeneration: LongInt;

var
  { The server mode, set by the application object before the catalog load. }
  RunMode: TRunMode = rmMaster;
  { The application's generated procedure that registers its form and report
    classes (set by its catalog unit); the catalog's load calls it once the
    resource file is read. }
  DocumentsCatalogLoader: procedure = nil;
  { Set by the generated connectors unit: adds the application's service
    connectors once the resource file is read. }
  ConnectorsCatalogLoader: procedure = nil;

{ The application's name: the resource file, the settings and the log are
  named after it. The program file's name until the application object sets it. }
function CatalogApplicationName: string;
procedure SetCatalogApplicationName(const Name: string);

implementation

uses
  TypInfo, BaseUnix, rtxml, rtconnectorsibo;

var
  GCatalog: TCatalog = nil;
  GCatalogLock: TCriticalSection;
  GApplicationName: string = '';
  GCatalogGeneration: LongInt = 0;

function CatalogGeneration: LongInt;
begin
  Result := GCatalogGeneration;
end;

function CatalogApplicationName: string;
begin
  if GApplicationName = '' then
    GApplicationName := ChangeFileExt(ExtractFileName(ParamStr(0)), '');
  Result := GApplicationName;
end;

procedure SetCatalogApplicationName(const Name: string);
begin
  GApplicationName := Name;
end;

function Catalog: TCatalog;
begin
  Result := GCatalog;
  if Result <> nil then
    Exit;
  GCatalogLock.Enter;
  try
    if GCatalog = nil then
      GCatalog := TCatalog.Create;
    Result := GCatalog;
  finally
    GCatalogLock.Leave;
  end;
end;

{ TResourceData }

function TResourceData.AsString: string;
begin
  SetString(Result, Data, Size);
end;

{ TURLParameter }

constructor TURLParameter.Create(const AName, AValue: string);
begin
  inherited Create;
  Name := AName;
  Value := AValue;
end;

{ TPageSubformParameters }

constructor TPageSubformParameters.Create;
begin
  inherited Create;
  FItems := TObjectList.Create(True);
end;

destructor TPageSubformParameters.Destroy;
begin
  FItems.Free;
  inherited Destroy;
end;

function TPageSubformParameters.GetCount: Integer;
begin
  Result := FItems.Count;
end;

function TPageSubformParameters.GetItem(Index: Integer): TPageParameter;
begin
  Result := TPageParameter(FItems[Index]);
end;

function TPageSubformParameters.Parse(const Text: string): Boolean;
var
  At: Integer;

  procedure SkipBlanks;
  begin
    while (At <= Length(Text)) and (Text[At] = ' ') do
      Inc(At);
  end;

  { The text up to the next Delimiter that no backslash precedes; the
    backslash stays. }
  function UpTo(Delimiter: Char; out Part: string): Boolean;
  var
    Start: Integer;
  begin
    Start := At;
    while (At <= Length(Text)) and ((Text[At] <> Delimiter) or ((At > Start) and (Text[At - 1] = '\'))) do
      Inc(At);
    Result := At <= Length(Text);
    Part := Copy(Text, Start, At - Start);
    if Result then
      Inc(At);
  end;

var
  Name, Value: string;
begin
  At := 1;
  repeat
    SkipBlanks;
    if At > Length(Text) then
      Exit(True);
    if Text[At] <> '"' then
      Exit(False);
    Inc(At);
    if not UpTo('=', Name) or not UpTo('"', Value) then
      Exit(False);
    SetValue(Trim(Name), Trim(Value));
    SkipBlanks;
    if At > Length(Text) then
      Exit(True);
    if Text[At] <> ',' then
      Exit(False);
    Inc(At);
  until False;
end;

function TPageSubformParameters.Find(const Name: string): TPageParameter;
var
  I: Integer;
begin
  for I := FItems.Count - 1 downto 0 do
    if SameText(TPageParameter(FItems[I]).Name, Name) then
      Exit(TPageParameter(FItems[I]));
  Result := nil;
end;

procedure TPageSubformParameters.SetValue(const Name, Value: string);
var
  Item: TPageParameter;
begin
  Item := Find(Name);
  if Item <> nil then
    Item.Value := Value
  else
    FItems.Add(TPageParameter.Create(Name, Value));
end;

function TPageSubformParameters.AsText: string;
var
  I: Integer;
begin
  Result := '';
  for I := FItems.Count - 1 downto 0 do
  begin
    if Result <> '' then
      Result := Result + ',';
    Result := Result + '"' + TPageParameter(FItems[I]).Name + '=' + TPageParameter(FItems[I]).Value + '"';
  end;
end;

{ TPageSubform }

constructor TPageSubform.Create;
begin
  inherited Create;
  Parameters := TPageSubformParameters.Create;
end;

destructor TPageSubform.Destroy;
begin
  Parameters.Free;
  inherited Destroy;
end;

{ TPageData }

constructor TPageData.Create;
begin
  inherited Create;
  FSubforms := TObjectList.Create(True);
end;

destructor TPageData.Destroy;
begin
  FSubforms.Free;
  inherited Destroy;
end;

function TPageData.GetSubformCount: Integer;
begin
  Result := FSubforms.Count;
end;

function TPageData.GetSubform(Index: Integer): TPageSubform;
begin
  Result := TPageSubform(FSubforms[Index]);
end;

function TPageData.FindSubform(const Path: string): TPageSubform;
var
  I: Integer;
begin
  for I := 0 to FSubforms.Count - 1 do
    if SameText(TPageSubform(FSubforms[I]).SubformPath, Path) then
      Exit(TPageSubform(FSubforms[I]));
  Result := nil;
end;

{ TItemData }

function TItemData.CacheMode: Integer;
begin
  if BrowserCacheStyle = 2 then
    Result := 0
  else if AllowServerCaching then
    Result := 2
  else
    Result := 1;
end;

{ TWebDocumentData }

constructor TWebDocumentData.Create;
var
  I: Integer;
begin
  inherited Create;
  BrowserCacheStyle := 2;
  for I := Low(FGroups) to High(FGroups) do
    FGroups[I] := TDocumentGroup.Create;
  FParameters := TList.Create;
  Expressions1 := TStringList.Create;
  Expressions2 := TStringList.Create;
end;

destructor TWebDocumentData.Destroy;
var
  I: Integer;
begin
  for I := Low(FGroups) to High(FGroups) do
    FGroups[I].Free;
  for I := 0 to FParameters.Count - 1 do
    TWebParameter(FParameters[I]).Free;
  FParameters.Free;
  Expressions1.Free;
  Expressions2.Free;
  inherited Destroy;
end;

function TWebDocumentData.GetGroupItem(Index: Integer): TDocumentGroup;
begin
  Result := FGroups[Index];
end;

function TWebDocumentData.GetParameterCount: Integer;
begin
  Result := FParameters.Count;
end;

function TWebDocumentData.GetParameter(Index: Integer): TWebParameter;
begin
  Result := TWebParameter(FParameters[Index]);
end;

function TWebDocumentData.GetGroup(BandType: Integer): TDocumentGroup;
var
  Band: Integer;
begin
  Band := BandType and $7F;
  if Band in [2..10] then
    Result := FGroups[11 - Band]
  else if Band in [15..23] then
    Result := FGroups[Band - 14]
  else
    Result := FGroups[0];
end;

function TWebDocumentData.TemplateName: string;
begin
  Result := DescriptionName;
  if Result = '' then
    Result := Name + '.xml';
end;

function TWebDocumentData.HasExpressionField(const FieldName: string): Boolean;
var
  I: Integer;
begin
  for I := 0 to Expressions1.Count - 1 do
    if SameText(Expressions1.Names[I], FieldName) then
      Exit(True);
  Result := False;
end;

{ Splits a tab-separated line into at least Count parts. }
procedure SplitTabs(Value: string; Parts: TStrings; Count: Integer);
begin
  Parts.Clear;
  while Pos(#9, Value) > 0 do
  begin
    Parts.Add(Copy(Value, 1, Pos(#9, Value) - 1));
    Delete(Value, 1, Pos(#9, Value));
  end;
  Parts.Add(Value);
  while Parts.Count < Count do
    Parts.Add('');
end;

{ The key before the first "=" of a record's line and the value after it
  (a line without one: no key, the whole line). }
procedure SplitKeyValue(const Line: string; out Key, Value: string);
var
  At: Integer;
begin
  At := Pos('=', Line);
  Key := Copy(Line, 1, At - 1);
  Value := Copy(Line, At + 1, MaxInt);
end;

{ TCatalog }

constructor TCatalog.Create;
begin
  inherited Create;
  InterLockedIncrement(GCatalogGeneration);
  FLock := TCriticalSection.Create;
  FResources := TStringList.Create;
  FResources.OwnsObjects := True;
  FLocales := TStringList.Create;
  FLocales.OwnsObjects := True;
  FLocales.CaseSensitive := False;
  FForms := TStringList.Create;
  FForms.OwnsObjects := True;
  FForms.CaseSensitive := False;
  FReports := TStringList.Create;
  FReports.OwnsObjects := True;
  FReports.CaseSensitive := False;
  FFormsNotReports := TStringList.Create;
  FFormsNotReports.CaseSensitive := True;
  FFormsNotReports.UseLocale := False;
  FFormsNotReports.Sorted := True;
  FPages := TStringList.Create;
  FPages.OwnsObjects := True;
  FPages.CaseSensitive := False;
  FResourceFiles := TStringList.Create;
  FResourceFiles.CaseSensitive := False;
  FResourceFiles.Sorted := True;
  FResourceFiles.Duplicates := dupIgnore;
  FBasePath := '/';
  FPostLimits := TPostSubmitLimits.Create;
  FPlugIns := TVappPlugins.Create;
  FWebForwarding := TStringList.Create;
  FBaseURLs := TStringList.Create;
  FLanguages := TLanguages.Create;
  FConnectors := TStringList.Create;
  FConnectors.OwnsObjects := True;
  FConnectors.CaseSensitive := True;
  FOpenConnections := TList.Create;
  FTables := TStringList.Create;
  FTables.OwnsObjects := True;
  FRetiredIndexes := TFPList.Create;
  PublishTableIndex;
end;

procedure TCatalog.PublishTableIndex;
var
  Index: TStringList;
begin
  Index := TStringList.Create;
  Index.CaseSensitive := True;
  Index.Sorted := True;
  Index.Duplicates := dupIgnore;
  Index.AddStrings(FTables);
  if FTableIndex <> nil then
    FRetiredIndexes.Add(FTableIndex);
  WriteBarrier;
  FTableIndex := Index;
end;

destructor TCatalog.Destroy;
var
  I: Integer;
begin
  InterLockedIncrement(GCatalogGeneration);
  CloseConnectors;
  FOpenConnections.Free;
  for I := 0 to FRetiredIndexes.Count - 1 do
    TObject(FRetiredIndexes[I]).Free;
  FRetiredIndexes.Free;
  FTableIndex.Free;
  FTables.Free;
  FConnectors.Free;
  FDefaultConnector.Free;
  FPlugIns.Free;
  FPostLimits.Free;
  FWebForwarding.Free;
  FBaseURLs.Free;
  FLanguages.Free;
  FResources.Free;
  FPages.Free;
  FLocales.Free;
  FForms.Free;
  FReports.Free;
  FFormsNotReports.Free;
  FResourceFiles.Free;
  if FHandle <> nil then
    brv_catalog_free(FHandle);
  if FDebugModules <> nil then
    brv_catalog_free(FDebugModules);
  FLock.Free;
  inherited Destroy;
end;

procedure TCatalog.ComputePaths;
var
  Name, Value, Parent: string;
  Ini: TIniFile;
begin
  { The paths never change once computed: every request reads them, without
    the lock. }
  if FPathsDone then
  begin
    ReadBarrier;
    Exit;
  end;
  FLock.Enter;
  try
    if FPathsDone then
      Exit;
    Name := CatalogApplicationName;
    Value := '';
    if FileExists('/etc/' + Name + '.ini') then
    begin
      Ini := TIniFile.Create('/etc/' + Name + '.ini');
      try
        Value := Ini.ReadString('Configuration', 'RootDirectory', '');
      finally
        Ini.Free;
      end;
    end;
    if Value = '' then
      Value := GetEnvironmentVariable(UpperCase(Name) + '_ROOT_DIRECTORY');
    if Value = '' then
      Value := ExtractFileDir(ExpandFileName(ParamStr(0)));
    if (Length(Value) > 1) and (Value[Length(Value)] = PathDelim) then
      Delete(Value, Length(Value), 1);
    FRootDirectory := Value;
    if (Text('VappType') <> '') and (VappType <> wvStandAlone) then
      FModuleFileName := FRootDirectory + PathDelim + 'lib' + Name + '.so'
    else
      FModuleFileName := FRootDirectory + PathDelim + Name;
    Parent := ExtractFileDir(FRootDirectory);
    FHostedNode := FileExists(IncludeTrailingPathDelimiter(Parent) + 'system.node') or
      (Pos('bravel\agent', LowerCase(FRootDirectory)) > 0);
    WriteBarrier;
    FPathsDone := True;
  finally
    FLock.Leave;
  end;
end;

function TCatalog.GetRootDirectory: string;
begin
  ComputePaths;
  Result := FRootDirectory;
end;

function TCatalog.GetModuleFileName: string;
begin
  ComputePaths;
  Result := FModuleFileName;
end;

function TCatalog.IsHostedNode: Boolean;
begin
  ComputePaths;
  Result := FHostedNode;
end;

function TCatalog.GetLogDirectory: string;
begin
  if IsHostedNode then
    Result := ExtractFileDir(GetRootDirectory)
  else
    Result := GetRootDirectory;
  Result := Result + PathDelim + 'Log' + PathDelim;
end;

function TCatalog.GetLanguagesDirectory: string;
begin
  Result := GetRootDirectory + PathDelim + '_' + CatalogApplicationName + 'Languages' + PathDelim;
end;

function TCatalog.GetBackgroundImageName: string;
begin
  Result := 'ProjectTheme/System_Styles_' + CatalogApplicationName + 'Vapp_Background.png';
end;

function TCatalog.HasBackgroundImage: Boolean;
begin
  Result := FindResource(GetBackgroundImageName) <> nil;
end;

function TCatalog.BasePath: string;
begin
  Result := FBasePath;
end;

function TCatalog.LoadResourceFileFrom(const FileName: string; out Error: string): Boolean;
var
  Handle: Pointer;
begin
  Error := '';
  Handle := nil;
  Result := brv_catalog_load(PChar(FileName), Length(FileName), Now, 0, @Handle) = BRV_OK;
  if not Result then
  begin
    Error := LastRuntimeError;
    Exit;
  end;
  FLock.Enter;
  try
    FResources.Clear;
    FPages.Clear;
    FTables.Clear;
    PublishTableIndex;
    FForms.Clear;
    FReports.Clear;
    FFormsNotReports.Clear;
    if FHandle <> nil then
      brv_catalog_free(FHandle);
    FHandle := Handle;
    FLoadTime := Now;
    InterLockedIncrement(GCatalogGeneration);
  finally
    FLock.Leave;
  end;
  FDBUserID := Text('DBUserID');
  FDBPassword := '';
  ReadCredentials;
  ReadNodeFile;
  MakeDefaultConnector;
  { What was worked out while the default connector was changing holds no
    longer. }
  InterLockedIncrement(GCatalogGeneration);
  { The base path follows the global record. }
  FBasePath := '/';
  if (VappType in [wvIISPlugIn, wvApachePlugIn]) and not IsHostedNode and (BaseURL <> '') then
  begin
    FBasePath := BaseURL;
    if FBasePath[1] = '/' then
      Delete(FBasePath, 1, 1);
    FBasePath := '/' + FBasePath;
    if FBasePath[Length(FBasePath)] <> '/' then
      FBasePath := FBasePath + '/';
  end;
end;

{ The file (or folder) of the folder named Name apart from case: the
  program's file name is in lower case, its catalog and build folder are
  named after the project. }
function EntryInFolderIgnoringCase(const Folder, Name: string; Directory: Boolean): string;
var
  Search: TSearchRec;
begin
  Result := Folder + PathDelim + Name;
  if (Directory and DirectoryExists(Result)) or (not Directory and FileExists(Result)) then
    Exit;
  if FindFirst(Folder + PathDelim + '*', faAnyFile, Search) = 0 then
  try
    repeat
      if (((Search.Attr and faDirectory) <> 0) = Directory) and SameText(Search.Name, Name) then
      begin
        Result := Folder + PathDelim + Search.Name;
        Exit;
      end;
    until FindNext(Search) <> 0;
  finally
    FindClose(Search);
  end;
end;

function FileInFolderIgnoringCase(const Folder, Name: string): string;
begin
  Result := EntryInFolderIgnoringCase(Folder, Name, False);
end;

procedure TCatalog.LoadResourceFile;
var
  FileName, Error: string;
begin
  FileName := FileInFolderIgnoringCase(GetRootDirectory, CatalogApplicationName + '.Bvr');
  if not FileExists(FileName) then
    Log('BVR file not found! The Vapp will now terminate', True);
  if not LoadResourceFileFrom(FileName, Error) then
    Log(Error + '; the Vapp will now terminate', True);
end;

procedure TCatalog.ScanFolder(const Start, Relative: string);
var
  Search: TSearchRec;
  Folders: TStringList;
  I: Integer;
  Prefix: string;
begin
  if Relative = '' then
    Prefix := ''
  else
    Prefix := Relative + '\';
  Folders := TStringList.Create;
  try
    if FindFirst(Start + PathDelim + StringReplace(Relative, '\', PathDelim, [rfReplaceAll]) + PathDelim + '*', faAnyFile, Search) = 0 then
      try
        repeat
          if (Search.Name = '.') or (Search.Name = '..') then
            Continue;
          if (Search.Attr and faDirectory) <> 0 then
            Folders.Add(Search.Name)
          else
            FResourceFiles.Add(Prefix + Search.Name);
        until FindNext(Search) <> 0;
      finally
        FindClose(Search);
      end;
    for I := 0 to Folders.Count - 1 do
      ScanFolder(Start, Prefix + Folders[I]);
  finally
    Folders.Free;
  end;
end;

procedure TCatalog.ScanResourceFiles;
begin
  FResourceFiles.Clear;
  ScanFolder(GetRootDirectory, '');
end;

function TCatalog.IsResourceFile(const RelativePath: string): Boolean;
var
  Index: Integer;
begin
  Result := FResourceFiles.Find(RelativePath, Index);
end;

procedure TCatalog.LoadCatalog;
var
  Units: TStringList;
begin
  Log('Loading Application Resources (BVR)...');
  LoadResourceFile;
  Log('Loading browser debug modules...');
  LoadDebugModules;
  Log('Loading Documents catalog data...');
  if Assigned(DocumentsCatalogLoader) then
    DocumentsCatalogLoader;
  Log('Loading service connectors...');
  if Assigned(ConnectorsCatalogLoader) then
    ConnectorsCatalogLoader;
  Log('Loading locales...');
  LoadLocales;
  Log('Loading localized data...');
  Units := TStringList.Create;
  try
    Units.CaseSensitive := False;
    Units.Text := Text('MainModuleUnits');
    FLanguages.LoadLanguageFiles(GetLanguagesDirectory, CatalogApplicationName, Units);
  finally
    Units.Free;
  end;
  LoadBrowserConstants;
  Log('Scanning resource files...');
  ScanResourceFiles;
  if RunMode in [rmMaster, rmWorker, rmDebug, rmPlugIn] then
  begin
    Log('Loading configuration from ini file...');
    LoadSettingsFile;
  end;
  Log('Catalog initialization complete');
end;

procedure TCatalog.ReadCredentials;
var
  Ini: TIniFile;
  FileName, Password: string;
  Info: Stat;
begin
  FileName := GetRootDirectory + PathDelim + CatalogApplicationName + '.ini';
  if not FileExists(FileName) then
    Exit;
  Ini := TIniFile.Create(FileName);
  try
    FDBUserID := Ini.ReadString('Database', 'UserName', FDBUserID);
    Password := Ini.ReadString('Database', 'Password', '');
  finally
    Ini.Free;
  end;
  if Password = '' then
    Exit;
  { A password that others can read is no secret: it is refused, so that
    the file gets fixed rather than the login silently shared. }
  if (fpStat(FileName, Info) <> 0) or ((Info.st_mode and &077) <> 0) then
    Log('The database password of ' + FileName + ' is ignored: the file may be read by other users ' +
      '(make it readable by its owner only)')
  else
    FDBPassword := Password;
end;

procedure TCatalog.MakeDefaultConnector;
var
  Connector: TIBOServiceConnector;
begin
  FreeAndNil(FDefaultConnector);
  Connector := TIBOServiceConnector.Create;
  Connector.ConnectorID := 'Default';
  Connector.DBDriverID := Text('DBDriverID');
  Connector.DBName := Text('DBName');
  { A relative database name lives in the application's folder, opened by
    the embedded engine; a connection string names a server. }
  if (Connector.DBName <> '') and (Connector.DBName[1] <> PathDelim) and (Pos(':', Connector.DBName) = 0) then
    Connector.DBLocation := GetRootDirectory;
  Connector.DBConnectionString := Text('DBConnectionString');
  Connector.DBNeedToSetDir := Text('DBNeedToSetDir') = '1';
  Connector.DBIdentifierLeftQuote := Text('DBIdentifierLeftQuote');
  Connector.DBIdentifierRightQuote := Text('DBIdentifierRightQuote');
  Connector.DBParameterLeftQuote := Text('DBParameterLeftQuote');
  Connector.DBParameterRightQuote := Text('DBParameterRightQuote');
  Connector.DBCharSet := Text('DBCharSet');
  Connector.DBUserID := FDBUserID;
  Connector.DBPassword := FDBPassword;
  FDefaultConnector := Connector;
end;

procedure TCatalog.AddConnector(Connector: TServiceConnector);
begin
  FConnectors.AddObject(Connector.ConnectorID, Connector);
  InterLockedIncrement(GCatalogGeneration);
end;

function TCatalog.FindConnector(const ConnectorID: string): TServiceConnector;
var
  Index: Integer;
begin
  Index := FConnectors.IndexOf(ConnectorID);
  if Index < 0 then
    Result := nil
  else
    Result := TServiceConnector(FConnectors.Objects[Index]);
end;

function TCatalog.ConnectorCount: Integer;
begin
  Result := FConnectors.Count;
end;

function TCatalog.GetConnector(Index: Integer): TServiceConnector;
begin
  Result := TServiceConnector(FConnectors.Objects[Index]);
end;

const
  UnableToConnect = 'Unable to connect to the Firebird database server; the Vapp will now terminate';

procedure TCatalog.TestDatabaseConnection;
var
  Connection: TDatabaseServiceConnection;
  Connected: Boolean;
begin
  Connected := False;
  Connection := nil;
  try
    try
      if FDefaultConnector <> nil then
      begin
        Connection := FDefaultConnector.CreateConnection as TDatabaseServiceConnection;
        Connection.Connected := True;
        Connected := Connection.Connected;
        Connection.Connected := False;
      end;
    finally
      Connection.Free;
    end;
  except
    on E: Exception do
    begin
      { The engine's message names the database, never the login. }
      Log('Database connection failed: ' + E.Message);
      Connected := False;
    end;
  end;
  if not Connected then
    Log(UnableToConnect, True);
end;

procedure TCatalog.OpenConnectors;

  procedure Hold(Connector: TDatabaseServiceConnector; Fatal: Boolean);
  var
    Connection: TDatabaseServiceConnection;
  begin
    Connection := Connector.CreateConnection as TDatabaseServiceConnection;
    try
      Connection.Connected := True;
      FOpenConnections.Add(Connection);
    except
      on E: Exception do
      begin
        Connection.Free;
        if Fatal then
        begin
          Log('Database connection failed: ' + E.Message);
          Log(UnableToConnect, True);
        end;
        Log('The connector ' + Connector.ConnectorID + ' cannot reach its database: ' + E.Message);
      end;
    end;
  end;

var
  I: Integer;
begin
  if UseBVD and (FDefaultConnector <> nil) then
  begin
    Log('Testing the database connection...');
    TestDatabaseConnection;
    Hold(FDefaultConnector, True);
  end;
  for I := 0 to FConnectors.Count - 1 do
    if FConnectors.Objects[I] is TDatabaseServiceConnector then
      Hold(TDatabaseServiceConnector(FConnectors.Objects[I]), False);
end;

procedure TCatalog.CloseConnectors;
var
  I: Integer;
begin
  if FOpenConnections = nil then
    Exit;
  for I := FOpenConnections.Count - 1 downto 0 do
    try
      TObject(FOpenConnections[I]).Free;
    except
      on E: Exception do
        Log('Closing a database connection failed: ' + E.Message);
    end;
  FOpenConnections.Clear;
  brv_db_pool_clear;
end;

function TCatalog.GetMIMEType(const Extension: string): string;
begin
  Result := '';
  if Extension = '' then
    Exit;
  Result := Text('MIMEType:' + Extension);
  if Result <> '' then
    Exit;
  if Extension[1] = '.' then
    Result := Text('MIMEType:' + Copy(Extension, 2, MaxInt))
  else
    Result := Text('MIMEType:.' + Extension);
end;

function TCatalog.FindTable(const Name: string; BySQLName: Boolean): TDBTableInfo;
var
  P: PChar;
  Len: SizeUInt;
  Key, Line, Value: string;
  Lines, Parts: TStringList;
  I, Index: Integer;
  Field: TDBFieldInfo;
  Published: TStringList;
begin
  Result := nil;
  if FHandle = nil then
    Exit;
  Key := SysUtils.BoolToStr(BySQLName, 'S:', 'N:') + UpperCase(Name);
  { Every data-bound control of every row asks: a table found before is
    answered without the lock. }
  Published := FTableIndex;
  ReadBarrier;
  if Published.Find(Key, Index) then
    Exit(TDBTableInfo(Published.Objects[Index]));
  FLock.Enter;
  try
    Index := FTables.IndexOf(Key);
    if Index >= 0 then
      Exit(TDBTableInfo(FTables.Objects[Index]));
    P := nil;
    Len := 0;
    if brv_catalog_table(FHandle, Ord(BySQLName), PChar(Name), Length(Name), @P, @Len) <> 1 then
      Exit;
    Lines := TStringList.Create;
    Parts := TStringList.Create;
    try
      Parts.Delimiter := #9;
      Parts.StrictDelimiter := True;
      Lines.Text := TakeText(P, Len);
      Result := TDBTableInfo.Create;
      for I := 0 to Lines.Count - 1 do
      begin
        Line := Lines[I];
        Value := Copy(Line, Pos('=', Line) + 1, MaxInt);
        if Copy(Line, 1, 5) = 'Name=' then
          Result.Name := Value
        else if Copy(Line, 1, 8) = 'SQLName=' then
          Result.SQLName := Value
        else if Copy(Line, 1, 12) = 'ConnectorID=' then
          Result.ConnectorID := Value
        else if Copy(Line, 1, 6) = 'Field=' then
        begin
          Parts.DelimitedText := Value;
          while Parts.Count < 9 do
            Parts.Add('');
          Field := Result.AddField(Parts[0], Parts[1], Parts[2] = '1');
          Field.StoredInDatabase := Parts[3] = '1';
          Field.BlobFolder := Parts[4];
          Field.DataType := StrToIntDef(Parts[5], 0);
          Field.BrowserCacheStyle := StrToIntDef(Parts[6], 2);
          Field.AllowServerCaching := Parts[7] = '1';
          Field.ServerCacheFreq := StrToIntDef(Parts[8], 0);
        end;
      end;
      FTables.AddObject(Key, Result);
      PublishTableIndex;
    finally
      Parts.Free;
      Lines.Free;
    end;
  finally
    FLock.Leave;
  end;
end;

function ResolveCatalogQuery(const QueryName: string; out SystemSQL: string): Boolean;
begin
  Result := Catalog.QuerySystemSQL(QueryName, SystemSQL);
end;

function TCatalog.QuerySystemSQL(const QueryName: string; out SystemSQL: string): Boolean;
var
  P: PChar;
  Len: SizeUInt;
begin
  SystemSQL := '';
  Result := False;
  if FHandle = nil then
    Exit;
  P := nil;
  Len := 0;
  Result := brv_db_query_system_sql(FHandle, PChar(QueryName), Length(QueryName), @P, @Len) = 1;
  if Result then
    SystemSQL := TakeText(P, Len);
end;

procedure TCatalog.ReadNodeFile;
var
  Ini: TIniFile;
  FileName: string;
begin
  FileName := IncludeTrailingPathDelimiter(ExtractFileDir(GetRootDirectory)) + 'system.node';
  if not FileExists(FileName) then
    Exit;
  Ini := TIniFile.Create(FileName);
  try
    FDBUserID := Ini.ReadString('General', 'WindowsUserName', FDBUserID);
    FDBPassword := Ini.ReadString('General', 'WindowsPassword', FDBPassword);
  finally
    Ini.Free;
  end;
end;

procedure TCatalog.LoadSettingsFile;
var
  Ini: TIniFile;
  FileName, Section: string;
  Lines, Keys: TStringList;
  I: Integer;
  PlugIn: TVappPlugIn;
begin
  FPlugInsConfigured := False;
  FileName := GetRootDirectory + PathDelim + CatalogApplicationName + '.ini';
  if not FileExists(FileName) then
    Exit;
  Ini := TIniFile.Create(FileName);
  Lines := TStringList.Create;
  Keys := TStringList.Create;
  try
    Ini.ReadSectionValues('WebForwarding', Lines);
    FWebForwarding.Assign(Lines);
    Ini.ReadSectionValues('VappPlugins', Lines);
    for I := 0 to Lines.Count - 1 do
    begin
      if Pos('=', Lines[I]) = 0 then
        Continue;
      Section := Copy(Lines[I], Pos('=', Lines[I]) + 1, MaxInt);
      PlugIn := TVappPlugIn.Create;
      PlugIn.Name := Ini.ReadString(Section, 'Name', '');
      PlugIn.Path := Ini.ReadString(Section, 'Path', '');
      PlugIn.Host := Ini.ReadString(Section, 'Host', '');
      PlugIn.VirtualFolder := Ini.ReadString(Section, 'VirtualFolder', '');
      if (PlugIn.Name <> '') and (PlugIn.Path <> '') and ((PlugIn.Host <> '') or (PlugIn.VirtualFolder <> '')) then
        FPlugIns.Add(PlugIn)
      else
        PlugIn.Free;
    end;
    FPlugInsConfigured := FPlugIns.Count > 0;
    Ini.ReadSection('PostLimits', Keys);
    for I := 0 to Keys.Count - 1 do
      FPostLimits.SetLimit(Keys[I], StrToIntDef(Trim(Ini.ReadString('PostLimits', Keys[I], '')), 0));
  finally
    Keys.Free;
    Lines.Free;
    Ini.Free;
  end;
end;

procedure TCatalog.LoadOrUnloadPlugIns(Load: Boolean);
var
  List: TList;
  I: Integer;
begin
  List := TList.Create;
  try
    FPlugIns.GetAll(List);
    for I := 0 to List.Count - 1 do
      if Load then
        TVappPlugIn(List[I]).Load
      else
        TVappPlugIn(List[I]).Unload;
  finally
    List.Free;
  end;
end;

procedure TCatalog.LoadPlugIns;
begin
  LoadOrUnloadPlugIns(True);
end;

procedure TCatalog.UnloadPlugIns;
begin
  LoadOrUnloadPlugIns(False);
end;

function TCatalog.FindPlugInForRequest(const HttpHost, UrlPath: string): TVappPlugIn;
var
  Host: string;
begin
  if not FPlugInsConfigured then
    Exit(nil);
  Host := HttpHost;
  if Pos(':', Host) > 0 then
    Host := Copy(Host, 1, Pos(':', Host) - 1);
  Result := FPlugIns.Find(Host, UrlPath);
end;

function TCatalog.GetBaseURLs: TStrings;
var
  FileName, Value: string;
  Ini: TIniFile;
  I, Count: Integer;
begin
  if FBaseURLsReady then
  begin
    ReadBarrier;
    Exit(FBaseURLs);
  end;
  FLock.Enter;
  try
    Result := FBaseURLs;
    if FBaseURLsDone then
      Exit;
    FBaseURLsDone := True;
    FileName := GetRootDirectory + PathDelim + CatalogApplicationName + '.ini';
    if not FileExists(FileName) then
      FileName := '/etc/' + CatalogApplicationName + '.ini';
    if FileExists(FileName) then
    begin
      Ini := TIniFile.Create(FileName);
      try
        Value := Ini.ReadString('Configuration', 'BaseURL', '');
        if Value <> '' then
          FBaseURLs.Add(Value);
        Count := Ini.ReadInteger('Configuration', 'BaseURLCount', 0);
        for I := 0 to Count - 1 do
        begin
          Value := Ini.ReadString('Configuration', 'BaseURL' + IntToStr(I), '');
          if Value <> '' then
            FBaseURLs.Add(Value);
        end;
      finally
        Ini.Free;
      end;
    end;
    if FBaseURLs.Count = 0 then
    begin
      Value := Copy(GetEnvironmentVariable(UpperCase(CatalogApplicationName) + '_BASE_URL'), 1, 1023);
      if Value <> '' then
        FBaseURLs.Add(Value);
    end;
    if (FBaseURLs.Count = 0) and (BaseURL <> '') then
      FBaseURLs.Add(BaseURL);
    WriteBarrier;
    FBaseURLsReady := True;
  finally
    FLock.Leave;
  end;
end;

function TCatalog.FindIn(Handle: Pointer; const Name: string): TResourceData;
var
  Data, TypeText: PChar;
  Size, TypeLength: SizeUInt;
  Key: string;
  Index: Integer;
begin
  Result := nil;
  if Handle = nil then
    Exit;
  Data := nil;
  Size := 0;
  TypeText := nil;
  TypeLength := 0;
  if brv_catalog_find_resource(Handle, PChar(Name), Length(Name), @Data, @Size, @TypeText, @TypeLength) <> 1 then
    Exit;
  { One object per resource for the life of the catalog, keyed by its bytes. }
  Key := IntToHex(PtrUInt(Data), 16);
  FLock.Enter;
  try
    Index := FResources.IndexOf(Key);
    if Index >= 0 then
    begin
      brv_free(TypeText);
      Exit(TResourceData(FResources.Objects[Index]));
    end;
    Result := TResourceData.Create;
    Result.Name := Name;
    Result.ResourceType := TakeText(TypeText, TypeLength);
    Result.Data := Data;
    Result.Size := Size;
    Result.LoadTime := FLoadTime;
    FResources.AddObject(Key, Result);
  finally
    FLock.Leave;
  end;
end;

function TCatalog.FindResource(const Name: string): TResourceData;
begin
  Result := FindIn(FHandle, Name);
end;

function TCatalog.FindDebugModule(const Name: string): TResourceData;
begin
  Result := FindIn(FDebugModules, Name);
end;

procedure TCatalog.LoadDebugModules;
var
  FileName: string;
  Handle: Pointer;
begin
  if RunMode <> rmDebug then
    Exit;
  FileName := FileInFolderIgnoringCase(EntryInFolderIgnoringCase(GetRootDirectory,
    '_' + StringReplace(CatalogApplicationName, ' ', '_', [rfReplaceAll]) + 'Build', True),
    CatalogApplicationName + '.bdm');
  if not FileExists(FileName) then
    Exit;
  { The file has the layout of the resource file; its records are plain
    resources. A damaged file is skipped like a missing one. }
  Handle := nil;
  if brv_catalog_load(PChar(FileName), Length(FileName), Now, 1, @Handle) <> BRV_OK then
  begin
    Log('Browser debug modules not loaded: ' + LastRuntimeError);
    Exit;
  end;
  FLock.Enter;
  try
    if FDebugModules <> nil then
      brv_catalog_free(FDebugModules);
    FDebugModules := Handle;
  finally
    FLock.Leave;
  end;
end;

function TCatalog.MatchPage(const Path: string; out PageName: string; Parameters: TStrings): Boolean;
var
  P: PChar;
  Len: SizeUInt;
  Lines: TStringList;
  I: Integer;
begin
  PageName := '';
  Result := False;
  if FHandle = nil then
    Exit;
  P := nil;
  Len := 0;
  if brv_catalog_match_page(FHandle, PChar(Path), Length(Path), @P, @Len) <> 1 then
    Exit;
  Lines := TStringList.Create;
  try
    Lines.Text := TakeText(P, Len);
    PageName := Lines[0];
    for I := 1 to Lines.Count - 1 do
      Parameters.Add(Lines[I]);
  finally
    Lines.Free;
  end;
  Result := True;
end;

{ Locales: published properties of a persistent object read from its
  component XML (attributes, then property elements; dotted paths). }

{ Quoted texts lose their first and last characters; numbers lose a
  currency, date or single-precision suffix; anything else stays. }
function DecodeValueText(const Text: string): string;
var
  I: Integer;
  Numeric: Boolean;
begin
  Result := Text;
  if Text = '' then
    Exit;
  if Text[1] in ['"', '''', '{'] then
    Exit(Copy(Text, 2, Length(Text) - 2));
  if (Text[1] in ['-', '0'..'9']) and (Length(Text) > 1) and (UpCase(Text[Length(Text)]) in ['C', 'D', 'S']) then
  begin
    Numeric := True;
    for I := 2 to Length(Text) - 1 do
      if not (Text[I] in ['0'..'9', '+', '-', '.', 'E', 'e']) then
        Numeric := False;
    if Numeric then
      Result := Copy(Text, 1, Length(Text) - 1);
  end;
end;

{ Sets the published property a dotted path leads to; a path that leads
  nowhere is ignored. A value that does not convert raises. }
procedure SetPropertyText(Instance: TObject; Path: string; const Text: string);
var
  Info: PPropInfo;
  Value: string;
  Ordinal: Integer;
begin
  while Pos('.', Path) > 0 do
  begin
    Info := GetPropInfo(Instance, Copy(Path, 1, Pos('.', Path) - 1));
    if (Info = nil) or (Info^.PropType^.Kind <> tkClass) then
      Exit;
    Instance := GetObjectProp(Instance, Info);
    if Instance = nil then
      Exit;
    Delete(Path, 1, Pos('.', Path));
  end;
  Info := GetPropInfo(Instance, Path);
  if Info = nil then
    Exit;
  Value := DecodeValueText(Text);
  case Info^.PropType^.Kind of
    tkInteger, tkInt64, tkQWord:
      SetOrdProp(Instance, Info, StrToInt64(Trim(Value)));
    tkEnumeration:
      begin
        Ordinal := GetEnumValue(Info^.PropType, Value);
        if Ordinal < 0 then
          Ordinal := StrToInt(Trim(Value));
        SetOrdProp(Instance, Info, Ordinal);
      end;
    tkFloat:
      SetFloatProp(Instance, Info, StrToFloat(Trim(Value), DefaultFormatSettings));
    tkSString, tkLString, tkAString, tkUString, tkWString:
      SetStrProp(Instance, Info, Value);
  else
    SetPropValue(Instance, Info, Value);
  end;
end;

procedure ReadObjectXML(Instance: TObject; const Text: string);
var
  Doc: TXMLDocument;
  Attribute: TXMLAttribute;
  Child: TXMLElement;
  I: Integer;
begin
  Doc := TXMLDocument.Create('brn:object');
  try
    Doc.LoadFromText(Text);
    for I := 0 to Doc.AttributeCount - 1 do
    begin
      Attribute := Doc.GetAttributeByIndex(I);
      if Pos(':', Attribute.Name) = 0 then
        SetPropertyText(Instance, Attribute.Name, Attribute.Value);
    end;
    for I := 0 to Doc.ChildCount - 1 do
    begin
      Child := Doc.GetChild(I);
      if (Child.GetAttribute('brn:class') = '') and (Child.GetAttribute('brn:type') = '') and
        (Pos(':', Child.Name) = 0) then
        SetPropertyText(Instance, Child.Name, Child.Text);
    end;
  finally
    Doc.Free;
  end;
end;

procedure TCatalog.LoadLocales;

  procedure Load(const ResourceName, Name: string);
  var
    Resource: TResourceData;
    Locale: TLocaleInfo;
  begin
    Resource := FindResource(ResourceName);
    if Resource = nil then
      Exit;
    Locale := TLocaleInfo.Create;
    try
      ReadObjectXML(Locale, Resource.AsString);
    except
      on E: Exception do
        { What was read before the failure is kept. }
        Log('Locale ' + Name + ' read up to a bad value: ' + E.Message);
    end;
    Locale.Loaded;
    FLocales.AddObject(Name, Locale);
  end;

var
  Names: TStringList;
  I: Integer;
begin
  FLocales.Clear;
  Load('DefaultLocale.xml', 'DefaultLocale');
  Names := TStringList.Create;
  try
    Names.Text := Text('Locales');
    for I := 0 to Names.Count - 1 do
      if Names[I] <> '' then
        Load(Names[I] + '.xml', Names[I]);
  finally
    Names.Free;
  end;
end;

function TCatalog.FindLocale(const Name: string): TLocaleInfo;
var
  Index: Integer;
begin
  if Name = '' then
    Index := FLocales.IndexOf('DefaultLocale')
  else
    Index := FLocales.IndexOf(Name);
  if Index < 0 then
    Result := nil
  else
    Result := TLocaleInfo(FLocales.Objects[Index]);
end;

function TCatalog.FindDocumentOf(Report: Boolean; const Name: string): TWebDocumentData;
var
  P: PChar;
  Len: SizeUInt;
  Lines, Parts: TStringList;
  I, Index, GroupIndex: Integer;
  Key, Value: string;
  Parameter: TWebParameter;
  Group: TDocumentGroup;
  Cache: TStringList;
begin
  Result := nil;
  if FHandle = nil then
    Exit;
  if Report then
    Cache := FReports
  else
    Cache := FForms;
  FLock.Enter;
  try
    Index := Cache.IndexOf(Name);
    if Index >= 0 then
      Exit(TWebDocumentData(Cache.Objects[Index]));
    P := nil;
    Len := 0;
    if brv_catalog_document(FHandle, Ord(Report), PChar(Name), Length(Name), @P, @Len) <> 1 then
      Exit;
    Lines := TStringList.Create;
    Parts := TStringList.Create;
    try
      Lines.Text := TakeText(P, Len);
      if Report then
        Result := TReportData.Create
      else
        Result := TFormData.Create;
      GroupIndex := 0;
      for I := 0 to Lines.Count - 1 do
      begin
        SplitKeyValue(Lines[I], Key, Value);
        if Key = 'Name' then
          Result.Name := Value
        else if Key = 'ConnectorID' then
          Result.ConnectorID := Value
        else if Key = 'DataConnectorID' then
          Result.DataConnectorID := Value
        else if Key = 'DescriptionName' then
          Result.DescriptionName := Value
        else if Key = 'AllowServerCaching' then
          Result.AllowServerCaching := Value = '1'
        else if Key = 'ServerCacheFreq' then
          Result.ServerCacheFreq := StrToIntDef(Value, 0)
        else if Key = 'BrowserCacheStyle' then
          Result.BrowserCacheStyle := StrToIntDef(Value, 2)
        else if Key = 'Expression1' then
          Result.Expressions1.Add(Value)
        else if Key = 'Expression2' then
          Result.Expressions2.Add(Value)
        else if (Key = 'Group') and (GroupIndex <= 9) then
        begin
          SplitTabs(Value, Parts, 5);
          Group := Result.FGroups[GroupIndex];
          Group.FieldExpression := Parts[0];
          Group.SortOrder := StrToIntDef(Parts[1], 0);
          Group.ShowGroupHeaderFooter := Parts[2] = '1';
          Group.KeepTogether := StrToIntDef(Parts[3], 0);
          Group.SQLExpression := Parts[4];
          Inc(GroupIndex);
        end
        else if Key = 'Parameter' then
        begin
          SplitTabs(Value, Parts, 5);
          Parameter := TWebParameter.Create(Parts[1], Parts[2]);
          Parameter.Category := StrToIntDef(Parts[0], 1);
          Parameter.Definition1 := Parts[3];
          Parameter.Definition2 := Parts[4];
          Result.FParameters.Add(Parameter);
        end;
      end;
      Cache.AddObject(Name, Result);
    finally
      Parts.Free;
      Lines.Free;
    end;
  finally
    FLock.Leave;
  end;
end;

function TCatalog.FindForm(const Name: string): TFormData;
begin
  Result := TFormData(FindDocumentOf(False, Name));
end;

function TCatalog.FindReport(const Name: string): TReportData;
begin
  Result := TReportData(FindDocumentOf(True, Name));
end;

function TCatalog.FindDocument(const Name: string): TWebDocumentData;
const
  MaxFormsNotReports = 256;
var
  Handle: Pointer;
  NotReport: Boolean;
  Index: Integer;
begin
  FLock.Enter;
  try
    Handle := FHandle;
    NotReport := FFormsNotReports.Find(Name, Index);
    if NotReport then
    begin
      Index := FForms.IndexOf(Name);
      if Index >= 0 then
        Exit(TWebDocumentData(FForms.Objects[Index]));
    end;
  finally
    FLock.Leave;
  end;
  if not NotReport then
  begin
    Result := FindReport(Name);
    if Result <> nil then
      Exit;
  end;
  Result := FindForm(Name);
  if (Result = nil) or NotReport then
    Exit;
  { Kept only while the catalog both lookups read is still the one loaded. }
  FLock.Enter;
  try
    if (FHandle = Handle) and (FFormsNotReports.Count < MaxFormsNotReports) and
      not FFormsNotReports.Find(Name, Index) then
      FFormsNotReports.Add(Name);
  finally
    FLock.Leave;
  end;
end;

function TCatalog.FindModuleKind(const Name: string; out Kind: Integer): Boolean;
var
  Value: Int32;
begin
  Kind := 0;
  Value := 0;
  Result := (FHandle <> nil) and (brv_catalog_module_kind(FHandle, PChar(Name), Length(Name), @Value) = 1);
  if Result then
    Kind := Value;
end;

procedure TCatalog.LoadBrowserConstants;
var
  P: PChar;
  Len: SizeUInt;
  Lines, Parts: TStringList;
  Info: TBrowserConstsModuleInfo;
  I: Integer;
begin
  P := nil;
  Len := 0;
  if (FHandle = nil) or (brv_catalog_browser_constants(FHandle, @P, @Len) <> BRV_OK) then
    Exit;
  Lines := TStringList.Create;
  Parts := TStringList.Create;
  try
    Lines.Text := TakeText(P, Len);
    Parts.Delimiter := #9;
    Parts.StrictDelimiter := True;
    Info := nil;
    for I := 0 to Lines.Count - 1 do
    begin
      Parts.DelimitedText := Lines[I];
      if (Parts.Count = 4) and (Parts[0] = 'M') then
      begin
        Info := TBrowserConstsModuleInfo.Create;
        Info.ModuleName := Parts[1];
        Info.DeclarationOffset := StrToIntDef(Parts[2], 0);
        Info.DeclarationLength := StrToIntDef(Parts[3], 0);
        FLanguages.AddConstsModule(Info);
      end
      else if (Parts.Count = 3) and (Parts[0] = 'C') and (Info <> nil) then
      begin
        Info.ConstantNames.Add(Parts[1]);
        Info.VariableNames.Add(Parts[2]);
      end;
    end;
  finally
    Parts.Free;
    Lines.Free;
  end;
end;

function TCatalog.FindPage(const Name: string): TPageData;
var
  P: PChar;
  Len: SizeUInt;
  Lines, Parts: TStringList;
  I, Index: Integer;
  Key, Value: string;
  Subform: TPageSubform;
begin
  Result := nil;
  if FHandle = nil then
    Exit;
  FLock.Enter;
  try
    Index := FPages.IndexOf(Name);
    if Index >= 0 then
      Exit(TPageData(FPages.Objects[Index]));
    P := nil;
    Len := 0;
    if brv_catalog_page(FHandle, PChar(Name), Length(Name), @P, @Len) <> 1 then
      Exit;
    Lines := TStringList.Create;
    Parts := TStringList.Create;
    try
      Lines.Text := TakeText(P, Len);
      Result := TPageData.Create;
      for I := 0 to Lines.Count - 1 do
      begin
        SplitKeyValue(Lines[I], Key, Value);
        if Key = 'Name' then
          Result.Name := Value
        else if Key = 'State' then
          Result.State := Value
        else if Key = 'Params' then
          Result.Params := Value
        else if Key = 'WebDocName' then
          Result.WebDocName := Value
        else if Key = 'Title' then
          Result.Title := Value
        else if Key = 'Description' then
          Result.Description := Value
        else if Key = 'ContentWidth' then
          Result.ContentWidth := StrToIntDef(Value, 0)
        else if Key = 'Subform' then
        begin
          SplitTabs(Value, Parts, 4);
          Subform := TPageSubform.Create;
          Subform.Form := Parts[0];
          Subform.FormQualifier := Parts[1];
          Subform.SubformPath := Parts[2];
          { An item that does not parse keeps the ones read before it. }
          Subform.Parameters.Parse(Parts[3]);
          Subform.ParametersText := Subform.Parameters.AsText;
          Result.FSubforms.Add(Subform);
        end;
      end;
      FPages.AddObject(Name, Result);
    finally
      Parts.Free;
      Lines.Free;
    end;
  finally
    FLock.Leave;
  end;
end;

function TCatalog.Text(const Name: string): string;
var
  P: PChar;
  Len: SizeUInt;
begin
  Result := '';
  if FHandle = nil then
    Exit;
  P := nil;
  Len := 0;
  if brv_catalog_setting(FHandle, PChar(Name), Length(Name), @P, @Len) = BRV_OK then
    Result := TakeText(P, Len);
end;

function TCatalog.Setting(const Name: string): string;
begin
  Result := Text(Name);
end;

function TCatalog.GetVappBrowserCharSet: string;
begin
  Result := Setting('VappBrowserCharSet');
end;

function TCatalog.Describe: string;
var
  P: PChar;
  Len: SizeUInt;
begin
  Result := '';
  if (FHandle <> nil) and (brv_catalog_describe(FHandle, @P, @Len) = BRV_OK) then
    Result := TakeText(P, Len);
end;

function TCatalog.Title: string;
begin
  Result := Text('Title');
end;

function TCatalog.VappType: TVappType;
var
  Value: Integer;
begin
  Value := StrToIntDef(Text('VappType'), 0);
  if (Value < Ord(Low(TVappType))) or (Value > Ord(High(TVappType))) then
    Value := 0;
  Result := TVappType(Value);
end;

function TCatalog.VappGUID: string;
begin
  Result := Text('VappGUID');
end;

function TCatalog.HTTPPort: Integer;
begin
  Result := StrToIntDef(Text('HTTPPort'), 80);
end;

function TCatalog.HTTPSPort: Integer;
begin
  Result := StrToIntDef(Text('HTTPSPort'), 443);
end;

function TCatalog.UseCompression: Boolean;
begin
  Result := Text('UseCompression') = '1';
end;

function TCatalog.UseBVD: Boolean;
begin
  Result := Text('UseBVD') <> '0';
end;

function TCatalog.CertificateFile: string;
begin
  Result := Text('CertificateFile');
end;

function TCatalog.CertificateKeyFile: string;
begin
  Result := Text('CertificateKeyFile');
end;

function TCatalog.BaseURL: string;
begin
  Result := Text('BaseURL');
end;

function TCatalog.ThemeName: string;
begin
  Result := Text('ThemeName');
end;

initialization
  GCatalogLock := TCriticalSection.Create;
  CatalogQueryResolver := @ResolveCatalogQuery;

finalization
  FreeAndNil(GCatalog);
  GCatalogLock.Free;

end.
