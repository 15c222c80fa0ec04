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
    function GetCapacity: Integer;
    procedure SetCapacity(Value: Integer);
    function GetDelimiter: String;
    procedure SetDelimiter(const Value: String);
    function GetObject(Index: Integer): Variant;
    procedure PutObject(Index: Integer; const AObject: Variant);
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
    function AddObject(const S: String; const AObject: Variant): Integer;
    procedure InsertObject(Index: Integer; const S: String; const AObject: Variant);
    function IndexOfObject(const AObject: Variant): Integer;
    { Files inside the open project's folder or an installed package's
      folder only. }
    procedure LoadFromFile(const FileName: String);
    procedure SaveToFile(const FileName: String);
    procedure Free;
    property Count: Integer read GetCount;
    property Capacity: Integer read GetCapacity write SetCapacity;
    property Delimiter: String read GetDelimiter write SetDelimiter;
    property Objects[Index: Integer]: Variant read GetObject write PutObject;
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
    function GetOpenEditorMode: Integer;
    function GetPackageID: String;
    procedure OpenEditor;
    procedure CloseEditor;
    function EditorIsOpen: Boolean;
    function Save: Boolean;
    procedure Load;
    function IsMiscellaneous: Boolean;
    function HasBrowserCode: Boolean;
    function HasServerCode: Boolean;
    function GetName: String;
    function GetLanguage: Integer;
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

  { The other kinds of project items: nothing of their own. }
  IBRReportItem = class(IBRProjectItem)
  end; ['External=bravelscript'];
  IBRFormItem = class(IBRProjectItem)
  end; ['External=bravelscript'];
  IBRPageItem = class(IBRProjectItem)
  end; ['External=bravelscript'];
  IBRModuleItem = class(IBRProjectItem)
  end; ['External=bravelscript'];
  IBRWebMethodItem = class(IBRProjectItem)
  end; ['External=bravelscript'];
  IBRWidgetItem = class(IBRProjectItem)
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
    function GetWebReport(Index: Integer): IBRReportItem;
    function GetWebForm(Index: Integer): IBRFormItem;
    function GetWebPage(Index: Integer): IBRPageItem;
    function GetModule(Index: Integer): IBRModuleItem;
    function GetWebMethod(Index: Integer): IBRWebMethodItem;
    function GetWidget(Index: Integer): IBRWidgetItem;
    function Folders: IBRProjectFolders;
  end; ['External=bravelscript'];

  { The environment's current colour scheme. }
  IBRColorScheme = class(TJObject)
  public
    function GetPartColor(APart, AState: Integer): TColor;
  end; ['External=bravelscript'];

  IBRIDE = class(TJObject)
  public
    function GetApplicationHandle: Cardinal;
    function GetApplicationIconHandle: Cardinal;
    function GetMainFormHandle: Cardinal;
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

  { A control's icon: its alignment, margins and picture. }
  IBRControlIcon = class(TJObject)
  private
    function GetVertAlign: Integer;
    procedure SetVertAlign(Value: Integer);
    function GetHorzAlign: Integer;
    procedure SetHorzAlign(Value: Integer);
    function GetHorzMargin: Integer;
    procedure SetHorzMargin(Value: Integer);
    function GetVertMargin: Integer;
    procedure SetVertMargin(Value: Integer);
    function GetPicture: String;
    procedure SetPicture(const Value: String);
  public
    property VertAlign: Integer read GetVertAlign write SetVertAlign;
    property HorzAlign: Integer read GetHorzAlign write SetHorzAlign;
    property HorzMargin: Integer read GetHorzMargin write SetHorzMargin;
    property VertMargin: Integer read GetVertMargin write SetVertMargin;
    property Picture: String read GetPicture write SetPicture;
  end; ['External=bravelscript'];

  { A control of a design. Enumerations and sets read and write as their
    ordinals here, by their names through GetPropertyValue and
    SetPropertyValue. BorderWidth is in pixels. }
  IBRControl = class(TJObject)
  private
    function GetFont: IBRFont;
    function GetPadding: IBRMargins;
    function GetImageEffects: IBRImageEffects;
    function GetChildCount: Integer;
    function GetParentControl: IBRControl;
    function GetLoading: Boolean;
    function GetZoomFactor: Double;
  public
    Left: Integer;
    Top: Integer;
    Width: Integer;
    Height: Integer;
    Caption: String;
    Hint: String;
    Color: TColor;
    BorderWidth: Integer;
    BorderStyle: Integer;
    BorderSides: Integer;
    BorderColor: TColor;
    Hyperlink: String;
    HyperlinkTarget: String;
    HyperlinkTitle: String;
    Tag: String;
    Opacity: Integer;
    Cursor: Integer;
    { A control without these states is visible and enabled; it refuses
      writes. }
    Visible: Boolean;
    Enabled: Boolean;
    SharedStyle: String;
    Locked: Boolean;
    HorizontalPlacement: Integer;
    VerticalPlacement: Integer;
    CanBeSelectedAtDesignTime: Boolean;
    DesignTimeOnly: Boolean;
    IsDesignVisible: Boolean;
    IsPopupPart: Boolean;
    UseShadowImageOnDrag: Boolean;
    AllowedImageEffects: String;
    PartCanBeDeleted: Boolean;
    PartCanBeMovedByUser: Boolean;
    PartHasEvents: Boolean;
    procedure Free;
    procedure Invalidate;
    procedure BringToFront;
    procedure SendToBack;
    procedure Show;
    procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer);
    function GetPropertyValue(const PropName: String): String;
    procedure SetPropertyValue(const PropName, PropValue: String);
    function CreatePart(const AClassName, AID: String): IBRControl;
    function GetPartByID(const ID: String): IBRControl;
    function GetName: String;
    property ChildCount: Integer read GetChildCount;
    property ParentControl: IBRControl read GetParentControl;
    property Loading: Boolean read GetLoading;
    property ZoomFactor: Double read GetZoomFactor;
    property Font: IBRFont read GetFont;
    property Padding: IBRMargins read GetPadding;
    property ImageEffects: IBRImageEffects read GetImageEffects;
  end; ['External=bravelscript'];

  { A control that holds others. }
  IBRContainer = class(IBRControl)
  private
    function GetChild(Index: Integer): IBRControl;
  public
    Layout: Integer;
    CanAcceptControls: Boolean;
    function CreateControl(const AClassName: String): IBRControl;
    procedure GetChildList(const List: IBRList);
    property Child[Index: Integer]: IBRControl read GetChild;
  end; ['External=bravelscript'];

  { A control made of parts. }
  IBRCompositeControl = class(IBRContainer)
  end; ['External=bravelscript'];

  IBRWidgetControl = class(IBRCompositeControl)
  public
    procedure SetDisableMoving(Value: Boolean);
    procedure SetDisableSizing(Value: Boolean);
  end; ['External=bravelscript'];

  { The controls of the standard kinds: their own properties. Kinds and
    alignments are ordinals. }
  IBRCtlButton = class(IBRControl)
  private
    function GetIcon: IBRControlIcon;
  public
    TabOrder: Integer;
    Default: Boolean;
    GroupIndex: Integer;
    Down: Boolean;
    property Icon: IBRControlIcon read GetIcon;
  end; ['External=bravelscript'];

  IBRCtlCheckbox = class(IBRControl)
  public
    Checked: Boolean;
    TabOrder: Integer;
    DataField: String;
    CanGrow: Integer;
    CanShrink: Boolean;
  end; ['External=bravelscript'];

  IBRCtlCombobox = class(IBRControl)
  private
    function GetItems: IBRStrings;
  public
    AutoFilter: Boolean;
    AutoComplete: Boolean;
    AutoCompleteDelay: Integer;
    AutoDropDown: Boolean;
    Style: Integer;
    Sorted: Boolean;
    ItemIndex: Integer;
    DataField: String;
    LookupDataSource: String;
    LookupDataField: String;
    LookupTextField: String;
    LookupMaxRecords: Integer;
    property Items: IBRStrings read GetItems;
  end; ['External=bravelscript'];

  IBRCtlContainer = class(IBRContainer)
  public
    CanGrow: Integer;
    CanShrink: Boolean;
    ShrinkOnHide: Boolean;
  end; ['External=bravelscript'];

  IBRCtlDateTimeEdit = class(IBRControl)
  public
    Mode: Integer;
    Format: Integer;
    DataField: String;
    ReadOnly: Boolean;
  end; ['External=bravelscript'];

  IBRCtlEdit = class(IBRControl)
  public
    Text: String;
    IsPassword: Boolean;
    ReadOnly: Boolean;
    MaxLength: Integer;
    TabOrder: Integer;
    DataField: String;
    MultiLine: Boolean;
    WordWrap: Boolean;
    SelectOnFocus: Boolean;
    Format: String;
  end; ['External=bravelscript'];

  IBRCtlFlash = class(IBRControl)
  private
    function GetFlashVar(const VarName: String): String;
    procedure SetFlashVar(const VarName, VarValue: String);
  public
    Source: String;
    ClassID: String;
    CodeBase: String;
    PlugInPage: String;
    DataField: String;
    LiveConnect: Boolean;
    PlayOnLoad: Boolean;
    Loop: Boolean;
    FullMenu: Boolean;
    Quality: Integer;
    Scale: Integer;
    Mode: Integer;
    FlashVars: String;
    procedure Rerender;
    property FlashVar[const VarName: String]: String read GetFlashVar write SetFlashVar;
  end; ['External=bravelscript'];

  IBRCtlImage = class(IBRControl)
  public
    Bundled: Boolean;
    Stretch: Boolean;
    StretchMode: Integer;
    Picture: String;
    DataField: String;
    TabOrder: Integer;
  end; ['External=bravelscript'];

  { A label: its values through its accessors only. }
  IBRCtlLabel = class(IBRControl)
  public
    function GetCanGrow: Integer;
    procedure SetCanGrow(Value: Integer);
    function GetCanShrink: Boolean;
    procedure SetCanShrink(Value: Boolean);
    function GetDataField: String;
    procedure SetDataField(const Value: String);
    function GetWordWrap: Boolean;
    procedure SetWordWrap(Value: Boolean);
    function GetAlignment: Integer;
    procedure SetAlignment(Value: Integer);
    function GetTransparent: Boolean;
    procedure SetTransparent(Value: Boolean);
    function GetTabOrder: Integer;
    procedure SetTabOrder(Value: Integer);
  end; ['External=bravelscript'];

  IBRCtlListBox = class(IBRControl)
  private
    function GetItems: IBRStrings;
  public
    MultiSelect: Boolean;
    TabOrder: Integer;
    DataField: String;
    Sorted: Boolean;
    property Items: IBRStrings read GetItems;
  end; ['External=bravelscript'];

  IBRCtlProgressBar = class(IBRControl)
  public
    MinPosition: Integer;
    MaxPosition: Integer;
    Position: Integer;
  end; ['External=bravelscript'];

  IBRCtlRadioButton = class(IBRControl)
  public
    TabOrder: Integer;
    Checked: Boolean;
    CanGrow: Integer;
    CanShrink: Boolean;
  end; ['External=bravelscript'];

  IBRCtlSubForm = class(IBRControl)
  public
    CanGrow: Integer;
    CanShrink: Boolean;
    Form: String;
    FormBufferLimit: Integer;
    Parameters: String;
    function GetParamValue(const AParamName: String): String;
    procedure SetParamValue(const AParamName, AParamValue: String);
  end; ['External=bravelscript'];

  IBRCtlSubReport = class(IBRControl)
  public
    CanGrow: Integer;
    CanShrink: Boolean;
    Report: String;
  end; ['External=bravelscript'];

  IBRCtlTimer = class(IBRControl)
  public
    Interval: Integer;
  end; ['External=bravelscript'];

  IBRDropDown = class(IBRControl)
  private
    function GetButton: IBRControl;
    function GetContainer: IBRControl;
    function GetIcon: IBRControlIcon;
    function GetArrowIcon: IBRControlIcon;
  public
    Down: Boolean;
    Floating: Boolean;
    PopupPosition: Integer;
    PopupAlignment: Integer;
    ButtonStyle: Integer;
    DropOnMouseOver: Boolean;
    CanGrow: Integer;
    CanShrink: Boolean;
    property Button: IBRControl read GetButton;
    property Container: IBRControl read GetContainer;
    property Icon: IBRControlIcon read GetIcon;
    property ArrowIcon: IBRControlIcon read GetArrowIcon;
  end; ['External=bravelscript'];

  { The base of script-driven custom controls: Self of their routines. }
  TBRCustomControl = class(IBRWidgetControl)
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
{ The output panel, as WriteToOutputPanel. }
procedure OutputMessage(const S: String); ['External=bravelscript'];
{ The first free name BaseName1, BaseName2, ... among the controls of the
  design that holds Owner. }
function UniqueName(Owner: IBRControl; const BaseName: String): String; ['External=bravelscript'];
{ Thousandths of a millimetre in pixels at 96 per inch. }
function MicsToPixels(Value: Integer): Integer; ['External=bravelscript'];
{ Answer False for any place outside the open project's folder and the
  installed packages' folders. }
function FileExists(const FileName: String): Boolean; ['External=bravelscript'];
function DirectoryExists(const Directory: String): Boolean; ['External=bravelscript'];
function ChangeFileExt(const FileName, Extension: String): String; ['External=bravelscript'];
function ExtractFilePath(const FileName: String): String; ['External=bravelscript'];
function ExtractFileName(const FileName: String): String; ['External=bravelscript'];
function ExtractFileExt(const FileName: String): String; ['External=bravelscript'];

implementation

end.
