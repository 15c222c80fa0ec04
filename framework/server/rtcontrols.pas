{ Run-time web controls: the control base with its geometry and HTML output,
  containers, sub-document controls, bands, the document, the control
  description reader and the control factory.

  Templates are read once when the catalog loads and only read afterwards;
  every other object here belongs to one request thread. }
unit rtcontrols;

{$mode objfpc}{$H+}{$M+}
{ On the path of every served page: compiled optimised. }
{$OPTIMIZATION ON}

interface

uses
  Classes, SysUtils, TypInfo, Contnrs, rtos, rtxml, rtsupport, rtapi;

const
  { Layout values not computed yet. }
  UncomputedLength = -10000000;
  { Descriptions above this size are refused before they are parsed. }
  MaxDescriptionBytes = 16 * 1024 * 1024;

  spBorder = 1;
  spFont = 2;
  spLeftTop = 4;
  spSize = 8;
  spPosition = 16;
  spOverflow = 32;
  spBackColor = 64;
  spCursor = 128;
  spTextAlign = 256;
  spVisibility = 512;
  spZIndex = 1024;
  spWhiteSpace = 2048;
  spBackgroundImages = 4096;
  DefaultStyleParts = $06DF;
  SubDocumentStyleParts = $027D;

  { Band kinds, the slots of a document's band table. Group level L has
    its header at 11 - L and its footer at 14 + L. }
  btDocumentHeader = 0;
  btPageHeader = 1;
  btGroupHeader9 = 2;
  btGroupHeader8 = 3;
  btGroupHeader7 = 4;
  btGroupHeader6 = 5;
  btGroupHeader5 = 6;
  btGroupHeader4 = 7;
  btGroupHeader3 = 8;
  btGroupHeader2 = 9;
  btGroupHeader1 = 10;
  btGroupHeader0 = 11;
  btDetail = 12;
  btDetailEditable = 13;
  btGroupFooter0 = 14;
  btGroupFooter1 = 15;
  btGroupFooter2 = 16;
  btGroupFooter3 = 17;
  btGroupFooter4 = 18;
  btGroupFooter5 = 19;
  btGroupFooter6 = 20;
  btGroupFooter7 = 21;
  btGroupFooter8 = 22;
  btGroupFooter9 = 23;
  btPageFooter = 24;
  btDocumentFooter = 25;

  { Inner width of a horizontally flowing container, in pixels at least. }
  MinFlowWidth = 4096;

  SDescriptionTooLarge = 'Control description too large: %d bytes (at most %d)';

type
  THTMLBorderSide = (bsLeft, bsTop, bsRight, bsBottom);
  THTMLBorderSides = set of THTMLBorderSide;
  TLayout = (lAbsolute, lFlow, lHorzFlow, lVertFlow);
  TCanGrow = (Yes, No, Scroll);
  TAlignment = (taLeftJustify, taRightJustify, taCenter, taJustify);
  THorizontalPlacement = (hpNone, hpCentre, hpLeftJustify, hpRightJustify, hpJustify, hpRelative);
  TVerticalPlacement = (vpNone, vpCentre, vpTopJustify, vpBottomJustify, vpJustify, vpRelative);
  TDocumentColumnLayout = (clDownThenAcross, clAcrossThenDown);
  TContentLayout = (clHorizontal, clHorizontalFixed, clVertical, clVerticalFixed, clFlow);
  TPageViewMode = (vmSingle, vmContinuous, vmContinuousEditable);
  TBandPageBreak = (pbNone, pbBefore, pbAfter, pbBeforeAndAfter);
  TNewRowColumnType = (rcNone, rcBefore, rcAfter, rcBeforeAndAfter);
  TBandType = btDocumentHeader..btDocumentFooter;
  { Where a registered control class may be placed. }
  TControlContext = (ccForm, ccPage, ccReport, ccWidget);
  TControlContexts = set of TControlContext;
  { What a group header keeps on one page: nothing, its whole group, or
    itself with the group's first detail. }
  TGroupKeepTogether = (gktNone, gktWholeGroup, gktHearWithFirstBand);

  TWebControl = class;
  TWebDocument = class;
  TAbstractWebBand = class;
  TWebControlClass = class of TWebControl;

  { Margins and padding of a control, in pixels. }
  TBRMargins = class(TPersistent)
  private
    FLeft, FTop, FRight, FBottom: Integer;
  public
    procedure Assign(Source: TPersistent); override;
    function AllEqual: Boolean;
  published
    property Left: Integer read FLeft write FLeft;
    property Top: Integer read FTop write FTop;
    property Right: Integer read FRight write FRight;
    property Bottom: Integer read FBottom write FBottom;
  end;

  { The output target of rendering. }
  TWebCanvas = class(TObject);

  { The font part of a control style: its themed property lines. }
  TStyleFont = class(TPersistent)
  private
    FProperties: TStringList;
    FStyleReference: string;
    procedure SetSProps(const Value: string);
  public
    constructor Create;
    destructor Destroy; override;
    procedure Assign(Source: TPersistent); override;
    property Properties: TStringList read FProperties;
  published
    { Lines read into NSProps go to the property lines. }
    property NSProps: TStringList read FProperties;
    property SProps: string write SetSProps;
  end;

  { One control style: key line followed by value line. }
  TControlStyle = class(TCollectionItem)
  private
    FProperties: TStringList;
    FFont: TStyleFont;
    procedure SetSProps(const Value: string);
  public
    constructor Create(ACollection: TCollection); override;
    destructor Destroy; override;
    procedure Assign(Source: TPersistent); override;
    { The line after the line "Style" of the properties. }
    function GetStyleReference: string;
  published
    property Properties: TStringList read FProperties;
    property NSProps: TStringList read FProperties;
    property SProps: string write SetSProps;
    property Font: TStyleFont read FFont;
  end;

  TControlStyles = class(TCollection)
  public
    constructor Create;
  end;

  TBackgndImageRepeat = (irNoRepeat, irRepeatXY, irRepeatX, irRepeatY);

  { One prepared image of a document's image bundle. }
  TBackgroundObject = class(TCollectionItem)
  private
    FHeight, FWidth, FBackColor: Integer;
    FImageName, FSliceName, FFileName, FBundleFileName, FTheme, FBackgroundPosition, FRuntimeState: string;
    FImageRepeat: TBackgndImageRepeat;
    FOffsetLeft, FOffsetTop, FOffsetRight, FOffsetBottom, FBundleOffsetX, FBundleOffsetY: Integer;
    FUseBackground, FUseText: Boolean;
    FBorderWidth: Integer;
    FBorderSides: THTMLBorderSides;
  public
    constructor Create(ACollection: TCollection); override;
    procedure Assign(Source: TPersistent); override;
    function FolderPrefix: string;
    function SliceFileName: string;
    function RepeatText: string;
    function FixedSize: string;
    function ObjectStyle(WithColor, AllowPNG: Boolean): string;
  published
    property Height: Integer read FHeight write FHeight;
    property Width: Integer read FWidth write FWidth;
    property BackColor: Integer read FBackColor write FBackColor;
    property ImageName: string read FImageName write FImageName;
    property SliceName: string read FSliceName write FSliceName;
    property FileName: string read FFileName write FFileName;
    property BundleFileName: string read FBundleFileName write FBundleFileName;
    property Theme: string read FTheme write FTheme;
    property BackgroundPosition: string read FBackgroundPosition write FBackgroundPosition;
    property RuntimeState: string read FRuntimeState write FRuntimeState;
    property ImageRepeat: TBackgndImageRepeat read FImageRepeat write FImageRepeat;
    property OffsetLeft: Integer read FOffsetLeft write FOffsetLeft;
    property OffsetTop: Integer read FOffsetTop write FOffsetTop;
    property OffsetRight: Integer read FOffsetRight write FOffsetRight;
    property OffsetBottom: Integer read FOffsetBottom write FOffsetBottom;
    property BundleOffsetX: Integer read FBundleOffsetX write FBundleOffsetX;
    property BundleOffsetY: Integer read FBundleOffsetY write FBundleOffsetY;
    property UseBackground: Boolean read FUseBackground write FUseBackground;
    property UseText: Boolean read FUseText write FUseText;
    property BorderWidth: Integer read FBorderWidth write FBorderWidth;
    property BorderSides: THTMLBorderSides read FBorderSides write FBorderSides;
  end;

  { The prepared images of one document; read once, then only read. }
  TImageBundle = class(TPersistent)
  private
    FDocument: string;
    FImages: TCollection;
    procedure SetImages(Value: TCollection);
  public
    constructor Create;
    destructor Destroy; override;
    { Fills List with the images of that name (and theme, when given);
      the first one, or nil. }
    function Select(const AImageName, AThemeName: string; List: TFPList): TBackgroundObject;
  published
    property Document: string read FDocument write FDocument;
    property Images: TCollection read FImages write SetImages;
  end;

  { A control's background: the bundle images chosen for its image name. }
  TWebControlBackground = class(TPersistent)
  private
    FControl: TWebControl;
    FImageName: string;
    FSetThroughBackgndImage: Boolean;
    { The bundle's images chosen for the control; made with the first. }
    FSelected: TFPList;
    FPNG: Boolean;
    FIE6Mode: Boolean;
    function GetSelected: TFPList;
    function GetBackgroundImage: string;
    procedure SetBackgroundImage(const Value: string);
    procedure SetBackgndImage(const Value: string);
  public
    constructor Create(AControl: TWebControl); virtual;
    destructor Destroy; override;
    procedure CopyFrom(Source: TWebControlBackground); virtual;
    procedure SelectImages; virtual;
    procedure Prepare; virtual;
    function IsOldBrowser: Boolean;
    function HasImages: Boolean;
    function HasSlices: Boolean; virtual;
    function GetDefaultObject: TBackgroundObject; virtual;
    function AnyUsesBackground: Boolean;
    function DrawsBorder: Boolean;
    function IsTransparent: Boolean; virtual;
    function IsStretched: Boolean; virtual;
    function FindObject(const SliceFile, Slice: string): TBackgroundObject;
    function GetImageFile(Plain: Boolean): string;
    function GetRepeatText: string;
    function GetPositionText: string;
    function GetContainerStyle: string; virtual;
    function GetImagePositionStyle(Obj: TBackgroundObject): string; virtual;
    function GetImageCss(AllowPNG: Boolean): string;
    function GetStyleText: string; virtual;
    function GetOuterStyle: string;
    procedure WriteImages(Canvas: TWebCanvas); virtual;
    property Control: TWebControl read FControl;
    property ImageName: string read FImageName;
    property IE6ImageMode: Boolean read FIE6Mode write FIE6Mode;
    function SelectedCount: Integer;
    property Selected: TFPList read GetSelected;
  published
    property BackgroundImage: string read GetBackgroundImage write SetBackgroundImage;
    property BackgndImage: string read FImageName write SetBackgndImage;
  end;


  { Text put together in one growing piece: no string is made for a part
    written. }
  TTextBuffer = class(TObject)
  private
    FData: string;
    FSize, FCapacity: Integer;
    procedure Grow(Extra: Integer);
    procedure Reserve(Extra: Integer); inline;
    { N characters from Q; short parts copied in place. }
    procedure Append(Q: PChar; N: SizeInt);
  public
    { Values written through AddValue are escaped for a double-quoted
      attribute while this is set. }
    InAttribute: Boolean;
    procedure Add(const S: string);
    procedure AddChar(C: Char);
    { A text ended by a #0. }
    procedure AddChars(P: PChar);
    procedure AddInt(N: Integer);
    { A length in micrometres as whole pixels with its unit. }
    procedure AddPx(Microns: Integer);
    { "#RRGGBB"; nothing for clNone. }
    procedure AddColor(Color: Integer);
    procedure AddEscaped(const S: string; Apostrophe: Boolean);
    procedure AddEscapedChars(S: PChar; Len: SizeInt; Apostrophe: Boolean);
    procedure AddValue(const S: string);
    procedure Clear;
    { Drops what was written after the first Size characters. }
    procedure Truncate(Size: Integer);
    { Whether the text after the first Start characters holds a character
      AddEscaped would replace. }
    function NeedsEscape(Start: Integer): Boolean;
    function TextFrom(Start: Integer): string;
    function Text: string;
    { The first Size characters written, valid until the next write. }
    function Data: PChar;
    { Takes the calling thread's kept storage, if any, to write into. }
    procedure TakeThreadStorage;
    { Gives the storage to the calling thread to keep for the next buffer
      (the first one given, up to a size). The text is gone afterwards. }
    procedure GiveThreadStorage;
    { Hands the text to the stream without a copy when the stream is empty
      (else appends it); the buffer is empty afterwards. }
    procedure MoveInto(Stream: THttpStream);
    property Size: Integer read FSize;
  end;

  TCssWriter = procedure(B: TTextBuffer) of object;

  { Lines of HTML, each ending with a carriage return. }
  THTMLCanvas = class(TWebCanvas)
  private
    FBuffer: TTextBuffer;
    FLines: TStringList;
    function GetLines: TStringList;
  public
    constructor Create;
    destructor Destroy; override;
    procedure WriteString(const Text: string);
    procedure WritelnString(const Text: string);
    { Ends the line the buffer's last parts belong to. }
    procedure EndLine;
    procedure WriteLinkOpening(const Address, Target, Title: string);
    function Text: string;
    property Buffer: TTextBuffer read FBuffer;
    { The lines written so far, split when asked for. }
    property Lines: TStringList read GetLines;
  end;

  TDistanceVector = class(TObject)
  public
    Control: TWebControl;
    Distance: Integer;
  end;

  TBeforePrintEvent = procedure(Sender: TObject; Canvas: TWebCanvas; var Print: Boolean) of object;
  TAfterPrintEvent = procedure(Sender: TObject; Canvas: TWebCanvas) of object;
  TPrintStyleEvent = procedure(Sender: TObject; var Style: string) of object;
  TDocumentEvent = procedure(Sender: TObject) of object;
  TDocumentProceedEvent = procedure(Sender: TObject; var Proceed: Boolean) of object;
  TDocumentEndOfDataEvent = procedure(Sender: TObject; var EndOfData: Boolean) of object;

  { Field values a control shows: a record set's current row as the
    document's data layer gives it. }
  TFieldValues = class(TObject)
  public
    function FindValue(const FieldName: string; out Value: string): Boolean; virtual; abstract;
  end;

  { The base of every run-time control, documents and bands included. A
    control owns its children; a copy shares its template's Properties and
    ControlStyles. }
  TStyleKey = (skColor, skBorderColor, skBorderWidth, skBorderStyle, skBorderSides, skFontName, skFontColor,
    skFontStyle);

  { The values a copy of a control takes from its control style, looked up
    once in the template (theme references are resolved per copy). }
  TStyleLookup = class(TObject)
  public
    Values: array[TStyleKey] of string;
    { Worked out from the values by Prepare. }
    Themed, NumberOk: array[TStyleKey] of Boolean;
    Numbers: array[TStyleKey] of Integer;
    BorderStyle: TBorderStyle;
    BorderStyleOk: Boolean;
    FontStyle: TFontStyles;
    { The template's font (FontBase) with the plain font values applied,
      shared by the copies; nil without such values. }
    FontBase, StyledFont: TFont;
    destructor Destroy; override;
    procedure Prepare;
  end;

  { The style a copy of a control wrote last and what it was written from
    (see TWebControl.KeepsStyle). }
  TKeptStyle = class(TObject)
  public
    Text: string;
    { The control's and its font's fields as they were after the writing. }
    Fields, FontFields: array of Byte;
    { Held, so that a text compared by its address is never freed and its
      memory used for another. }
    CursorName, FontName: string;
    { Padding and margins: whether made, then left, top, right, bottom. }
    Padding, Margins: array[0..4] of Integer;
    ParentLayout: TLayout;
    ParentBorderStyle: TBorderStyle;
    ParentBorderSides: THTMLBorderSides;
    ParentBorderWidth: Integer;
  end;

  TWebControl = class(TPersistent)
  private
    FCaption: string;
    FColor: Integer;
    FBorderStyle: TBorderStyle;
    FBorderSides: THTMLBorderSides;
    FBorderWidth: Integer;
    FBorderColor: Integer;
    { The default font, or a copy's template's, until the control changes
      its own (OwnFont). }
    FFont: TFont;
    FOwnsFont: Boolean;
    FLeft, FTop, FWidth, FHeight: Integer;
    { Made when first asked for: most controls keep them at nought. }
    FPadding, FMargins: TBRMargins;
    FTransparent, FVisible, FEnabled, FReadOnly: Boolean;
    FCanGrow: TCanGrow;
    FCanShrink: Boolean;
    FAlignment: TAlignment;
    FCursor: TCursor;
    FWordWrap: Boolean;
    FFormat: string;
    FTabOrder: Integer;
    FHint: string;
    FDataField: string;
    { Made when first asked for; a copy shares its template's. }
    FProperties: TStringList;
    FControlStyles: TControlStyles;
    FOwnsLists: Boolean;
    { The CSS name of the cursor FCursorNamed, kept from one request to
      the next through the template. }
    FCursorName: string;
    FCursorNamed: Integer;
    { Made when first asked for; a control without one has no images. }
    FBackground: TWebControlBackground;
    FHorizontalPlacement: THorizontalPlacement;
    FVerticalPlacement: TVerticalPlacement;
    FDesignTimeOnly: Boolean;
    FControlID: string;
    FIsPopupPart: Boolean;
    FTag: string;
    FHyperlink: string;
    FHyperlinkTarget, FHyperlinkTitle: string;
    FName: string;
    FTypeName: string;
    FParent: TWebControl;
    FDocument: TWebDocument;
    { Made with the first child. }
    FChildren: TFPObjectList;
    { Made when first needed: most copies never ask for their vectors. }
    FDistanceVectors: TFPObjectList;
    FAbsLeft, FAbsTop, FEffWidth, FEffHeight: Integer;
    FIsCopy: Boolean;
    { The children's distance vectors are still to be built. }
    FVectorsPending: Boolean;
    FOnBeforePrint: TBeforePrintEvent;
    FOnAfterPrint: TAfterPrintEvent;
    FOnPrintStyle: TPrintStyleEvent;
    FOnClick: TNotifyEvent;
    FStyleLookup: TStyleLookup;
    FKeptStyle: TKeptStyle;
    { The opening of a copy's id attribute and the names it was made of
      (held, so that a name compared by its address is never freed and its
      memory used for another). }
    FIdOpening, FIdName, FIdInstance: string;
    procedure MakeIdOpening;
    { The row and repeat numbers that end an id. }
    procedure WriteIdNumbers(B: TTextBuffer);
    function KeptStyleHolds: Boolean;
    procedure KeepStyle(B: TTextBuffer; Start: Integer);
    function GetHyperlink: string;
    { The document's current row's value of the bound field. }
    function MainValueText(out Text: string): Boolean;
  protected
    { Writes the display text escaped straight from a bound record-set
      field when GetDisplayText is this class's; False when it did not. }
    function WriteBoundFieldText(B: TTextBuffer): Boolean;
    procedure AddDisabledAttribute(B: TTextBuffer);
  private
    function GetChild(Index: Integer): TWebControl;
    function DistanceVectorList: TFPObjectList;
    procedure NameCursor;
    function GetPadding: TBRMargins;
    function GetMargins: TBRMargins;
    function GetFont: TFont;
    function GetBackground: TWebControlBackground;
    procedure MakeLists;
    function GetProperties: TStringList;
    function GetControlStyles: TControlStyles;
  protected
    function GetCaption: string; virtual;
    procedure SetCaption(const Value: string); virtual;
    function GetBorderWidth: Integer; virtual;
    function GetLayout: TLayout; virtual;
    procedure SetLayout(Value: TLayout); virtual;
    function ParentLayout: TLayout;
    function SideSet(Side: THTMLBorderSide): Boolean;
    function HasBorder: Boolean;
  public
    Bound, Aggregate, Expression: Boolean;
    BoundField: TObject;
    BandKind: TBandType;
    OwningBand: TAbstractWebBand;
    Fixed: Boolean;
    ZOrder: Integer;
    StyleParts: Word;
    ScopeFlag: Boolean;
    constructor Create; virtual;
    constructor CreateChild(AParent: TWebControl; const AName: string); virtual;
    destructor Destroy; override;
    function CreateBackground: TWebControlBackground; virtual;
    { The control's own font, made from the shared one on the first change. }
    function OwnFont: TFont;
    procedure SetParent(AParent: TWebControl);
    procedure AddChild(AChild: TWebControl);
    { Moves a child to another place among its siblings. }
    procedure MoveChild(AChild: TWebControl; NewIndex: Integer);
    function ChildCount: Integer;
    function FindChildByName(const AName: string): TWebControl;
    function FindControl(const AName: string): TWebControl; virtual;
    function FindByControlID(const AID: string): TWebControl;
    { A part of a widget: the control below this one with that control
      identifier, else with that name; nil when there is none. }
    function GetPartByID(const AID: string): TWebControl;
    procedure Show; virtual;
    procedure Hide; virtual;
    { Called on each copy once its children are copied: a widget binds its
      part fields here. }
    procedure InitializeParts; virtual;
    { Called on each copy after InitializeParts, with the control it was
      copied from. }
    procedure InitFromTemplate(Template: TWebControl); virtual;

    { Geometry, in micrometres. }
    function InnerWidthOf(W: Integer): Integer; virtual;
    function InnerHeightOf(H: Integer): Integer; virtual;
    function GetInnerWidth: Integer; virtual;
    function GetInnerHeight: Integer; virtual;
    { The inner size of the effective size in static mode (no script
      support), else of the control's own size. }
    function ModeInnerWidth: Integer;
    function ModeInnerHeight: Integer;
    function GetAbsoluteLeft: Integer; virtual;
    function GetAbsoluteTop: Integer; virtual;
    function GetEffectiveWidth: Integer; virtual;
    function GetEffectiveHeight: Integer; virtual;
    function GetOuterWidth: Integer; virtual;
    function GetOuterHeight: Integer; virtual;
    function GetHtmlLeft: Integer; virtual;
    function GetHtmlTop: Integer; virtual;
    procedure ResetVerticalCache;
    procedure ResetHorizontalCache;
    procedure BuildDistanceVectors;
    { Distance vectors of the whole tree below, built when a top is first
      asked for (most renderings never need them). }
    procedure DeferDistanceVectors;
    procedure BuildChildVectors;
    function DistanceVectorCount: Integer;

    { Data. }
    function GetDataSourceName: string;
    function GetDisplayText: string; virtual;
    procedure SetDisplayText(const Value: string); virtual;
    function HasHyperlink: Boolean;
    { Whether the padding was set or asked for (else it is nought). }
    function HasPadding: Boolean;
    { Whether the background's default image carries the text. }
    function TextInBackgroundImages: Boolean;
    function IsAutoSized: Boolean; virtual;
    function GetDefaultAlignment: TAlignment; virtual;
    function GetThemeName: string;

    { Loading and copying. }
    procedure Loaded; virtual;
    procedure AfterLoad; virtual;
    procedure ApplyStyleValue(Key: TStyleKey; const Value: string);
    procedure ApplyLookedUpValue(Key: TStyleKey);
    procedure ApplyThemedValue(Key: TStyleKey);
    { The control style's values found in its lists (no lookup made). }
    procedure ApplyListedValues;
    { Looks the control style's values up for the copies of this control
      and the controls below it. }
    procedure PrepareStyleLookup;
    procedure CopyFrom(Template: TWebControl); virtual;
    { Marks the texts that copies take from this template (and the controls
      below it) as constant: request threads then copy them without writing
      their reference counts, which costs much when several threads copy one
      template. A constant text is never freed: it stays when the template
      goes (a few kilobytes a document; templates are read once). }
    procedure FreezeStrings; virtual;

    { HTML output. }
    function IsStaticMode: Boolean; inline;
    { Each style part appends its declarations to a buffer; the Get
      functions return one part as a text of its own. }
    function CssOf(Writer: TCssWriter): string;
    procedure WriteBorderCss(B: TTextBuffer); virtual;
    procedure WriteFontCss(B: TTextBuffer); virtual;
    procedure WritePositionCss(B: TTextBuffer); virtual;
    procedure WriteMarginCss(B: TTextBuffer); virtual;
    procedure WriteOverflowCss(B: TTextBuffer); virtual;
    procedure WriteBackgroundColorCss(B: TTextBuffer); virtual;
    procedure WriteCursorCss(B: TTextBuffer); virtual;
    procedure WriteTextAlignCss(B: TTextBuffer); virtual;
    procedure WriteLeftTopCss(B: TTextBuffer); virtual;
    procedure WriteSizeCss(B: TTextBuffer); virtual;
    procedure WriteFullSizeCss(B: TTextBuffer); virtual;
    procedure WriteVisibilityCss(B: TTextBuffer); virtual;
    procedure WriteZIndexCss(B: TTextBuffer); virtual;
    procedure WriteWhiteSpaceCss(B: TTextBuffer); virtual;
    procedure WritePaddingPositionCss(B: TTextBuffer); virtual;
    procedure WritePaddingSizeCss(B: TTextBuffer); virtual;
    { The style declarations; texts from descriptions (font names) go
      through AddValue, so they are escaped inside an attribute. }
    procedure WriteStyleText(B: TTextBuffer); virtual;
    { Whether the style text depends on nothing but the control's own
      fields, its font, padding and margins and its parent's layout and
      border (no background object, not in static mode): a copy then writes
      the text it wrote before while all of those stay the same, as in the
      rows of a band. False unless a class knows its writers. }
    function KeepsStyle: Boolean; virtual;
    function GetFontCss: string;
    function GetBackgroundColorCss: string;
    function GetCursorCss: string;
    function GetPaddingPositionCss: string;
    function GetPaddingSizeCss: string;
    function GetStyleText: string;
    function GetStyleAttribute: string;
    procedure WriteStyleAttribute(B: TTextBuffer);
    { The style through the print style event. }
    procedure WriteEditedStyle(B: TTextBuffer);
    function GetDisabledAttribute: string; virtual;
    function GetTitleAttribute: string;
    { The title attribute of a control with a hint. }
    procedure WriteTitleAttribute(B: TTextBuffer);
    { GetDisabledAttribute written into the buffer. }
    procedure WriteDisabledAttribute(B: TTextBuffer);
    function GetExtraAttributes: string;
    { Attributes after the style: the hint as a title. }
    procedure WriteExtraAttributes(B: TTextBuffer); virtual;
    procedure WriteHtmlId(B: TTextBuffer; const Suffix: string);
    function GetHtmlId(const Suffix: string): string;
    function GetIdAttribute(const Suffix: string): string;
    procedure WriteIdAttribute(B: TTextBuffer; const Suffix: string);
    function WriteHtml(Canvas: THTMLCanvas; Closing: Boolean): Boolean; virtual;
    procedure WriteBackground(Canvas: THTMLCanvas); virtual;
    { The division of the background's images. }
    procedure WriteBackgroundImages(Canvas: THTMLCanvas);
    procedure WriteContent(Canvas: THTMLCanvas); virtual;
    procedure Render(Canvas: TWebCanvas); virtual;
    function FireBeforePrint(Canvas: TWebCanvas): Boolean;
    procedure FireAfterPrint(Canvas: TWebCanvas);

    property Name: string read FName write FName;
    property TypeName: string read FTypeName write FTypeName;
    property Parent: TWebControl read FParent;
    property Document: TWebDocument read FDocument write FDocument;
    property Children[Index: Integer]: TWebControl read GetChild;
    property IsCopy: Boolean read FIsCopy;
    property StoredHyperlink: string read FHyperlink;
    property OnBeforePrint: TBeforePrintEvent read FOnBeforePrint write FOnBeforePrint;
    property OnAfterPrint: TAfterPrintEvent read FOnAfterPrint write FOnAfterPrint;
    property OnPrintStyle: TPrintStyleEvent read FOnPrintStyle write FOnPrintStyle;
    property OnClick: TNotifyEvent read FOnClick write FOnClick;
  published
    property Caption: string read GetCaption write SetCaption;
    property Color: Integer read FColor write FColor;
    property BorderStyle: TBorderStyle read FBorderStyle write FBorderStyle;
    property BorderSides: THTMLBorderSides read FBorderSides write FBorderSides;
    property BorderWidth: Integer read GetBorderWidth write FBorderWidth;
    property BorderColor: Integer read FBorderColor write FBorderColor;
    property Font: TFont read GetFont;
    property Left: Integer read FLeft write FLeft;
    property Top: Integer read FTop write FTop;
    property Width: Integer read FWidth write FWidth;
    property Height: Integer read FHeight write FHeight;
    property Padding: TBRMargins read GetPadding;
    property Margins: TBRMargins read GetMargins;
    property Layout: TLayout read GetLayout write SetLayout;
    property Transparent: Boolean read FTransparent write FTransparent;
    property Visible: Boolean read FVisible write FVisible;
    property Enabled: Boolean read FEnabled write FEnabled;
    property ReadOnly: Boolean read FReadOnly write FReadOnly;
    property CanGrow: TCanGrow read FCanGrow write FCanGrow;
    property CanShrink: Boolean read FCanShrink write FCanShrink;
    property Alignment: TAlignment read FAlignment write FAlignment;
    property Cursor: TCursor read FCursor write FCursor;
    property WordWrap: Boolean read FWordWrap write FWordWrap;
    property Format: string read FFormat write FFormat;
    property TabOrder: Integer read FTabOrder write FTabOrder;
    property Hint: string read FHint write FHint;
    property DataField: string read FDataField write FDataField;
    property Properties: TStringList read GetProperties;
    property ControlStyles: TControlStyles read GetControlStyles;
    property ControlBackground: TWebControlBackground read GetBackground;
    property HorizontalPlacement: THorizontalPlacement read FHorizontalPlacement write FHorizontalPlacement;
    property VerticalPlacement: TVerticalPlacement read FVerticalPlacement write FVerticalPlacement;
    property DesignTimeOnly: Boolean read FDesignTimeOnly write FDesignTimeOnly;
    property ControlID: string read FControlID write FControlID;
    property IsPopupPart: Boolean read FIsPopupPart write FIsPopupPart;
    property Tag: string read FTag write FTag;
    property Hyperlink: string read GetHyperlink write FHyperlink;
    property HyperlinkTarget: string read FHyperlinkTarget write FHyperlinkTarget;
    property HyperlinkTitle: string read FHyperlinkTitle write FHyperlinkTitle;
  end;

  { A control that lays out its children absolutely or in a flow and grows or
    shrinks to fit them. }
  TWebControlContainer = class(TWebControl)
  private
    FLayoutValue: TLayout;
  protected
    function GetLayout: TLayout; override;
    procedure SetLayout(Value: TLayout); override;
  public
    function GetInnerWidth: Integer; override;
    function GetInnerHeight: Integer; override;
    function GetEffectiveHeight: Integer; override;
    function WriteHtml(Canvas: THTMLCanvas; Closing: Boolean): Boolean; override;
    procedure CopyFrom(Template: TWebControl); override;
  end;

  { Shows another document inside this one; owns it. }
  TWebSubDocument = class(TWebControl)
  private
    FLinkChildField, FLinkMasterField: string;
    FSubDocument: TWebDocument;
  public
    constructor Create; override;
    destructor Destroy; override;
    function GetSubDocumentName: string; virtual;
    function GetInnerWidth: Integer; override;
    function GetInnerHeight: Integer; override;
    procedure Render(Canvas: TWebCanvas); override;
    procedure CopyFrom(Template: TWebControl); override;
    property SubDocument: TWebDocument read FSubDocument write FSubDocument;
  published
    property LinkChildField: string read FLinkChildField write FLinkChildField;
    property LinkMasterField: string read FLinkMasterField write FLinkMasterField;
  end;

  { The frame that holds a widget's parts. }
  TBRContainer = class(TWebControlContainer);

  { The base of the band classes. }
  TAbstractWebBand = class(TWebControlContainer)
  private
    FKeepTogether, FRepeatBand: Boolean;
    FForceNewPage: TBandPageBreak;
    FNewRowOrColumn: TNewRowColumnType;
    FGroupKeepTogether: TGroupKeepTogether;
  public
    Kind: TBandType;
    { Record-set fields bound by the generator; not owned. }
    GroupIDField, GroupCountField: TObject;
    GroupExpression: string;
    SortOrder: string;
    constructor Create; override;
    function IsGroupBand: Boolean;
    function GetEffectiveWidth: Integer; override;
    function GetEffectiveHeight: Integer; override;
    function GetAbsoluteLeft: Integer; override;
    function GetAbsoluteTop: Integer; override;
    procedure CopyFrom(Template: TWebControl); override;
    { The group expression under the name generated code sets it by. }
    property GroupID: string read GroupExpression write GroupExpression;
    { Kept by group headers; gktNone for every other band. }
    property GroupKeepTogether: TGroupKeepTogether read FGroupKeepTogether write FGroupKeepTogether;
  published
    property KeepTogether: Boolean read FKeepTogether write FKeepTogether;
    property RepeatBand: Boolean read FRepeatBand write FRepeatBand;
    property ForceNewPage: TBandPageBreak read FForceNewPage write FForceNewPage;
    property NewRowOrColumn: TNewRowColumnType read FNewRowOrColumn write FNewRowOrColumn;
  end;

  Band = class(TAbstractWebBand);

  SubReport = class(TWebSubDocument)
  private
    FReport: string;
  public
    function GetSubDocumentName: string; override;
    procedure CopyFrom(Template: TWebControl); override;
  published
    property Report: string read FReport write FReport;
  end;

  { The rows a document counts: its main record set, as the data layer
    gives it. }
  TDocumentRows = class(TObject)
  public
    function RecordCount: Integer; virtual; abstract;
    procedure First; virtual; abstract;
    procedure Next; virtual; abstract;
    function Eof: Boolean; virtual; abstract;
  end;

  TWebDocumentClass = class of TWebDocument;

  { The root control of a form or report. A template is read once per
    document; an instance copies it for one request. }
  TWebDocument = class(TWebControlContainer)
  private
    FRowSpacing, FColumnSpacing, FColumnCount, FColumnWidth, FColumnHeight: Integer;
    FColumnLayout: TDocumentColumnLayout;
    FContentLayout: TContentLayout;
    FDataSource: string;
    FSQLFilter: string;
    FPageSize: Integer;
    FViewMode: TPageViewMode;
    FParameters: TStringList;
    FCapabilities: TStringList;
    { HasScriptSupport's answer, worked out again after the capabilities change. }
    FScriptSupport: (ssUnknown, ssNo, ssYes);
    FScope: TFPList;
    FFilterParameters: TStringList;
    FSubDocumentChain: TStrings;
    procedure CapabilitiesChanged(Sender: TObject);
    procedure FindScriptSupport;
    procedure MakeSubDocuments(Control: TWebControl);
  public
    StartingOffset: Integer;
    InstanceName: string;
    InnerDocument: Boolean;
    TimeZoneOffset: Integer;
    ThemeName: string;
    Language: string;
    LocaleName: string;
    DocumentName: string;
    TemplateFile: string;
    DocumentProcName: string;
    Bands: array[TBandType] of TAbstractWebBand;
    BandsReached, BandsPrinted: array[TBandType] of Integer;
    CurrentX, CurrentY: Integer;
    CurrentColumn, CurrentRow: Integer;
    HostControl: TWebSubDocument;
    TotalHeight: Integer;
    IsReport: Boolean;
    { What the main record set's current row holds, when rendering with data. }
    MainValues: TFieldValues;
    OnBeforeExecute: TDocumentProceedEvent;
    OnAfterExecute: TDocumentEvent;
    OnCreate, OnDestroy: TDocumentEvent;
    OnFirstRecord, OnNextRecord: TDocumentEndOfDataEvent;
    { The generator of a rendering (owned), nil before the renderer makes one. }
    Generator: TObject;
    { The main record set; not owned. }
    MainRows: TDocumentRows;
    { The document's image bundle; not owned. }
    ImageBundle: TImageBundle;
    BrowserName: string;
    BrowserVersion: Integer;
    { The request asked for every band but the detail band collapsed ("CE"). }
    CollapseBands: Boolean;
    constructor Create; override;
    constructor CreateDocument(const ADocumentName, ATemplateFile, ACapabilities: string); virtual;
    destructor Destroy; override;
    { Reads a description into this document as its template and registers
      its bands. A value that does not convert ends the reading; what was
      read stays and the message is returned (empty when all was read). }
    function LoadTemplate(const XMLText: string): string;
    { Makes this document an instance of Template for one request: copies
      it, takes the request's values (name=value lines, nil for none),
      registers the bands and makes the sub-documents. }
    procedure LoadFromTemplate(Template: TWebDocument; Request: TStrings);
    { The request values of a document: filter, starting offset, page size
      and instance name. }
    procedure TakeRequestValues(Request: TStrings);
    { The columns a filter from outside may name (Name=SQLName lines). }
    procedure GetFilterColumns(Columns: TStrings); virtual;
    function CountRecords: Integer; virtual;
    { The first record of the last page when the starting offset asks for it. }
    procedure ResolveStartingOffset(RecordCount: Integer);
    function NeedsExactCount: Boolean; virtual;
    { The text of a band level (the catalog's, through the data layer);
      empty when the level needs none. }
    function GetLevelSQL(Level: Integer): string; virtual;
    { Called before a level's record set is opened again. }
    procedure BeforeOpenLevel(Level: Integer); virtual;
    function HasScriptSupport: Boolean;
    function IsHosted: Boolean;
    function IsMultiColumn: Boolean; virtual;
    procedure RegisterBands;
    procedure CopyFrom(Template: TWebControl); override;
    function GetControlByName(const AName: string): TWebControl;
    procedure InitializeControls; virtual;
    procedure InitDefaults; virtual;
    procedure AfterTemplateLoaded; virtual;
    procedure BandRegistered(ABand: TAbstractWebBand); virtual;
    { Hooks of generated document classes, empty here: the parameters'
      defaults (name=value lines into DefaultParameters), a group band's
      group expression, sort order and keep-together setting, and the
      calculated controls of a band kind. }
    procedure SetupDefaultParameters; virtual;
    procedure SetGroupingInfo(ABand: TAbstractWebBand); virtual;
    procedure RecalculateExpressions(BandType: TBandType); virtual;
    { A document parameter: the request's value when a request gives one,
      else the parameter list's. }
    function GetParameterValueByName(const AName: string): string; virtual;
    procedure FireCreate;
    procedure FireDestroy;
    function FireBeforeExecute: Boolean;
    procedure FireAfterExecute;
    { Records a template and its copy while a scope's tree is copied. }
    procedure PushScope(Copy, Template: TWebControl);
    procedure PopScope;
    function FindScopeCopy(Template: TObject): TObject;
    property Parameters: TStringList read FParameters;
    { The parameter list under the name generated code fills it by. }
    property DefaultParameters: TStringList read FParameters;
    property Capabilities: TStringList read FCapabilities;
    { Parameters of the checked request filter (name=value lines). }
    property FilterParameters: TStringList read FFilterParameters;
  published
    property RowSpacing: Integer read FRowSpacing write FRowSpacing;
    property ColumnSpacing: Integer read FColumnSpacing write FColumnSpacing;
    property ColumnCount: Integer read FColumnCount write FColumnCount;
    property ColumnWidth: Integer read FColumnWidth write FColumnWidth;
    property ColumnHeight: Integer read FColumnHeight write FColumnHeight;
    property ColumnLayout: TDocumentColumnLayout read FColumnLayout write FColumnLayout;
    property ContentLayout: TContentLayout read FContentLayout write FContentLayout;
    property DataSource: string read FDataSource write FDataSource;
    property SQLFilter: string read FSQLFilter write FSQLFilter;
    property PageSize: Integer read FPageSize write FPageSize;
    property ViewMode: TPageViewMode read FViewMode write FViewMode;
  end;

  { Fills published properties of an object from an XML description. }
  TReader = class(TObject)
  protected
    procedure ReadPropertyElement(Instance: TObject; Element: TXMLElement);
  public
    procedure ReadObject(Instance: TObject; Element: TXMLElement); virtual;
  end;

  { Reads a control tree; child elements naming a class become controls. }
  TControlReader = class(TReader)
  private
    FDocument: TWebDocument;
  public
    constructor Create(ADocument: TWebDocument);
    procedure ReadObject(Instance: TObject; Element: TXMLElement); override;
  end;

  TWebControlInfo = class(TObject)
  public
    ControlClass: TWebControlClass;
    Usage: Byte;
  end;

  TWebControlFactory = class(TObject)
  private
    FList: TFPObjectList;
  public
    constructor Create;
    destructor Destroy; override;
    procedure RegisterClass(AClass: TWebControlClass; Usage: Byte);
    { Registers a class with its contexts as the usage byte. }
    procedure RegisterWebControl(AClass: TWebControlClass; Contexts: TControlContexts);
    function FindClass(const AName: string): TWebControlInfo;
    function CreateControl(const AName: string): TWebControl;
  end;

  ERenderError = class(Exception);

  { Gives the template of a document by name (the catalog's), nil when none. }
  TDocumentTemplateResolver = function(const DocumentName: string): TWebDocument;
  { Fills the columns a document's filter may name (Name=SQLName lines). }
  TDocumentColumnsHook = procedure(Document: TWebDocument; Columns: TStrings);
  TDocumentLevelSQLHook = function(Document: TWebDocument; Level: Integer): string;
  TDocumentHook = procedure(Document: TWebDocument);

var
  { Set by the design-time exports; changes image addresses. }
  DesignTimeMode: Boolean = False;
  DocumentTemplateResolver: TDocumentTemplateResolver = nil;
  DocumentColumnsHook: TDocumentColumnsHook = nil;
  DocumentLevelSQLHook: TDocumentLevelSQLHook = nil;
  { Localises an instance's controls to its language (the catalog's texts). }
  DocumentLocalizeHook: TDocumentHook = nil;
  { Writes a sub-document inside its host's rendering (the form generator
    over the sub-document's own records); nil writes its controls once. }
  SubDocumentRenderHook: procedure(Document: TWebDocument; Canvas: TWebCanvas) = nil;
  { The text of a bound record-set field (set by the data layer). }
  BoundFieldText: function(Field: TObject): string = nil;
  { The characters of that text without a copy, valid until the record set
    moves; False where the field cannot give them so. }
  BoundFieldChars: function(Field: TObject; out P: PChar; out Len: SizeInt): Boolean = nil;
  { At most this many records a page when the request names the page size. }
  DocumentPageSizeLimit: Integer = 1000;

const
  SSubDocumentCycle = 'Sub-document "%s" contains itself';
  SSubDocumentMissing = 'Sub-document "%s" not found';
  StartOfLastPage = -1000;

function ControlFactory: TWebControlFactory;
{ The factory under the name generated code registers its controls by. }
function WebControlFactory: TWebControlFactory;
function ImageAddress(const Name: string): string;
function CssUrl(const Name: string): string;
{ Reads an image bundle: its binary catalog record. }
function ReadImageBundleRecord(const Data: RawByteString): TImageBundle;
{ The image bundle of a document as the catalog's resources hold it (the
  record "ImageBundle_" + document + ".dat" the build writes), read on first
  use and kept for the program's life; nil when there is none or it cannot
  be read (logged). Any thread. }
function CatalogImageBundle(const DocumentName: string): TImageBundle;
function MicronsToPixels(Microns: Integer): Integer;
function PixelsToMicrons(Pixels: Integer): Integer;
function PxText(Microns: Integer): string;
{ The text of a stored value as it is assigned: quotes and braces removed,
  number suffixes dropped. }
function DecodeValueText(const Text: string): string;
{ Band kind of a band control's name. }
function BandKindOfName(const AName: string): TBandType;
function HtmlEscape(const Text: string): string;
{ Escapes a text for a double-quoted attribute value. }
function AttributeEscape(const Text: string): string;
{ An address a field value may have put together; a script address gives
  an empty text. }
function SafeAddress(const Address: string): string;
{ Replaces "[$Field]" macros with the row's values (escaped when asked).
  A replaced value is never scanned again. }
function ExpandMacros(const Text: string; Values: TFieldValues; Escape: Boolean): string;
{ Reads a description from XML text into a control; the text may be at
  most MaxDescriptionBytes long. Raises when a value does not convert:
  what was read stays in the control. }
procedure ReadControlDescription(Control: TWebControl; Document: TWebDocument; const XMLText: string);
procedure ReadObjectDescription(Instance: TObject; const XMLText: string);

implementation

uses
  SyncObjs, rtdocquery, rtbackground, rtcatalog, rtlog;

var
  GFactory: TWebControlFactory;
  { The catalog's image bundles by document name (nil objects for the
    documents without one), under their lock. }
  GBundles: TStringList;
  GBundleLock: TCriticalSection;
  { The font of every control that has not changed its own: only read. }
  DefaultFont: TFont;

{ Round(Value * Times / Over) in whole numbers: halves go to the even
  neighbour, as Round does. }
function ScaleRounded(Value, Times, Over: Integer): Integer;
var
  N, Q, R: Int64;
begin
  N := Abs(Int64(Value)) * Times;
  Q := N div Over;
  R := N - Q * Over;
  if (2 * R > Over) or ((2 * R = Over) and Odd(Q)) then
    Inc(Q);
  if Value < 0 then
    Q := -Q;
  Result := Q;
end;

function MicronsToPixels(Microns: Integer): Integer;
begin
  Result := ScaleRounded(Microns, 96, 25400);
end;

function PixelsToMicrons(Pixels: Integer): Integer;
begin
  Result := ScaleRounded(Pixels, 25400, 96);
end;

function PxText(Microns: Integer): string;
begin
  Result := IntToStr(MicronsToPixels(Microns)) + 'px';
end;

function EscapeText(const Text: string; Apostrophe: Boolean): string;
var
  I, Extra, At: Integer;
  R: string;
begin
  Extra := 0;
  for I := 1 to Length(Text) do
    case Text[I] of
      '&': Inc(Extra, 4);
      '<', '>': Inc(Extra, 3);
      '"': Inc(Extra, 5);
      '''': if Apostrophe then Inc(Extra, 4);
    end;
  if Extra = 0 then
    Exit(Text);
  SetLength(Result, Length(Text) + Extra);
  At := 1;
  for I := 1 to Length(Text) do
  begin
    case Text[I] of
      '&': R := '&amp;';
      '<': R := '&lt;';
      '>': R := '&gt;';
      '"': R := '&quot;';
      '''': if Apostrophe then R := '&#39;' else R := '''';
    else
      begin
        Result[At] := Text[I];
        Inc(At);
        Continue;
      end;
    end;
    Move(R[1], Result[At], Length(R));
    Inc(At, Length(R));
  end;
end;

function HtmlEscape(const Text: string): string;
begin
  Result := EscapeText(Text, True);
end;

function AttributeEscape(const Text: string): string;
begin
  Result := EscapeText(Text, False);
end;

function SafeAddress(const Address: string): string;
var
  Scheme: string;
  I: Integer;
begin
  { Browsers ignore blanks and control characters inside a scheme name. }
  Scheme := '';
  for I := 1 to Length(Address) do
  begin
    if Address[I] = ':' then
      Break;
    if Address[I] > ' ' then
      Scheme := Scheme + LowerCase(Address[I]);
  end;
  if (Scheme = 'javascript') or (Scheme = 'vbscript') or (Scheme = 'data') then
    Exit('');
  Result := Address;
end;

function ExpandMacroText(const Text: string; Values: TFieldValues; Escape: Boolean): string;
var
  Rest, FieldName, Value: string;
  Open, Close: Integer;
begin
  Result := '';
  Rest := Text;
  while True do
  begin
    Open := Pos('[$', Rest);
    Close := Pos(']', Rest);
    if (Open = 0) or (Close = 0) or (Open > Close) then
      Break;
    FieldName := Copy(Rest, Open + 2, Close - Open - 2);
    if not Values.FindValue(FieldName, Value) then
      Value := '[ERROR: ' + FieldName + ' UNKNOWN]';
    if Escape then
      Value := HtmlEscape(Value);
    Result := Result + Copy(Rest, 1, Open - 1) + Value;
    Rest := Copy(Rest, Close + 1, MaxInt);
  end;
  Result := Result + Rest;
end;

function ExpandMacros(const Text: string; Values: TFieldValues; Escape: Boolean): string;
begin
  { Most texts hold no macro: no work (and no strings of its own) for them. }
  if (Values = nil) or (Pos('[$', Text) = 0) then
    Exit(Text);
  Result := ExpandMacroText(Text, Values, Escape);
end;

function DecodeValueText(const Text: string): string;
var
  I: Integer;
begin
  Result := Text;
  if Text = '' then
    Exit;
  if Text[1] in ['"', '''', '{'] then
    Exit(Copy(Text, 2, Length(Text) - 2));
  if not (Text[1] in ['-', '0'..'9']) or (Length(Text) < 2) then
    Exit;
  if not (Text[Length(Text)] in ['C', 'D', 'S', 'c', 'd', 's']) then
    Exit;
  for I := 2 to Length(Text) - 1 do
    if not (Text[I] in ['0'..'9', '+', '-', '.', 'E', 'e']) then
      Exit;
  Result := Copy(Text, 1, Length(Text) - 1);
end;

function BandKindOfName(const AName: string): TBandType;
var
  N: string;
  L: Integer;
begin
  N := LowerCase(AName);
  if (N = 'documentheader') or (N = 'reportheader') then Exit(0);
  if N = 'pageheader' then Exit(1);
  if N = 'detaileditable' then Exit(13);
  if N = 'pagefooter' then Exit(24);
  if (N = 'documentfooter') or (N = 'reportfooter') then Exit(25);
  if (Length(N) = 8) and (N[8] in ['0'..'9']) then
  begin
    L := Ord(N[8]) - Ord('0');
    if Copy(N, 1, 7) = 'gheader' then Exit(11 - L);
    if Copy(N, 1, 7) = 'gfooter' then Exit(14 + L);
  end;
  Result := btDetail;
end;

{ TBRMargins }

procedure TBRMargins.Assign(Source: TPersistent);
begin
  if Source is TBRMargins then
  begin
    FLeft := TBRMargins(Source).FLeft;
    FTop := TBRMargins(Source).FTop;
    FRight := TBRMargins(Source).FRight;
    FBottom := TBRMargins(Source).FBottom;
  end
  else
    inherited Assign(Source);
end;

function TBRMargins.AllEqual: Boolean;
begin
  Result := (FLeft = FTop) and (FTop = FRight) and (FRight = FBottom);
end;

{ Style expansion: lines name=value appended as a key line and a value line,
  so that the themed value look-up finds them like described lines. }
procedure AddExpandedLines(Lines: TStrings; const Prefix, Names: string);
var
  List: TStringList;
  I: Integer;
begin
  List := TStringList.Create;
  try
    List.StrictDelimiter := True;
    List.CommaText := Names;
    for I := 0 to List.Count - 1 do
      if Trim(List[I]) <> '' then
      begin
        Lines.Add(Trim(List[I]));
        Lines.Add(Prefix + '.' + Trim(List[I]));
      end;
  finally
    List.Free;
  end;
end;

{ TStyleFont }

constructor TStyleFont.Create;
begin
  inherited Create;
  FProperties := TStringList.Create;
end;

destructor TStyleFont.Destroy;
begin
  FProperties.Free;
  inherited Destroy;
end;

procedure TStyleFont.Assign(Source: TPersistent);
begin
  if Source is TStyleFont then
  begin
    FProperties.Assign(TStyleFont(Source).FProperties);
    FStyleReference := TStyleFont(Source).FStyleReference;
  end
  else
    inherited Assign(Source);
end;

procedure TStyleFont.SetSProps(const Value: string);
begin
  if FStyleReference = '' then
    Exit;
  AddExpandedLines(FProperties, FStyleReference + '.Font', Value);
end;

{ TControlStyle }

constructor TControlStyle.Create(ACollection: TCollection);
begin
  inherited Create(ACollection);
  FProperties := TStringList.Create;
  FFont := TStyleFont.Create;
end;

destructor TControlStyle.Destroy;
begin
  FFont.Free;
  FProperties.Free;
  inherited Destroy;
end;

procedure TControlStyle.Assign(Source: TPersistent);
begin
  if Source is TControlStyle then
  begin
    FProperties.Assign(TControlStyle(Source).FProperties);
    FFont.Assign(TControlStyle(Source).FFont);
  end
  else
    inherited Assign(Source);
end;

procedure TControlStyle.SetSProps(const Value: string);
var
  StyleName, Names, Prefix: string;
  P: Integer;
begin
  P := Pos('|', Value);
  if P > 0 then
  begin
    StyleName := Copy(Value, 1, P - 1);
    Names := Copy(Value, P + 1, MaxInt);
  end
  else
  begin
    StyleName := Value;
    Names := '';
  end;
  Prefix := '#Theme#Styles.' + StyleName;
  FProperties.Add('Style');
  FProperties.Add(Prefix + '.Style');
  AddExpandedLines(FProperties, Prefix, Names);
  FFont.FStyleReference := GetStyleReference;
end;

function TControlStyle.GetStyleReference: string;
var
  I: Integer;
begin
  for I := 0 to FProperties.Count - 2 do
    if FProperties[I] = 'Style' then
      Exit(FProperties[I + 1]);
  Result := '';
end;

constructor TControlStyles.Create;
begin
  inherited Create(TControlStyle);
end;

{ Image addresses }

function ImageAddress(const Name: string): string;
begin
  if DesignTimeMode then
    Exit('Images/System/' + Name);
  Result := GetImageAddress(Name);
end;

function CssUrl(const Name: string): string;
begin
  Result := 'url(''' + ImageAddress(Name) + ''')';
end;

function IsPNGName(const Name: string): Boolean;
begin
  Result := SameText(ExtractFileExt(Name), '.png');
end;

{ TBackgroundObject }

constructor TBackgroundObject.Create(ACollection: TCollection);
begin
  inherited Create(ACollection);
  FBackColor := clNone;
  FBorderSides := [bsLeft, bsTop, bsRight, bsBottom];
end;

procedure TBackgroundObject.Assign(Source: TPersistent);
var
  S: TBackgroundObject;
begin
  if not (Source is TBackgroundObject) then
  begin
    inherited Assign(Source);
    Exit;
  end;
  S := TBackgroundObject(Source);
  FHeight := S.FHeight;
  FWidth := S.FWidth;
  FBackColor := S.FBackColor;
  FImageName := S.FImageName;
  FSliceName := S.FSliceName;
  FFileName := S.FFileName;
  FBundleFileName := S.FBundleFileName;
  FTheme := S.FTheme;
  FBackgroundPosition := S.FBackgroundPosition;
  FRuntimeState := S.FRuntimeState;
  FImageRepeat := S.FImageRepeat;
  FBorderWidth := S.FBorderWidth;
  FBorderSides := S.FBorderSides;
end;

function TBackgroundObject.FolderPrefix: string;
begin
  if FTheme = '' then
    Exit('');
  Result := FTheme + '/';
end;

function TBackgroundObject.SliceFileName: string;
var
  Ext: string;
begin
  Ext := ExtractFileExt(FImageName);
  Result := Copy(FImageName, 1, Length(FImageName) - Length(Ext));
  if FSliceName <> '' then
    Result := Result + '_' + FSliceName;
  if FRuntimeState <> '' then
    Result := Result + '_' + FRuntimeState;
  Result := Result + Ext;
end;

function TBackgroundObject.RepeatText: string;
begin
  case FImageRepeat of
    irRepeatXY: Result := 'repeat';
    irRepeatX: Result := 'repeat-x';
    irRepeatY: Result := 'repeat-y';
    irNoRepeat: Result := 'no-repeat';
  end;
end;

function TBackgroundObject.FixedSize: string;
begin
  case FImageRepeat of
    irRepeatXY: Result := 'height:100%;width:100%;';
    irRepeatX: Result := 'height:' + IntToStr(FHeight) + 'px' + ';width:100%;';
    irRepeatY: Result := 'height:100%;width:' + IntToStr(FWidth) + 'px' + ';';
    irNoRepeat: Result := 'height:' + IntToStr(FHeight) + 'px' + ';width:' + IntToStr(FWidth) + 'px' + ';';
  end;
end;

function TBackgroundObject.ObjectStyle(WithColor, AllowPNG: Boolean): string;
begin
  if WithColor and (FBackColor <> clNone) then
    Result := 'background-color:' + ColorToHTML(FBackColor) + ';'
  else
    Result := 'background-color:transparent;';
  if not AllowPNG and IsPNGName(FFileName) then
    Exit('');
  if FBundleFileName <> '' then
    Result := Result + 'background-image:' + CssUrl(FolderPrefix + FBundleFileName) + ';';
  Result := Result + 'background-repeat:' + RepeatText + ';';
  if FBackgroundPosition <> '' then
    Result := Result + 'background-position:' + FBackgroundPosition + ';';
end;

{ TImageBundle }

constructor TImageBundle.Create;
begin
  inherited Create;
  FImages := TCollection.Create(TBackgroundObject);
end;

destructor TImageBundle.Destroy;
begin
  FImages.Free;
  inherited Destroy;
end;

procedure TImageBundle.SetImages(Value: TCollection);
begin
  FImages.Assign(Value);
end;

function TImageBundle.Select(const AImageName, AThemeName: string; List: TFPList): TBackgroundObject;
var
  I: Integer;
  Obj: TBackgroundObject;
begin
  List.Clear;
  for I := 0 to FImages.Count - 1 do
  begin
    Obj := TBackgroundObject(FImages.Items[I]);
    if SameText(Obj.ImageName, AImageName) and ((AThemeName = '') or SameText(Obj.Theme, AThemeName)) then
      List.Add(Obj);
  end;
  if List.Count = 0 then
    Exit(nil);
  Result := TBackgroundObject(List[0]);
end;

function ReadImageBundleRecord(const Data: RawByteString): TImageBundle;
var
  P: PChar;
  Len: SizeUInt;
  Lines, Parts: TStringList;
  I: Integer;
  Line: string;
  Obj: TBackgroundObject;

  function Int(Index: Integer): Longint;
  begin
    Result := StrToIntDef(Parts[Index], 0);
  end;

  procedure Split(Value: string);
  begin
    Parts.Clear;
    while Pos(#9, Value) > 0 do
    begin
      Parts.Add(Copy(Value, 1, Pos(#9, Value) - 1));
      Delete(Value, 1, Pos(#9, Value));
    end;
    Parts.Add(Value);
  end;

begin
  { The build's codec reads the record: one layout for writer and reader. }
  P := nil;
  Len := 0;
  if brv_image_bundle_decode(PChar(Data), Length(Data), @P, @Len) <> 0 then
    raise ERenderError.Create(LastRuntimeError);
  Result := TImageBundle.Create;
  Lines := TStringList.Create;
  Parts := TStringList.Create;
  try
    Lines.Text := TakeText(P, Len);
    for I := 0 to Lines.Count - 1 do
    begin
      Line := Lines[I];
      if Copy(Line, 1, 9) = 'Document=' then
        Result.Document := Copy(Line, 10, MaxInt)
      else if Copy(Line, 1, 6) = 'Image=' then
      begin
        Split(Copy(Line, 7, MaxInt));
        if Parts.Count < 20 then
          Continue;
        Obj := TBackgroundObject(Result.Images.Add);
        Obj.ImageName := Parts[0];
        Obj.RuntimeState := Parts[1];
        Obj.SliceName := Parts[2];
        Obj.FileName := Parts[3];
        Obj.Theme := Parts[4];
        Obj.ImageRepeat := TBackgndImageRepeat(Int(5) mod 4);
        Obj.OffsetLeft := Int(6);
        Obj.OffsetTop := Int(7);
        Obj.OffsetRight := Int(8);
        Obj.OffsetBottom := Int(9);
        Obj.Width := Int(10);
        Obj.Height := Int(11);
        Obj.BackColor := Int(12);
        Obj.BundleOffsetX := Int(13);
        Obj.BundleOffsetY := Int(14);
        Obj.BorderWidth := Int(15);
        Obj.BundleFileName := Parts[16];
        Obj.UseBackground := Parts[17] = '1';
        Obj.UseText := Parts[18] = '1';
        Obj.BackgroundPosition := Parts[19];
      end;
    end;
  except
    Lines.Free;
    Parts.Free;
    Result.Free;
    raise;
  end;
  Lines.Free;
  Parts.Free;
end;

function CatalogImageBundle(const DocumentName: string): TImageBundle;
var
  Index: Integer;
  Resource: TResourceData;
begin
  Result := nil;
  GBundleLock.Enter;
  try
    Index := GBundles.IndexOf(DocumentName);
    if Index >= 0 then
      Exit(TImageBundle(GBundles.Objects[Index]));
    Resource := Catalog.FindResource('ImageBundle_' + DocumentName + '.dat');
    if Resource <> nil then
      try
        Result := ReadImageBundleRecord(Resource.AsString);
      except
        on E: Exception do
          { The document renders without its bundle's images. }
          Log('The image bundle of ' + DocumentName + ' cannot be read: ' + E.Message);
      end;
    GBundles.AddObject(DocumentName, Result);
  finally
    GBundleLock.Leave;
  end;
end;

{ TWebControlBackground }

constructor TWebControlBackground.Create(AControl: TWebControl);
begin
  inherited Create;
  FControl := AControl;
end;

function TWebControlBackground.GetSelected: TFPList;
begin
  if FSelected = nil then
    FSelected := TFPList.Create;
  Result := FSelected;
end;

function TWebControlBackground.SelectedCount: Integer;
begin
  if FSelected = nil then
    Exit(0);
  Result := FSelected.Count;
end;

destructor TWebControlBackground.Destroy;
begin
  FSelected.Free;
  inherited Destroy;
end;

procedure TWebControlBackground.SetBackgroundImage(const Value: string);
begin
  FImageName := Value;
  FSetThroughBackgndImage := False;
end;

procedure TWebControlBackground.SetBackgndImage(const Value: string);
begin
  FImageName := Value;
  FSetThroughBackgndImage := True;
end;

function TWebControlBackground.GetBackgroundImage: string;
var
  Obj: TBackgroundObject;
begin
  Obj := GetDefaultObject;
  if Obj = nil then
    Exit(FImageName);
  if Obj.BundleFileName = '' then
    Exit('');
  Result := Obj.FolderPrefix + Obj.BundleFileName;
end;

procedure TWebControlBackground.CopyFrom(Source: TWebControlBackground);
begin
  FImageName := Source.FImageName;
  FSetThroughBackgndImage := Source.FSetThroughBackgndImage;
  FPNG := Source.FPNG;
  if Source.SelectedCount > 0 then
    Selected.Assign(Source.FSelected)
  else if FSelected <> nil then
    FSelected.Clear;
  FIE6Mode := False;
end;

procedure TWebControlBackground.SelectImages;
var
  Theme: string;
  Doc: TWebDocument;
begin
  Doc := FControl.Document;
  if (Doc = nil) or (Doc.ImageBundle = nil) then
    Exit;
  Theme := '';
  if not FSetThroughBackgndImage then
    Theme := FControl.GetThemeName;
  Doc.ImageBundle.Select(FImageName, Theme, Selected);
end;

procedure TWebControlBackground.Prepare;
var
  I: Integer;
begin
  if (FControl.StyleParts and spBackgroundImages) = 0 then
    Exit;
  SelectImages;
  FPNG := False;
  for I := 0 to SelectedCount - 1 do
    if IsPNGName(TBackgroundObject(FSelected[I]).FileName) then
      FPNG := True;
end;

function TWebControlBackground.IsOldBrowser: Boolean;
var
  Doc: TWebDocument;
begin
  Doc := FControl.Document;
  Result := (Doc <> nil) and (Doc.BrowserName = 'MS') and (Doc.BrowserVersion < 8);
end;

function TWebControlBackground.HasImages: Boolean;
begin
  Result := SelectedCount > 0;
end;

function TWebControlBackground.HasSlices: Boolean;
var
  I: Integer;
begin
  for I := 0 to SelectedCount - 1 do
    if TBackgroundObject(FSelected[I]).SliceName <> '' then
      Exit(True);
  Result := False;
end;

function TWebControlBackground.GetDefaultObject: TBackgroundObject;
var
  I: Integer;
  Obj: TBackgroundObject;
begin
  for I := 0 to SelectedCount - 1 do
  begin
    Obj := TBackgroundObject(FSelected[I]);
    if (Obj.RuntimeState = '') and (Obj.SliceName = '') then
      Exit(Obj);
  end;
  Result := nil;
end;

function TWebControlBackground.AnyUsesBackground: Boolean;
var
  I: Integer;
begin
  for I := 0 to SelectedCount - 1 do
    if TBackgroundObject(FSelected[I]).UseBackground then
      Exit(True);
  Result := False;
end;

function TWebControlBackground.DrawsBorder: Boolean;
var
  Obj: TBackgroundObject;
begin
  Obj := GetDefaultObject;
  Result := (Obj <> nil) and Obj.UseBackground and (Obj.BorderWidth <> 0) and
    ((FControl.StyleParts and spBackgroundImages) <> 0) and ((FControl.StyleParts and spBorder) <> 0);
end;

function TWebControlBackground.IsTransparent: Boolean;
begin
  Result := FControl.Transparent;
end;

function TWebControlBackground.IsStretched: Boolean;
begin
  Result := not ((FControl.CanGrow <> Yes) and (FControl.HorizontalPlacement <> hpJustify) and
    (FControl.VerticalPlacement <> vpJustify));
end;

function TWebControlBackground.FindObject(const SliceFile, Slice: string): TBackgroundObject;
var
  I: Integer;
  Obj: TBackgroundObject;
begin
  for I := 0 to SelectedCount - 1 do
  begin
    Obj := TBackgroundObject(FSelected[I]);
    if SameText(Obj.SliceName, Slice) and ((SliceFile = '') or SameText(Obj.SliceFileName, SliceFile)) then
      Exit(Obj);
  end;
  Result := nil;
end;

function TWebControlBackground.GetImageFile(Plain: Boolean): string;
var
  Obj: TBackgroundObject;
begin
  Obj := GetDefaultObject;
  if Plain or (Obj = nil) or (Obj.FileName = '') then
    Exit(GetBackgroundImage);
  Result := Obj.FolderPrefix + Obj.FileName;
end;

function TWebControlBackground.GetRepeatText: string;
begin
  if HasSlices or (GetDefaultObject = nil) then
    Exit('');
  Result := GetDefaultObject.RepeatText;
end;

function TWebControlBackground.GetPositionText: string;
begin
  if HasSlices or (GetDefaultObject = nil) then
    Exit('');
  Result := GetDefaultObject.BackgroundPosition;
end;

function TWebControlBackground.GetContainerStyle: string;
begin
  Result := 'border:none;line-height:0px;overflow:hidden;';
  if (FControl.StyleParts and spCursor) <> 0 then
    Result := Result + FControl.GetCursorCss;
end;

function TWebControlBackground.GetImagePositionStyle(Obj: TBackgroundObject): string;
begin
  Result := 'position:absolute;left:' + IntToStr(-Obj.OffsetLeft) + 'px' + ';top:' + IntToStr(-Obj.OffsetTop) +
    'px' + ';';
  if not IsStretched then
    Result := Result + Obj.FixedSize
  else if IsOldBrowser then
    Result := Result + 'width:expression(parentNode.clientWidth + ' + IntToStr(Obj.OffsetLeft + Obj.OffsetRight) +
      ');' + ';height:expression(parentNode.clientHeight + ' + IntToStr(Obj.OffsetTop + Obj.OffsetBottom) + ');'
  else
    Result := Result + ';right:' + IntToStr(-Obj.OffsetRight) + 'px' + ';bottom:' + IntToStr(-Obj.OffsetBottom) +
      'px' + ';';
end;

function TWebControlBackground.GetImageCss(AllowPNG: Boolean): string;
var
  FileName, Address: string;
  Styler: THtmlStyler;
begin
  FileName := GetBackgroundImage;
  if not HasImages or (FileName = '') or HasSlices then
    Exit('');
  if not AllowPNG and IsPNGName(FileName) then
    Exit('');
  if FSetThroughBackgndImage and DesignTimeMode then
    Address := FileName
  else
    Address := ImageAddress(FileName);
  Styler := THtmlStyler.Create;
  try
    Styler.AddBackground(Address, GetRepeatText, GetPositionText);
    Result := Styler.Style;
  finally
    Styler.Free;
  end;
  if (Result <> '') and (Result[Length(Result)] <> ';') then
    Result := Result + ';';
end;

function TWebControlBackground.GetStyleText: string;
var
  Obj: TBackgroundObject;
begin
  Obj := GetDefaultObject;
  if Obj = nil then
    Exit('position:absolute;width:100%;height:100%;' + GetContainerStyle);
  Result := GetContainerStyle;
  if not IsTransparent and (Obj.BackColor <> clNone) then
    Result := Result + 'background-color:' + ColorToHTML(Obj.BackColor) + ';';
  Result := Result + GetImagePositionStyle(Obj) + GetImageCss(not FIE6Mode);
end;

function TWebControlBackground.GetOuterStyle: string;
var
  Obj: TBackgroundObject;
begin
  Obj := GetDefaultObject;
  if Obj = nil then
    Exit('');
  Result := '';
  if not IsTransparent and (Obj.BackColor <> clNone) then
    Result := 'background-color:' + ColorToHTML(Obj.BackColor) + ';';
  Result := Result + Obj.FixedSize + GetImageCss(True);
end;

procedure TWebControlBackground.WriteImages(Canvas: TWebCanvas);
begin
end;

{ THTMLCanvas }

{ TTextBuffer }

procedure TTextBuffer.Grow(Extra: Integer);
var
  Capacity: Integer;
begin
  Capacity := FCapacity * 2;
  if Capacity < FSize + Extra then
    Capacity := FSize + Extra;
  if Capacity < 4096 then
    Capacity := 4096;
  SetLength(FData, Capacity);
  FCapacity := Capacity;
end;

procedure TTextBuffer.Reserve(Extra: Integer);
begin
  if FSize + Extra > FCapacity then
    Grow(Extra);
end;

procedure TTextBuffer.Add(const S: string);
begin
  if S <> '' then
    Append(PChar(Pointer(S)), Length(S));
end;

procedure TTextBuffer.Append(Q: PChar; N: SizeInt);
var
  P: PChar;
begin
  if FSize + N > FCapacity then
    Grow(N);
  P := PChar(Pointer(FData)) + FSize;
  Inc(FSize, N);
  { Most parts are a few characters long: a call to Move costs more. }
  if N > 32 then
  begin
    Move(Q^, P^, N);
    Exit;
  end;
  while N >= 8 do
  begin
    PQWord(P)^ := PQWord(Q)^;
    Inc(P, 8);
    Inc(Q, 8);
    Dec(N, 8);
  end;
  while N > 0 do
  begin
    P^ := Q^;
    Inc(P);
    Inc(Q);
    Dec(N);
  end;
end;

procedure TTextBuffer.AddChar(C: Char);
begin
  if FSize >= FCapacity then
    Grow(1);
  (PChar(Pointer(FData)) + FSize)^ := C;
  Inc(FSize);
end;

procedure TTextBuffer.AddChars(P: PChar);
begin
  Append(P, StrLen(P));
end;

procedure TTextBuffer.AddInt(N: Integer);
var
  Digits: array[0..11] of Char;
  At: Integer;
  V: Cardinal;
  P: PChar;
begin
  if N < 0 then
    V := Cardinal(-Int64(N))
  else
    V := N;
  At := High(Digits) + 1;
  repeat
    Dec(At);
    Digits[At] := Chr(Ord('0') + V mod 10);
    V := V div 10;
  until V = 0;
  if N < 0 then
  begin
    Dec(At);
    Digits[At] := '-';
  end;
  Reserve(High(Digits) + 1 - At);
  P := PChar(Pointer(FData)) + FSize;
  Inc(FSize, High(Digits) + 1 - At);
  while At <= High(Digits) do
  begin
    P^ := Digits[At];
    Inc(P);
    Inc(At);
  end;
end;

procedure TTextBuffer.AddPx(Microns: Integer);
begin
  AddInt(MicronsToPixels(Microns));
  Reserve(2);
  (PChar(Pointer(FData)) + FSize)^ := 'p';
  (PChar(Pointer(FData)) + FSize + 1)^ := 'x';
  Inc(FSize, 2);
end;

procedure TTextBuffer.AddColor(Color: Integer);
const
  Hex: array[0..15] of Char = '0123456789ABCDEF';
var
  P: PChar;
  I, Part: Integer;
begin
  if Color = clNone then
    Exit;
  Reserve(7);
  P := PChar(Pointer(FData)) + FSize;
  P^ := '#';
  for I := 0 to 2 do
  begin
    Part := (Color shr (8 * I)) and $FF;
    P[1 + 2 * I] := Hex[Part shr 4];
    P[2 + 2 * I] := Hex[Part and 15];
  end;
  Inc(FSize, 7);
end;

const
  { 1 for the characters escaped in every text, 2 for the apostrophe,
    escaped in attributes. One look-up a character instead of a set test. }
  EscapeKinds: array[Char] of Byte = (
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 1, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

procedure TTextBuffer.AddEscaped(const S: string; Apostrophe: Boolean);
begin
  AddEscapedChars(PChar(Pointer(S)), Length(S), Apostrophe);
end;

procedure TTextBuffer.AddEscapedChars(S: PChar; Len: SizeInt; Apostrophe: Boolean);
var
  I, Start: SizeInt;
  C: Char;
  Escaped: Byte;
begin
  Start := 0;
  if Apostrophe then
    Escaped := 3
  else
    Escaped := 1;
  for I := 0 to Len - 1 do
  begin
    C := S[I];
    if (EscapeKinds[C] and Escaped) <> 0 then
    begin
      if I > Start then
        Append(S + Start, I - Start);
      case C of
        '&': Add('&amp;');
        '<': Add('&lt;');
        '>': Add('&gt;');
        '"': Add('&quot;');
      else
        Add('&#39;');
      end;
      Start := I + 1;
    end;
  end;
  if Start < Len then
    Append(S + Start, Len - Start);
end;

procedure TTextBuffer.AddValue(const S: string);
begin
  if InAttribute then
    AddEscaped(S, False)
  else
    Add(S);
end;

procedure TTextBuffer.Clear;
begin
  FSize := 0;
end;

procedure TTextBuffer.Truncate(Size: Integer);
begin
  if (Size >= 0) and (Size < FSize) then
    FSize := Size;
end;

function TTextBuffer.NeedsEscape(Start: Integer): Boolean;
var
  P: PChar;
  I: Integer;
begin
  P := PChar(Pointer(FData));
  for I := Start to FSize - 1 do
    if EscapeKinds[P[I]] <> 0 then
      Exit(True);
  Result := False;
end;

function TTextBuffer.TextFrom(Start: Integer): string;
begin
  SetLength(Result, FSize - Start);
  if FSize > Start then
    Move((PChar(Pointer(FData)) + Start)^, Pointer(Result)^, FSize - Start);
end;

function TTextBuffer.Data: PChar;
begin
  Result := PChar(Pointer(FData));
end;

procedure TTextBuffer.TakeThreadStorage;
var
  Kept: Pointer;
begin
  if FCapacity > 0 then
    Exit;
  Kept := TakeStorage;
  if Kept = nil then
    Exit;
  FData := '';
  Pointer(FData) := Kept;
  FCapacity := Length(FData);
  FSize := 0;
end;

procedure TTextBuffer.GiveThreadStorage;
var
  Storage: Pointer;
begin
  if FCapacity = 0 then
    Exit;
  { The string is this buffer's alone: SetLength made it. }
  Storage := Pointer(FData);
  Pointer(FData) := nil;
  FCapacity := 0;
  FSize := 0;
  KeepStorage(Storage);
end;

procedure TTextBuffer.MoveInto(Stream: THttpStream);
var
  Storage: Pointer;
begin
  if FSize = 0 then
    Exit;
  Storage := Pointer(FData);
  Pointer(FData) := nil;
  Stream.Adopt(Storage, FSize);
  FCapacity := 0;
  FSize := 0;
end;

function TTextBuffer.Text: string;
begin
  SetLength(Result, FSize);
  if FSize > 0 then
    Move(Pointer(FData)^, Pointer(Result)^, FSize);
end;

{ THTMLCanvas }

constructor THTMLCanvas.Create;
begin
  inherited Create;
  FBuffer := TTextBuffer.Create;
  FBuffer.TakeThreadStorage;
end;

destructor THTMLCanvas.Destroy;
begin
  FLines.Free;
  if FBuffer <> nil then
    FBuffer.GiveThreadStorage;
  FBuffer.Free;
  inherited Destroy;
end;

procedure THTMLCanvas.WriteString(const Text: string);
begin
  FBuffer.Add(Text);
end;

procedure THTMLCanvas.WritelnString(const Text: string);
begin
  FBuffer.Add(Text);
  FBuffer.AddChar(#13);
end;

procedure THTMLCanvas.EndLine;
begin
  FBuffer.AddChar(#13);
end;

function THTMLCanvas.GetLines: TStringList;
var
  All: string;
  I, Start: Integer;
begin
  if FLines = nil then
    FLines := TStringList.Create;
  FLines.Clear;
  All := FBuffer.Text;
  Start := 1;
  for I := 1 to Length(All) do
    if All[I] = #13 then
    begin
      FLines.Add(Copy(All, Start, I - Start));
      Start := I + 1;
    end;
  if Start <= Length(All) then
    FLines.Add(Copy(All, Start, MaxInt));
  Result := FLines;
end;

procedure THTMLCanvas.WriteLinkOpening(const Address, Target, Title: string);
var
  S: string;
begin
  S := '<a href="' + HtmlEscape(SafeAddress(Address)) + '"';
  if Target <> '' then
    S := S + ' target="' + HtmlEscape(Target) + '"';
  if Title <> '' then
    S := S + ' title="' + HtmlEscape(Title) + '"';
  WritelnString(S + '>');
end;

function THTMLCanvas.Text: string;
begin
  Result := FBuffer.Text;
end;

{ TWebControl }

function TWebControl.IsStaticMode: Boolean;
begin
  if FDocument = nil then
    Exit(False);
  { Asked for every control on every row: the known answer without a call. }
  case FDocument.FScriptSupport of
    ssNo: Result := True;
    ssYes: Result := False;
    ssUnknown: Result := not FDocument.HasScriptSupport;
  end;
end;

constructor TWebControl.Create;
begin
  inherited Create;
  FFont := DefaultFont;
  FColor := $FFFFFF;
  FBorderColor := clNone;
  FBorderSides := [bsLeft, bsTop, bsRight, bsBottom];
  FVisible := True;
  FEnabled := True;
  FCanGrow := No;
  FAbsLeft := UncomputedLength;
  FAbsTop := UncomputedLength;
  FEffWidth := UncomputedLength;
  FEffHeight := UncomputedLength;
  BandKind := btDetail;
  StyleParts := DefaultStyleParts;
end;

constructor TWebControl.CreateChild(AParent: TWebControl; const AName: string);
begin
  Create;
  FName := AName;
  if AParent <> nil then
  begin
    FColor := AParent.FColor;
    FDocument := AParent.FDocument;
    AParent.AddChild(Self);
  end;
end;

destructor TWebControl.Destroy;
begin
  FDistanceVectors.Free;
  FChildren.Free;
  if FOwnsFont then
    FFont.Free;
  FPadding.Free;
  FMargins.Free;
  FBackground.Free;
  FKeptStyle.Free;
  if FOwnsLists then
  begin
    FProperties.Free;
    FControlStyles.Free;
  end;
  if not FIsCopy then
    FStyleLookup.Free;
  inherited Destroy;
end;

function TWebControl.OwnFont: TFont;
var
  Shared: TFont;
begin
  if not FOwnsFont then
  begin
    Shared := FFont;
    FFont := TFont.Create;
    FFont.Assign(Shared);
    FOwnsFont := True;
  end;
  Result := FFont;
end;

function TWebControl.GetFont: TFont;
begin
  Result := OwnFont;
end;

function TWebControl.GetBackground: TWebControlBackground;
begin
  if FBackground = nil then
    FBackground := CreateBackground;
  Result := FBackground;
end;

function TWebControl.CreateBackground: TWebControlBackground;
begin
  Result := TWebControlBackground.Create(Self);
end;

procedure TWebControl.SetParent(AParent: TWebControl);
begin
  if FParent <> nil then
    if FParent.FChildren <> nil then
      FParent.FChildren.Extract(Self);
  FParent := nil;
  if AParent <> nil then
    AParent.AddChild(Self);
end;

procedure TWebControl.AddChild(AChild: TWebControl);
begin
  AChild.FParent := Self;
  if FChildren = nil then
    FChildren := TFPObjectList.Create(True);
  FChildren.Add(AChild);
end;

procedure TWebControl.MoveChild(AChild: TWebControl; NewIndex: Integer);
var
  At: Integer;
begin
  if FChildren = nil then
    Exit;
  At := FChildren.IndexOf(AChild);
  if (At >= 0) and (At <> NewIndex) then
    FChildren.Move(At, NewIndex);
end;

function TWebControl.ChildCount: Integer;
begin
  if FChildren = nil then
    Exit(0);
  Result := FChildren.Count;
end;

function TWebControl.GetChild(Index: Integer): TWebControl;
begin
  Result := TWebControl(FChildren[Index]);
end;

function TWebControl.FindChildByName(const AName: string): TWebControl;
var
  I: Integer;
begin
  for I := 0 to ChildCount - 1 do
    if SameText(Children[I].Name, AName) then
      Exit(Children[I]);
  Result := nil;
end;

function TWebControl.FindControl(const AName: string): TWebControl;
var
  I: Integer;
begin
  for I := 0 to ChildCount - 1 do
  begin
    if SameText(Children[I].Name, AName) then
      Exit(Children[I]);
    Result := Children[I].FindControl(AName);
    if Result <> nil then
      Exit;
  end;
  Result := nil;
end;

{ The first control below Control, depth first, whose control id (ByID) or
  name is Key. }
function FindInTree(Control: TWebControl; const Key: string; ByID: Boolean): TWebControl;
var
  I: Integer;
  Child: TWebControl;
begin
  for I := 0 to Control.ChildCount - 1 do
  begin
    Child := Control.Children[I];
    if (ByID and SameText(Child.ControlID, Key)) or (not ByID and SameText(Child.Name, Key)) then
      Exit(Child);
    Result := FindInTree(Child, Key, ByID);
    if Result <> nil then
      Exit;
  end;
  Result := nil;
end;

function TWebControl.FindByControlID(const AID: string): TWebControl;
begin
  Result := FindInTree(Self, AID, True);
end;

function TWebControl.GetPartByID(const AID: string): TWebControl;
begin
  Result := nil;
  if AID = '' then
    Exit;
  Result := FindByControlID(AID);
  if Result = nil then
    Result := FindInTree(Self, AID, False);
end;

procedure TWebControl.Show;
begin
  FVisible := True;
end;

procedure TWebControl.Hide;
begin
  FVisible := False;
end;

procedure TWebControl.InitializeParts;
begin
end;

procedure TWebControl.InitFromTemplate(Template: TWebControl);
begin
end;

function TWebControl.GetCaption: string;
begin
  Result := FCaption;
end;

procedure TWebControl.SetCaption(const Value: string);
begin
  FCaption := Value;
end;

function TWebControl.GetBorderWidth: Integer;
begin
  if FBorderStyle = bsNone then
    Exit(0);
  Result := FBorderWidth;
end;

function TWebControl.GetLayout: TLayout;
begin
  Result := lAbsolute;
end;

procedure TWebControl.SetLayout(Value: TLayout);
begin
end;

function TWebControl.ParentLayout: TLayout;
begin
  if FParent = nil then
    Exit(lAbsolute);
  Result := FParent.Layout;
end;

function TWebControl.SideSet(Side: THTMLBorderSide): Boolean;
begin
  Result := Side in FBorderSides;
end;

function TWebControl.HasBorder: Boolean;
begin
  Result := (FBorderStyle <> bsNone) and (FBorderWidth > 0);
end;

function TWebControl.InnerWidthOf(W: Integer): Integer;
begin
  Result := W;
  if SideSet(bsLeft) then
    Dec(Result, BorderWidth);
  if SideSet(bsRight) then
    Dec(Result, BorderWidth);
end;

function TWebControl.InnerHeightOf(H: Integer): Integer;
begin
  Result := H;
  if SideSet(bsTop) then
    Dec(Result, BorderWidth);
  if SideSet(bsBottom) then
    Dec(Result, BorderWidth);
end;

function TWebControl.GetInnerWidth: Integer;
begin
  Result := InnerWidthOf(Width);
end;

function TWebControl.GetInnerHeight: Integer;
begin
  Result := InnerHeightOf(Height);
end;

function TWebControl.ModeInnerWidth: Integer;
begin
  if IsStaticMode then
    Result := InnerWidthOf(GetEffectiveWidth)
  else
    Result := InnerWidthOf(Width);
end;

function TWebControl.ModeInnerHeight: Integer;
begin
  if IsStaticMode then
    Result := InnerHeightOf(GetEffectiveHeight)
  else
    Result := InnerHeightOf(Height);
end;

function TWebControl.GetAbsoluteLeft: Integer;
begin
  if FAbsLeft <> UncomputedLength then
    Exit(FAbsLeft);
  Result := FLeft;
  if (FDocument <> nil) and FDocument.IsReport and (FParent <> nil) then
    Inc(Result, FParent.GetAbsoluteLeft);
  FAbsLeft := Result;
end;

function TWebControl.GetAbsoluteTop: Integer;
var
  I, Bottom, Best, BestIndex: Integer;
  V: TDistanceVector;
begin
  if FAbsTop <> UncomputedLength then
    Exit(FAbsTop);
  if (FParent <> nil) and FParent.FVectorsPending then
    FParent.BuildChildVectors;
  Result := FTop;
  if (FDocument <> nil) and FDocument.IsReport and (FParent <> nil) then
    Inc(Result, FParent.GetAbsoluteTop);
  BestIndex := -1;
  Best := 0;
  for I := 0 to DistanceVectorList.Count - 1 do
  begin
    V := TDistanceVector(FDistanceVectors[I]);
    Bottom := V.Control.GetAbsoluteTop + V.Control.GetEffectiveHeight;
    if (BestIndex < 0) or (Bottom > Best) then
    begin
      Best := Bottom;
      BestIndex := I;
    end;
  end;
  if BestIndex >= 0 then
    Result := Best + TDistanceVector(FDistanceVectors[BestIndex]).Distance;
  FAbsTop := Result;
end;

function TWebControl.GetEffectiveWidth: Integer;
begin
  if FEffWidth <> UncomputedLength then
    Exit(FEffWidth);
  Result := FWidth;
  if (FHorizontalPlacement = hpJustify) and (FParent <> nil) then
  begin
    Result := FParent.GetEffectiveWidth + FWidth - FParent.Width;
    if SideSet(bsLeft) then
      Inc(Result, BorderWidth);
    if SideSet(bsRight) then
      Inc(Result, BorderWidth);
  end;
  FEffWidth := Result;
end;

function TWebControl.GetEffectiveHeight: Integer;
begin
  Result := FHeight;
end;

function TWebControl.GetOuterWidth: Integer;
begin
  Result := Width + PixelsToMicrons(Margins.Left + Margins.Right);
end;

function TWebControl.GetOuterHeight: Integer;
begin
  Result := Height + PixelsToMicrons(Margins.Top + Margins.Bottom);
end;

function TWebControl.GetHtmlLeft: Integer;
begin
  if IsStaticMode then
    Result := GetAbsoluteLeft
  else
    Result := FLeft;
  if (FParent <> nil) and (FParent.BorderStyle <> bsNone) and FParent.SideSet(bsLeft) then
    Dec(Result, FParent.BorderWidth);
end;

function TWebControl.GetHtmlTop: Integer;
begin
  if IsStaticMode then
    Result := GetAbsoluteTop
  else
    Result := FTop;
  if (FParent <> nil) and (FParent.BorderStyle <> bsNone) and FParent.SideSet(bsTop) then
    Dec(Result, FParent.BorderWidth);
end;

procedure TWebControl.ResetVerticalCache;
var
  I: Integer;
begin
  FAbsTop := UncomputedLength;
  FEffHeight := UncomputedLength;
  for I := 0 to ChildCount - 1 do
    Children[I].ResetVerticalCache;
end;

procedure TWebControl.ResetHorizontalCache;
var
  I: Integer;
begin
  FAbsLeft := UncomputedLength;
  FEffWidth := UncomputedLength;
  for I := 0 to ChildCount - 1 do
    Children[I].ResetHorizontalCache;
end;

procedure TWebControl.BuildChildVectors;
var
  I, J: Integer;
  C, S: TWebControl;
  V: TDistanceVector;
begin
  FVectorsPending := False;
  for I := 0 to ChildCount - 1 do
  begin
    C := Children[I];
    C.DistanceVectorList.Clear;
    if C.Fixed then
      Continue;
    for J := 0 to ChildCount - 1 do
    begin
      S := Children[J];
      if (S <> C) and (S.Top + S.Height <= C.Top) then
      begin
        V := TDistanceVector.Create;
        V.Control := S;
        V.Distance := C.Top - S.Top - S.Height;
        C.FDistanceVectors.Add(V);
      end;
    end;
  end;
end;

procedure TWebControl.BuildDistanceVectors;
var
  I: Integer;
begin
  BuildChildVectors;
  for I := 0 to ChildCount - 1 do
    Children[I].BuildDistanceVectors;
end;

procedure TWebControl.DeferDistanceVectors;
var
  I: Integer;
begin
  FVectorsPending := True;
  for I := 0 to ChildCount - 1 do
    Children[I].DeferDistanceVectors;
end;

function TWebControl.DistanceVectorCount: Integer;
begin
  if (FParent <> nil) and FParent.FVectorsPending then
    FParent.BuildChildVectors;
  Result := DistanceVectorList.Count;
end;

function TWebControl.GetPadding: TBRMargins;
begin
  if FPadding = nil then
    FPadding := TBRMargins.Create;
  Result := FPadding;
end;

function TWebControl.GetMargins: TBRMargins;
begin
  if FMargins = nil then
    FMargins := TBRMargins.Create;
  Result := FMargins;
end;

{ Both lists are made together, so neither is ever shared alone. }
procedure TWebControl.MakeLists;
begin
  FProperties := TStringList.Create;
  FControlStyles := TControlStyles.Create;
  FOwnsLists := True;
end;

function TWebControl.GetProperties: TStringList;
begin
  if FProperties = nil then
    MakeLists;
  Result := FProperties;
end;

function TWebControl.GetControlStyles: TControlStyles;
begin
  if FControlStyles = nil then
    MakeLists;
  Result := FControlStyles;
end;

function TWebControl.DistanceVectorList: TFPObjectList;
begin
  if FDistanceVectors = nil then
    FDistanceVectors := TFPObjectList.Create(True);
  Result := FDistanceVectors;
end;

function TWebControl.GetDataSourceName: string;
var
  P: TWebControl;
begin
  P := FParent;
  while P <> nil do
  begin
    if P is TWebDocument then
      Exit(TWebDocument(P).DataSource);
    P := P.FParent;
  end;
  Result := '';
end;

function TWebControl.GetDisplayText: string;
begin
  if Bound then
  begin
    if (BoundField <> nil) and Assigned(BoundFieldText) then
      Exit(BoundFieldText(BoundField));
    if (FDocument <> nil) and (FDocument.MainValues <> nil) and MainValueText(Result) then
      Exit;
  end;
  Result := Caption;
end;

function TWebControl.WriteBoundFieldText(B: TTextBuffer): Boolean;
type
  TTextGetter = function: string of object;
var
  Getter: TTextGetter;
  P: PChar;
  Len: SizeInt;
begin
  Result := False;
  if not Bound or (BoundField = nil) or not Assigned(BoundFieldChars) then
    Exit;
  Getter := @GetDisplayText;
  if TMethod(Getter).Code <> Pointer(@TWebControl.GetDisplayText) then
    Exit;
  if not BoundFieldChars(BoundField, P, Len) then
    Exit;
  B.AddEscapedChars(P, Len, True);
  Result := True;
end;

function TWebControl.MainValueText(out Text: string): Boolean;
var
  Value: string;
begin
  Result := FDocument.MainValues.FindValue(FDataField, Value);
  if Result then
    Text := Value;
end;

procedure TWebControl.SetDisplayText(const Value: string);
begin
  Caption := Value;
end;

function TWebControl.GetHyperlink: string;
begin
  if FDocument = nil then
    Exit(FHyperlink);
  Result := ExpandMacros(FHyperlink, FDocument.MainValues, False);
end;

function TWebControl.HasHyperlink: Boolean;
begin
  Result := FHyperlink <> '';
end;

function TWebControl.HasPadding: Boolean;
begin
  Result := FPadding <> nil;
end;

function TWebControl.TextInBackgroundImages: Boolean;
var
  Obj: TBackgroundObject;
begin
  { A control without a background object has no images. }
  if ((StyleParts and spBackgroundImages) = 0) or (FBackground = nil) or not FBackground.HasImages then
    Exit(False);
  Obj := FBackground.GetDefaultObject;
  Result := (Obj <> nil) and Obj.UseText;
end;

function TWebControl.IsAutoSized: Boolean;
begin
  Result := False;
end;

function TWebControl.GetDefaultAlignment: TAlignment;
begin
  Result := taLeftJustify;
end;

function TWebControl.GetThemeName: string;
begin
  if FDocument = nil then
    Exit('');
  Result := FDocument.ThemeName;
end;

procedure TWebControl.Loaded;
begin
  { Without a background object only a bundle could give images (those of
    the empty name). }
  if (FBackground <> nil) or ((FDocument <> nil) and (FDocument.ImageBundle <> nil)) then
    GetBackground.Prepare;
end;

{ Resolves theme references ("#THEME#...") in a control style's value:
  against the control's theme, else the catalog's default theme. False for
  an empty value or a reference no theme answers. }
function ResolveThemedValue(var Value: string; const ThemeName: string): Boolean;
var
  Depth: Integer;
  Resolved: string;
begin
  Result := False;
  Depth := 0;
  while (Length(Value) >= 7) and (StrLIComp(PChar(Value), '#THEME#', 7) = 0) do
  begin
    Inc(Depth);
    if Depth > 16 then
      Exit(False);
    if not ResolveThemeReference(Value, ThemeName, Resolved) and
      not ResolveThemeReference(Value, Catalog.ThemeName, Resolved) then
      Exit(False);
    Value := Resolved;
  end;
  Result := Value <> '';
end;

{ The value line after a key line, theme references resolved against the
  control's theme, else the catalog's default theme. An empty value, a key
  on the last line or a reference no theme answers is not found. }
function FindThemedValue(List: TStrings; const Key, ThemeName: string; out Value: string): Boolean;
var
  I: Integer;
begin
  Value := '';
  for I := 0 to List.Count - 2 do
    if SameText(List[I], Key) then
    begin
      Value := List[I + 1];
      Break;
    end;
  Result := ResolveThemedValue(Value, ThemeName);
end;

function BorderStyleOfName(const Name: string; var Style: TBorderStyle): Boolean;
const
  Names: array[0..8] of string = ('bsNone', 'bsDotted', 'bsDashed', 'bsSingle', 'bsInSet',
    'bsOutSet', 'bbs3D', 'bbsFlat', 'bbsNone');
  Values: array[0..8] of TBorderStyle = (bsNone, bsDotted, bsDashed, bsSingle, bsInSet,
    bsOutSet, bsOutSet, bsSingle, bsNone);
var
  I: Integer;
begin
  for I := 0 to High(Names) do
    if SameText(Names[I], Name) then
    begin
      Style := Values[I];
      Exit(True);
    end;
  Result := False;
end;

function SidesOfBits(Bits: Integer): THTMLBorderSides;
var
  Side: THTMLBorderSide;
begin
  Result := [];
  for Side := Low(THTMLBorderSide) to High(THTMLBorderSide) do
    if (Bits and (1 shl Ord(Side))) <> 0 then
      Include(Result, Side);
end;

{ Values the control's lines give: its first style's lines when it has a
  style (read in place: a copy shares them with its template), else its own
  Properties and its font's property lines. }
function FontStyleOfName(const Name: string): TFontStyles;
var
  Value: string;
begin
  Result := [];
  Value := UpperCase(Name);
  if Pos('BOLD', Value) > 0 then Include(Result, fsBold);
  if Pos('ITALIC', Value) > 0 then Include(Result, fsItalic);
  if Pos('UNDERLINE', Value) > 0 then Include(Result, fsUnderline);
  if Pos('STRIKEOUT', Value) > 0 then Include(Result, fsStrikeOut);
end;

function IsThemeReference(const Value: string): Boolean;
begin
  Result := (Length(Value) >= 7) and (StrLIComp(PChar(Value), '#THEME#', 7) = 0);
end;

destructor TStyleLookup.Destroy;
begin
  StyledFont.Free;
  inherited Destroy;
end;

procedure TStyleLookup.Prepare;
var
  Key: TStyleKey;
begin
  for Key := Low(TStyleKey) to High(TStyleKey) do
  begin
    Themed[Key] := IsThemeReference(Values[Key]);
    NumberOk[Key] := TryStrToInt(Values[Key], Numbers[Key]);
  end;
  BorderStyle := bsNone;
  BorderStyleOk := BorderStyleOfName(Values[skBorderStyle], BorderStyle);
  FontStyle := FontStyleOfName(Values[skFontStyle]);
end;

procedure TWebControl.ApplyStyleValue(Key: TStyleKey; const Value: string);
var
  N: Integer;
  Style: TBorderStyle;
begin
  case Key of
    skColor: if TryStrToInt(Value, N) then FColor := N;
    skBorderColor: if TryStrToInt(Value, N) then FBorderColor := N;
    skBorderWidth: if TryStrToInt(Value, N) then FBorderWidth := N;
    skBorderStyle:
      begin
        Style := FBorderStyle;
        if BorderStyleOfName(Value, Style) then
          FBorderStyle := Style;
      end;
    skBorderSides: if TryStrToInt(Value, N) then FBorderSides := SidesOfBits(N);
    skFontName: OwnFont.Name := Value;
    skFontColor: if TryStrToInt(Value, N) then OwnFont.Color := N;
    skFontStyle: OwnFont.Style := FontStyleOfName(Value);
  end;
end;

procedure ApplyFontValue(F: TFont; L: TStyleLookup; Key: TStyleKey);
begin
  case Key of
    skFontName: F.Name := L.Values[Key];
    skFontColor: if L.NumberOk[Key] then F.Color := L.Numbers[Key];
    skFontStyle: F.Style := L.FontStyle;
  end;
end;

procedure TWebControl.ApplyLookedUpValue(Key: TStyleKey);
var
  L: TStyleLookup;
begin
  L := FStyleLookup;
  case Key of
    skColor: if L.NumberOk[Key] then FColor := L.Numbers[Key];
    skBorderColor: if L.NumberOk[Key] then FBorderColor := L.Numbers[Key];
    skBorderWidth: if L.NumberOk[Key] then FBorderWidth := L.Numbers[Key];
    skBorderStyle: if L.BorderStyleOk then FBorderStyle := L.BorderStyle;
    skBorderSides: if L.NumberOk[Key] then FBorderSides := SidesOfBits(L.Numbers[Key]);
    skFontName, skFontColor, skFontStyle: ApplyFontValue(OwnFont, L, Key);
  end;
end;

procedure TWebControl.AfterLoad;
var
  Key: TStyleKey;
  Styled: Boolean;
begin
  if FDocument = nil then
    Exit;
  if FStyleLookup <> nil then
  begin
    { Plain values were parsed with the template, plain font values applied
      to a font the copies share; theme references are resolved against this
      copy's theme. }
    Styled := (FStyleLookup.StyledFont <> nil) and not FOwnsFont and (FFont = FStyleLookup.FontBase);
    if Styled then
      FFont := FStyleLookup.StyledFont;
    for Key := Low(TStyleKey) to High(TStyleKey) do
      if FStyleLookup.Values[Key] = '' then
        Continue
      else if not FStyleLookup.Themed[Key] then
      begin
        if not (Styled and (Key in [skFontName..skFontStyle])) then
          ApplyLookedUpValue(Key);
      end
      else
        ApplyThemedValue(Key);
    Exit;
  end;
  ApplyListedValues;
end;

procedure TWebControl.ApplyThemedValue(Key: TStyleKey);
var
  Value: string;
begin
  Value := FStyleLookup.Values[Key];
  if ResolveThemedValue(Value, GetThemeName) then
    ApplyStyleValue(Key, Value);
end;

procedure TWebControl.ApplyListedValues;
const
  KeyNames: array[TStyleKey] of string = ('Color', 'BorderColor', 'BorderWidth', 'BorderStyle', 'BorderSides',
    'Name', 'Color', 'Style');
var
  Value, Theme: string;
  Lines, FontLines: TStrings;
  Key: TStyleKey;
begin
  Lines := Properties;
  FontLines := FFont.Properties;
  if ControlStyles.Count > 0 then
  begin
    Lines := TControlStyle(FControlStyles.Items[0]).Properties;
    FontLines := TControlStyle(FControlStyles.Items[0]).Font.Properties;
  end;
  Theme := GetThemeName;
  for Key := skColor to skBorderSides do
    if FindThemedValue(Lines, KeyNames[Key], Theme, Value) then
      ApplyStyleValue(Key, Value);
  if FontLines = nil then
    Exit;
  for Key := skFontName to skFontStyle do
    if FindThemedValue(FontLines, KeyNames[Key], Theme, Value) then
      ApplyStyleValue(Key, Value);
end;

procedure TWebControl.PrepareStyleLookup;
const
  LineKeys: array[skColor..skBorderSides] of string = ('Color', 'BorderColor', 'BorderWidth', 'BorderStyle',
    'BorderSides');
  FontKeys: array[skFontName..skFontStyle] of string = ('Name', 'Color', 'Style');
var
  Lines, FontLines: TStrings;
  Key: TStyleKey;
  I, J: Integer;
begin
  if FStyleLookup = nil then
    FStyleLookup := TStyleLookup.Create;
  { What a copy reads: the shared properties or the first control style; a
    copy's own font starts without properties. }
  Lines := Properties;
  FontLines := nil;
  if ControlStyles.Count > 0 then
  begin
    Lines := TControlStyle(FControlStyles.Items[0]).Properties;
    FontLines := TControlStyle(FControlStyles.Items[0]).Font.Properties;
  end;
  for Key := Low(TStyleKey) to High(TStyleKey) do
    FStyleLookup.Values[Key] := '';
  for Key := Low(LineKeys) to High(LineKeys) do
    for I := 0 to Lines.Count - 2 do
      if SameText(Lines[I], LineKeys[Key]) then
      begin
        FStyleLookup.Values[Key] := Lines[I + 1];
        Break;
      end;
  if FontLines <> nil then
    for Key := Low(FontKeys) to High(FontKeys) do
      for J := 0 to FontLines.Count - 2 do
        if SameText(FontLines[J], FontKeys[Key]) then
        begin
          FStyleLookup.Values[Key] := FontLines[J + 1];
          Break;
        end;
  FStyleLookup.Prepare;
  FreeAndNil(FStyleLookup.StyledFont);
  FStyleLookup.FontBase := FFont;
  for Key := skFontName to skFontStyle do
    if (FStyleLookup.Values[Key] <> '') and not FStyleLookup.Themed[Key] then
    begin
      if FStyleLookup.StyledFont = nil then
      begin
        FStyleLookup.StyledFont := TFont.Create;
        FStyleLookup.StyledFont.Assign(FFont);
      end;
      ApplyFontValue(FStyleLookup.StyledFont, FStyleLookup, Key);
    end;
  if FCursor <> -1 then
    NameCursor;
  for I := 0 to ChildCount - 1 do
    Children[I].PrepareStyleLookup;
end;

var
  { Set when this RTL's text layout is the one FreezeString expects. }
  FreezingWorks: Boolean = False;

function RefCountOf(P: Pointer): PSizeInt; inline;
begin
  Result := PSizeInt(PByte(P) - 2 * SizeOf(SizeInt));
end;

{ A text with a negative reference count is a constant to the RTL: copying
  and releasing it leave the count alone, and it is never freed (so no
  variable that took it can outlive it). }
procedure FreezeString(var S: string);
begin
  if (Pointer(S) = nil) or not FreezingWorks or (RefCountOf(Pointer(S))^ < 0) then
    Exit;
  UniqueString(S);
  RefCountOf(Pointer(S))^ := -1;
end;

procedure CheckFreezing;
var
  Probe: string;
begin
  Probe := 'probe';
  UniqueString(Probe);
  FreezingWorks := (RefCountOf(Pointer(Probe))^ = 1) and (StringRefCount(Probe) = 1) and
    (PSizeInt(PByte(Pointer(Probe)) - SizeOf(SizeInt))^ = Length(Probe));
end;

procedure TWebControl.FreezeStrings;
var
  I: Integer;
begin
  FreezeString(FCaption);
  FreezeString(FName);
  FreezeString(FTypeName);
  FreezeString(FCursorName);
  FreezeString(FFormat);
  FreezeString(FHint);
  FreezeString(FDataField);
  FreezeString(FControlID);
  FreezeString(FTag);
  FreezeString(FHyperlink);
  FreezeString(FHyperlinkTarget);
  FreezeString(FHyperlinkTitle);
  for I := 0 to ChildCount - 1 do
    Children[I].FreezeStrings;
end;

procedure TWebControl.CopyFrom(Template: TWebControl);
var
  I: Integer;
  Child, Copy: TWebControl;
begin
  FIsCopy := True;
  FLeft := Template.FLeft;
  FTop := Template.FTop;
  FWidth := Template.FWidth;
  FHeight := Template.FHeight;
  FAbsLeft := Template.FAbsLeft;
  FAbsTop := Template.FAbsTop;
  FEffWidth := Template.FEffWidth;
  FEffHeight := Template.FEffHeight;
  FTransparent := Template.FTransparent;
  FColor := Template.FColor;
  FBorderColor := Template.FBorderColor;
  FBorderStyle := Template.FBorderStyle;
  FBorderSides := Template.FBorderSides;
  FBorderWidth := Template.FBorderWidth;
  FCaption := Template.FCaption;
  FVisible := Template.FVisible;
  FEnabled := Template.FEnabled;
  FReadOnly := Template.FReadOnly;
  FCanGrow := Template.FCanGrow;
  FCanShrink := Template.FCanShrink;
  FAlignment := Template.FAlignment;
  FCursor := Template.FCursor;
  FCursorName := Template.FCursorName;
  FCursorNamed := Template.FCursorNamed;
  FWordWrap := Template.FWordWrap;
  FFormat := Template.FFormat;
  FTabOrder := Template.FTabOrder;
  FHint := Template.FHint;
  FDataField := Template.FDataField;
  FDesignTimeOnly := Template.FDesignTimeOnly;
  FControlID := Template.FControlID;
  FIsPopupPart := Template.FIsPopupPart;
  FTag := Template.FTag;
  FHyperlink := Template.FHyperlink;
  FHyperlinkTarget := Template.FHyperlinkTarget;
  FHyperlinkTitle := Template.FHyperlinkTitle;
  FHorizontalPlacement := Template.FHorizontalPlacement;
  FVerticalPlacement := Template.FVerticalPlacement;
  if Template.FPadding <> nil then
    Padding.Assign(Template.FPadding)
  else
    FreeAndNil(FPadding);
  if Template.FMargins <> nil then
    Margins.Assign(Template.FMargins)
  else
    FreeAndNil(FMargins);
  { The template's font is shared until this copy changes it. }
  if FOwnsFont then
    FFont.Free;
  FFont := Template.FFont;
  FOwnsFont := False;
  if Template.FBackground <> nil then
    GetBackground.CopyFrom(Template.FBackground)
  else
    FreeAndNil(FBackground);
  if FOwnsLists then
  begin
    FreeAndNil(FProperties);
    FreeAndNil(FControlStyles);
    FOwnsLists := False;
  end;
  { Lists the template never made are made for this copy when asked for. }
  FProperties := Template.FProperties;
  FControlStyles := Template.FControlStyles;
  FStyleLookup := Template.FStyleLookup;
  FTypeName := Template.FTypeName;
  Bound := Template.Bound;
  Aggregate := Template.Aggregate;
  Expression := Template.Expression;
  Fixed := Template.Fixed;
  ZOrder := Template.ZOrder;
  BandKind := Template.BandKind;
  StyleParts := Template.StyleParts;
  if (FDocument <> nil) and (Template.FOnBeforePrint <> nil) then
  begin
    FOnBeforePrint := Template.FOnBeforePrint;
    TMethod(FOnBeforePrint).Data := FDocument.FindScopeCopy(TObject(TMethod(FOnBeforePrint).Data));
  end;
  if (FDocument <> nil) and (Template.FOnAfterPrint <> nil) then
  begin
    FOnAfterPrint := Template.FOnAfterPrint;
    TMethod(FOnAfterPrint).Data := FDocument.FindScopeCopy(TObject(TMethod(FOnAfterPrint).Data));
  end;
  if (FDocument <> nil) and (Template.FOnPrintStyle <> nil) then
  begin
    FOnPrintStyle := Template.FOnPrintStyle;
    TMethod(FOnPrintStyle).Data := FDocument.FindScopeCopy(TObject(TMethod(FOnPrintStyle).Data));
  end;
  if (FDocument <> nil) and (Template.FOnClick <> nil) then
  begin
    FOnClick := Template.FOnClick;
    TMethod(FOnClick).Data := FDocument.FindScopeCopy(TObject(TMethod(FOnClick).Data));
  end;
  { A scope only matters to the children's events. }
  if Template.ChildCount = 0 then
    Exit;
  if ScopeFlag and (FDocument <> nil) and (FDocument <> Self) then
    FDocument.PushScope(Self, Template);
  try
    for I := 0 to Template.ChildCount - 1 do
    begin
      Child := Template.Children[I];
      Copy := TWebControlClass(Child.ClassType).CreateChild(Self, Child.Name);
      Copy.FDocument := FDocument;
      Copy.CopyFrom(Child);
      Copy.InitializeParts;
      Copy.InitFromTemplate(Child);
      Copy.AfterLoad;
    end;
  finally
    if ScopeFlag and (FDocument <> nil) and (FDocument <> Self) then
      FDocument.PopScope;
  end;
end;

function TWebControl.CssOf(Writer: TCssWriter): string;
var
  B: TTextBuffer;
begin
  B := TTextBuffer.Create;
  try
    Writer(B);
    Result := B.Text;
  finally
    B.Free;
  end;
end;

{ Shaded borders: each side's colour worked out by the styler. }
procedure WriteShadedBorderCss(B: TTextBuffer; Color: Integer; Style: TBorderStyle; DrawsBorder: Boolean;
  Sides, W: Integer);
var
  Styler: THtmlStyler;
begin
  Styler := THtmlStyler.Create;
  try
    Styler.Unit_ := 'px';
    Styler.AddBorder(Color, Style, DrawsBorder, Sides, W);
    B.Add(Styler.Style);
    if (Styler.Style <> '') and (Styler.Style[Length(Styler.Style)] <> ';') then
      B.AddChar(';');
  finally
    Styler.Free;
  end;
end;

procedure TWebControl.WriteBorderCss(B: TTextBuffer);
var
  Sides, W: Integer;
  Kind: PChar;

  procedure Side(Bit: Integer; const AName: string);
  begin
    if (Sides and Bit) = 0 then
      Exit;
    B.Add(AName);
    if (FBackground <> nil) and FBackground.DrawsBorder then
      B.Add('transparent')
    else
      B.AddColor(FBorderColor);
    B.AddChar(' ');
    B.AddInt(W);
    B.Add('px ');
    B.AddChars(Kind);
    B.AddChar(';');
  end;

begin
  if (FBorderStyle = bsNone) or ((FBackground <> nil) and FBackground.DrawsBorder and FBackground.IE6ImageMode) then
  begin
    B.Add('border:none;');
    Exit;
  end;
  Sides := 0;
  if bsLeft in FBorderSides then Sides := Sides or 1;
  if bsTop in FBorderSides then Sides := Sides or 2;
  if bsRight in FBorderSides then Sides := Sides or 4;
  if bsBottom in FBorderSides then Sides := Sides or 8;
  W := MicronsToPixels(BorderWidth);
  case FBorderStyle of
    bsSingle: Kind := 'solid';
    bsDotted: Kind := 'dotted';
    bsDashed: Kind := 'dashed';
    bsNone, bsInSet, bsOutSet, bsControlInset:
      begin
        WriteShadedBorderCss(B, FBorderColor, FBorderStyle, (FBackground <> nil) and FBackground.DrawsBorder, Sides, W);
        Exit;
      end;
  end;
  if Sides = 15 then
    Side(15, 'border:')
  else
  begin
    Side(1, 'border-left:');
    Side(8, 'border-bottom:');
    Side(4, 'border-right:');
    Side(2, 'border-top:');
  end;
end;

procedure TWebControl.WriteFontCss(B: TTextBuffer);
begin
  if FFont.Name = '' then
    Exit;
  B.Add('font-family:');
  B.AddValue(FFont.Name);
  B.Add(';font-size:');
  B.AddInt(FFont.Size);
  B.Add('pt;color: ');
  B.AddColor(FFont.Color);
  B.AddChar(';');
  if fsBold in FFont.Style then
    B.Add('font-weight:bold;');
  if fsItalic in FFont.Style then
    B.Add('font-style:italic;');
  if (fsUnderline in FFont.Style) and (fsStrikeOut in FFont.Style) then
    B.Add('text-decoration: underline line-through;')
  else if fsUnderline in FFont.Style then
    B.Add('text-decoration: underline;')
  else if fsStrikeOut in FFont.Style then
    B.Add('text-decoration : line-through;');
end;

procedure TWebControl.WritePositionCss(B: TTextBuffer);
begin
  case ParentLayout of
    lFlow, lHorzFlow:
      begin
        B.Add('position:relative;float:left;');
        WriteMarginCss(B);
      end;
    lVertFlow:
      begin
        B.Add('position:relative;');
        WriteMarginCss(B);
      end;
    lAbsolute: B.Add('position:absolute;');
  end;
end;

procedure TWebControl.WriteMarginCss(B: TTextBuffer);

  procedure Part(const AName: string; Value: Integer);
  begin
    if Value = 0 then
      Exit;
    B.Add(AName);
    B.AddInt(Value);
    B.Add('px;');
  end;

begin
  if FMargins = nil then
    Exit;
  if FMargins.AllEqual then
  begin
    Part('margin:', FMargins.Left);
    Exit;
  end;
  Part('margin-left:', FMargins.Left);
  Part('margin-top:', FMargins.Top);
  Part('margin-right:', FMargins.Right);
  Part('margin-bottom:', FMargins.Bottom);
end;

procedure TWebControl.WriteOverflowCss(B: TTextBuffer);
begin
  if ((StyleParts and spBackgroundImages) <> 0) and (FBackground <> nil) and FBackground.AnyUsesBackground then
    B.Add('overflow:visible;')
  else if FCanGrow = Scroll then
    B.Add('overflow:auto;')
  else
    B.Add('overflow:hidden;');
end;

procedure TWebControl.WriteBackgroundColorCss(B: TTextBuffer);
begin
  if (FColor = clNone) or FTransparent then
    Exit;
  if ((StyleParts and spBackgroundImages) <> 0) and (FBackground <> nil) and (FBackground.GetDefaultObject <> nil) then
    Exit;
  B.Add('background-color:');
  B.AddColor(FColor);
  B.AddChar(';');
end;

procedure TWebControl.NameCursor;
begin
  FCursorName := CursorCSSName(FCursor);
  FCursorNamed := FCursor;
end;

procedure TWebControl.WriteCursorCss(B: TTextBuffer);
begin
  if FCursor = -1 then
    Exit;
  if (FCursorName = '') or (FCursorNamed <> FCursor) then
    NameCursor;
  B.Add('cursor:');
  B.Add(FCursorName);
  B.AddChar(';');
end;

procedure TWebControl.WriteTextAlignCss(B: TTextBuffer);
begin
  if FAlignment = GetDefaultAlignment then
    Exit;
  case FAlignment of
    taLeftJustify: B.Add('text-align:left;');
    taRightJustify: B.Add('text-align:right;');
    taCenter: B.Add('text-align:center;');
    taJustify: B.Add('text-align:justify;');
  end;
end;

procedure TWebControl.WriteLeftTopCss(B: TTextBuffer);
begin
  if ParentLayout <> lAbsolute then
    Exit;
  B.Add('left:');
  B.AddPx(GetHtmlLeft);
  B.Add(';top:');
  B.AddPx(GetHtmlTop);
  B.AddChar(';');
end;

procedure TWebControl.WriteSizeCss(B: TTextBuffer);
begin
  if (ParentLayout <> lAbsolute) and IsAutoSized then
    Exit;
  WriteFullSizeCss(B);
end;

procedure TWebControl.WriteFullSizeCss(B: TTextBuffer);
begin
  B.Add('width:');
  B.AddPx(GetInnerWidth);
  B.Add(';height:');
  B.AddPx(GetInnerHeight);
  B.AddChar(';');
end;

procedure TWebControl.WriteVisibilityCss(B: TTextBuffer);
begin
  if FVisible then
    Exit;
  if ParentLayout <> lAbsolute then
    B.Add('display:none;')
  else
    B.Add('visibility:hidden;');
end;

procedure TWebControl.WriteZIndexCss(B: TTextBuffer);
begin
  B.Add('z-Index:');
  B.AddInt(ZOrder);
  B.AddChar(';');
end;

procedure TWebControl.WriteWhiteSpaceCss(B: TTextBuffer);
begin
  if FWordWrap then
    B.Add('white-space:normal;')
  else
    B.Add('white-space:nowrap;');
end;

procedure TWebControl.WritePaddingPositionCss(B: TTextBuffer);
begin
  B.Add('left:');
  B.AddInt(Padding.Left);
  B.Add('px;top:');
  B.AddInt(Padding.Top);
  B.Add('px;');
end;

procedure TWebControl.WritePaddingSizeCss(B: TTextBuffer);
begin
  B.Add('width:');
  B.AddPx(GetInnerWidth - PixelsToMicrons(Padding.Left + Padding.Right));
  B.Add(';height:');
  B.AddPx(GetInnerHeight - PixelsToMicrons(Padding.Top + Padding.Bottom));
  B.AddChar(';');
end;

function TWebControl.GetFontCss: string;
begin
  Result := CssOf(@WriteFontCss);
end;

function TWebControl.GetBackgroundColorCss: string;
begin
  Result := CssOf(@WriteBackgroundColorCss);
end;

function TWebControl.GetCursorCss: string;
begin
  Result := CssOf(@WriteCursorCss);
end;

function TWebControl.GetPaddingPositionCss: string;
begin
  Result := CssOf(@WritePaddingPositionCss);
end;

function TWebControl.GetPaddingSizeCss: string;
begin
  Result := CssOf(@WritePaddingSizeCss);
end;

procedure TWebControl.WriteStyleText(B: TTextBuffer);
begin
  if (StyleParts and spBorder) <> 0 then WriteBorderCss(B);
  if (StyleParts and spFont) <> 0 then WriteFontCss(B);
  if (StyleParts and spPosition) <> 0 then WritePositionCss(B);
  if (StyleParts and spOverflow) <> 0 then WriteOverflowCss(B);
  if (StyleParts and spCursor) <> 0 then WriteCursorCss(B);
  if (StyleParts and spTextAlign) <> 0 then WriteTextAlignCss(B);
  if (StyleParts and spBackColor) <> 0 then WriteBackgroundColorCss(B);
  if (StyleParts and spLeftTop) <> 0 then WriteLeftTopCss(B);
  if (StyleParts and spSize) <> 0 then WriteSizeCss(B);
  if (StyleParts and spVisibility) <> 0 then WriteVisibilityCss(B);
  if (StyleParts and spZIndex) <> 0 then WriteZIndexCss(B);
  if (StyleParts and spWhiteSpace) <> 0 then WriteWhiteSpaceCss(B);
  if FIsPopupPart then
    B.Add('display:none;');
end;

function TWebControl.GetStyleText: string;
begin
  Result := CssOf(@WriteStyleText);
end;

function TWebControl.GetStyleAttribute: string;
var
  S: string;
begin
  S := GetStyleText;
  if Assigned(FOnPrintStyle) then
    FOnPrintStyle(Self, S);
  Result := ' style="' + AttributeEscape(S) + '" ';
end;

function TWebControl.KeepsStyle: Boolean;
begin
  Result := False;
end;

procedure ReadMargins(M: TBRMargins; out Values: array of Integer);
begin
  if M = nil then
  begin
    Values[0] := 0;
    Values[1] := 0;
    Values[2] := 0;
    Values[3] := 0;
    Values[4] := 0;
    Exit;
  end;
  Values[0] := 1;
  Values[1] := M.Left;
  Values[2] := M.Top;
  Values[3] := M.Right;
  Values[4] := M.Bottom;
end;

{ CompareMem goes a byte at a time; the C library's goes by vectors. }
function memcmp(A, B: Pointer; N: SizeUInt): LongInt; cdecl; external 'c' name 'memcmp';

function SameBytes(A, B: Pointer; N: SizeInt): Boolean; inline;
begin
  Result := memcmp(A, B, N) = 0;
end;

function SameMargins(M: TBRMargins; const Values: array of Integer): Boolean;
begin
  if M = nil then
    Result := Values[0] = 0
  else
    Result := (Values[0] = 1) and (Values[1] = M.Left) and (Values[2] = M.Top) and (Values[3] = M.Right) and
      (Values[4] = M.Bottom);
end;

function TWebControl.KeptStyleHolds: Boolean;
var
  K: TKeptStyle;
begin
  K := FKeptStyle;
  Result := (K <> nil) and (FFont <> nil) and
    SameBytes(Pointer(Self), Pointer(K.Fields), InstanceSize) and
    SameBytes(Pointer(FFont), Pointer(K.FontFields), FFont.InstanceSize) and
    SameMargins(FPadding, K.Padding) and SameMargins(FMargins, K.Margins);
  if not Result or (FParent = nil) then
    Exit;
  Result := (FParent.Layout = K.ParentLayout) and (FParent.FBorderStyle = K.ParentBorderStyle) and
    (FParent.FBorderSides = K.ParentBorderSides) and (FParent.BorderWidth = K.ParentBorderWidth);
end;

procedure TWebControl.KeepStyle(B: TTextBuffer; Start: Integer);
var
  K: TKeptStyle;
begin
  if FFont = nil then
    Exit;
  if FKeptStyle = nil then
    FKeptStyle := TKeptStyle.Create;
  K := FKeptStyle;
  K.Text := B.TextFrom(Start);
  K.CursorName := FCursorName;
  K.FontName := FFont.Name;
  SetLength(K.Fields, InstanceSize);
  Move(Pointer(Self)^, Pointer(K.Fields)^, InstanceSize);
  SetLength(K.FontFields, FFont.InstanceSize);
  Move(Pointer(FFont)^, Pointer(K.FontFields)^, FFont.InstanceSize);
  ReadMargins(FPadding, K.Padding);
  ReadMargins(FMargins, K.Margins);
  if FParent <> nil then
  begin
    K.ParentLayout := FParent.Layout;
    K.ParentBorderStyle := FParent.FBorderStyle;
    K.ParentBorderSides := FParent.FBorderSides;
    K.ParentBorderWidth := FParent.BorderWidth;
  end;
end;

procedure TWebControl.WriteStyleAttribute(B: TTextBuffer);
var
  Start: Integer;
  Keeps: Boolean;
begin
  if Assigned(FOnPrintStyle) then
  begin
    WriteEditedStyle(B);
    Exit;
  end;
  { Only copies keep a style: templates are shared by request threads. }
  Keeps := FIsCopy and (FBackground = nil) and not IsStaticMode and KeepsStyle;
  if Keeps and KeptStyleHolds then
  begin
    B.Add(FKeptStyle.Text);
    Exit;
  end;
  Start := B.Size;
  B.Add(' style="');
  { A failure here abandons the whole page, so the flag needs no guard. }
  B.InAttribute := True;
  WriteStyleText(B);
  B.InAttribute := False;
  B.Add('" ');
  if Keeps then
    KeepStyle(B, Start);
end;

procedure TWebControl.WriteEditedStyle(B: TTextBuffer);
begin
  B.Add(GetStyleAttribute);
end;

function TWebControl.GetDisabledAttribute: string;
begin
  if FEnabled then
    Exit('');
  { WriteDisabledAttribute writes the same. }
  Result := ' disabled="disabled"';
end;

function TWebControl.GetTitleAttribute: string;
begin
  if FHint = '' then
    Exit('');
  Result := ' title="' + HtmlEscape(FHint) + '" ';
end;

procedure TWebControl.AddDisabledAttribute(B: TTextBuffer);
begin
  B.Add(GetDisabledAttribute);
end;

procedure TWebControl.WriteDisabledAttribute(B: TTextBuffer);
type
  TTextGetter = function: string of object;
var
  Getter: TTextGetter;
begin
  Getter := @GetDisabledAttribute;
  if TMethod(Getter).Code <> Pointer(@TWebControl.GetDisabledAttribute) then
    AddDisabledAttribute(B)
  else if not FEnabled then
    B.Add(' disabled="disabled"');
end;

procedure TWebControl.WriteTitleAttribute(B: TTextBuffer);
begin
  if FHint = '' then
    Exit;
  B.Add(' title="');
  B.AddEscaped(FHint, True);
  B.Add('" ');
end;

function TWebControl.GetExtraAttributes: string;
begin
  Result := CssOf(@WriteExtraAttributes);
end;

procedure TWebControl.WriteExtraAttributes(B: TTextBuffer);
begin
  WriteTitleAttribute(B);
end;

procedure TWebControl.WriteHtmlId(B: TTextBuffer; const Suffix: string);
begin
  if FDocument = nil then
  begin
    B.Add(FName);
    B.Add(Suffix);
    Exit;
  end;
  B.Add(FDocument.InstanceName);
  B.AddChar('_');
  B.Add(FName);
  B.Add(Suffix);
  WriteIdNumbers(B);
end;

procedure TWebControl.WriteIdNumbers(B: TTextBuffer);
var
  Doc, Outer: TWebDocument;
  Host: TWebControl;
  LineNo, RepeatNo: Integer;
begin
  Doc := FDocument;
  RepeatNo := -1;
  Host := Self;
  { Inside a repeater's inner form the line counts in the outer document. }
  if Doc.InnerDocument then
  begin
    RepeatNo := Doc.BandsPrinted[btDetail];
    if Doc.HostControl <> nil then
      Host := Doc.HostControl;
  end;
  LineNo := 0;
  Outer := Host.FDocument;
  if (Outer <> nil) and (Host.OwningBand <> nil) then
    LineNo := Outer.BandsPrinted[Host.OwningBand.Kind];
  if LineNo > 1 then
  begin
    B.AddChar('_');
    B.AddInt(LineNo);
  end;
  if RepeatNo > 1 then
  begin
    B.Add('__');
    B.AddInt(RepeatNo);
  end;
end;

function TWebControl.GetHtmlId(const Suffix: string): string;
var
  B: TTextBuffer;
begin
  B := TTextBuffer.Create;
  try
    WriteHtmlId(B, Suffix);
    Result := B.Text;
  finally
    B.Free;
  end;
end;

function TWebControl.GetIdAttribute(const Suffix: string): string;
begin
  if IsStaticMode then
    Exit('');
  Result := ' id="' + HtmlEscape(GetHtmlId(Suffix)) + '" ';
end;

procedure EscapeWrittenPart(B: TTextBuffer; Start: Integer);
var
  Id: string;
begin
  Id := B.TextFrom(Start);
  B.Truncate(Start);
  B.AddEscaped(Id, True);
end;

procedure TWebControl.MakeIdOpening;
begin
  FIdName := FName;
  FIdInstance := FDocument.InstanceName;
  FIdOpening := ' id="' + HtmlEscape(FIdInstance + '_' + FIdName);
end;

procedure TWebControl.WriteIdAttribute(B: TTextBuffer; const Suffix: string);
var
  Start: Integer;
begin
  if IsStaticMode then
    Exit;
  { A copy's id without a suffix starts the same on every row: worked out
    once (the numbers after it need no escaping). }
  if FIsCopy and (Suffix = '') and (FDocument <> nil) then
  begin
    if (FIdOpening = '') or (Pointer(FIdName) <> Pointer(FName)) or
      (Pointer(FIdInstance) <> Pointer(FDocument.InstanceName)) then
      MakeIdOpening;
    B.Add(FIdOpening);
    WriteIdNumbers(B);
    B.Add('" ');
    Exit;
  end;
  B.Add(' id="');
  Start := B.Size;
  WriteHtmlId(B, Suffix);
  { Names are identifiers; an id that needs escaping is written again. }
  if B.NeedsEscape(Start) then
    EscapeWrittenPart(B, Start);
  B.Add('" ');
end;

function TWebControl.WriteHtml(Canvas: THTMLCanvas; Closing: Boolean): Boolean;
var
  B: TTextBuffer;
begin
  Result := True;
  if Closing then
  begin
    Canvas.WritelnString('</div>');
    if HasHyperlink then
      Canvas.WritelnString('</a>');
    Exit;
  end;
  if HasHyperlink then
    Canvas.WriteLinkOpening(Hyperlink, FHyperlinkTarget, FHyperlinkTitle);
  B := Canvas.Buffer;
  B.Add('<div ');
  WriteIdAttribute(B, '');
  WriteStyleAttribute(B);
  WriteExtraAttributes(B);
  B.AddChar('>');
  Canvas.EndLine;
  WriteBackground(Canvas);
  WriteContent(Canvas);
end;

procedure TWebControl.WriteBackground(Canvas: THTMLCanvas);
begin
  if ((StyleParts and spBackgroundImages) = 0) or (FBackground = nil) or not FBackground.HasImages then
    Exit;
  WriteBackgroundImages(Canvas);
end;

procedure TWebControl.WriteBackgroundImages(Canvas: THTMLCanvas);
begin
  Canvas.WritelnString('<div ' + GetIdAttribute('Background') + ' style="' + AttributeEscape(FBackground.GetStyleText) +
    '">');
  FBackground.WriteImages(Canvas);
  Canvas.WritelnString('</div>');
end;

procedure TWebControl.WriteContent(Canvas: THTMLCanvas);
begin
end;

procedure TWebControl.Render(Canvas: TWebCanvas);
var
  I: Integer;
begin
  if not FireBeforePrint(Canvas) then
    Exit;
  if (Canvas is THTMLCanvas) and not WriteHtml(THTMLCanvas(Canvas), False) then
    Exit;
  for I := 0 to ChildCount - 1 do
    Children[I].Render(Canvas);
  if Canvas is THTMLCanvas then
    WriteHtml(THTMLCanvas(Canvas), True);
  FireAfterPrint(Canvas);
end;

function TWebControl.FireBeforePrint(Canvas: TWebCanvas): Boolean;
begin
  Result := True;
  if Assigned(FOnBeforePrint) then
    FOnBeforePrint(Self, Canvas, Result);
end;

procedure TWebControl.FireAfterPrint(Canvas: TWebCanvas);
begin
  if Assigned(FOnAfterPrint) then
    FOnAfterPrint(Self, Canvas);
end;

{ TWebControlContainer }

function TWebControlContainer.GetLayout: TLayout;
begin
  Result := FLayoutValue;
end;

procedure TWebControlContainer.SetLayout(Value: TLayout);
begin
  FLayoutValue := Value;
end;

function TWebControlContainer.GetInnerWidth: Integer;
begin
  Result := ModeInnerWidth;
end;

function TWebControlContainer.GetInnerHeight: Integer;
begin
  Result := ModeInnerHeight;
end;

function TWebControlContainer.GetEffectiveHeight: Integer;
var
  I, Measure, Bottom, BestIndex: Integer;
  C: TWebControl;
begin
  if FEffHeight <> UncomputedLength then
    Exit(FEffHeight);
  Result := Height;
  if (CanGrow = Yes) or CanShrink then
  begin
    BestIndex := -1;
    Measure := 0;
    for I := 0 to ChildCount - 1 do
    begin
      C := Children[I];
      if C.Top + C.Height > Height then
        Continue;
      if (Document <> nil) and Document.IsReport then
        Bottom := C.GetAbsoluteTop - GetAbsoluteTop + C.GetEffectiveHeight
      else
        Bottom := C.GetAbsoluteTop + C.GetEffectiveHeight;
      if (BestIndex < 0) or (Bottom > Measure) then
      begin
        Measure := Bottom;
        BestIndex := I;
      end;
    end;
    if BestIndex >= 0 then
    begin
      C := Children[BestIndex];
      if Height - (C.Top + C.Height) > 0 then
        Inc(Measure, Height - (C.Top + C.Height));
    end
    else
      Measure := Height;
    if ((Measure > Height) and (CanGrow = Yes)) or ((Measure < Height) and CanShrink) then
      Result := Measure;
  end;
  FEffHeight := Result;
end;

function TWebControlContainer.WriteHtml(Canvas: THTMLCanvas; Closing: Boolean): Boolean;
var
  W: Integer;
  Flowing: Boolean;
begin
  Flowing := (Layout = lHorzFlow) and (ParentLayout = lAbsolute);
  if Closing and Flowing then
    Canvas.WritelnString('</div>');
  Result := inherited WriteHtml(Canvas, Closing);
  if Closing or not Flowing then
    Exit;
  W := MicronsToPixels(Width);
  if W < MinFlowWidth then
    W := MinFlowWidth;
  Canvas.WritelnString('<div ' + GetIdAttribute('Flow') + ' style="position:absolute;width:' +
    IntToStr(W) + 'px' + ';height:100%"' + '>');
end;

procedure TWebControlContainer.CopyFrom(Template: TWebControl);
begin
  FLayoutValue := Template.Layout;
  inherited CopyFrom(Template);
end;

{ TWebSubDocument }

constructor TWebSubDocument.Create;
begin
  inherited Create;
  StyleParts := SubDocumentStyleParts;
end;

destructor TWebSubDocument.Destroy;
begin
  FreeAndNil(FSubDocument);
  inherited Destroy;
end;

function TWebSubDocument.GetSubDocumentName: string;
begin
  Result := '';
end;

function TWebSubDocument.GetInnerWidth: Integer;
begin
  Result := ModeInnerWidth;
end;

function TWebSubDocument.GetInnerHeight: Integer;
begin
  Result := ModeInnerHeight;
end;

procedure TWebSubDocument.Render(Canvas: TWebCanvas);
begin
  if not (Canvas is THTMLCanvas) then
    Exit;
  if not FireBeforePrint(Canvas) or not WriteHtml(THTMLCanvas(Canvas), False) then
    Exit;
  if (FSubDocument <> nil) and Assigned(SubDocumentRenderHook) then
    SubDocumentRenderHook(FSubDocument, Canvas)
  else if FSubDocument <> nil then
    FSubDocument.Render(Canvas);
  WriteHtml(THTMLCanvas(Canvas), True);
  FireAfterPrint(Canvas);
end;

procedure TWebSubDocument.CopyFrom(Template: TWebControl);
begin
  if Template is TWebSubDocument then
  begin
    FLinkChildField := TWebSubDocument(Template).FLinkChildField;
    FLinkMasterField := TWebSubDocument(Template).FLinkMasterField;
  end;
  inherited CopyFrom(Template);
end;

{ TAbstractWebBand }

constructor TAbstractWebBand.Create;
begin
  inherited Create;
  Kind := btDetail;
  SortOrder := 'ASC';
  FKeepTogether := True;
end;

function TAbstractWebBand.IsGroupBand: Boolean;
begin
  Result := (Kind in [2..11]) or (Kind in [14..23]);
end;

function TAbstractWebBand.GetEffectiveWidth: Integer;
begin
  if (Document <> nil) and Document.IsMultiColumn and (Kind in [2..23]) then
    Exit(Document.ColumnWidth);
  if (HorizontalPlacement = hpJustify) and (Document <> nil) then
    Exit(Document.Width);
  Result := inherited GetEffectiveWidth;
end;

function TAbstractWebBand.GetEffectiveHeight: Integer;
begin
  if (Document <> nil) and Document.IsMultiColumn and (Kind = btDetail) then
    Exit(Document.ColumnHeight);
  Result := inherited GetEffectiveHeight;
end;

function TAbstractWebBand.GetAbsoluteLeft: Integer;
begin
  if Document = nil then
    Exit(inherited GetAbsoluteLeft);
  Result := Document.CurrentX;
end;

function TAbstractWebBand.GetAbsoluteTop: Integer;
begin
  if Document = nil then
    Exit(inherited GetAbsoluteTop);
  Result := Document.CurrentY;
end;

procedure TAbstractWebBand.CopyFrom(Template: TWebControl);
var
  T: TAbstractWebBand;
begin
  if Template is TAbstractWebBand then
  begin
    T := TAbstractWebBand(Template);
    FKeepTogether := T.FKeepTogether;
    FRepeatBand := T.FRepeatBand;
    FForceNewPage := T.FForceNewPage;
    FNewRowOrColumn := T.FNewRowOrColumn;
    Kind := T.Kind;
    GroupExpression := T.GroupExpression;
    SortOrder := T.SortOrder;
    FGroupKeepTogether := T.FGroupKeepTogether;
  end;
  inherited CopyFrom(Template);
end;

{ TWebDocument }

constructor TWebDocument.Create;
begin
  inherited Create;
  FParameters := TStringList.Create;
  FCapabilities := TStringList.Create;
  FCapabilities.OnChange := @CapabilitiesChanged;
  FScope := TFPList.Create;
  FFilterParameters := TStringList.Create;
  FDocument := Self;
  ScopeFlag := True;
  CurrentColumn := 1;
  CurrentRow := 1;
  FColumnLayout := clAcrossThenDown;
  FContentLayout := clHorizontal;
  FPageSize := -1;
  InitDefaults;
end;

constructor TWebDocument.CreateDocument(const ADocumentName, ATemplateFile, ACapabilities: string);
begin
  Create;
  DocumentName := ADocumentName;
  TemplateFile := ATemplateFile;
  FCapabilities.CommaText := ACapabilities;
end;

destructor TWebDocument.Destroy;
begin
  FreeAndNil(Generator);
  FScope.Free;
  FFilterParameters.Free;
  FCapabilities.Free;
  FParameters.Free;
  inherited Destroy;
end;

procedure TWebDocument.CapabilitiesChanged(Sender: TObject);
begin
  FScriptSupport := ssUnknown;
end;

function TWebDocument.HasScriptSupport: Boolean;
begin
  if FScriptSupport = ssUnknown then
    FindScriptSupport;
  Result := FScriptSupport = ssYes;
end;

procedure TWebDocument.FindScriptSupport;
var
  I: Integer;
begin
  FScriptSupport := ssNo;
  for I := 0 to FCapabilities.Count - 1 do
    if SameText(Trim(FCapabilities[I]), 'JavaScript') then
      FScriptSupport := ssYes;
end;

function TWebDocument.IsHosted: Boolean;
begin
  Result := HostControl <> nil;
end;

function TWebDocument.IsMultiColumn: Boolean;
begin
  Result := FColumnCount > 1;
end;

procedure TWebDocument.RegisterBands;

  procedure MarkBand(C: TWebControl; ABand: TAbstractWebBand);
  var
    I: Integer;
  begin
    C.OwningBand := ABand;
    C.BandKind := ABand.Kind;
    for I := 0 to C.ChildCount - 1 do
      MarkBand(C.Children[I], ABand);
  end;

var
  I: Integer;
  K: TBandType;
  B: TAbstractWebBand;
begin
  for I := 0 to ChildCount - 1 do
    if Children[I] is TAbstractWebBand then
    begin
      B := TAbstractWebBand(Children[I]);
      K := BandKindOfName(B.Name);
      B.Kind := K;
      Bands[K] := B;
      BandRegistered(B);
      MarkBand(B, B);
      B.DeferDistanceVectors;
    end;
end;

procedure TWebDocument.CopyFrom(Template: TWebControl);
var
  T: TWebDocument;
begin
  if Template is TWebDocument then
  begin
    T := TWebDocument(Template);
    Name := T.Name;
    FRowSpacing := T.FRowSpacing;
    FColumnSpacing := T.FColumnSpacing;
    FColumnCount := T.FColumnCount;
    FColumnWidth := T.FColumnWidth;
    FColumnHeight := T.FColumnHeight;
    FColumnLayout := T.FColumnLayout;
    FContentLayout := T.FContentLayout;
    FDataSource := T.FDataSource;
    FSQLFilter := T.FSQLFilter;
    FPageSize := T.FPageSize;
    FViewMode := T.FViewMode;
    StartingOffset := T.StartingOffset;
    InstanceName := T.InstanceName;
    InnerDocument := T.InnerDocument;
    IsReport := T.IsReport;
    { Shared with the template, which does not own it either. }
    ImageBundle := T.ImageBundle;
    FScope.Clear;
    PushScope(Self, Template);
    OnBeforeExecute := T.OnBeforeExecute;
    if Assigned(OnBeforeExecute) then
      TMethod(OnBeforeExecute).Data := FindScopeCopy(TObject(TMethod(OnBeforeExecute).Data));
    OnAfterExecute := T.OnAfterExecute;
    if Assigned(OnAfterExecute) then
      TMethod(OnAfterExecute).Data := FindScopeCopy(TObject(TMethod(OnAfterExecute).Data));
  end;
  try
    inherited CopyFrom(Template);
  finally
    FScope.Clear;
  end;
end;

procedure TWebDocument.SetupDefaultParameters;
begin
end;

procedure TWebDocument.SetGroupingInfo(ABand: TAbstractWebBand);
begin
end;

procedure TWebDocument.RecalculateExpressions(BandType: TBandType);
begin
end;

function TWebDocument.GetParameterValueByName(const AName: string): string;
begin
  Result := FParameters.Values[AName];
end;

function TWebDocument.GetControlByName(const AName: string): TWebControl;
begin
  Result := FindControl(AName);
end;

procedure TWebDocument.InitializeControls;
begin
end;

procedure TWebDocument.InitDefaults;
begin
end;

procedure TWebDocument.AfterTemplateLoaded;
begin
end;

procedure TWebDocument.BandRegistered(ABand: TAbstractWebBand);
begin
end;

procedure TWebDocument.FireCreate;
begin
  if Assigned(OnCreate) then
    OnCreate(Self);
end;

procedure TWebDocument.FireDestroy;
begin
  if Assigned(OnDestroy) then
    OnDestroy(Self);
end;

function TWebDocument.FireBeforeExecute: Boolean;
begin
  Result := True;
  if Assigned(OnBeforeExecute) then
    OnBeforeExecute(Self, Result);
end;

procedure TWebDocument.FireAfterExecute;
begin
  if Assigned(OnAfterExecute) then
    OnAfterExecute(Self);
end;

procedure TWebDocument.PushScope(Copy, Template: TWebControl);
begin
  FScope.Add(Copy);
  FScope.Add(Template);
end;

procedure TWebDocument.PopScope;
begin
  if FScope.Count >= 2 then
  begin
    FScope.Delete(FScope.Count - 1);
    FScope.Delete(FScope.Count - 1);
  end;
end;

function TWebDocument.FindScopeCopy(Template: TObject): TObject;
var
  I: Integer;
begin
  I := FScope.Count - 2;
  while I >= 0 do
  begin
    if FScope[I + 1] = Pointer(Template) then
      Exit(TObject(FScope[I]));
    Dec(I, 2);
  end;
  Result := Template;
end;


function SubReport.GetSubDocumentName: string;
begin
  Result := FReport;
end;

procedure SubReport.CopyFrom(Template: TWebControl);
begin
  if Template is SubReport then
    FReport := SubReport(Template).FReport;
  inherited CopyFrom(Template);
end;

function TWebDocument.LoadTemplate(const XMLText: string): string;

  procedure MarkBinding(C: TWebControl; ABand: TAbstractWebBand);
  var
    I: Integer;
  begin
    C.OwningBand := ABand;
    C.BandKind := ABand.Kind;
    if C.DataField <> '' then
    begin
      C.Bound := True;
      C.Expression := Copy(C.DataField, 1, 1) = '=';
    end;
    for I := 0 to C.ChildCount - 1 do
      MarkBinding(C.Children[I], ABand);
  end;

var
  I: Integer;
  K: TBandType;
  B: TAbstractWebBand;
begin
  Result := '';
  try
    ReadControlDescription(Self, Self, XMLText);
  except
    on E: Exception do
      Result := E.Message;
  end;
  if TypeName = '' then
    TypeName := Name;
  for I := 0 to ChildCount - 1 do
    if Children[I] is Band then
    begin
      B := TAbstractWebBand(Children[I]);
      K := BandKindOfName(B.Name);
      Bands[K] := B;
      B.Kind := K;
      MarkBinding(B, B);
      B.BuildDistanceVectors;
    end;
  PrepareStyleLookup;
  AfterTemplateLoaded;
  FreezeStrings;
end;

procedure TWebDocument.LoadFromTemplate(Template: TWebDocument; Request: TStrings);
var
  Chain: TStrings;
begin
  CopyFrom(Template);
  AfterLoad;
  TakeRequestValues(Request);
  if InstanceName = '' then
    InstanceName := Name;
  if Assigned(DocumentLocalizeHook) then
    DocumentLocalizeHook(Self);
  RegisterBands;
  Chain := FSubDocumentChain;
  if Chain = nil then
  begin
    FSubDocumentChain := TStringList.Create;
    FSubDocumentChain.Add(LowerCase(DocumentName));
  end;
  try
    MakeSubDocuments(Self);
  finally
    if Chain = nil then
      FreeAndNil(FSubDocumentChain);
  end;
  InitializeControls;
end;

procedure TWebDocument.MakeSubDocuments(Control: TWebControl);
var
  I: Integer;
  C: TWebControl;
  SubName: string;
  Template: TWebDocument;
  Sub: TWebDocument;
begin
  for I := 0 to Control.ChildCount - 1 do
  begin
    C := Control.Children[I];
    if C is TWebSubDocument then
    begin
      SubName := TWebSubDocument(C).GetSubDocumentName;
      if SubName <> '' then
      begin
        if (FSubDocumentChain.IndexOf(LowerCase(SubName)) >= 0) or SameText(SubName, DocumentName) or
          SameText(SubName, Name) then
          raise ERenderError.CreateFmt(SSubDocumentCycle, [SubName]);
        Template := nil;
        if Assigned(DocumentTemplateResolver) then
          Template := DocumentTemplateResolver(SubName);
        if Template = nil then
        begin
          { Rendered for the environment, which hands over one form: the
            sub-form stays empty and the browser fills it when it runs. }
          if DesignTimeMode then
          begin
            MakeSubDocuments(C);
            Continue;
          end;
          raise ERenderError.CreateFmt(SSubDocumentMissing, [SubName]);
        end;
        Sub := TWebDocumentClass(Template.ClassType).CreateDocument(SubName, Template.TemplateFile,
          FCapabilities.CommaText);
        TWebSubDocument(C).SubDocument := Sub;
        Sub.HostControl := TWebSubDocument(C);
        Sub.FSubDocumentChain := FSubDocumentChain;
        FSubDocumentChain.Add(LowerCase(SubName));
        try
          Sub.LoadFromTemplate(Template, nil);
        finally
          FSubDocumentChain.Delete(FSubDocumentChain.Count - 1);
          Sub.FSubDocumentChain := nil;
        end;
      end;
    end;
    MakeSubDocuments(C);
  end;
end;

procedure TWebDocument.GetFilterColumns(Columns: TStrings);
begin
  if Assigned(DocumentColumnsHook) then
    DocumentColumnsHook(Self, Columns);
end;

procedure TWebDocument.TakeRequestValues(Request: TStrings);

  function Value(const Key: string; out Text: string): Boolean;
  begin
    Text := '';
    if (Request <> nil) and (Request.IndexOfName(Key) >= 0) then
    begin
      Text := Request.Values[Key];
      Exit(True);
    end;
    Text := FParameters.Values[Key];
    Result := Text <> '';
  end;

var
  Text, SQL: string;
  Columns: TStringList;
  N: Integer;
begin
  if Value('SQLFilter', Text) then
  begin
    Columns := TStringList.Create;
    try
      GetFilterColumns(Columns);
      FFilterParameters.Clear;
      if CheckSQLFilter(Text, Columns, '"', '"', SQL, FFilterParameters) then
        FSQLFilter := SQL;
    finally
      Columns.Free;
    end;
  end;
  if Value('StartingOffset', Text) then
    StartingOffset := StrToIntDef(Trim(Text), 0);
  if Value('PageSize', Text) then
  begin
    { A request never asks for more rows than the limit: a page size that
      is not a number, or -1 (every row), is the limit too. }
    N := StrToIntDef(Trim(Text), -1);
    if (N <= 0) or (N > DocumentPageSizeLimit) then
      N := DocumentPageSizeLimit;
    FPageSize := N;
  end;
  if (Request <> nil) and (Request.IndexOfName('ins') >= 0) then
    InstanceName := Request.Values['ins'];
  if Request = nil then
    Exit;
  if Request.IndexOfName('tzo') >= 0 then
    TimeZoneOffset := StrToIntDef(Trim(Request.Values['tzo']), 0);
  if Request.IndexOfName('thm') >= 0 then
    ThemeName := Request.Values['thm'];
  if Request.IndexOfName('lng') >= 0 then
    Language := Request.Values['lng'];
  if Request.IndexOfName('loc') >= 0 then
    LocaleName := Request.Values['loc'];
  CollapseBands := SameText(Trim(Request.Values['CE']), 'True');
end;

function TWebDocument.GetLevelSQL(Level: Integer): string;
begin
  Result := '';
  if Assigned(DocumentLevelSQLHook) then
    Result := DocumentLevelSQLHook(Self, Level);
end;

procedure TWebDocument.BeforeOpenLevel(Level: Integer);
begin
end;

function TWebDocument.NeedsExactCount: Boolean;
begin
  Result := FPageSize = -1;
end;

function TWebDocument.CountRecords: Integer;
var
  I: Integer;
begin
  if MainRows = nil then
    Exit(StartingOffset + FPageSize + 1);
  try
    if NeedsExactCount then
      Exit(MainRows.RecordCount);
    MainRows.First;
    for I := 1 to StartingOffset do
      if not MainRows.Eof then
        MainRows.Next;
    I := StartingOffset;
    while not MainRows.Eof and (I <= StartingOffset + FPageSize) do
    begin
      Inc(I);
      MainRows.Next;
    end;
    Result := I;
  except
    Result := -1;
  end;
end;

procedure TWebDocument.ResolveStartingOffset(RecordCount: Integer);
begin
  if StartingOffset <> StartOfLastPage then
    Exit;
  if (RecordCount <> 0) and (FPageSize > 0) then
    StartingOffset := ((RecordCount + FPageSize - 1) div FPageSize - 1) * FPageSize
  else
    StartingOffset := 0;
end;

{ TReader }

function IsReservedAttribute(const AName: string): Boolean;
begin
  Result := Pos(':', AName) > 0;
end;

{ The published property a dotted path leads to, and the object holding it. }
function ResolvePath(Obj: TObject; const Path: string; out Owner: TObject; out Rest: string): PPropInfo;
var
  Head: string;
  P: Integer;
  Info: PPropInfo;
begin
  Result := nil;
  Owner := Obj;
  Rest := Path;
  P := Pos('.', Rest);
  while P > 0 do
  begin
    Head := Copy(Rest, 1, P - 1);
    Info := GetPropInfo(Owner, Head);
    if (Info = nil) or (Info^.PropType^.Kind <> tkClass) then
    begin
      Owner := nil;
      Exit;
    end;
    Owner := GetObjectProp(Owner, Info);
    if Owner = nil then
      Exit;
    Rest := Copy(Rest, P + 1, MaxInt);
    P := Pos('.', Rest);
  end;
  Result := GetPropInfo(Owner, Rest);
end;

{ A description names the handler of an event it stores; the generated
  code of the document connects the handler on each copy, so the reader
  leaves the event alone (a name is no value of a method property). }
function IsEventProperty(Info: PPropInfo): Boolean;
begin
  Result := Info^.PropType^.Kind = tkMethod;
end;

procedure SetPropertyText(Instance: TObject; const Path, Text: string);
var
  Owner: TObject;
  Rest: string;
  Info: PPropInfo;
begin
  Info := ResolvePath(Instance, Path, Owner, Rest);
  if (Info = nil) or (Info^.SetProc = nil) or IsEventProperty(Info) then
    Exit;
  SetPropertyFromText(Owner, Info^.Name, DecodeValueText(Text));
end;

{ Attribute values arrive with their character references as written. }
function DecodeAttributeText(const Text: string): string;
var
  I, J, Code: Integer;
  Ref: string;
begin
  if Pos('&', Text) = 0 then
    Exit(Text);
  Result := '';
  I := 1;
  while I <= Length(Text) do
  begin
    if Text[I] = '&' then
    begin
      J := I + 1;
      while (J <= Length(Text)) and (J - I < 12) and (Text[J] <> ';') do
        Inc(J);
      if (J <= Length(Text)) and (Text[J] = ';') then
      begin
        Ref := Copy(Text, I + 1, J - I - 1);
        Code := -1;
        if Ref = 'amp' then Code := Ord('&')
        else if Ref = 'lt' then Code := Ord('<')
        else if Ref = 'gt' then Code := Ord('>')
        else if Ref = 'quot' then Code := Ord('"')
        else if Ref = 'apos' then Code := Ord('''')
        else if (Length(Ref) > 2) and (Ref[1] = '#') and (Ref[2] in ['x', 'X']) then
          Code := StrToIntDef('$' + Copy(Ref, 3, MaxInt), -1)
        else if (Length(Ref) > 1) and (Ref[1] = '#') then
          Code := StrToIntDef(Copy(Ref, 2, MaxInt), -1);
        if (Code > 0) and (Code < $110000) then
        begin
          if Code < $80 then
            Result := Result + Chr(Code)
          else
            Result := Result + UTF8Encode(UnicodeString(WideChar(Code)));
          I := J + 1;
          Continue;
        end;
      end;
    end;
    Result := Result + Text[I];
    Inc(I);
  end;
end;

procedure TReader.ReadObject(Instance: TObject; Element: TXMLElement);
var
  I: Integer;
  A: TXMLAttribute;
  Child: TXMLElement;
begin
  for I := 0 to Element.AttributeCount - 1 do
  begin
    A := Element.GetAttributeByIndex(I);
    if not IsReservedAttribute(A.Name) then
      SetPropertyText(Instance, A.Name, DecodeAttributeText(A.Value));
  end;
  for I := 0 to Element.ChildCount - 1 do
  begin
    Child := Element.GetChild(I);
    if (Child is TXMLCDataSection) or (Child is TXmlCommentSection) then
      Continue;
    if Child.FindAttribute('brn:class') = nil then
      ReadPropertyElement(Instance, Child);
  end;
end;

procedure TReader.ReadPropertyElement(Instance: TObject; Element: TXMLElement);
var
  Owner, Value: TObject;
  Rest, Kind: string;
  Info: PPropInfo;
  I, J, Bits: Integer;
  Item: TCollectionItem;
  Child: TXMLElement;
  A: TXMLAttribute;
  EnumType: PTypeInfo;
begin
  Info := ResolvePath(Instance, Element.Name, Owner, Rest);
  Kind := LowerCase(Element.GetAttribute('brn:type'));
  if Info = nil then
  begin
    if (Owner is TStrings) and (SameText(Rest, 'Strings') or SameText(Rest, 'Widestrings')) then
      for I := 0 to Element.ChildCount - 1 do
        TStrings(Owner).Add(DecodeValueText(Element.GetChild(I).Text));
    Exit;
  end;
  if Kind = 'collection' then
  begin
    if Info^.PropType^.Kind <> tkClass then
      Exit;
    Value := GetObjectProp(Owner, Info);
    if not (Value is TCollection) then
      Exit;
    for I := 0 to Element.ChildCount - 1 do
    begin
      Child := Element.GetChild(I);
      Item := TCollection(Value).Add;
      for J := 0 to Child.AttributeCount - 1 do
      begin
        A := Child.GetAttributeByIndex(J);
        if not IsReservedAttribute(A.Name) then
          SetPropertyText(Item, A.Name, DecodeAttributeText(A.Value));
      end;
      for J := 0 to Child.ChildCount - 1 do
        ReadPropertyElement(Item, Child.GetChild(J));
    end;
  end
  else if Kind = 'list' then
  begin
    if Info^.PropType^.Kind <> tkClass then
      Exit;
    Value := GetObjectProp(Owner, Info);
    if Value is TStrings then
      for I := 0 to Element.ChildCount - 1 do
        TStrings(Value).Add(DecodeValueText(Element.GetChild(I).Text));
  end
  else if Kind = 'set' then
  begin
    if Info^.PropType^.Kind <> tkSet then
      Exit;
    EnumType := GetTypeData(Info^.PropType)^.CompType;
    Bits := 0;
    for I := 0 to Element.ChildCount - 1 do
    begin
      J := GetEnumValue(EnumType, DecodeValueText(Element.GetChild(I).Name));
      if (J >= 0) and (J < 32) then
        Bits := Bits or (1 shl J);
    end;
    SetOrdProp(Owner, Info, Bits);
  end
  else if (Kind <> '') or (Copy(Element.Text, 1, 1) <> '{') then
  begin
    if (Info^.SetProc <> nil) and not IsEventProperty(Info) then
      SetPropertyFromText(Owner, Info^.Name, DecodeValueText(Element.Text));
  end;
end;

{ TControlReader }

constructor TControlReader.Create(ADocument: TWebDocument);
begin
  inherited Create;
  FDocument := ADocument;
end;

procedure TControlReader.ReadObject(Instance: TObject; Element: TXMLElement);
var
  I: Integer;
  Child: TXMLElement;
  ClassText: string;
  C: TWebControl;
begin
  inherited ReadObject(Instance, Element);
  if Instance is TWebControl then
    TWebControl(Instance).Name := DecodeAttributeText(Element.GetAttribute('brn:name'));
  for I := 0 to Element.ChildCount - 1 do
  begin
    Child := Element.GetChild(I);
    if Child.FindAttribute('brn:class') = nil then
      Continue;
    ClassText := DecodeAttributeText(Child.GetAttribute('brn:class'));
    if Pos('ImageEffect', ClassText) > 0 then
    begin
      if Instance is TWebControl then
        inherited ReadObject(TWebControl(Instance).ControlBackground, Child);
      Continue;
    end;
    C := ControlFactory.CreateControl(ClassText);
    { A control written as a script has no class of its own here: the
      framework's CustomControl when the program has it. }
    if (C = nil) and (Child.GetAttribute('IsCustomControl') <> '') then
      C := ControlFactory.CreateControl('CustomControl');
    if (C = nil) and (Child.GetAttribute('IsCustomControl') <> '') then
      C := TWebControlContainer.Create;
    if C = nil then
      Continue;
    C.TypeName := ClassText;
    C.FParent := TWebControl(Instance);
    C.FDocument := FDocument;
    try
      ReadObject(C, Child);
    except
      { What was read so far stays in the tree. }
      C.FParent := nil;
      TWebControl(Instance).AddChild(C);
      raise;
    end;
    C.FParent := nil;
    if C.DesignTimeOnly then
      C.Free
    else
    begin
      TWebControl(Instance).AddChild(C);
      C.Loaded;
    end;
  end;
end;

{ TWebControlFactory }

constructor TWebControlFactory.Create;
begin
  inherited Create;
  FList := TFPObjectList.Create(True);
end;

destructor TWebControlFactory.Destroy;
begin
  FList.Free;
  inherited Destroy;
end;

procedure TWebControlFactory.RegisterClass(AClass: TWebControlClass; Usage: Byte);
var
  Info: TWebControlInfo;
  I: Integer;
begin
  { A later class of the same name takes the earlier one's place. }
  for I := 0 to FList.Count - 1 do
  begin
    Info := TWebControlInfo(FList[I]);
    if (Info.ControlClass <> nil) and SameText(Info.ControlClass.ClassName, AClass.ClassName) then
    begin
      Info.ControlClass := AClass;
      Info.Usage := Usage;
      Exit;
    end;
  end;
  Info := TWebControlInfo.Create;
  Info.ControlClass := AClass;
  Info.Usage := Usage;
  FList.Add(Info);
end;

function LegacyClassName(const AName: string): string;
const
  Legacy: array[0..12, 0..1] of string = (
    ('TWebPageControl', 'TabControl'), ('TWebRadioButton', 'OptionButton'),
    ('TWebService', 'WebService'), ('TWebHyperLink', 'TextLabel'), ('HyperLink', 'TextLabel'),
    ('TWebLabel', 'TextLabel'), ('TWebPanel', 'Container'), ('Panel', 'Container'),
    ('TWebEdit', 'TextEdit'), ('Edit', 'TextEdit'), ('TWebMemo', 'TextEdit'), ('Memo', 'TextEdit'),
    ('TFlash', 'Flash'));
var
  I: Integer;
begin
  for I := 0 to High(Legacy) do
    if SameText(Legacy[I, 0], AName) then
      Exit(Legacy[I, 1]);
  Result := AName;
end;

procedure TWebControlFactory.RegisterWebControl(AClass: TWebControlClass; Contexts: TControlContexts);
var
  Usage: Byte;
  Context: TControlContext;
begin
  Usage := 0;
  for Context in Contexts do
    Usage := Usage or (1 shl Ord(Context));
  RegisterClass(AClass, Usage);
end;

function TWebControlFactory.FindClass(const AName: string): TWebControlInfo;
var
  N, ClassName_: string;
  I: Integer;
  Info: TWebControlInfo;
begin
  N := LegacyClassName(AName);
  for I := 0 to FList.Count - 1 do
  begin
    Info := TWebControlInfo(FList[I]);
    if Info.ControlClass = nil then
      Continue;
    ClassName_ := Info.ControlClass.ClassName;
    if SameText(ClassName_, N) or SameText('TWeb' + ClassName_, N) then
      Exit(Info);
  end;
  Result := nil;
end;

function TWebControlFactory.CreateControl(const AName: string): TWebControl;
var
  Info: TWebControlInfo;
begin
  Info := FindClass(AName);
  if Info = nil then
    Exit(nil);
  if Info.ControlClass = nil then
    Result := TWebControl.Create
  else
    Result := Info.ControlClass.Create;
end;

function ControlFactory: TWebControlFactory;
begin
  if GFactory = nil then
    GFactory := TWebControlFactory.Create;
  Result := GFactory;
end;

function WebControlFactory: TWebControlFactory;
begin
  Result := ControlFactory;
end;

function ParseDescription(const XMLText: string): TXMLDocument;
begin
  if Length(XMLText) > MaxDescriptionBytes then
    raise ERenderError.CreateFmt(SDescriptionTooLarge, [Length(XMLText), MaxDescriptionBytes]);
  Result := TXMLDocument.Create('brn:object');
  try
    Result.LoadFromText(XMLText);
  except
    Result.Free;
    raise;
  end;
end;

procedure ReadControlDescription(Control: TWebControl; Document: TWebDocument; const XMLText: string);
var
  Doc: TXMLDocument;
  Reader: TControlReader;
begin
  Doc := ParseDescription(XMLText);
  Reader := TControlReader.Create(Document);
  try
    Reader.ReadObject(Control, Doc);
  finally
    Reader.Free;
    Doc.Free;
  end;
end;

procedure ReadObjectDescription(Instance: TObject; const XMLText: string);
var
  Doc: TXMLDocument;
  Reader: TReader;
begin
  Doc := ParseDescription(XMLText);
  Reader := TReader.Create;
  try
    Reader.ReadObject(Instance, Doc);
  finally
    Reader.Free;
    Doc.Free;
  end;
end;

initialization
  GBundles := TStringList.Create;
  GBundles.OwnsObjects := True;
  GBundles.CaseSensitive := False;
  GBundleLock := TCriticalSection.Create;
  CheckFreezing;
  DefaultFont := TFont.Create;
  DefaultFont.Name := '';
  ControlFactory.RegisterClass(SubReport, 2);
  ControlFactory.RegisterClass(Band, 0);
  ControlFactory.RegisterClass(TBRContainer, 0);

finalization
  FreeAndNil(GBundles);
  FreeAndNil(GBundleLock);
  FreeAndNil(GFactory);
  FreeAndNil(DefaultFont);

end.
