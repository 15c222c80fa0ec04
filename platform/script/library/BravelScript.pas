{ What the scripts of custom controls and widgets reach of the environment.

  Declarations only: the host hands the objects behind them to the script
  engine (bravelscript.js binds the names to the host). }
unit BravelScript; ['External=bravelscript'];

interface

const
  { The environment's named values, one group a line: item kinds, editor
    modes, module kinds, ... ; the control states and the theme's part
    states last. }
  pikTable = 0; pikQuery = 1; pikWebForm = 2; pikWebReport = 3; pikWebMethod = 4; pikModule = 5;
  pikProject = 6; pikGeneric = 7; pikWebPage = 8; pikWidget = 9; pikUnknown = 10;
  oeDesign = 0; oeView = 1; oeCode = 2; oeConfig = 3;
  mkServerModule = 0; mkBrowserModule = 1; mkDualModule = 2; mkNotApplicable = 3;
  soaFullyOpen = 0; soaPartiallyOpen = 1; soaUpdateRecentFiles = 2; soaDoNotActivate = 3;
  mcBrowserCode = 0; mcServerCode = 1;
  ccForm = 0; ccReport = 1;
  plBravelPascal = 0; plBravelBasic = 1; plBravelCSharp = 2; plBravelJava = 3;
  wvStandAlone = 0; wvBravelPlugIn = 1; wvIISPlugIn = 2; wvApachePlugIn = 3;
  sdConfig = 0; sdComponent = 1; sdCode1 = 2; sdCode2 = 3; sdCode3 = 4;
  ssHeader = 0; ssFull = 1;
  srwRead = 0; srwReadWrite = 1;
  bcsAllowed = 0; bcsForbidden = 1; bcsAuto = 2;
  qkVisual = 0; qkNonVisual = 1; qkPassThrough = 2;
  tkStandard = 0; tkCustom = 1;
  pkUnknown = 0; pkPalvo = 1; pkPackage = 2;
  ssUnspecified = 0; ssDocument = 1; ssDocumentWrapped = 2; ssRPC = 3;
  paLeft = 0; paRight = 1; paCenter = 2; paStretched = 3; paHStretched = 4;
  lAbsolute = 0; lFlow = 1; lHorzFlow = 2; lVertFlow = 3;
  smFitX = 0; smFitY = 1; smFitXY = 2;
  bsNone = 0; bsSingle = 1; bsInSet = 2; bsOutSet = 3; bsDotted = 4; bsDashed = 5;
  bsLeft = 0; bsTop = 1; bsRight = 2; bsBottom = 3;
  hpNone = 0; hpLeftJustify = 1; hpRightJustify = 2; hpJustify = 3; hpCentre = 4; hpRelative = 5;
  vpNone = 0; vpTopJustify = 1; vpBottomJustify = 2; vpJustify = 3; vpCentre = 4; vpRelative = 5;
  csDropDown = 0; csDropDownList = 1;
  fmBest = 0; fmHigh = 1; fmAutoHigh = 2; fmMedium = 3; fmAutoLow = 4; fmLow = 5;
  fsShowAll = 0; fsNoBorder = 1; fsExactFit = 2;
  fwWindow = 0; fwOpaque = 1; fwTransparent = 2;
  ctStandard = 0; ctDocumentation = 1; ctExternalDocumentation = 2; ctInlineJavaScript = 3;
  ctIfdefComment = 4;
  ppLeft = 0; ppTop = 1; ppRight = 2; ppBottom = 3;
  bsButton = 0; bsDropDown = 1; bsSplitButton = 2;
  paPopupNear = 0; paPopupCenter = 1; paPopupFar = 2;
  taLeftJustify = 0; taRightJustify = 1; taCenter = 2; taJustify = 3;
  goEachValue = 0; goInterval = 1; goPrefixChar = 2;
  gktNone = 0; gktWholeGroup = 1; gktHearWithFirstBand = 2;
  rktPerColumn = 0; rktPerPage = 1;
  clDownThenAcross = 0; clAcrossThenDown = 1;
  clHorizontal = 0; clHorizontalFixed = 1; clVertical = 2; clVerticalFixed = 3; clFlow = 4;
  vmSingle = 0; vmContinuous = 1; vmContinuousEditable = 2;
  pbNone = 0; pbBefore = 1; pbAfter = 2; pbBeforeAndAfter = 3;
  rcNone = 0; rcBefore = 1; rcAfter = 2; rcBeforeAndAfter = 3;
  eTimeStamp = 0; eTime = 1; eDate = 2;
  dfLong = 0; dfMedium = 1; dfShort = 2; dfShortMMDDYYYY = 3;
  Yes = 0; No = 1; Scroll = 2;
  btDocumentHeader = 0; btPageHeader = 1; btGroupHeader9 = 2; btGroupHeader8 = 3;
  btGroupHeader7 = 4; btGroupHeader6 = 5; btGroupHeader5 = 6; btGroupHeader4 = 7;
  btGroupHeader3 = 8; btGroupHeader2 = 9; btGroupHeader1 = 10; btGroupHeader0 = 11; btDetail = 12;
  btDetailEditable = 13; btGroupFooter0 = 14; btGroupFooter1 = 15; btGroupFooter2 = 16;
  btGroupFooter3 = 17; btGroupFooter4 = 18; btGroupFooter5 = 19; btGroupFooter6 = 20;
  btGroupFooter7 = 21; btGroupFooter8 = 22; btGroupFooter9 = 23; btPageFooter = 24;
  btDocumentFooter = 25;
  gmNone = 0; gmLinearVert = 1; gmLinearVertOpposite = 2; gmLinearHorz = 3;
  gmLinearHorzOpposite = 4; gmLinearVert50 = 5; gmLinearVert50Opposite = 6; gmLinearHorz50 = 7;
  gmLinearHorz50Opposite = 8; gmLinearVertWave = 9; gmLinearHorzWave = 10; gmDiagonalTopLeft = 11;
  gmDiagonalBottomLeft = 12; gmDiagonalTopRight = 13; gmDiagonalBottomRight = 14;
  gmRadialCenter = 15; gmRadialTopLeft = 16; gmRadialTopRight = 17; gmRadialBottomLeft = 18;
  gmRadialBottomRight = 19; gmRadialRectCenter = 20; gmRadialRectTopLeft = 21;
  gmRadialRectTopRight = 22; gmRadialRectBottomLeft = 23; gmRadialRectBottomRight = 24;
  gmDiamond = 25;
  cState_NORMAL = 0; cState_DISABLED = 1; cState_HOT = 2; cState_ACTIVE = 3; cState_PRESSED = 4;
  cState_FOCUSED = 4; cState_DROPPEDDOWN = 5; cState_CHECKED = 6; cState_HOTCHECK = 7;
  cState_ACTIVEDISABLED = 8; cState_UnDefined = 9;
  BRN_NORMAL = 0; BRN_HOT = 3; BRN_PRESSED = 4; BRN_FOCUSED = 6; BRN_ACTIVE = 7;

type
  TColor = Integer;
  TGradientMode = Integer;

  { One placed sub-form: its name, form, bounds, growth and parameters. }
  TSubFormInfoRec = record
    Name: String;
    Form: String;
    Left: Integer;
    Top: Integer;
    Width: Integer;
    Height: Integer;
    Cangrow: Boolean;
    CanShrink: Boolean;
    Params: String;
  end;
  TPicture = String;
  TDataField = String;

  { A list of values a script makes with TList.Create; Items is its
    default property. }
  IBRList = class(TJObject)
  private
    function GetCount: Integer;
    procedure SetCount(Value: Integer);
  public
    function Get(Index: Integer): Variant;
    procedure Put(Index: Integer; const Item: Variant);
    function Add(const Item: Variant): Integer;
    procedure Clear;
    procedure Delete(Index: Integer);
    procedure Exchange(Index1, Index2: Integer);
    function First: Variant;
    function IndexOf(const Item: Variant): Integer;
    procedure Insert(Index: Integer; const Item: Variant);
    function Last: Variant;
    procedure Move(CurIndex, NewIndex: Integer);
    function Remove(const Item: Variant): Integer;
    procedure Pack;
    procedure Free;
    property Count: Integer read GetCount write SetCount;
    property Items[Index: Integer]: Variant read Get write Put; default;
  end; ['External=bravelscript'];

  { A list of texts a script makes with TStringList.Create; Strings is its
    default property. }
  IBRStrings = class(TJObject)
  private
    function GetCount: Integer;
    function GetTextStr: String;
    procedure SetTextStr(const Value: String);
    function GetCommaText: String;
    procedure SetCommaText(const Value: String);
    function GetDelimitedText: String;
    procedure SetDelimitedText(const Value: String);
    function GetName(Index: Integer): String;
    function GetValue(const Name: String): String;
    procedure SetValue(const Name, Value: String);
    function GetValueFromIndex(Index: Integer): String;
    procedure SetValueFromIndex(Index: Integer; const Value: String);
  public
    function Get(Index: Integer): String;
    procedure Put(Index: Integer; const S: String);
    function Add(const S: String): Integer;
    procedure BeginUpdate;
    procedure EndUpdate;
    procedure Clear;
    procedure Delete(Index: Integer);
    procedure Exchange(Index1, Index2: Integer);
    function IndexOf(const S: String): Integer;
    function IndexOfName(const Name: String): Integer;
    procedure Insert(Index: Integer; const S: String);
    procedure Move(CurIndex, NewIndex: Integer);
    procedure Free;
    property Count: Integer read GetCount;
    property Text: String read GetTextStr write SetTextStr;
    property CommaText: String read GetCommaText write SetCommaText;
    property DelimitedText: String read GetDelimitedText write SetDelimitedText;
    property Names[Index: Integer]: String read GetName;
    property Values[const Name: String]: String read GetValue write SetValue;
    property ValueFromIndex[Index: Integer]: String read GetValueFromIndex write SetValueFromIndex;
    property Strings[Index: Integer]: String read Get write Put; default;
  end; ['External=bravelscript'];

  ITList = class(TJObject)
  public
    function Create: IBRList;
  end; ['External=bravelscript'];

  ITStringList = class(TJObject)
  public
    function Create: IBRStrings;
  end; ['External=bravelscript'];

  IBRProjectItem = class(TJObject)
  public
    function GetItemKind: Integer;
    function GetName: String;
    function GetPackageID: String;
  end; ['External=bravelscript'];

  { A table or query of the project: its fields in the project's database
    as NAME=NAME, _BravelType_NAME=type and _UIDFieldName_=NAME. }
  IBRDatabaseItem = class(IBRProjectItem)
  public
    function GetPortAndFieldNames: IBRStrings;
  end; ['External=bravelscript'];

  IBRTableItem = class(IBRDatabaseItem)
  end; ['External=bravelscript'];

  IBRQueryItem = class(IBRDatabaseItem)
  end; ['External=bravelscript'];

  IBRProjectFolders = class(TJObject)
  public
    function RootFolder: String;
    function AutoBuildFolder: String;
    function AutoDeploymentFolder: String;
    function CacheFolder: String;
    function DebugResourcesRootFolder: String;
    function JavaScriptPublishedFolder: String;
    function LanguagesFolder: String;
    function LocaleFolder: String;
    function MetaContentFolder: String;
    function PackagesFolder: String;
    function ResourcesRootFolder: String;
    function SourceFolder: String;
    function ThemeAssetsFolder: String;
    function PalvoRepositoryFolder: String;
    function WidgetDllFolder: String;
  end; ['External=bravelscript'];

  { A package's settings, kept with the open project. }
  IBRPackageSettings = class(TJObject)
  public
    procedure BeginWrite;
    procedure EndWrite;
    procedure SetSetting(const Name, Value: String);
    function GetSetting(const Name: String): String;
  end; ['External=bravelscript'];

  IBRProject = class(IBRProjectItem)
  public
    function GetTablesCount: Integer;
    function GetQueriesCount: Integer;
    function GetWebReportsCount: Integer;
    function GetWebFormsCount: Integer;
    function GetWebPagesCount: Integer;
    function GetModulesCount: Integer;
    function GetWebMethodsCount: Integer;
    function GetWidgetsCount: Integer;
    function GetTable(Index: Integer): IBRTableItem;
    function GetQuery(Index: Integer): IBRQueryItem;
    function GetWebForm(Index: Integer): IBRProjectItem;
    function Folders: IBRProjectFolders;
  end; ['External=bravelscript'];

  { The environment's current colour scheme. }
  IBRColorScheme = class(TJObject)
  public
    function GetPartColor(APart, AState: Integer): TColor;
  end; ['External=bravelscript'];

  IBRIDE = class(TJObject)
  public
    function GetCurrentColorScheme: IBRColorScheme;
    function GetPackageSettings(const PackageID: String): IBRPackageSettings;
    function GetCurrentProject: IBRProject;
  end; ['External=bravelscript'];

  { A control's font: its themed values. Style: bold 1, italic 2,
    underline 4, strike-out 8. }
  IBRFont = class(TJObject)
  public
    Color: TColor;
    Name: String;
    Size: Integer;
    Style: Integer;
  end; ['External=bravelscript'];

  { A control's padding, in pixels. }
  IBRMargins = class(TJObject)
  public
    Left: Integer;
    Top: Integer;
    Right: Integer;
    Bottom: Integer;
  end; ['External=bravelscript'];

  { One transformation of a control's image effect read as a gradient
    (its colours and mode); read only. }
  IBRImageEffect_Gradient = class(TJObject)
  private
    function GetStartColor: TColor;
    function GetEndColor: TColor;
    function GetMode: TGradientMode;
  public
    property StartColor: TColor read GetStartColor;
    property EndColor: TColor read GetEndColor;
    property Mode: TGradientMode read GetMode;
  end; ['External=bravelscript'];

  { A control's image effects: Clear takes the effect away; GetEffect
    gives the effect's transformation of that name ('GradientTransform'),
    nil when the control has no effect or no such transformation. }
  IBRImageEffects = class(TJObject)
  public
    procedure Clear;
    function GetEffect(const EffectName: String): IBRImageEffect_Gradient;
  end; ['External=bravelscript'];

  IBRControl = class(TJObject)
  private
    function GetFont: IBRFont;
    function GetPadding: IBRMargins;
    function GetImageEffects: IBRImageEffects;
    function GetChildCount: Integer;
    function GetParentControl: IBRControl;
  public
    Left: Integer;
    Top: Integer;
    Width: Integer;
    Height: Integer;
    Caption: String;
    Hint: String;
    Visible: Boolean;
    Enabled: Boolean;
    procedure Free;
    procedure Invalidate;
    procedure BringToFront;
    procedure SendToBack;
    procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer);
    function GetPropertyValue(const PropName: String): String;
    procedure SetPropertyValue(const PropName, PropValue: String);
    function CreatePart(const AClassName, AID: String): IBRControl;
    function GetPartByID(const ID: String): IBRControl;
    function GetName: String;
    property ChildCount: Integer read GetChildCount;
    property ParentControl: IBRControl read GetParentControl;
    property Font: IBRFont read GetFont;
    property Padding: IBRMargins read GetPadding;
    property ImageEffects: IBRImageEffects read GetImageEffects;
  end; ['External=bravelscript'];

  { The base of script-driven custom controls: Self of their routines. }
  TBRCustomControl = class(IBRControl)
  end; ['External=bravelscript'];

  { The base of a project widget's design-time class. }
  TWidgetControl = class(TBRCustomControl)
  end; ['External=bravelscript'];
  Widget = class(TWidgetControl)
  end; ['External=bravelscript'];

function GetBravelIDE: IBRIDE; ['External=bravelscript'];
function TList: ITList; ['External=bravelscript'];
function TStringList: ITStringList; ['External=bravelscript'];
procedure RegisterCustomControl(const AClassName: String); ['External=bravelscript'];
procedure RegisterCustomDesignControl(const AClassName: String); ['External=bravelscript'];
procedure WriteToOutputPanel(const Text: String); ['External=bravelscript'];
{ A widget's Register routine names the widget as the designer offers it. }
procedure RegisterWidget(const DisplayName: String); ['External=bravelscript'];
procedure RegisterInternalWidget(const DisplayName: String); ['External=bravelscript'];
procedure RegisterWidgetAction(const Caption, Method: String); ['External=bravelscript'];
{ A package's widget names its native library in the package's Dll folder. }
procedure RegisterWidgetDll(const LibraryName: String); ['External=bravelscript'];

implementation

end.
