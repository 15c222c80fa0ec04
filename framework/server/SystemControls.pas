{ The web controls that forms, reports, pages and widgets are made of: the
  control base, containers, sub-documents, bands, the document and the
  factory that registers control classes.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemControls; ['External=rtcontrols'];

interface

uses
  SystemClasses;

type
  TControlContext = (ccForm, ccPage, ccReport, ccWidget); ['External=rtcontrols'];
  TControlContexts = set of TControlContext; ['External=rtcontrols'];

  { A band's slot in its document's band table; group level L has its
    header at btGroupHeader<L> and its footer at btGroupFooter<L>. }
  TBandType = (btDocumentHeader, btPageHeader,
    btGroupHeader9, btGroupHeader8, btGroupHeader7, btGroupHeader6, btGroupHeader5,
    btGroupHeader4, btGroupHeader3, btGroupHeader2, btGroupHeader1, btGroupHeader0,
    btDetail, btDetailEditable,
    btGroupFooter0, btGroupFooter1, btGroupFooter2, btGroupFooter3, btGroupFooter4,
    btGroupFooter5, btGroupFooter6, btGroupFooter7, btGroupFooter8, btGroupFooter9,
    btPageFooter, btDocumentFooter); ['External=rtcontrols'];
  TGroupKeepTogether = (gktNone, gktWholeGroup, gktHearWithFirstBand); ['External=rtcontrols'];
  TPageViewMode = (vmSingle, vmContinuous, vmContinuousEditable); ['External=rtcontrols'];
  TDocumentColumnLayout = (clDownThenAcross, clAcrossThenDown); ['External=rtcontrols'];
  TContentLayout = (clHorizontal, clHorizontalFixed, clVertical, clVerticalFixed, clFlow); ['External=rtcontrols'];
  TBandPageBreak = (pbNone, pbBefore, pbAfter, pbBeforeAndAfter); ['External=rtcontrols'];
  TNewRowColumnType = (rcNone, rcBefore, rcAfter, rcBeforeAndAfter); ['External=rtcontrols'];
  THorizontalPlacement = (hpNone, hpCentre, hpLeftJustify, hpRightJustify, hpJustify, hpRelative); ['External=rtcontrols'];
  TVerticalPlacement = (vpNone, vpCentre, vpTopJustify, vpBottomJustify, vpJustify, vpRelative); ['External=rtcontrols'];

  TWebCanvas = class(TObject)
  end; ['External=rtcontrols'];

  THTMLCanvas = class(TWebCanvas)
  public
    procedure WriteString(const Text: String);
    procedure WritelnString(const Text: String);
    function Text: String;
  end; ['External=rtcontrols'];

  TBeforePrintEvent = procedure(Sender: TObject; Canvas: TWebCanvas; var Print: Boolean) of object; ['External=rtcontrols'];
  TAfterPrintEvent = procedure(Sender: TObject; Canvas: TWebCanvas) of object; ['External=rtcontrols'];
  TPrintStyleEvent = procedure(Sender: TObject; var Style: String) of object; ['External=rtcontrols'];
  TDocumentEvent = procedure(Sender: TObject) of object; ['External=rtcontrols'];
  TDocumentProceedEvent = procedure(Sender: TObject; var Proceed: Boolean) of object; ['External=rtcontrols'];
  TDocumentEndOfDataEvent = procedure(Sender: TObject; var EndOfData: Boolean) of object; ['External=rtcontrols'];

  TWebDocument = class;

  TWebControl = class(TPersistent)
  private
    FName: String;
    FParent: TWebControl;
    FDocument: TWebDocument;
    FOnBeforePrint: TBeforePrintEvent;
    FOnAfterPrint: TAfterPrintEvent;
    FOnPrintStyle: TPrintStyleEvent;
    FOnClick: TNotifyEvent;
    function GetChild(Index: Integer): TWebControl;
  public
    Caption: String;
    Color: Integer;
    Visible: Boolean;
    Enabled: Boolean;
    ReadOnly: Boolean;
    Left: Integer;
    Top: Integer;
    Width: Integer;
    Height: Integer;
    Hint: String;
    DataField: String;
    Format: String;
    Tag: String;
    Hyperlink: String;
    HorizontalPlacement: THorizontalPlacement;
    VerticalPlacement: TVerticalPlacement;
    Value: Variant;
    InstanceName: String;
    constructor Create; virtual;
    function ChildCount: Integer;
    function FindControl(const AName: String): TWebControl; virtual;
    function GetDisplayText: String; virtual;
    procedure SetDisplayText(const Value: String); virtual;
    procedure AfterLoad; virtual;
    procedure CopyFrom(Template: TWebControl); virtual;
    procedure Render(Canvas: TWebCanvas); virtual;
    procedure Show; virtual;
    procedure Hide; virtual;
    procedure InitializeParts; virtual;
    procedure InitFromTemplate(Template: TWebControl); virtual;
    function GetPartByID(const AID: String): TWebControl;
    property Name: String read FName write FName;
    property Parent: TWebControl read FParent;
    property Document: TWebDocument read FDocument;
    property Children[Index: Integer]: TWebControl read GetChild;
    property OnBeforePrint: TBeforePrintEvent read FOnBeforePrint write FOnBeforePrint;
    property OnAfterPrint: TAfterPrintEvent read FOnAfterPrint write FOnAfterPrint;
    property OnPrintStyle: TPrintStyleEvent read FOnPrintStyle write FOnPrintStyle;
    property OnClick: TNotifyEvent read FOnClick write FOnClick;
  end; ['External=rtcontrols'];
  TWebControlClass = class of TWebControl; ['External=rtcontrols'];

  TWebControlContainer = class(TWebControl)
  end; ['External=rtcontrols'];

  TBRContainer = class(TWebControlContainer)
  end; ['External=rtcontrols'];

  TWebSubDocument = class(TWebControl)
  public
    LinkChildField: String;
    LinkMasterField: String;
    SubDocument: TWebDocument;
  end; ['External=rtcontrols'];

  TAbstractWebBand = class(TWebControlContainer)
  public
    Kind: TBandType;
    GroupID: String;
    SortOrder: String;
    GroupKeepTogether: TGroupKeepTogether;
    KeepTogether: Boolean;
    RepeatBand: Boolean;
    ForceNewPage: TBandPageBreak;
    NewRowOrColumn: TNewRowColumnType;
    function IsGroupBand: Boolean;
  end; ['External=rtcontrols'];

  TWebDocument = class(TWebControlContainer)
  private
    FParameters: TStringList;
  public
    RowSpacing: Integer;
    ColumnSpacing: Integer;
    ColumnCount: Integer;
    ColumnWidth: Integer;
    ColumnHeight: Integer;
    ColumnLayout: TDocumentColumnLayout;
    ContentLayout: TContentLayout;
    DataSource: String;
    SQLFilter: String;
    PageSize: Integer;
    ViewMode: TPageViewMode;
    StartingOffset: Integer;
    DocumentName: String;
    TemplateFile: String;
    DocumentProcName: String;
    ThemeName: String;
    Language: String;
    Bands: array[TBandType] of TAbstractWebBand;
    OnBeforeExecute: TDocumentProceedEvent;
    OnAfterExecute: TDocumentEvent;
    OnCreate: TDocumentEvent;
    OnDestroy: TDocumentEvent;
    OnFirstRecord: TDocumentEndOfDataEvent;
    OnNextRecord: TDocumentEndOfDataEvent;
    function CountRecords: Integer; virtual;
    function GetControlByName(const AName: String): TWebControl;
    function IsMultiColumn: Boolean; virtual;
    function HasScriptSupport: Boolean;
    procedure InitializeControls; virtual;
    procedure InitDefaults; virtual;
    procedure AfterTemplateLoaded; virtual;
    procedure BandRegistered(ABand: TAbstractWebBand); virtual;
    procedure SetupDefaultParameters; virtual;
    procedure SetGroupingInfo(Band: TAbstractWebBand); virtual;
    procedure RecalculateExpressions(BandType: TBandType); virtual;
    function GetParameterValueByName(const AName: String): String; virtual;
    property Parameters: TStringList read FParameters;
    property DefaultParameters: TStringList read FParameters;
  end; ['External=rtcontrols'];
  TWebDocumentClass = class of TWebDocument; ['External=rtcontrols'];

  TWebControlFactory = class(TObject)
  public
    procedure RegisterWebControl(AClass: TWebControlClass; Contexts: TControlContexts);
  end; ['External=rtcontrols'];

function WebControlFactory: TWebControlFactory; ['External=rtcontrols'];

implementation

end.
