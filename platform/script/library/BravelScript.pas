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
  public
    function GetCount: Integer;
    procedure SetCount(Value: Integer);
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
  public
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
  { A list property a control's script publishes. }
  TStrings = IBRStrings;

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
    { Draws nothing here: no device context reaches a script. }
    procedure DrawButtonHighLight(DC: Cardinal; const R: Variant; AState: Integer);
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
    function GetColor: TColor;
    procedure SetColor(Value: TColor);
    function GetName: String;
    procedure SetName(const Value: String);
    function GetSize: Integer;
    procedure SetSize(Value: Integer);
    function GetStyle: Integer;
    procedure SetStyle(Value: Integer);
    property Color: TColor read GetColor write SetColor;
    property Name: String read GetName write SetName;
    property Size: Integer read GetSize write SetSize;
    property Style: Integer read GetStyle write SetStyle;
  end; ['External=bravelscript'];
  { A font property a control's script publishes. }
  TFont = IBRFont;

  { A control's padding, in pixels. }
  IBRMargins = class(TJObject)
  public
    function GetLeft: Integer;
    procedure SetLeft(Value: Integer);
    function GetTop: Integer;
    procedure SetTop(Value: Integer);
    function GetRight: Integer;
    procedure SetRight(Value: Integer);
    function GetBottom: Integer;
    procedure SetBottom(Value: Integer);
    property Left: Integer read GetLeft write SetLeft;
    property Top: Integer read GetTop write SetTop;
    property Right: Integer read GetRight write SetRight;
    property Bottom: Integer read GetBottom write SetBottom;
  end; ['External=bravelscript'];

  { One transformation of a control's image effect read as a gradient
    (its colours and mode); read only. }
  IBRImageEffect_Gradient = class(TJObject)
  public
    function GetStartColor: TColor;
    function GetEndColor: TColor;
    function GetMode: TGradientMode;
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
  public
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
    property VertAlign: Integer read GetVertAlign write SetVertAlign;
    property HorzAlign: Integer read GetHorzAlign write SetHorzAlign;
    property HorzMargin: Integer read GetHorzMargin write SetHorzMargin;
    property VertMargin: Integer read GetVertMargin write SetVertMargin;
    property Picture: String read GetPicture write SetPicture;
  end; ['External=bravelscript'];

  { The open design of a page, form or report. Left and Top are 0, Width
    and Height the design's content in thousandths of a millimetre; the
    zoom is the design surface's; writes of the position and size change
    nothing yet. The data and column values are a form's or report's
    document's, the record and layout values and the view mode a form's
    (enumerations as their ordinals); what the document lacks (a page has
    none of them) reads 0 or empty and its writes change nothing. }
  IBRForm = class(TJObject)
  public
    function GetLeft: Integer;
    function GetTop: Integer;
    function GetWidth: Integer;
    function GetHeight: Integer;
    function GetZoomFactor: Double;
    function GetDataSource: String;
    function GetSQLFilter: String;
    function GetParameters: String;
    function GetColumnCount: Integer;
    function GetRowSpacing: Integer;
    function GetColumnSpacing: Integer;
    function GetColumnWidth: Integer;
    function GetColumnHeight: Integer;
    function GetColumnLayout: Integer;
    function GetColumnSameAsDetail: Boolean;
    function GetGroupKeepTogether: Integer;
    function GetMaxRecordsPerGroup: Integer;
    function GetMaxRecordsPerPage: Integer;
    function GetViewMode: Integer;
    function GetContentLayout: Integer;
    procedure SetLeft(Value: Integer);
    procedure SetTop(Value: Integer);
    procedure SetWidth(Value: Integer);
    procedure SetHeight(Value: Integer);
    procedure SetZoomFactor(Value: Double);
    procedure SetDataSource(const Value: String);
    procedure SetSQLFilter(const Value: String);
    procedure SetParameters(const Value: String);
    procedure SetColumnCount(Value: Integer);
    procedure SetRowSpacing(Value: Integer);
    procedure SetColumnSpacing(Value: Integer);
    procedure SetColumnWidth(Value: Integer);
    procedure SetColumnHeight(Value: Integer);
    procedure SetColumnLayout(Value: Integer);
    procedure SetColumnSameAsDetail(Value: Boolean);
    procedure SetGroupKeepTogether(Value: Integer);
    procedure SetMaxRecordsPerGroup(Value: Integer);
    procedure SetMaxRecordsPerPage(Value: Integer);
    procedure SetViewMode(Value: Integer);
    procedure SetContentLayout(Value: Integer);
    property Left: Integer read GetLeft write SetLeft;
    property Top: Integer read GetTop write SetTop;
    property Width: Integer read GetWidth write SetWidth;
    property Height: Integer read GetHeight write SetHeight;
    property ZoomFactor: Double read GetZoomFactor write SetZoomFactor;
    property DataSource: String read GetDataSource write SetDataSource;
    property SQLFilter: String read GetSQLFilter write SetSQLFilter;
    property Parameters: String read GetParameters write SetParameters;
    property ColumnCount: Integer read GetColumnCount write SetColumnCount;
    property RowSpacing: Integer read GetRowSpacing write SetRowSpacing;
    property ColumnSpacing: Integer read GetColumnSpacing write SetColumnSpacing;
    property ColumnWidth: Integer read GetColumnWidth write SetColumnWidth;
    property ColumnHeight: Integer read GetColumnHeight write SetColumnHeight;
    property ColumnLayout: Integer read GetColumnLayout write SetColumnLayout;
    property ColumnSameAsDetail: Boolean read GetColumnSameAsDetail write SetColumnSameAsDetail;
    property GroupKeepTogether: Integer read GetGroupKeepTogether write SetGroupKeepTogether;
    property MaxRecordsPerGroup: Integer read GetMaxRecordsPerGroup write SetMaxRecordsPerGroup;
    property MaxRecordsPerPage: Integer read GetMaxRecordsPerPage write SetMaxRecordsPerPage;
    property ViewMode: Integer read GetViewMode write SetViewMode;
    property ContentLayout: Integer read GetContentLayout write SetContentLayout;
  end; ['External=bravelscript'];

  { The designer of a control's design. }
  IBRControlDesigner = class(TJObject)
  public
    { Selects the control alone; nothing without an open design. }
    procedure SelectComponent;
  end; ['External=bravelscript'];

  { A control of a design. Enumerations and sets read and write as their
    ordinals here, by their names through GetPropertyValue and
    SetPropertyValue. BorderWidth is in pixels. }
  IBRControl = class(TJObject)
  public
    function GetFont: IBRFont;
    function GetPadding: IBRMargins;
    function GetImageEffects: IBRImageEffects;
    function GetChildCount: Integer;
    function GetParentControl: IBRControl;
    function GetLoading: Boolean;
    function GetZoomFactor: Double;
    function GetLeft: Integer;
    procedure SetLeft(Value: Integer);
    function GetTop: Integer;
    procedure SetTop(Value: Integer);
    function GetWidth: Integer;
    procedure SetWidth(Value: Integer);
    function GetHeight: Integer;
    procedure SetHeight(Value: Integer);
    function GetCaption: String;
    procedure SetCaption(const Value: String);
    function GetHint: String;
    procedure SetHint(const Value: String);
    function GetColor: TColor;
    procedure SetColor(Value: TColor);
    function GetBorderWidth: Integer;
    procedure SetBorderWidth(Value: Integer);
    function GetBorderStyle: Integer;
    procedure SetBorderStyle(Value: Integer);
    function GetBorderSides: Integer;
    procedure SetBorderSides(Value: Integer);
    function GetBorderColor: TColor;
    procedure SetBorderColor(Value: TColor);
    function GetHyperLink: String;
    procedure SetHyperLink(const Value: String);
    function GetHyperLinkTarget: String;
    procedure SetHyperLinkTarget(const Value: String);
    function GetHyperLinkTitle: String;
    procedure SetHyperLinkTitle(const Value: String);
    function GetTag: String;
    procedure SetTag(const Value: String);
    function GetOpacity: Integer;
    procedure SetOpacity(Value: Integer);
    function GetCursor: Integer;
    procedure SetCursor(Value: Integer);
    { A control without these states is visible and enabled; it refuses
      writes. }
    function GetVisible: Boolean;
    procedure SetVisible(Value: Boolean);
    function GetEnabled: Boolean;
    procedure SetEnabled(Value: Boolean);
    function GetSharedStyle: String;
    procedure SetSharedStyle(const Value: String);
    function GetLocked: Boolean;
    procedure SetLocked(Value: Boolean);
    function GetHorizontalPlacement: Integer;
    procedure SetHorizontalPlacement(Value: Integer);
    function GetVerticalPlacement: Integer;
    procedure SetVerticalPlacement(Value: Integer);
    function GetCanBeSelectedAtDesignTime: Boolean;
    procedure SetCanBeSelectedAtDesignTime(Value: Boolean);
    function GetDesignTimeOnly: Boolean;
    procedure SetDesignTimeOnly(Value: Boolean);
    function GetIsDesignVisible: Boolean;
    procedure SetIsDesignVisible(Value: Boolean);
    function GetIsPopupPart: Boolean;
    procedure SetIsPopupPart(Value: Boolean);
    function GetUseShadowImageOnDrag: Boolean;
    procedure SetUseShadowImageOnDrag(Value: Boolean);
    function GetAllowedEffects: String;
    procedure SetAllowedEffects(const Value: String);
    function GetPartCanBeDeleted: Boolean;
    procedure SetPartCanBeDeleted(Value: Boolean);
    function GetPartCanBeMovedByUser: Boolean;
    procedure SetPartCanBeMovedByUser(Value: Boolean);
    function GetPartHasEvents: Boolean;
    procedure SetPartHasEvents(Value: Boolean);
    procedure Free;
    procedure Invalidate;
    procedure BringToFront;
    procedure SendToBack;
    procedure Show;
    procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer);
    { The client rectangle: inside the border's bordered sides. }
    procedure GetClient(var ALeft, ATop, AWidth, AHeight: Integer);
    function GetPropertyValue(const PropName: String): String;
    procedure SetPropertyValue(const PropName, PropValue: String);
    function CreatePart(const AClassName, AID: String): IBRControl;
    function GetPartByID(const ID: String): IBRControl;
    function GetName: String;
    { The open design holding the control; nil for none. }
    function Owner: IBRForm;
    function GetDesigner: IBRControlDesigner;
    { Tells the designer the design changed; nothing without one. }
    procedure Modified;
    property Left: Integer read GetLeft write SetLeft;
    property Top: Integer read GetTop write SetTop;
    property Width: Integer read GetWidth write SetWidth;
    property Height: Integer read GetHeight write SetHeight;
    property Caption: String read GetCaption write SetCaption;
    property Hint: String read GetHint write SetHint;
    property Color: TColor read GetColor write SetColor;
    property BorderWidth: Integer read GetBorderWidth write SetBorderWidth;
    property BorderStyle: Integer read GetBorderStyle write SetBorderStyle;
    property BorderSides: Integer read GetBorderSides write SetBorderSides;
    property BorderColor: TColor read GetBorderColor write SetBorderColor;
    property Hyperlink: String read GetHyperLink write SetHyperLink;
    property HyperlinkTarget: String read GetHyperLinkTarget write SetHyperLinkTarget;
    property HyperlinkTitle: String read GetHyperLinkTitle write SetHyperLinkTitle;
    property Tag: String read GetTag write SetTag;
    property Opacity: Integer read GetOpacity write SetOpacity;
    property Cursor: Integer read GetCursor write SetCursor;
    property Visible: Boolean read GetVisible write SetVisible;
    property Enabled: Boolean read GetEnabled write SetEnabled;
    property SharedStyle: String read GetSharedStyle write SetSharedStyle;
    property Locked: Boolean read GetLocked write SetLocked;
    property HorizontalPlacement: Integer read GetHorizontalPlacement write SetHorizontalPlacement;
    property VerticalPlacement: Integer read GetVerticalPlacement write SetVerticalPlacement;
    property CanBeSelectedAtDesignTime: Boolean read GetCanBeSelectedAtDesignTime write SetCanBeSelectedAtDesignTime;
    property DesignTimeOnly: Boolean read GetDesignTimeOnly write SetDesignTimeOnly;
    property IsDesignVisible: Boolean read GetIsDesignVisible write SetIsDesignVisible;
    property IsPopupPart: Boolean read GetIsPopupPart write SetIsPopupPart;
    property UseShadowImageOnDrag: Boolean read GetUseShadowImageOnDrag write SetUseShadowImageOnDrag;
    property AllowedImageEffects: String read GetAllowedEffects write SetAllowedEffects;
    property PartCanBeDeleted: Boolean read GetPartCanBeDeleted write SetPartCanBeDeleted;
    property PartCanBeMovedByUser: Boolean read GetPartCanBeMovedByUser write SetPartCanBeMovedByUser;
    property PartHasEvents: Boolean read GetPartHasEvents write SetPartHasEvents;
    property ChildCount: Integer read GetChildCount;
    property ParentControl: IBRControl read GetParentControl;
    property Loading: Boolean read GetLoading;
    property ZoomFactor: Double read GetZoomFactor;
    property Font: IBRFont read GetFont;
    property Padding: IBRMargins read GetPadding;
    property ImageEffects: IBRImageEffects read GetImageEffects;
    property Designer: IBRControlDesigner read GetDesigner;
  end; ['External=bravelscript'];

  { A control that holds others. }
  IBRContainer = class(IBRControl)
  public
    function GetChild(Index: Integer): IBRControl;
    function GetLayout: Integer;
    procedure SetLayout(Value: Integer);
    function GetCanAcceptControls: Boolean;
    procedure SetCanAcceptControls(Value: Boolean);
    function CreateControl(const AClassName: String): IBRControl;
    procedure GetChildList(const List: IBRList);
    property Layout: Integer read GetLayout write SetLayout;
    property CanAcceptControls: Boolean read GetCanAcceptControls write SetCanAcceptControls;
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
  public
    function GetIcon: IBRControlIcon;
    function GetTabOrder: Integer;
    procedure SetTabOrder(Value: Integer);
    function GetDefault: Boolean;
    procedure SetDefault(Value: Boolean);
    function GetGroupIndex: Integer;
    procedure SetGroupIndex(Value: Integer);
    function GetDown: Boolean;
    procedure SetDown(Value: Boolean);
    property TabOrder: Integer read GetTabOrder write SetTabOrder;
    property Default: Boolean read GetDefault write SetDefault;
    property GroupIndex: Integer read GetGroupIndex write SetGroupIndex;
    property Down: Boolean read GetDown write SetDown;
    property Icon: IBRControlIcon read GetIcon;
  end; ['External=bravelscript'];

  IBRCtlCheckbox = class(IBRControl)
  public
    function GetChecked: Boolean;
    procedure SetChecked(Value: Boolean);
    function GetTabOrder: Integer;
    procedure SetTabOrder(Value: Integer);
    function GetDataField: String;
    procedure SetDataField(const Value: String);
    function GetCanGrow: Integer;
    procedure SetCanGrow(Value: Integer);
    function GetCanShrink: Boolean;
    procedure SetCanShrink(Value: Boolean);
    property Checked: Boolean read GetChecked write SetChecked;
    property TabOrder: Integer read GetTabOrder write SetTabOrder;
    property DataField: String read GetDataField write SetDataField;
    property CanGrow: Integer read GetCanGrow write SetCanGrow;
    property CanShrink: Boolean read GetCanShrink write SetCanShrink;
  end; ['External=bravelscript'];

  IBRCtlCombobox = class(IBRControl)
  public
    function GetItems: IBRStrings;
    function GetAutoFilter: Boolean;
    procedure SetAutoFilter(Value: Boolean);
    function GetAutoComplete: Boolean;
    procedure SetAutoComplete(Value: Boolean);
    function GetAutoCompleteDelay: Integer;
    procedure SetAutoCompleteDelay(Value: Integer);
    function GetAutoDropDown: Boolean;
    procedure SetAutoDropDown(Value: Boolean);
    function GetStyle: Integer;
    procedure SetStyle(Value: Integer);
    function GetSorted: Boolean;
    procedure SetSorted(Value: Boolean);
    function GetItemIndex: Integer;
    procedure SetItemIndex(Value: Integer);
    function GetDataField: String;
    procedure SetDataField(const Value: String);
    function GetLookupDataSource: String;
    procedure SetLookupDataSource(const Value: String);
    function GetLookupDataField: String;
    procedure SetLookupDataField(const Value: String);
    function GetLookupTextField: String;
    procedure SetLookupTextField(const Value: String);
    function GetLookupMaxRecords: Integer;
    procedure SetLookupMaxRecords(Value: Integer);
    property AutoFilter: Boolean read GetAutoFilter write SetAutoFilter;
    property AutoComplete: Boolean read GetAutoComplete write SetAutoComplete;
    property AutoCompleteDelay: Integer read GetAutoCompleteDelay write SetAutoCompleteDelay;
    property AutoDropDown: Boolean read GetAutoDropDown write SetAutoDropDown;
    property Style: Integer read GetStyle write SetStyle;
    property Sorted: Boolean read GetSorted write SetSorted;
    property ItemIndex: Integer read GetItemIndex write SetItemIndex;
    property DataField: String read GetDataField write SetDataField;
    property LookupDataSource: String read GetLookupDataSource write SetLookupDataSource;
    property LookupDataField: String read GetLookupDataField write SetLookupDataField;
    property LookupTextField: String read GetLookupTextField write SetLookupTextField;
    property LookupMaxRecords: Integer read GetLookupMaxRecords write SetLookupMaxRecords;
    property Items: IBRStrings read GetItems;
  end; ['External=bravelscript'];

  IBRCtlContainer = class(IBRContainer)
  public
    function GetCanGrow: Integer;
    procedure SetCanGrow(Value: Integer);
    function GetCanShrink: Boolean;
    procedure SetCanShrink(Value: Boolean);
    function GetShrinkOnHide: Boolean;
    procedure SetShrinkOnHide(Value: Boolean);
    property CanGrow: Integer read GetCanGrow write SetCanGrow;
    property CanShrink: Boolean read GetCanShrink write SetCanShrink;
    property ShrinkOnHide: Boolean read GetShrinkOnHide write SetShrinkOnHide;
  end; ['External=bravelscript'];

  IBRCtlDateTimeEdit = class(IBRControl)
  public
    function GetMode: Integer;
    procedure SetMode(Value: Integer);
    function GetFormat: Integer;
    procedure SetFormat(Value: Integer);
    function GetDataField: String;
    procedure SetDataField(const Value: String);
    function GetReadOnly: Boolean;
    procedure SetReadOnly(Value: Boolean);
    property Mode: Integer read GetMode write SetMode;
    property Format: Integer read GetFormat write SetFormat;
    property DataField: String read GetDataField write SetDataField;
    property ReadOnly: Boolean read GetReadOnly write SetReadOnly;
  end; ['External=bravelscript'];

  IBRCtlEdit = class(IBRControl)
  public
    function GetText: String;
    procedure SetText(const Value: String);
    function GetIsPassword: Boolean;
    procedure SetIsPassword(Value: Boolean);
    function GetReadOnly: Boolean;
    procedure SetReadOnly(Value: Boolean);
    function GetMaxLength: Integer;
    procedure SetMaxLength(Value: Integer);
    function GetTabOrder: Integer;
    procedure SetTabOrder(Value: Integer);
    function GetDataField: String;
    procedure SetDataField(const Value: String);
    function GetMultiLine: Boolean;
    procedure SetMultiLine(Value: Boolean);
    function GetWordWrap: Boolean;
    procedure SetWordWrap(Value: Boolean);
    function GetSelectOnFocus: Boolean;
    procedure SetSelectOnFocus(Value: Boolean);
    function GetFormat: String;
    procedure SetFormat(const Value: String);
    property Text: String read GetText write SetText;
    property IsPassword: Boolean read GetIsPassword write SetIsPassword;
    property ReadOnly: Boolean read GetReadOnly write SetReadOnly;
    property MaxLength: Integer read GetMaxLength write SetMaxLength;
    property TabOrder: Integer read GetTabOrder write SetTabOrder;
    property DataField: String read GetDataField write SetDataField;
    property MultiLine: Boolean read GetMultiLine write SetMultiLine;
    property WordWrap: Boolean read GetWordWrap write SetWordWrap;
    property SelectOnFocus: Boolean read GetSelectOnFocus write SetSelectOnFocus;
    property Format: String read GetFormat write SetFormat;
  end; ['External=bravelscript'];

  IBRCtlFlash = class(IBRControl)
  public
    function GetFlashVar(const VarName: String): String;
    procedure SetFlashVar(const VarName, VarValue: String);
    function GetSource: String;
    procedure SetSource(const Value: String);
    function GetClassID: String;
    procedure SetClassID(const Value: String);
    function GetCodeBase: String;
    procedure SetCodeBase(const Value: String);
    function GetPlugInPage: String;
    procedure SetPluginPage(const Value: String);
    function GetDataField: String;
    procedure SetDataField(const Value: String);
    function GetLiveConnect: Boolean;
    procedure SetLiveConnect(Value: Boolean);
    function GetPlayOnLoad: Boolean;
    procedure SetPlayOnLoad(Value: Boolean);
    function GetLoop: Boolean;
    procedure SetLoop(Value: Boolean);
    function GetFullMenu: Boolean;
    procedure SetFullMenu(Value: Boolean);
    function GetQuality: Integer;
    procedure SetQuality(Value: Integer);
    function GetScale: Integer;
    procedure SetScale(Value: Integer);
    function GetMode: Integer;
    procedure SetMode(Value: Integer);
    function GetFlashVars: String;
    procedure SetFlashVars(const Value: String);
    procedure Rerender;
    property Source: String read GetSource write SetSource;
    property ClassID: String read GetClassID write SetClassID;
    property CodeBase: String read GetCodeBase write SetCodeBase;
    property PlugInPage: String read GetPlugInPage write SetPluginPage;
    property DataField: String read GetDataField write SetDataField;
    property LiveConnect: Boolean read GetLiveConnect write SetLiveConnect;
    property PlayOnLoad: Boolean read GetPlayOnLoad write SetPlayOnLoad;
    property Loop: Boolean read GetLoop write SetLoop;
    property FullMenu: Boolean read GetFullMenu write SetFullMenu;
    property Quality: Integer read GetQuality write SetQuality;
    property Scale: Integer read GetScale write SetScale;
    property Mode: Integer read GetMode write SetMode;
    property FlashVars: String read GetFlashVars write SetFlashVars;
    property FlashVar[const VarName: String]: String read GetFlashVar write SetFlashVar;
  end; ['External=bravelscript'];

  IBRCtlImage = class(IBRControl)
  public
    function GetBundled: Boolean;
    procedure SetBundled(Value: Boolean);
    function GetStretch: Boolean;
    procedure SetStretch(Value: Boolean);
    function GetStretchMode: Integer;
    procedure SetStretchMode(Value: Integer);
    function GetPicture: String;
    procedure SetPicture(const Value: String);
    function GetDataField: String;
    procedure SetDataField(const Value: String);
    function GetTabOrder: Integer;
    procedure SetTabOrder(Value: Integer);
    property Bundled: Boolean read GetBundled write SetBundled;
    property Stretch: Boolean read GetStretch write SetStretch;
    property StretchMode: Integer read GetStretchMode write SetStretchMode;
    property Picture: String read GetPicture write SetPicture;
    property DataField: String read GetDataField write SetDataField;
    property TabOrder: Integer read GetTabOrder write SetTabOrder;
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
  public
    function GetItems: IBRStrings;
    function GetMultiSelect: Boolean;
    procedure SetMultiSelect(Value: Boolean);
    function GetTabOrder: Integer;
    procedure SetTabOrder(Value: Integer);
    function GetDataField: String;
    procedure SetDataField(const Value: String);
    function GetSorted: Boolean;
    procedure SetSorted(Value: Boolean);
    property MultiSelect: Boolean read GetMultiSelect write SetMultiSelect;
    property TabOrder: Integer read GetTabOrder write SetTabOrder;
    property DataField: String read GetDataField write SetDataField;
    property Sorted: Boolean read GetSorted write SetSorted;
    property Items: IBRStrings read GetItems;
  end; ['External=bravelscript'];

  IBRCtlProgressBar = class(IBRControl)
  public
    function GetMinPosition: Integer;
    procedure SetMinPosition(Value: Integer);
    function GetMaxPosition: Integer;
    procedure SetMaxPosition(Value: Integer);
    function GetPosition: Integer;
    procedure SetPosition(Value: Integer);
    property MinPosition: Integer read GetMinPosition write SetMinPosition;
    property MaxPosition: Integer read GetMaxPosition write SetMaxPosition;
    property Position: Integer read GetPosition write SetPosition;
  end; ['External=bravelscript'];

  IBRCtlRadioButton = class(IBRControl)
  public
    function GetTabOrder: Integer;
    procedure SetTabOrder(Value: Integer);
    function GetChecked: Boolean;
    procedure SetChecked(Value: Boolean);
    function GetCanGrow: Integer;
    procedure SetCanGrow(Value: Integer);
    function GetCanShrink: Boolean;
    procedure SetCanShrink(Value: Boolean);
    property TabOrder: Integer read GetTabOrder write SetTabOrder;
    property Checked: Boolean read GetChecked write SetChecked;
    property CanGrow: Integer read GetCanGrow write SetCanGrow;
    property CanShrink: Boolean read GetCanShrink write SetCanShrink;
  end; ['External=bravelscript'];

  IBRCtlSubForm = class(IBRControl)
  public
    function GetCanGrow: Integer;
    procedure SetCanGrow(Value: Integer);
    function GetCanShrink: Boolean;
    procedure SetCanShrink(Value: Boolean);
    function GetForm: String;
    procedure SetForm(const Value: String);
    function GetFormBufferLimit: Integer;
    procedure SetFormBufferLimit(Value: Integer);
    function GetParameters: String;
    procedure SetParameters(const Value: String);
    function GetParamValue(const AParamName: String): String;
    procedure SetParamValue(const AParamName, AParamValue: String);
    property CanGrow: Integer read GetCanGrow write SetCanGrow;
    property CanShrink: Boolean read GetCanShrink write SetCanShrink;
    property Form: String read GetForm write SetForm;
    property FormBufferLimit: Integer read GetFormBufferLimit write SetFormBufferLimit;
    property Parameters: String read GetParameters write SetParameters;
  end; ['External=bravelscript'];

  IBRCtlSubReport = class(IBRControl)
  public
    function GetCanGrow: Integer;
    procedure SetCanGrow(Value: Integer);
    function GetCanShrink: Boolean;
    procedure SetCanShrink(Value: Boolean);
    function GetReport: String;
    procedure SetReport(const Value: String);
    property CanGrow: Integer read GetCanGrow write SetCanGrow;
    property CanShrink: Boolean read GetCanShrink write SetCanShrink;
    property Report: String read GetReport write SetReport;
  end; ['External=bravelscript'];

  IBRCtlTimer = class(IBRControl)
  public
    function GetInterval: Integer;
    procedure SetInterval(Value: Integer);
    property Interval: Integer read GetInterval write SetInterval;
  end; ['External=bravelscript'];

  IBRDropDown = class(IBRControl)
  public
    function GetButton: IBRControl;
    function GetContainer: IBRControl;
    function GetIcon: IBRControlIcon;
    function GetArrowIcon: IBRControlIcon;
    function GetDown: Boolean;
    procedure SetDown(Value: Boolean);
    function GetFloating: Boolean;
    procedure SetFloating(Value: Boolean);
    function GetPopupPosition: Integer;
    procedure SetPopupPosition(Value: Integer);
    function GetPopupAlignment: Integer;
    procedure SetPopupAlignment(Value: Integer);
    function GetButtonStyle: Integer;
    procedure SetButtonStyle(Value: Integer);
    function GetDropOnMouseOver: Boolean;
    procedure SetDropOnMouseOver(Value: Boolean);
    function GetCanGrow: Integer;
    procedure SetCanGrow(Value: Integer);
    function GetCanShrink: Boolean;
    procedure SetCanShrink(Value: Boolean);
    property Down: Boolean read GetDown write SetDown;
    property Floating: Boolean read GetFloating write SetFloating;
    property PopupPosition: Integer read GetPopupPosition write SetPopupPosition;
    property PopupAlignment: Integer read GetPopupAlignment write SetPopupAlignment;
    property ButtonStyle: Integer read GetButtonStyle write SetButtonStyle;
    property DropOnMouseOver: Boolean read GetDropOnMouseOver write SetDropOnMouseOver;
    property CanGrow: Integer read GetCanGrow write SetCanGrow;
    property CanShrink: Boolean read GetCanShrink write SetCanShrink;
    property Button: IBRControl read GetButton;
    property Container: IBRControl read GetContainer;
    property Icon: IBRControlIcon read GetIcon;
    property ArrowIcon: IBRControlIcon read GetArrowIcon;
  end; ['External=bravelscript'];

  { The base of script-driven custom controls: Self of their routines.
    With DisableMoving or DisableSizing set the designer neither moves nor
    sizes the control. A class hides inherited properties from the object
    inspector by naming them in its attribute, end; ['Hidden=Caption,Hint'];
    a published field followed by ['Hidden']; is kept but not shown. }
  TBRCustomControl = class(IBRWidgetControl)
  public
    DisableMoving: Boolean;
    DisableSizing: Boolean;
    HTMLHeader: String;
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
{ Every occurrence replaced, case sensitive; with flags as they say. }
function StringReplace(const S, OldPattern, NewPattern: String): String; overload; ['External=bravelscript'];
function StringReplace(const S, OldPattern, NewPattern: String; Flags: TReplaceFlags): String; overload;
  ['External=bravelscript'];
function ExtractFilePath(const FileName: String): String; ['External=bravelscript'];
function ExtractFileName(const FileName: String): String; ['External=bravelscript'];
function ExtractFileExt(const FileName: String): String; ['External=bravelscript'];
{ A package's widget names its native library in the package's Dll folder. }
procedure RegisterWidgetDll(const LibraryName: String); ['External=bravelscript'];

implementation

end.
