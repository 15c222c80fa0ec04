{ The standard control classes the control factory knows by name: buttons,
  check boxes and option buttons, labels, edits, lists and combo boxes, the
  calendar, containers, tabs, drop-downs, sub-forms, the repeater, the
  uploader, images and movies. Registered when the unit starts.

  Every text that may come from the database (label text, values, list
  items, hints, addresses) is escaped as it is written; an address with a
  script scheme is never written as a link. }
unit rtcontrolsstd;

{$mode objfpc}{$H+}{$M+}
{ On the path of every served page: compiled optimised. }
{$OPTIMIZATION ON}

interface

uses
  Classes, SysUtils, Contnrs, rtsupport, rtlocale, rtcontrols;

const
  { Field kinds of bound values that change how a label links. }
  FieldKindHyperLink = 14;
  FieldKindBlobFirst = 18;
  FieldKindBlobLast = 24;

type
  TComboStyle = (csDropDown, csDropDownList);
  TDateTimeMode = (eTimeStamp, eDate, eTime);
  TCharCase = (ccNoChange, ccLowerCase, ccUpperCase);
  TStretchMode = (smFitX, smFitY, smFitXY);
  TFlashQuality = (fmBest, fmHigh, fmAutoHigh, fmMedium, fmAutoLow, fmLow);
  TFlashScale = (fsShowAll, fsNoBorder, fsExactFit);
  TFlashMode = (fwWindow, fwOpaque, fwTransparent);

  ComboBox = class;

  { The catalog kind of a bound control's field, -1 when unknown. }
  TFieldKindHook = function(Control: TWebControl): Integer;
  { The blob address of a bound control's field, empty when none. }
  TBlobAddressHook = function(Control: TWebControl): string;
  { Fills a combo box's lookup lists from its data source: values and texts
    (each text's object the index of its value), at most MaxRecords values
    when that is 0 or more. May raise: what was added stays. }
  TComboLookupHook = procedure(Combo: ComboBox; Values, Texts: TStrings; MaxRecords: Integer);
  { The locale a document names, nil when none. }
  TLocaleResolver = function(const Name: string): TLocaleInfo;
  { The height in micrometres of a control's text at a width on the canvas
    its document is drawn on; False when that canvas measures no text. }
  TTextMeasureHook = function(Control: TWebControl; const Text: string; Width: Integer; Wrap: Boolean;
    out Height: Integer): Boolean;
  { The fields of the document's current main row as name=value lines, in
    order; a blob address marked by a value starting with #1 (written as it
    is, the others percent-encoded). }
  TRecordFieldsHook = procedure(Document: TWebDocument; Fields: TStrings);

  { The band class of forms and reports: collapses on request and builds the
    navigation bar from its settings text. }
  Band = class(rtcontrols.Band)
  private
    FNavigationBar: string;
    FNavigationContainer: TWebControl;
  public
    BlankRecord: Boolean;
    constructor Create; override;
    function Collapsed: Boolean;
    function GetEffectiveHeight: Integer; override;
    procedure WritePositionCss(B: TTextBuffer); override;
    procedure WriteLeftTopCss(B: TTextBuffer); override;
    procedure WriteSizeCss(B: TTextBuffer); override;
    procedure CopyFrom(Template: TWebControl); override;
    procedure AfterLoad; override;
    function WriteHtml(Canvas: THTMLCanvas; Closing: Boolean): Boolean; override;
    function KeepsStyle: Boolean; override;
    { The hidden fields of the current record (editable continuous forms
      rendered with a script language). }
    procedure WriteRecordFields(Canvas: THTMLCanvas);
    { The inner division of a band laid out in a horizontal flow. }
    procedure WriteFlowOpening(Canvas: THTMLCanvas);
    property NavigationContainer: TWebControl read FNavigationContainer;
  published
    property NavigationBar: string read FNavigationBar write FNavigationBar;
  end;

  SubReport = rtcontrols.SubReport;

  Button = class(TWebControl)
  private
    FDefault: Boolean;
  public
    constructor Create; override;
    procedure AfterLoad; override;
    function GetDefaultAlignment: TAlignment; override;
    procedure CopyFrom(Template: TWebControl); override;
    procedure WritePaddingPositionCss(B: TTextBuffer); override;
    procedure WritePaddingSizeCss(B: TTextBuffer); override;
    procedure WriteContent(Canvas: THTMLCanvas); override;
  published
    property Default: Boolean read FDefault write FDefault;
  end;

  { A button inside an editor, drop-down or menu: disabled with its holder. }
  ButtonPart = class(Button)
  public
    function GetDisabledAttribute: string; override;
  end;

  TWebBooleanCtrl = class(TWebControl)
  private
    FChecked: Boolean;
    function GetChecked: Boolean;
  protected
    procedure WriteBox(Canvas: THTMLCanvas; const TrAttr, TdStart, Suffix, Extra: string);
  public
    constructor Create; override;
    procedure CopyFrom(Template: TWebControl); override;
    procedure WriteOverflowCss(B: TTextBuffer); override;
  published
    property Checked: Boolean read GetChecked write FChecked;
  end;

  CheckBox = class(TWebBooleanCtrl)
  public
    function WriteHtml(Canvas: THTMLCanvas; Closing: Boolean): Boolean; override;
  end;

  OptionButton = class(TWebBooleanCtrl)
  public
    function GroupName: string;
    function WriteHtml(Canvas: THTMLCanvas; Closing: Boolean): Boolean; override;
  end;

  TextLabel = class(TWebControl)
  private
    FAutoSize: Boolean;
    FRichTextFormat: string;
    { The caption as HTML, made from its rich text format by AfterLoad. }
    FCaptionHtml: string;
    FHasCaptionHtml: Boolean;
    { The field kind of DataField, asked once per copy: a continuous form
      writes the same copy for every row. }
    FKindField: string;
    FKind: Integer;
    FKindKnown: Boolean;
    function BoundKind: Integer;
  public
    RawValue: Boolean;
    constructor Create; override;
    { With CanGrow Yes or CanShrink, in a report or a document without
      script support: the height of the shown text when that is greater
      (CanGrow Yes) or smaller (CanShrink). }
    function GetEffectiveHeight: Integer; override;
    { Unless RawValue is set, a caption with a rich text format becomes
      HTML with the label's font and alignment as its defaults. }
    procedure AfterLoad; override;
    function IsAutoSized: Boolean; override;
    procedure WriteStyleText(B: TTextBuffer); override;
    procedure WriteSizeCss(B: TTextBuffer); override;
    { True for the label classes of this unit, whose style writers read
      nothing else; a class derived elsewhere keeps no style. }
    function KeepsStyle: Boolean; override;
    procedure CopyFrom(Template: TWebControl); override;
    { The address and text of the link, and whether the link is plain. }
    function GetLink(out Address, Text: string; out Plain: Boolean): Boolean;
    { Writes the opening of the link, if any, and gives the shown text. }
    function WriteLinkOpening(Canvas: THTMLCanvas; out Text: string): Boolean;
    { The link, the division and its text of a label that may link. }
    procedure WriteLinkedHtml(Canvas: THTMLCanvas);
    procedure WriteDisplayText(B: TTextBuffer);
    { The division with its text: Text when MayLink, else the display text. }
    procedure WriteDivision(Canvas: THTMLCanvas; MayLink: Boolean; const Text: string);
    procedure WriteFormatInput(Canvas: THTMLCanvas);
    function WriteHtml(Canvas: THTMLCanvas; Closing: Boolean): Boolean; override;
    { The shown text, escaped, as a line of its own. }
    procedure WriteContent(Canvas: THTMLCanvas); override;
  published
    property AutoSize: Boolean read FAutoSize write FAutoSize;
    property RichTextFormat: string read FRichTextFormat write FRichTextFormat;
  end;

  TextEdit = class(TWebControl)
  private
    FText: string;
    FRichTextFormat: string;
    FIsPassword, FMultiLine: Boolean;
    FMaxLength: Integer;
    FMask: string;
    FCharCase: TCharCase;
    FEmptyChar, FMaskEmptyChar: string;
  public
    constructor Create; override;
    { Grows or shrinks with its text as a label does, in a report only. }
    function GetEffectiveHeight: Integer; override;
    procedure CopyFrom(Template: TWebControl); override;
    procedure WritePaddingSizeCss(B: TTextBuffer); override;
    procedure WriteBackgroundColorCss(B: TTextBuffer); override;
    procedure WriteContent(Canvas: THTMLCanvas); override;
  published
    property Text: string read FText write FText;
    property RichTextFormat: string read FRichTextFormat write FRichTextFormat;
    property IsPassword: Boolean read FIsPassword write FIsPassword;
    property MultiLine: Boolean read FMultiLine write FMultiLine;
    property MaxLength: Integer read FMaxLength write FMaxLength;
    property Mask: string read FMask write FMask;
    property CharCase: TCharCase read FCharCase write FCharCase;
    property EmptyChar: string read FEmptyChar write FEmptyChar;
    property MaskEmptyChar: string read FMaskEmptyChar write FMaskEmptyChar;
  end;

  MaskEdit = class(TextEdit);

  { The editor inside a combined control: disabled with its holder. }
  TextEditPart = class(TextEdit)
  public
    constructor Create; override;
    function GetDisabledAttribute: string; override;
  end;

  FileEdit = class(TextEdit)
  public
    constructor Create; override;
  end;

  ListBox = class(TWebControl)
  private
    FItems: TStringList;
    FSorted: Boolean;
    procedure SetSorted(Value: Boolean);
    procedure SetItems(Value: TStringList);
  public
    constructor Create; override;
    destructor Destroy; override;
    procedure CopyFrom(Template: TWebControl); override;
    procedure WriteStyleText(B: TTextBuffer); override;
    procedure WriteExtraAttributes(B: TTextBuffer); override;
    function GetItemText(Index: Integer): string; virtual;
    function GetItemValue(Index: Integer): string; virtual;
    function GetTabIndexAttribute: string; virtual;
    procedure WriteContent(Canvas: THTMLCanvas); override;
  published
    property Items: TStringList read FItems write SetItems;
    property Sorted: Boolean read FSorted write SetSorted;
  end;

  PopupListbox = class(ListBox)
  private
    FValues: TStringList;
  public
    constructor Create; override;
    destructor Destroy; override;
    function GetItemValue(Index: Integer): string; override;
    function GetTabIndexAttribute: string; override;
    procedure WriteContent(Canvas: THTMLCanvas); override;
  end;

  ButtonEditor = class(TWebControlContainer)
  public
    constructor Create; override;
  end;

  ComboBox = class(ButtonEditor)
  private
    FLookupTextField, FLookupDataField, FLookupDataSource: string;
    FLookupMaxRecords: Integer;
    FStyle: TComboStyle;
    FItems: TStringList;
    FLookupTexts, FLookupValues: TStringList;
    function GetItems: TStringList;
    procedure SetItems(Value: TStringList);
    procedure LoadLookup;
  protected
    function GetCaption: string; override;
  public
    constructor Create; override;
    destructor Destroy; override;
    procedure CopyFrom(Template: TWebControl); override;
    procedure AfterLoad; override;
    procedure WriteExtraAttributes(B: TTextBuffer); override;
    function LookupTexts: TStringList;
    function LookupValues: TStringList;
  published
    property LookupTextField: string read FLookupTextField write FLookupTextField;
    property LookupDataField: string read FLookupDataField write FLookupDataField;
    property LookupDataSource: string read FLookupDataSource write FLookupDataSource;
    property LookupMaxRecords: Integer read FLookupMaxRecords write FLookupMaxRecords;
    property Items: TStringList read GetItems write SetItems;
    property Style: TComboStyle read FStyle write FStyle;
  end;

  DateTimeEdit = class(ButtonEditor)
  private
    FMode: TDateTimeMode;
  public
    constructor Create; override;
    procedure CopyFrom(Template: TWebControl); override;
    { A bound editor's value formatted by its Format (the names "dfLong",
      "dfMedium", "dfShort" and "dfShortMMDDYYYY" or a pattern), its Mode
      and the document's locale. }
    function GetDisplayText: string; override;
  published
    property Mode: TDateTimeMode read FMode write FMode;
  end;

  { A background made of image slices: four corners, four edges (each with
    a main piece, a start piece, an end piece and an inner strip) and the
    centre, by their slice names A1..E5. }
  ContainerBackground = class(TWebControlBackground)
  public
    function Slice(const AName: string): TBackgroundObject;
    { The pieces as one text, empty without named slices and a base slice. }
    function SlicesHtml: string;
    procedure WriteImages(Canvas: TWebCanvas); override;
  end;

  { A panel: shows the images of its background. }
  Container = class(TWebControlContainer)
  public
    constructor Create; override;
    function CreateBackground: TWebControlBackground; override;
  end;

  TCustomControl = class(Container);

  Calendar = class(Container)
  public
    constructor Create; override;
    procedure WriteContent(Canvas: THTMLCanvas); override;
  end;

  PopupCalendar = class(Calendar);

  CalendarHeader = class(Container)
  public
    constructor Create; override;
    procedure WriteContent(Canvas: THTMLCanvas); override;
  end;

  CalendarDayNames = class(Container)
  public
    constructor Create; override;
    procedure WriteContent(Canvas: THTMLCanvas); override;
  end;

  CalendarDayToday = class(Container)
  public
    constructor Create; override;
    procedure WriteContent(Canvas: THTMLCanvas); override;
  end;

  TabControl = class(TWebControlContainer)
  private
    FActivePage: string;
    FHideTabs: Boolean;
    FTabHeight: Integer;
  public
    constructor Create; override;
    procedure AfterLoad; override;
    procedure CopyFrom(Template: TWebControl); override;
    function GetInnerWidth: Integer; override;
    function GetInnerHeight: Integer; override;
  published
    property ActivePage: string read FActivePage write FActivePage;
    property HideTabs: Boolean read FHideTabs write FHideTabs;
    property TabHeight: Integer read FTabHeight write FTabHeight;
  end;

  TabSheet = class(TWebControlContainer)
  public
    constructor Create; override;
    procedure AfterLoad; override;
    procedure WriteZIndexCss(B: TTextBuffer); override;
  end;

  TabButton = class(Button)
  public
    procedure AfterLoad; override;
    procedure WriteZIndexCss(B: TTextBuffer); override;
    procedure WritePaddingPositionCss(B: TTextBuffer); override;
    procedure WritePaddingSizeCss(B: TTextBuffer); override;
  end;

  DropDown = class(Container)
  protected
    function GetCaption: string; override;
    procedure SetCaption(const Value: string); override;
  end;

  PopupContainer = class(DropDown);
  SubMenu = class(DropDown);
  Menu = class(SubMenu);
  { The background of a drop container's dropped part: its rectangle
    reaches over the control's border on each bordered side. }
  TDropContainerBackground = class(ContainerBackground)
  public
    function GetImagePositionStyle(Obj: TBackgroundObject): string; override;
  end;

  { A container with a second background, shown behind what drops down:
    the images of its background's name with "__Drop" before the
    extension. }
  DropContainer = class(Container)
  private
    FDropBackground: TDropContainerBackground;
  public
    constructor Create; override;
    destructor Destroy; override;
    procedure Loaded; override;
    procedure CopyFrom(Template: TWebControl); override;
    procedure WriteOverflowCss(B: TTextBuffer); override;
    procedure WriteBackground(Canvas: THTMLCanvas); override;
    property DropBackground: TDropContainerBackground read FDropBackground;
  end;

  SubMenuBar = class(DropContainer);
  MenuBar = class(SubMenuBar);
  Widget = class(Container);
  { The root container of a widget's design, holding its other parts. }
  TWidgetDesigner = class(Container);
  PopupHeader = class(Container);
  PopupWindow = class(Container);
  PopupWindowContainer = class(Container);
  ProgressBar = class(Container);

  ProgressBarProgress = class(Container)
  public
    constructor Create; override;
  end;

  ListBoxItem = class(Button);
  PopupButton = class(Button);
  MenuItem = class(Button);
  FileSelectButton = class(Button);
  FileSubmitButton = class(Button);
  CalendarDayThisMonth = class(Button);
  CalendarDayOtherMonth = class(Button);
  CalendarPrevYear = class(Button);
  CalendarNextYear = class(Button);
  CalendarPrevMonth = class(Button);
  CalendarNextMonth = class(Button);
  DateTimeInplaceButton = class(ButtonPart);
  ComboInplaceButton = class(ButtonPart);
  DropButton = class(ButtonPart);
  SplitButton = class(ButtonPart);
  SubMenuButton = class(DropButton);
  SplitMenuButton = class(SplitButton);
  { The editor of a date editor: its text is the holder's. }
  DateTimeInplaceEdit = class(TextEditPart)
  public
    function GetDisplayText: string; override;
  end;

  { The editor of a combo box: the holder's text when the holder is bound. }
  ComboInplaceEdit = class(TextEditPart)
  public
    function GetDisplayText: string; override;
  end;

  PopupLabel = class(TextLabel)
  public
    procedure WriteOverflowCss(B: TTextBuffer); override;
  end;

  ProgressBarStatusLabel = class(TextLabel);

  Rectangle = class(TWebControl)
  public
    constructor Create; override;
    procedure WriteStyleText(B: TTextBuffer); override;
  end;

  MenuSeparator = class(Rectangle);

  TPaintEvent = procedure(Sender: TWebControl; Canvas: TWebCanvas) of object;

  PaintBox = class(TWebControl)
  public
    OnPaint: TPaintEvent;
    constructor Create; override;
    procedure WriteContent(Canvas: THTMLCanvas); override;
  end;

  { Marks where a report's page ends inside its band; writes nothing. }
  PageBreak = class(TWebControl)
  public
    function WriteHtml(Canvas: THTMLCanvas; Closing: Boolean): Boolean; override;
  end;

  SubForm = class(TWebSubDocument)
  private
    FForm: string;
  public
    constructor Create; override;
    function GetSubDocumentName: string; override;
    procedure CopyFrom(Template: TWebControl); override;
  published
    property Form: string read FForm write FForm;
  end;

  Repeater = class;

  { Fills Rows with the rows of a repeater's data source (TFieldValues,
    owned by the list), its SQLFilter applied. }
  TRepeaterRowsHook = procedure(R: Repeater; Rows: TFPObjectList);

  { Repeats its content once per row of its data source, each row in a
    division of the repeater's size whose controls' ids end in "__" and the
    row number from the second row on. Without rows it writes two hidden
    divisions. }
  Repeater = class(Container)
  private
    FDataSource, FSQLFilter: string;
    FMaxRepeats: Integer;
  public
    procedure CopyFrom(Template: TWebControl); override;
    { How many of Available rows are shown. }
    function RepeatCount(Available: Integer): Integer;
    procedure Render(Canvas: TWebCanvas); override;
  published
    property DataSource: string read FDataSource write FDataSource;
    property SQLFilter: string read FSQLFilter write FSQLFilter;
    property MaxRepeats: Integer read FMaxRepeats write FMaxRepeats;
  end;

  FileUploader = class(Container)
  private
    FShowSubmitButton: Boolean;
  public
    procedure CopyFrom(Template: TWebControl); override;
    procedure WriteContent(Canvas: THTMLCanvas); override;
  published
    property ShowSubmitButton: Boolean read FShowSubmitButton write FShowSubmitButton;
  end;

  Image = class(TWebControl)
  private
    FPicture: string;
    FStretch: Boolean;
    FStretchMode: TStretchMode;
    FBundled: Boolean;
  public
    constructor Create; override;
    procedure CopyFrom(Template: TWebControl); override;
    procedure AfterLoad; override;
    function HiddenByPngRule: Boolean;
    function PictureAddress: string;
    procedure WriteSizeCss(B: TTextBuffer); override;
    procedure WriteLeftTopCss(B: TTextBuffer); override;
    procedure WriteVisibilityCss(B: TTextBuffer); override;
    procedure WriteOverflowCss(B: TTextBuffer); override;
    function WriteHtml(Canvas: THTMLCanvas; Closing: Boolean): Boolean; override;
    procedure WriteContent(Canvas: THTMLCanvas); override;
  published
    property Picture: string read FPicture write FPicture;
    property Stretch: Boolean read FStretch write FStretch;
    property StretchMode: TStretchMode read FStretchMode write FStretchMode;
    property Bundled: Boolean read FBundled write FBundled;
  end;

  { The navigation bar's picture: a part of the theme's image bundle. }
  NavImage = class(Image)
  public
    constructor Create; override;
  end;

  { Keeps the movie's object markup so that the box keeps its size and
    place; no browser here plays it, and reports draw nothing for it. }
  Flash = class(TWebControl)
  private
    FSource, FCodeBase, FPlugInPage, FClassID, FFlashVars: string;
    FQuality: TFlashQuality;
    FLiveConnect, FPlayOnLoad, FLoop, FFullMenu: Boolean;
    FScale: TFlashScale;
    FMode: TFlashMode;
  public
    constructor Create; override;
    procedure CopyFrom(Template: TWebControl); override;
    function MovieAddress: string;
    function WriteHtml(Canvas: THTMLCanvas; Closing: Boolean): Boolean; override;
  published
    property Source: string read FSource write FSource;
    property CodeBase: string read FCodeBase write FCodeBase;
    property PlugInPage: string read FPlugInPage write FPlugInPage;
    property ClassID: string read FClassID write FClassID;
    property Quality: TFlashQuality read FQuality write FQuality;
    property LiveConnect: Boolean read FLiveConnect write FLiveConnect;
    property PlayOnLoad: Boolean read FPlayOnLoad write FPlayOnLoad;
    property Loop: Boolean read FLoop write FLoop;
    property FullMenu: Boolean read FFullMenu write FFullMenu;
    property Scale: TFlashScale read FScale write FScale;
    property Mode: TFlashMode read FMode write FMode;
    property FlashVars: string read FFlashVars write FFlashVars;
  end;

  { The settings of a navigation bar, parsed from its text. }
  TNavigationSettings = record
    Visible, ParentColor, SmallImages, AutoFont: Boolean;
    Alignment: TAlignment;
    Spacing, Margin, Offset, BorderWidth: Integer;
    Color, BorderColor, FontColor: string;
    Buttons: string;
    ButtonStyle: string;
    BorderStyle: Integer;
    FontSize: Integer;
    FontName: string;
    FontStyle: TFontStyles;
  end;

  TNavigationBarBuilder = class(TObject)
  private
    FTheme: string;
  public
    Settings: TNavigationSettings;
    constructor Create(const Text, ThemeFolder: string);
    procedure Parse(const Text: string);
    function ResolveColor(const Text: string; Default: Integer): Integer;
    procedure Build(ABand: Band; Into: TWebControl);
  end;

var
  BoundFieldKind: TFieldKindHook = nil;
  BoundBlobAddress: TBlobAddressHook = nil;
  ComboLookupHook: TComboLookupHook = nil;
  RepeaterRowsHook: TRepeaterRowsHook = nil;
  RecordFieldsHook: TRecordFieldsHook = nil;
  LocaleResolver: TLocaleResolver = nil;
  { Set by the PDF drawing of the standard controls. }
  TextMeasureHook: TTextMeasureHook = nil;
  { Written to the application log; the data layer may replace it. }
  StdControlLog: procedure(const Text: string) = nil;
  { The catalog's IE6Support setting: PNG pictures hidden from that browser. }
  IE6Support: Boolean = False;

{ True for an address that starts with a scheme the run time leaves alone. }
function IsAbsoluteAddress(const Address: string): Boolean;
{ The catalog's base path before a relative address. }
function WithBasePath(const Address: string): string;

implementation

uses
  rtlog, rtcatalog, rtbackground, rthttp, rtconnectors;

const
  NavButtonNames: array[0..20, 0..1] of string = (
    ('CurrentRecord', 'Current Record'), ('RecordCount', 'Record Count'), ('FirstRecord', 'First Record'),
    ('PreviousRecord', 'Previous Record'), ('NextRecord', 'Next Record'), ('LastRecord', 'Last Record'),
    ('Separator', 'Separator'), ('Space', 'Space'), ('FirstPage', 'First Page'), ('PreviousPage', 'Previous Page'),
    ('CurrentPage', 'Current Page'), ('NextPage', 'Next Page'), ('LastPage', 'Last Page'),
    ('PageCount', 'Page Count'), ('Refresh', 'Refresh'), ('Submit', 'Submit'), ('NewRecord', 'New Record'),
    ('DeleteRecord', 'Delete Record'), ('EditRecord', 'Edit Record'), ('Cancel', 'Cancel Edit/Clear Filter'),
    ('Menu', 'Define/Apply Filter'));
  InvariantDayNames: array[0..6] of string = ('S', 'M', 'T', 'W', 'T', 'F', 'S');

procedure WriteLog(const Text: string);
begin
  if Assigned(StdControlLog) then
    StdControlLog(Text)
  else
    Log(Text);
end;

function IsAbsoluteAddress(const Address: string): Boolean;
var
  L: string;
begin
  L := LowerCase(Address);
  Result := (Pos('http://', L) = 1) or (Pos('https://', L) = 1) or (Pos('ftp://', L) = 1) or (Pos('mailto:', L) = 1);
end;

function WithBasePath(const Address: string): string;
var
  Base: string;
begin
  if IsAbsoluteAddress(Address) then
    Exit(Address);
  Base := Catalog.BasePath;
  if (Base <> '') and (Base[Length(Base)] = '/') and (Address <> '') and (Address[1] = '/') then
    Result := Base + Copy(Address, 2, MaxInt)
  else
    Result := Base + Address;
end;

function Esc(const S: string): string; inline;
begin
  Result := HtmlEscape(S);
end;

function BoolText(B: Boolean): string;
begin
  if B then
    Result := 'true'
  else
    Result := 'false';
end;

{ "padding:" with the control's padding and ";"; Zero is written for a
  control without padding, else nothing. }
procedure WritePaddingCss(B: TTextBuffer; C: TWebControl; const Zero: string);
var
  P: TBRMargins;
begin
  if C.HasPadding then
  begin
    P := C.Padding;
    if (P.Left <> 0) or (P.Top <> 0) or (P.Right <> 0) or (P.Bottom <> 0) then
    begin
      B.Add('padding:');
      if P.AllEqual then
        B.AddInt(P.Left)
      else
      begin
        B.AddInt(P.Top);
        B.Add('px ');
        B.AddInt(P.Right);
        B.Add('px ');
        B.AddInt(P.Bottom);
        B.Add('px ');
        B.AddInt(P.Left);
      end;
      B.Add('px;');
      Exit;
    end;
  end;
  if Zero <> '' then
  begin
    B.Add('padding:');
    B.Add(Zero);
    B.AddChar(';');
  end;
end;

{ The padding across and down, in pixels. }
function PaddingAcross(C: TWebControl): Integer;
begin
  if not C.HasPadding then
    Exit(0);
  Result := C.Padding.Left + C.Padding.Right;
end;

function PaddingDown(C: TWebControl): Integer;
begin
  if not C.HasPadding then
    Exit(0);
  Result := C.Padding.Top + C.Padding.Bottom;
end;

function FieldKindOf(C: TWebControl): Integer;
begin
  Result := -1;
  if C.Bound and Assigned(BoundFieldKind) then
    Result := BoundFieldKind(C);
end;

{ Whether a bound control has a field to read: a bound record-set field or
  the document's current row. }
function HasFieldValue(C: TWebControl): Boolean;
var
  Value: string;
begin
  if C.BoundField <> nil then
    Exit(True);
  Result := (C.Document <> nil) and (C.Document.MainValues <> nil) and
    C.Document.MainValues.FindValue(C.DataField, Value);
end;

function BlobAddressOf(C: TWebControl): string;
begin
  Result := '';
  if Assigned(BoundBlobAddress) then
    Result := BoundBlobAddress(C);
end;

function HolderOf(C: TWebControl): TWebControl;
begin
  Result := C.Parent;
  while (Result <> nil) and not (Result is ButtonEditor) and not (Result is DropDown) and
    not (Result is Container) do
    Result := Result.Parent;
end;

function DocLocale(D: TWebDocument): TLocaleInfo;
begin
  Result := nil;
  if (D = nil) or (D.LocaleName = '') then
    Exit;
  if Assigned(LocaleResolver) then
    Result := LocaleResolver(D.LocaleName)
  else
    Result := Catalog.FindLocale(D.LocaleName);
end;

{ Band }

constructor Band.Create;
begin
  inherited Create;
  StyleParts := (StyleParts or spOverflow or spBackgroundImages) and not spFont;
end;

function Band.Collapsed: Boolean;
begin
  Result := (Kind <> btDetail) and (Document <> nil) and Document.CollapseBands;
end;

{ Whether a label or edit below the control grows or shrinks with its text. }
function HasGrowingText(C: TWebControl): Boolean;
var
  I: Integer;
  Child: TWebControl;
begin
  for I := 0 to C.ChildCount - 1 do
  begin
    Child := C.Children[I];
    if ((Child is TextLabel) or (Child is TextEdit)) and ((Child.CanGrow = Yes) or Child.CanShrink) then
      Exit(True);
    if HasGrowingText(Child) then
      Exit(True);
  end;
  Result := False;
end;

function Band.GetEffectiveHeight: Integer;
begin
  if Collapsed then
    Exit(0);
  { In a report the text of each record sets the heights anew. }
  if (Document <> nil) and Document.IsReport and HasGrowingText(Self) then
    ResetVerticalCache;
  Result := inherited GetEffectiveHeight;
end;

{ A control's height after its text: the measured height when it is
  greater and CanGrow is Yes, or smaller and CanShrink is set. }
function TextGrownHeight(C: TWebControl; Base: Integer): Integer;
var
  Measured: Integer;
begin
  Result := Base;
  if ((C.CanGrow <> Yes) and not C.CanShrink) or not Assigned(TextMeasureHook) then
    Exit;
  if not TextMeasureHook(C, C.GetDisplayText, C.GetEffectiveWidth, C.WordWrap, Measured) then
    Exit;
  if ((Measured > Base) and (C.CanGrow = Yes)) or ((Measured < Base) and C.CanShrink) then
    Result := Measured;
end;

procedure Band.WritePositionCss(B: TTextBuffer);
begin
  B.Add('position:relative;margin:0px;padding:0px;');
end;

procedure Band.WriteLeftTopCss(B: TTextBuffer);
begin
end;

procedure Band.WriteSizeCss(B: TTextBuffer);
begin
  if (Document <> nil) and Document.IsMultiColumn and not (Kind in [btDetail, btDetailEditable]) then
  begin
    B.Add('width:');
    B.AddPx(GetInnerWidth * Document.ColumnCount);
    B.Add(';height:');
    B.AddPx(GetInnerHeight);
    B.AddChar(';');
    Exit;
  end;
  inherited WriteSizeCss(B);
end;

procedure Band.CopyFrom(Template: TWebControl);
begin
  inherited CopyFrom(Template);
  if Template is Band then
    FNavigationBar := Band(Template).FNavigationBar;
end;

procedure Band.AfterLoad;
var
  I: Integer;
  Child: TWebControl;
  Builder: TNavigationBarBuilder;
begin
  inherited AfterLoad;
  if (FNavigationBar = '') or (Document = nil) then
    Exit;
  for I := 0 to ChildCount - 1 do
  begin
    Child := Children[I];
    if not (SameText(Child.Name, '__NavigationPanel') or SameText(Child.Name, '__HNavigationPanel')) then
      Continue;
    Builder := TNavigationBarBuilder.Create(FNavigationBar, GetThemeName);
    try
      Builder.Build(Self, Child);
    finally
      Builder.Free;
    end;
    FNavigationContainer := Child;
  end;
end;

procedure Band.WriteFlowOpening(Canvas: THTMLCanvas);
begin
  if MicronsToPixels(Width) > 4095 then
    Canvas.WritelnString('<div ' + GetIdAttribute('Flow') + ' style="position:absolute;width:' +
      IntToStr(MicronsToPixels(Width)) + 'px;height:100%">')
  else
    Canvas.WritelnString('<div ' + GetIdAttribute('Flow') + ' style="position:absolute;width:4096px;height:100%">');
end;

function Band.WriteHtml(Canvas: THTMLCanvas; Closing: Boolean): Boolean;
var
  B: TTextBuffer;
  D: TWebDocument;
  Hidden, Floats, Clears: Boolean;
begin
  Result := True;
  D := Document;
  if Closing then
  begin
    if Layout = lHorzFlow then
      Canvas.WritelnString('</div>');
    Canvas.WritelnString('</div></div>');
    Exit;
  end;
  Hidden := GetEffectiveHeight = 0;
  if (D <> nil) and (Kind = btDetail) and (D.ViewMode = vmContinuousEditable) then
  begin
    if BlankRecord then
      Hidden := True
    else
      WriteRecordFields(Canvas);
  end;
  if Kind = btDetailEditable then
    Hidden := True;
  Floats := False;
  Clears := False;
  if D <> nil then
  begin
    if Kind = btDetail then
      Floats := (D.IsMultiColumn and (D.ContentLayout in [clHorizontal, clHorizontalFixed])) or
        ((D.ContentLayout = clFlow) and (D.ViewMode in [vmContinuous, vmContinuousEditable]));
    case D.ContentLayout of
      clHorizontal, clHorizontalFixed:
        Clears := (Kind <> btDetail) or (D.IsMultiColumn and (D.CurrentColumn = 1));
      clVertical, clVerticalFixed:
        Clears := D.IsMultiColumn and (Kind <> btDetail);
      clFlow:
        Clears := (D.ViewMode <> vmSingle) and (Kind <> btDetail);
    end;
  end;
  B := Canvas.Buffer;
  if Hidden or Floats or Clears then
  begin
    B.Add('<div style="');
    if Hidden then
      B.Add('display:none;');
    if Floats then
      B.Add('float:left;');
    if Clears then
      B.Add('clear:both;');
    B.Add('">');
  end
  else
    B.Add('<div>');
  B.Add('<div ');
  WriteIdAttribute(B, '');
  WriteStyleAttribute(B);
  WriteTitleAttribute(B);
  B.AddChar('>');
  Canvas.EndLine;
  WriteBackground(Canvas);
  if Layout = lHorzFlow then
    WriteFlowOpening(Canvas);
end;

procedure Band.WriteRecordFields(Canvas: THTMLCanvas);
var
  Fields: TStringList;
  I: Integer;
  Value: string;
begin
  if (Document = nil) or not Document.HasScriptSupport or (Document.DataSource = '') or
    not Assigned(RecordFieldsHook) then
    Exit;
  Fields := TStringList.Create;
  try
    RecordFieldsHook(Document, Fields);
    for I := 0 to Fields.Count - 1 do
    begin
      Value := Fields.ValueFromIndex[I];
      if (Value <> '') and (Value[1] = #1) then
        Value := Copy(Value, 2, MaxInt)
      else
        Value := URLEncode(Value);
      Canvas.WritelnString('<input ' + GetIdAttribute(Fields.Names[I]) + ' type="hidden" value="' + Esc(Value) +
        '"/>');
    end;
  finally
    Fields.Free;
  end;
end;

{ TNavigationBarBuilder }

function PixelSetting(const Value: string; Old: Integer): Integer;
var
  S: string;
  N: Integer;
begin
  S := Trim(Value);
  if SameText(Copy(S, Length(S) - 1, 2), 'px') then
    S := Trim(Copy(S, 1, Length(S) - 2));
  if not TryStrToInt(S, N) then
    Exit(Old);
  Result := PixelsToMicrons(N);
end;

constructor TNavigationBarBuilder.Create(const Text, ThemeFolder: string);
begin
  inherited Create;
  FTheme := ThemeFolder;
  with Settings do
  begin
    Visible := False;
    Alignment := taCenter;
    Spacing := PixelsToMicrons(5);
    Margin := PixelsToMicrons(2);
    Offset := PixelsToMicrons(2);
    Color := '16777215';
    ParentColor := True;
    SmallImages := True;
    Buttons := '';
    ButtonStyle := 'Round';
    BorderStyle := 1;
    BorderWidth := PixelsToMicrons(1);
    BorderColor := '12632256';
    FontColor := '12632256';
    FontSize := 9;
    FontName := 'Arial';
    FontStyle := [];
    AutoFont := True;
  end;
  Parse(Text);
end;

procedure TNavigationBarBuilder.Parse(const Text: string);
var
  Entries: TStringList;
  I, P, N: Integer;
  Key, Value, L: string;
begin
  Entries := TStringList.Create;
  try
    Entries.StrictDelimiter := True;
    Entries.Delimiter := ';';
    Entries.DelimitedText := Text;
    for I := 0 to Entries.Count - 1 do
    begin
      P := Pos(':', Entries[I]);
      if P = 0 then
        Continue;
      Key := Trim(Copy(Entries[I], 1, P - 1));
      Value := Copy(Entries[I], P + 1, MaxInt);
      L := LowerCase(Trim(Value));
      with Settings do
        if SameText(Key, 'visible') then Visible := L = 'true'
        else if SameText(Key, 'ParentColor') then ParentColor := L = 'true'
        else if SameText(Key, 'SmallImages') then SmallImages := L = 'true'
        else if SameText(Key, 'AutoFont') then AutoFont := L = 'true'
        else if SameText(Key, 'Alignment') then
        begin
          if L = 'tacenter' then Alignment := taCenter
          else if L = 'tarightjustify' then Alignment := taRightJustify
          else if L = 'tajustify' then Alignment := taJustify
          else Alignment := taLeftJustify;
        end
        else if SameText(Key, 'Spacing') then Spacing := PixelSetting(Value, Spacing)
        else if SameText(Key, 'Margin') then Margin := PixelSetting(Value, Margin)
        else if SameText(Key, 'Offset') then Offset := PixelSetting(Value, Offset)
        else if SameText(Key, 'BorderWidth') then BorderWidth := PixelSetting(Value, BorderWidth)
        else if SameText(Key, 'BorderStyle') then
        begin
          if (L = 'bssingle') or (L = 'bbsflat') then BorderStyle := 1
          else if (L = 'bsinset') or (L = 'bbs3d') then BorderStyle := 2
          else if L = 'bsoutset' then BorderStyle := 3
          else if L = 'bsdotted' then BorderStyle := 4
          else if L = 'bsdashed' then BorderStyle := 5
          else BorderStyle := 0;
        end
        else if SameText(Key, 'FontStyle') then
        begin
          FontStyle := [];
          if Pos('bold', L) > 0 then Include(FontStyle, fsBold);
          if Pos('italic', L) > 0 then Include(FontStyle, fsItalic);
          if Pos('underline', L) > 0 then Include(FontStyle, fsUnderline);
          if Pos('strikeout', L) > 0 then Include(FontStyle, fsStrikeOut);
        end
        else if SameText(Key, 'FontSize') then
        begin
          if TryStrToInt(Trim(Value), N) then
            FontSize := N;
        end
        else if SameText(Key, 'Color') then Color := Trim(Value)
        else if SameText(Key, 'BorderColor') then BorderColor := Trim(Value)
        else if SameText(Key, 'FontColor') then FontColor := Trim(Value)
        else if SameText(Key, 'Buttons') then Buttons := Value
        else if SameText(Key, 'ButtonStyle') then ButtonStyle := Trim(Value)
        else if SameText(Key, 'FontName') then FontName := Trim(Value);
    end;
  finally
    Entries.Free;
  end;
end;

function TNavigationBarBuilder.ResolveColor(const Text: string; Default: Integer): Integer;
var
  Resolved: string;
begin
  if (Pos('#', Text) = 1) and ResolveThemeReference(Text, FTheme, Resolved) then
  begin
    if not TryStrToInt(Trim(Resolved), Result) then
      Result := clNone;
    Exit;
  end;
  if not TryStrToInt(Text, Result) then
    Result := Default;
end;

function NavHint(const Name: string): string;
var
  I: Integer;
begin
  for I := 0 to High(NavButtonNames) do
    if SameText(NavButtonNames[I, 0], Name) then
      Exit(NavButtonNames[I, 1]);
  Result := '';
end;

procedure TNavigationBarBuilder.Build(ABand: Band; Into: TWebControl);
var
  Names, Seen: TStringList;
  I, Count, X, Top, BorderOffset, W, H, Inset: Integer;
  Name, ImageName, BaseName, Prefix, SizeLetter: string;
  ColorValue: Integer;
  Img: NavImage;
  Lbl: TextLabel;
  Edt: TextEdit;
  Doc: TWebDocument;

  procedure SetFont(C: TWebControl);
  var
    F: TFont;
  begin
    F := C.OwnFont;
    F.Name := Settings.FontName;
    F.Size := Settings.FontSize;
    F.Color := ResolveColor(Settings.FontColor, 0);
    F.Style := Settings.FontStyle;
  end;

  procedure NoBorder(C: TWebControl);
  begin
    C.BorderStyle := bsNone;
    C.BorderWidth := 0;
    C.BorderSides := [bsLeft, bsTop, bsRight, bsBottom];
  end;

begin
  if not Settings.Visible or (Into = nil) then
    Exit;
  Doc := ABand.Document;
  if Settings.BorderStyle <> 0 then
    BorderOffset := Settings.BorderWidth
  else
    BorderOffset := 0;
  if Doc <> nil then
    Into.Name := Doc.Name + Into.Name;
  if Settings.SmallImages then
    SizeLetter := 'S'
  else
    SizeLetter := 'L';
  Prefix := '';
  if Doc <> nil then
    Prefix := Doc.Name;
  if SameText(ABand.Name, 'DocumentFooter') then
    Prefix := Prefix + '__F'
  else
    Prefix := Prefix + '__H';
  ColorValue := ResolveColor(Settings.Color, $FFFFFF);
  Top := Settings.Margin + BorderOffset;
  X := Settings.Margin + BorderOffset;
  Names := TStringList.Create;
  Seen := TStringList.Create;
  try
    Names.StrictDelimiter := True;
    Names.Delimiter := ',';
    Names.DelimitedText := Settings.Buttons;
    for I := 0 to Names.Count - 1 do
    begin
      Name := Trim(Names[I]);
      if Name = '' then
        Continue;
      if Settings.SmallImages then
        H := PixelsToMicrons(20)
      else
        H := PixelsToMicrons(28);
      W := H;
      if SameText(Name, 'Space') then
        W := PixelsToMicrons(5)
      else if SameText(Name, 'CurrentRecord') or SameText(Name, 'CurrentPage') or SameText(Name, 'RecordCount') or
        SameText(Name, 'PageCount') then
      begin
        if Settings.SmallImages then
          W := PixelsToMicrons(44)
        else
          W := PixelsToMicrons(60);
      end;
      if not SameText(Name, 'Space') then
      begin
        ImageName := SizeLetter + Name + '_' + Settings.ButtonStyle + '_' +
          IntToHex(ColorValue and $FF, 2) + IntToHex((ColorValue shr 8) and $FF, 2) +
          IntToHex((ColorValue shr 16) and $FF, 2) + '.png';
        Count := 0;
        while Seen.IndexOf(LowerCase(Name) + '#' + IntToStr(Count)) >= 0 do
          Inc(Count);
        Seen.Add(LowerCase(Name) + '#' + IntToStr(Count));
        if Count > 0 then
          BaseName := Name + IntToStr(Count)
        else
          BaseName := Name;
        Img := NavImage.CreateChild(Into, Prefix + 'Img' + SizeLetter + BaseName);
        if SameText(Name, 'Separator') or SameText(Name, 'CurrentRecord') or SameText(Name, 'RecordCount') or
          SameText(Name, 'CurrentPage') or SameText(Name, 'PageCount') then
          Img.Cursor := 0
        else
          Img.Cursor := -21;
        Img.Picture := FTheme + '/' + ImageName;
        Img.Hint := NavHint(Name);
        Img.Left := X;
        Img.Top := Top;
        Img.Width := W;
        Img.Height := H;
        Img.Loaded;
        Img.AfterLoad;
        if SameText(Name, 'RecordCount') or SameText(Name, 'PageCount') then
        begin
          if Settings.SmallImages then Inset := PixelsToMicrons(3) else Inset := PixelsToMicrons(5);
          Lbl := TextLabel.CreateChild(Into, Prefix + 'Lbl' + SizeLetter + BaseName);
          Lbl.Caption := '0';
          Lbl.Alignment := taCenter;
          Lbl.Transparent := True;
          Lbl.Hint := NavHint(Name);
          NoBorder(Lbl);
          SetFont(Lbl);
          Lbl.Left := X + PixelsToMicrons(6);
          Lbl.Top := Top + Inset;
          Lbl.Width := W - PixelsToMicrons(12);
          Lbl.Height := H - 2 * Inset;
        end;
        if SameText(Name, 'CurrentRecord') or SameText(Name, 'CurrentPage') then
        begin
          if Settings.SmallImages then Inset := PixelsToMicrons(3) else Inset := PixelsToMicrons(4);
          Edt := TextEdit.CreateChild(Into, Prefix + 'Edt' + SizeLetter + BaseName);
          if Settings.ParentColor then
            Edt.Transparent := True
          else
            Edt.Color := ColorValue;
          Edt.Caption := '0';
          Edt.Hint := NavHint(Name);
          NoBorder(Edt);
          Edt.BorderColor := ResolveColor(Settings.BorderColor, clNone);
          SetFont(Edt);
          Edt.Left := X + PixelsToMicrons(6);
          Edt.Top := Top + Inset;
          Edt.Width := W - PixelsToMicrons(12);
          Edt.Height := H - 2 * Inset;
        end;
      end;
      X := X + W + Settings.Spacing;
    end;
  finally
    Names.Free;
    Seen.Free;
  end;
end;

{ Button }

constructor Button.Create;
begin
  inherited Create;
  StyleParts := StyleParts or spTextAlign or spBackgroundImages;
  Alignment := taCenter;
end;

procedure Button.AfterLoad;
begin
  inherited AfterLoad;
  if BorderStyle = bsInSet then
    BorderStyle := bsOutSet;
end;

function Button.GetDefaultAlignment: TAlignment;
begin
  Result := taCenter;
end;

procedure Button.CopyFrom(Template: TWebControl);
begin
  inherited CopyFrom(Template);
  if Template is Button then
    FDefault := Button(Template).FDefault;
end;

procedure ButtonOffsets(C: TWebControl; out L, T, R, B: Integer);
var
  Obj: TBackgroundObject;
begin
  L := 0; T := 0; R := 0; B := 0;
  if ((C.StyleParts and spBackgroundImages) = 0) or not C.ControlBackground.HasImages then
    Exit;
  Obj := C.ControlBackground.GetDefaultObject;
  if Obj = nil then
    Exit;
  L := Obj.OffsetLeft; T := Obj.OffsetTop; R := Obj.OffsetRight; B := Obj.OffsetBottom;
end;

procedure Button.WritePaddingPositionCss(B: TTextBuffer);
var
  L, T, R, Bo: Integer;
begin
  ButtonOffsets(Self, L, T, R, Bo);
  B.Add('left:');
  B.AddInt(L);
  B.Add('px;top:');
  B.AddInt(T);
  B.Add('px;');
end;

procedure Button.WritePaddingSizeCss(B: TTextBuffer);
var
  L, T, R, Bo: Integer;
begin
  ButtonOffsets(Self, L, T, R, Bo);
  B.Add('width:');
  B.AddPx(GetInnerWidth - PixelsToMicrons(L + R));
  B.Add(';height:');
  B.AddPx(GetInnerHeight - PixelsToMicrons(T + Bo));
  B.AddChar(';');
end;

procedure Button.WriteContent(Canvas: THTMLCanvas);
var
  B: TTextBuffer;
  Caption_: string;
begin
  B := Canvas.Buffer;
  B.Add('<input ');
  WriteIdAttribute(B, 'Button');
  B.Add(' tabindex="');
  B.AddInt(TabOrder);
  B.Add('" style="position:absolute;border:none;background:transparent;outline:none;-webkit-appearance:none;');
  B.InAttribute := True;
  WritePaddingPositionCss(B);
  WritePaddingSizeCss(B);
  WritePaddingCss(B, Self, '0px');
  if (StyleParts and spFont) <> 0 then WriteFontCss(B);
  if (StyleParts and spOverflow) <> 0 then WriteOverflowCss(B);
  if (StyleParts and spCursor) <> 0 then WriteCursorCss(B);
  if (StyleParts and spTextAlign) <> 0 then WriteTextAlignCss(B);
  if (StyleParts and spWhiteSpace) <> 0 then WriteWhiteSpaceCss(B);
  B.InAttribute := False;
  B.Add('" ');
  B.Add(GetDisabledAttribute);
  if FDefault then
    B.Add(' type="submit" value="')
  else
    B.Add(' type="button" value="');
  Caption_ := GetDisplayText;
  if ((StyleParts and spBackgroundImages) <> 0) and ControlBackground.HasImages and
    (ControlBackground.GetDefaultObject <> nil) and ControlBackground.GetDefaultObject.UseText then
    Caption_ := '';
  B.AddEscaped(Caption_, True);
  B.Add('" ');
  B.Add(GetTitleAttribute);
  B.Add('/>');
  Canvas.EndLine;
end;

function ButtonPart.GetDisabledAttribute: string;
var
  Holder: TWebControl;
begin
  Holder := HolderOf(Self);
  if (Holder <> nil) and not Holder.Enabled then
    Exit(' disabled="disabled"');
  Result := '';
end;

{ TWebBooleanCtrl }

constructor TWebBooleanCtrl.Create;
begin
  inherited Create;
  Transparent := True;
end;

function TWebBooleanCtrl.GetChecked: Boolean;
var
  S: string;
begin
  if not Bound then
    Exit(FChecked);
  S := LowerCase(Trim(GetDisplayText));
  Result := (S = '1') or (S = 'true') or (S = 'yes') or (S = 't') or (S = 'y') or (S = '-1');
end;

procedure TWebBooleanCtrl.CopyFrom(Template: TWebControl);
begin
  inherited CopyFrom(Template);
  if Template is TWebBooleanCtrl then
    FChecked := TWebBooleanCtrl(Template).FChecked;
end;

procedure TWebBooleanCtrl.WriteOverflowCss(B: TTextBuffer);
begin
  B.Add('overflow:hidden;');
end;

function CaptionLines(const S: string): string;
begin
  Result := HtmlEscape(S);
  if (Pos(#13, Result) = 0) and (Pos(#10, Result) = 0) then
    Exit;
  Result := StringReplace(Result, #13#10, '<br>', [rfReplaceAll]);
  Result := StringReplace(Result, #13, '<br>', [rfReplaceAll]);
  Result := StringReplace(Result, #10, '<br>', [rfReplaceAll]);
end;

procedure TWebBooleanCtrl.WriteBox(Canvas: THTMLCanvas; const TrAttr, TdStart, Suffix, Extra: string);
var
  B: TTextBuffer;
begin
  { Written straight into the canvas's buffer: a continuous form writes
    a box for every check box and option button of every row. }
  B := Canvas.Buffer;
  B.Add('<table cellspacing="0" cellpadding="0" ');
  WriteIdAttribute(B, '');
  B.AddChar(' ');
  WriteStyleAttribute(B);
  B.Add(GetTitleAttribute);
  B.Add('><tr valign="top"');
  B.Add(TrAttr);
  B.AddChar('>');
  B.Add(TdStart);
  B.Add('<input tabindex="');
  B.AddInt(TabOrder);
  B.Add('" ');
  WriteIdAttribute(B, Suffix);
  B.Add(' style="position:relative;left:-2px;top:-2px"');
  B.Add(Extra);
  B.AddChar(' ');
  if Checked then
    B.Add('checked="checked"');
  B.Add(GetDisabledAttribute);
  B.Add(' /></td><td><span ');
  WriteIdAttribute(B, 'CAP');
  B.Add('style="height:');
  B.AddPx(GetInnerHeight);
  if CanGrow = Scroll then
    B.Add(';overflow:auto">')
  else
    B.Add(';overflow:hidden">');
  B.Add(CaptionLines(Caption));
  B.Add('</span></td></tr></table>');
  Canvas.EndLine;
end;

function CheckBox.WriteHtml(Canvas: THTMLCanvas; Closing: Boolean): Boolean;
begin
  Result := True;
  if not Closing then
    WriteBox(Canvas, ' ', '<td style="width:14px;">', 'CBX', ' type="checkbox"');
end;

function OptionButton.GroupName: string;
var
  Line: Integer;
  Doc: TWebDocument;
  ParentName: string;
begin
  Doc := Document;
  Line := 0;
  if (Doc <> nil) and (OwningBand <> nil) then
    Line := Doc.BandsPrinted[OwningBand.Kind];
  ParentName := '';
  if Parent <> nil then
    ParentName := Parent.Name;
  if Doc <> nil then
    Result := Doc.InstanceName
  else
    Result := '';
  Result := Result + '_' + ParentName + '_' + IntToStr(Line);
end;

function OptionButton.WriteHtml(Canvas: THTMLCanvas; Closing: Boolean): Boolean;
begin
  Result := True;
  if not Closing then
    WriteBox(Canvas, '', '<td width="14px">', 'RDB', ' name="' + Esc(GroupName) + '" type="radio"');
end;

{ TextLabel }

constructor TextLabel.Create;
begin
  inherited Create;
  StyleParts := StyleParts or spOverflow or spTextAlign or spWhiteSpace or spBackgroundImages;
  Transparent := True;
end;

function TextLabel.IsAutoSized: Boolean;
begin
  Result := (Parent <> nil) and (Parent.Layout <> lAbsolute) and FAutoSize;
end;

procedure TextLabel.WriteStyleText(B: TTextBuffer);
begin
  inherited WriteStyleText(B);
  WritePaddingCss(B, Self, '');
end;

procedure TextLabel.WriteSizeCss(B: TTextBuffer);
begin
  if not FAutoSize or TextInBackgroundImages then
  begin
    B.Add('width:');
    B.AddPx(GetInnerWidth - PixelsToMicrons(PaddingAcross(Self)));
    B.Add(';height:');
    B.AddPx(GetInnerHeight - PixelsToMicrons(PaddingDown(Self)));
    B.AddChar(';');
  end
  else if WordWrap then
  begin
    B.Add('width:');
    B.AddPx(GetInnerWidth - PixelsToMicrons(PaddingAcross(Self)));
    B.AddChar(';');
  end;
end;

function Band.KeepsStyle: Boolean;
begin
  { A detail band's size is its own; the others' may follow the columns. }
  Result := (ClassType = Band) and (Kind in [btDetail, btDetailEditable]);
end;

function TextLabel.KeepsStyle: Boolean;
begin
  Result := (ClassType = TextLabel) or (ClassType = PopupLabel) or (ClassType = ProgressBarStatusLabel);
end;

procedure TextLabel.CopyFrom(Template: TWebControl);
begin
  inherited CopyFrom(Template);
  if Template is TextLabel then
  begin
    FAutoSize := TextLabel(Template).FAutoSize;
    FRichTextFormat := TextLabel(Template).FRichTextFormat;
    RawValue := TextLabel(Template).RawValue;
  end;
end;

{ The runs of a stored rich text format without the mark of the text it
  was made for (",#" and a hash at its end). }
function RichTextRuns(const Format: string): string;
var
  P: Integer;
begin
  Result := Format;
  P := Pos(',#', Result);
  while P > 0 do
  begin
    if Pos(',', Copy(Result, P + 2, MaxInt)) = 0 then
      Exit(Copy(Result, 1, P - 1));
    P := Pos(',#', Result, P + 2);
  end;
end;

function TextLabel.GetEffectiveHeight: Integer;
begin
  Result := inherited GetEffectiveHeight;
  if (Document <> nil) and (Document.IsReport or IsStaticMode) then
    Result := TextGrownHeight(Self, Result);
end;

procedure TextLabel.AfterLoad;
var
  Defaults: TRichTextDefaults;
  F: TFont;
  Runs: string;
begin
  inherited AfterLoad;
  FHasCaptionHtml := False;
  FCaptionHtml := '';
  Runs := RichTextRuns(FRichTextFormat);
  if RawValue or (Runs = '') or (Caption = '') then
    Exit;
  F := Font;
  Defaults.FontName := F.Name;
  Defaults.Size := F.Size;
  Defaults.Color := F.Color;
  Defaults.StyleFlags := 0;
  if fsBold in F.Style then
    Defaults.StyleFlags := Defaults.StyleFlags or 1;
  if fsItalic in F.Style then
    Defaults.StyleFlags := Defaults.StyleFlags or 2;
  if fsUnderline in F.Style then
    Defaults.StyleFlags := Defaults.StyleFlags or 4;
  if fsStrikeOut in F.Style then
    Defaults.StyleFlags := Defaults.StyleFlags or 8;
  Defaults.Alignment := Ord(Alignment);
  FCaptionHtml := UTF8Encode(RichTextToHTML(UTF8Decode(Caption), Runs, Defaults, 'HTML'));
  FHasCaptionHtml := True;
end;

procedure SplitLinkValue(const Value: string; out Text, Address: string);
var
  P: Integer;
begin
  P := Pos('#', Value);
  if P = 0 then
  begin
    Text := Value;
    Address := Value;
    Exit;
  end;
  Text := Copy(Value, 1, P - 1);
  Address := Copy(Value, P + 1, MaxInt);
end;

function TextLabel.BoundKind: Integer;
begin
  if not Bound then
    Exit(-1);
  if not FKindKnown or (FKindField <> DataField) then
  begin
    FKind := FieldKindOf(Self);
    FKindField := DataField;
    FKindKnown := True;
  end;
  Result := FKind;
end;

function TextLabel.GetLink(out Address, Text: string; out Plain: Boolean): Boolean;
var
  Kind: Integer;
  Dummy: string;
begin
  Text := GetDisplayText;
  Plain := False;
  Kind := BoundKind;
  if Kind = FieldKindHyperLink then
  begin
    if not HasFieldValue(Self) then
    begin
      Address := Hyperlink;
      Plain := True;
    end
    else
      SplitLinkValue(GetDisplayText, Text, Address);
  end
  else if (Kind >= FieldKindBlobFirst) and (Kind <= FieldKindBlobLast) then
  begin
    SplitLinkValue(BlobAddressOf(Self), Dummy, Address);
    if Address <> '' then
      Address := WithBasePath(Address);
    Plain := True;
  end
  else
    Address := Hyperlink;
  Result := Address <> '';
end;

function TextLabel.WriteLinkOpening(Canvas: THTMLCanvas; out Text: string): Boolean;
var
  Address, Target, Safe: string;
  Plain: Boolean;
begin
  Result := GetLink(Address, Text, Plain);
  if Result then
  begin
    Safe := SafeAddress(Address);
    { A script address is refused: the text is shown without a link. }
    Result := Safe <> '';
  end;
  if not Result then
    Exit;
  Target := '';
  if HyperlinkTarget <> '' then
    Target := ' target="' + Esc(HyperlinkTarget) + '"';
  if HyperlinkTitle <> '' then
    Target := Target + ' title="' + Esc(HyperlinkTitle) + '"';
  if Plain or IsAbsoluteAddress(Safe) then
    Canvas.WritelnString('<a href="' + Esc(Safe) + '"' + Target + '>')
  else
    Canvas.WritelnString('<a class="HijaxLink" href="' + Esc(WithBasePath(Safe)) + '"' + Target + '>');
end;

procedure TextLabel.WriteFormatInput(Canvas: THTMLCanvas);
begin
  Canvas.WritelnString(' <input ' + GetIdAttribute('HI') + ' type="hidden" value="' + Esc(Format) + '" /> ');
end;

procedure TextLabel.WriteDivision(Canvas: THTMLCanvas; MayLink: Boolean; const Text: string);
var
  B: TTextBuffer;
begin
  B := Canvas.Buffer;
  B.Add('<div ');
  WriteIdAttribute(B, '');
  WriteStyleAttribute(B);
  WriteDisabledAttribute(B);
  WriteTitleAttribute(B);
  B.AddChar('>');
  WriteBackground(Canvas);
  if TextInBackgroundImages then
    { nothing: the images carry the text }
  else if FHasCaptionHtml and not Bound then
    B.Add(FCaptionHtml)
  else if MayLink then
    B.AddEscaped(Text, True)
  else if not WriteBoundFieldText(B) then
    WriteDisplayText(B);
  B.Add('</div>');
  Canvas.EndLine;
end;

procedure TextLabel.WriteLinkedHtml(Canvas: THTMLCanvas);
var
  Text: string;
  Linked: Boolean;
begin
  Linked := WriteLinkOpening(Canvas, Text);
  WriteDivision(Canvas, True, Text);
  if Linked then
    Canvas.WritelnString('</a>');
end;

function TextLabel.WriteHtml(Canvas: THTMLCanvas; Closing: Boolean): Boolean;
var
  Kind: Integer;
begin
  Result := True;
  if Closing then
    Exit;
  Kind := BoundKind;
  { Only a stored address or a link or blob field makes a link; without
    one the text is read as it is written. }
  if (StoredHyperlink <> '') or (Kind = FieldKindHyperLink) or
    ((Kind >= FieldKindBlobFirst) and (Kind <= FieldKindBlobLast)) then
    WriteLinkedHtml(Canvas)
  else
    WriteDivision(Canvas, False, '');
  if (Document <> nil) and (Document.ViewMode = vmSingle) and Document.HasScriptSupport then
    WriteFormatInput(Canvas);
end;

procedure TextLabel.WriteContent(Canvas: THTMLCanvas);
begin
  Canvas.Buffer.AddEscaped(GetDisplayText, True);
  Canvas.EndLine;
end;

procedure TextLabel.WriteDisplayText(B: TTextBuffer);
begin
  B.AddEscaped(GetDisplayText, True);
end;

procedure PopupLabel.WriteOverflowCss(B: TTextBuffer);
begin
  B.Add('overflow:visible;');
end;

{ TextEdit }

constructor TextEdit.Create;
begin
  inherited Create;
  StyleParts := StyleParts or spOverflow or spTextAlign or spBackgroundImages;
  FMaxLength := -1;
  FEmptyChar := ' ';
  FMaskEmptyChar := '_';
end;

procedure TextEdit.CopyFrom(Template: TWebControl);
var
  T: TextEdit;
begin
  inherited CopyFrom(Template);
  if not (Template is TextEdit) then
    Exit;
  T := TextEdit(Template);
  FText := T.Text;
  FRichTextFormat := T.FRichTextFormat;
  FIsPassword := T.FIsPassword;
  FMultiLine := T.FMultiLine;
  FMaxLength := T.FMaxLength;
  FMask := T.FMask;
  FCharCase := T.FCharCase;
  FEmptyChar := T.FEmptyChar;
  FMaskEmptyChar := T.FMaskEmptyChar;
end;

procedure TextEdit.WritePaddingSizeCss(B: TTextBuffer);
begin
  B.Add('width:');
  B.AddPx(GetInnerWidth - PixelsToMicrons(Padding.Left + Padding.Right + 2));
  B.Add(';height:');
  B.AddPx(GetInnerHeight - PixelsToMicrons(Padding.Top + Padding.Bottom + 2));
  B.AddChar(';');
end;

procedure TextEdit.WriteBackgroundColorCss(B: TTextBuffer);
var
  Start: Integer;
begin
  Start := B.Size;
  inherited WriteBackgroundColorCss(B);
  if B.Size = Start then
    B.Add('background-color:transparent;');
end;

procedure TextEdit.WriteContent(Canvas: THTMLCanvas);
var
  Attrs, Value: string;
  B: TTextBuffer;
  Doc: TWebDocument;

  { The editor's style attribute, written straight into the buffer: a
    continuous form writes an editor for every row. }
  procedure WriteEditorStyle;
  begin
    B.Add(' style="position:absolute;border:none;outline:none;-webkit-appearance:none;');
    B.InAttribute := True;
    WritePaddingPositionCss(B);
    WritePaddingSizeCss(B);
    B.Add('background:transparent;');
    Doc := Document;
    if (Doc <> nil) and SameText(Doc.BrowserName, 'MS') and (Color <> clNone) and not Transparent then
    begin
      B.Add('background-color:');
      B.AddColor(Color);
      B.AddChar(';');
    end;
    if (StyleParts and spFont) <> 0 then WriteFontCss(B);
    if (StyleParts and spCursor) <> 0 then WriteCursorCss(B);
    if (StyleParts and spTextAlign) <> 0 then WriteTextAlignCss(B);
    if (StyleParts and spWhiteSpace) <> 0 then WriteWhiteSpaceCss(B);
    B.InAttribute := False;
    B.Add('" ');
  end;

begin
  if FIsPassword then
    Attrs := ' type="password" '
  else if FMultiLine then
    Attrs := ' '
  else
    Attrs := ' type="text" ';
  if ReadOnly then
    Attrs := Attrs + ' readonly="readonly" ';
  if (FMaxLength <> -1) and not FMultiLine then
    Attrs := Attrs + 'maxlength="' + IntToStr(FMaxLength) + '" ';
  Value := GetDisplayText;
  if Value = '' then
    Value := FText;
  B := Canvas.Buffer;
  if FMultiLine then
  begin
    if WordWrap then
      Attrs := Attrs + ' wrap="soft" '
    else
      Attrs := Attrs + ' wrap="off" ';
    B.Add('<textarea');
    WriteIdAttribute(B, 'Edit');
    B.Add(' tabindex="');
    B.AddInt(TabOrder);
    B.AddChar('"');
    WriteEditorStyle;
    B.Add(Attrs);
    B.Add(GetDisabledAttribute);
    B.Add(' rows="" cols=""');
    B.Add(GetTitleAttribute);
    B.AddChar('>');
    Canvas.EndLine;
    Canvas.WritelnString(Esc(Value) + '</textarea>');
  end
  else
  begin
    B.Add('<input ');
    WriteIdAttribute(B, 'Edit');
    B.Add(' tabindex="');
    B.AddInt(TabOrder);
    B.AddChar('"');
    WriteEditorStyle;
    B.Add(Attrs);
    B.Add(GetDisabledAttribute);
    B.Add(' value="');
    B.Add(Esc(Value));
    B.Add('" ');
    B.Add(GetTitleAttribute);
    B.Add(' />');
    Canvas.EndLine;
  end;
end;

function TextEdit.GetEffectiveHeight: Integer;
begin
  Result := inherited GetEffectiveHeight;
  if (Document <> nil) and Document.IsReport then
    Result := TextGrownHeight(Self, Result);
end;

constructor TextEditPart.Create;
begin
  inherited Create;
  BorderWidth := 0;
  BorderStyle := bsNone;
  Color := clNone;
end;

function TextEditPart.GetDisabledAttribute: string;
var
  Holder: TWebControl;
begin
  Holder := HolderOf(Self);
  if Holder = nil then
    Exit(inherited GetDisabledAttribute);
  if not Holder.Enabled then
    Exit(' disabled="disabled"');
  Result := '';
end;

constructor FileEdit.Create;
begin
  inherited Create;
  ReadOnly := True;
end;

{ ListBox }

constructor ListBox.Create;
begin
  inherited Create;
  StyleParts := StyleParts or spOverflow or spBackgroundImages;
  FItems := TStringList.Create;
end;

destructor ListBox.Destroy;
begin
  FItems.Free;
  inherited Destroy;
end;

procedure ListBox.SetSorted(Value: Boolean);
begin
  FSorted := Value;
  if Value then
    FItems.Sort;
end;

procedure ListBox.SetItems(Value: TStringList);
begin
  FItems.Assign(Value);
end;

procedure ListBox.CopyFrom(Template: TWebControl);
begin
  inherited CopyFrom(Template);
  if Template is ListBox then
  begin
    FItems.Assign(ListBox(Template).FItems);
    FSorted := ListBox(Template).FSorted;
  end;
end;

procedure ListBox.WriteStyleText(B: TTextBuffer);
begin
  inherited WriteStyleText(B);
  B.Add('outline:none;');
end;

procedure ListBox.WriteExtraAttributes(B: TTextBuffer);
begin
  B.Add(GetTabIndexAttribute);
  inherited WriteExtraAttributes(B);
end;

function ListBox.GetItemText(Index: Integer): string;
begin
  Result := StringReplace(FItems[Index], '&', '&amp;', [rfReplaceAll]);
  Result := StringReplace(Result, '<', '&lt;', [rfReplaceAll]);
  Result := StringReplace(Result, '>', '&gt;', [rfReplaceAll]);
end;

function ListBox.GetItemValue(Index: Integer): string;
begin
  Result := FItems[Index];
end;

function ListBox.GetTabIndexAttribute: string;
begin
  Result := ' tabindex="' + IntToStr(TabOrder) + '"';
end;

procedure ListBox.WriteContent(Canvas: THTMLCanvas);
var
  I: Integer;
  ItemStyle, Style: string;
  Child: TWebControl;
begin
  Canvas.WritelnString('<ul ' + GetIdAttribute('List') + GetDisabledAttribute +
    ' style="position:absolute;overflow:auto;padding:0px;margin:0px;' + GetPaddingPositionCss + GetPaddingSizeCss + '">');
  ItemStyle := 'list-style-type:none;';
  for I := 0 to ChildCount - 1 do
  begin
    Child := Children[I];
    if Child is ListBoxItem then
    begin
      if Child.ControlBackground.HasSlices then
        ItemStyle := ItemStyle + AttributeEscape(Child.ControlBackground.GetStyleText);
      Break;
    end;
  end;
  for I := 0 to FItems.Count - 1 do
  begin
    Style := ItemStyle;
    if FItems[I] = '' then
      Style := Style + 'height:' + IntToStr(Font.Size) + 'pt;';
    Canvas.WritelnString('<li style="' + Style + '" itemvalue="' + Esc(GetItemValue(I)) + '">' + GetItemText(I) +
      '</li>');
  end;
  Canvas.WritelnString('</ul>');
end;

constructor PopupListbox.Create;
begin
  inherited Create;
  FValues := TStringList.Create;
end;

destructor PopupListbox.Destroy;
begin
  FValues.Free;
  inherited Destroy;
end;

function PopupListbox.GetItemValue(Index: Integer): string;
var
  N: PtrInt;
begin
  N := PtrInt(Items.Objects[Index]);
  if (FValues.Count > 0) and (N >= 0) and (N < FValues.Count) then
    Exit(FValues[N]);
  Result := Items[Index];
end;

function PopupListbox.GetTabIndexAttribute: string;
begin
  Result := '';
end;

procedure PopupListbox.WriteContent(Canvas: THTMLCanvas);
var
  Combo: ComboBox;
begin
  if (Parent is ComboBox) and (ComboBox(Parent).LookupDataField <> '') and
    (ComboBox(Parent).LookupDataSource <> '') then
  begin
    Combo := ComboBox(Parent);
    Items.Assign(Combo.LookupTexts);
    FValues.Assign(Combo.LookupValues);
  end;
  inherited WriteContent(Canvas);
end;

constructor ButtonEditor.Create;
begin
  inherited Create;
  StyleParts := StyleParts or spBackgroundImages;
end;

{ ComboBox }

constructor ComboBox.Create;
begin
  inherited Create;
  FItems := TStringList.Create;
  FLookupMaxRecords := 50;
end;

destructor ComboBox.Destroy;
begin
  FItems.Free;
  FLookupTexts.Free;
  FLookupValues.Free;
  inherited Destroy;
end;

function ComboBox.GetItems: TStringList;
var
  I: Integer;
begin
  for I := 0 to ChildCount - 1 do
    if Children[I] is PopupListbox then
      Exit(PopupListbox(Children[I]).Items);
  Result := FItems;
end;

procedure ComboBox.SetItems(Value: TStringList);
begin
  GetItems.Assign(Value);
end;

function ComboBox.GetCaption: string;
begin
  Result := '';
end;

procedure ComboBox.CopyFrom(Template: TWebControl);
var
  T: ComboBox;
begin
  inherited CopyFrom(Template);
  if not (Template is ComboBox) then
    Exit;
  T := ComboBox(Template);
  FLookupTextField := T.FLookupTextField;
  FLookupDataField := T.FLookupDataField;
  FLookupDataSource := T.FLookupDataSource;
  FLookupMaxRecords := T.FLookupMaxRecords;
  FStyle := T.FStyle;
  FItems.Assign(T.FItems);
end;

procedure ComboBox.AfterLoad;
var
  I: Integer;
begin
  inherited AfterLoad;
  if FStyle <> csDropDownList then
    Exit;
  for I := 0 to ChildCount - 1 do
    if Children[I] is TextEditPart then
    begin
      Children[I].ReadOnly := True;
      Children[I].Cursor := -2;
      Break;
    end;
end;

procedure ComboBox.WriteExtraAttributes(B: TTextBuffer);
begin
  B.Add(' tabindex="');
  B.AddInt(TabOrder);
  B.AddChar('"');
  inherited WriteExtraAttributes(B);
end;

procedure ComboBox.LoadLookup;
var
  I: Integer;
begin
  if FLookupTexts <> nil then
    Exit;
  FLookupTexts := TStringList.Create;
  FLookupValues := TStringList.Create;
  for I := 0 to ChildCount - 1 do
    if (Children[I] is PopupListbox) and PopupListbox(Children[I]).Sorted then
      FLookupTexts.Sorted := True;
  if (FLookupDataSource = '') or ((FLookupDataField = '') and (FLookupTextField = '')) or
    not Assigned(ComboLookupHook) then
    Exit;
  try
    ComboLookupHook(Self, FLookupValues, FLookupTexts, FLookupMaxRecords);
  except
    on E: Exception do
      WriteLog('Lookup of "' + Name + '" on "' + FLookupDataSource + '" stopped after ' +
        IntToStr(FLookupValues.Count) + ' rows: ' + E.Message);
  end;
end;

function ComboBox.LookupTexts: TStringList;
begin
  LoadLookup;
  Result := FLookupTexts;
end;

function ComboBox.LookupValues: TStringList;
begin
  LoadLookup;
  Result := FLookupValues;
end;

constructor DateTimeEdit.Create;
begin
  inherited Create;
  FMode := eDate;
  Format := 'dfMedium';
end;

procedure DateTimeEdit.CopyFrom(Template: TWebControl);
begin
  inherited CopyFrom(Template);
  if Template is DateTimeEdit then
    FMode := DateTimeEdit(Template).FMode;
end;

{ The locale pattern letter of a date editor's format name; any other
  text is a pattern of its own. }
function DateTimePatternOf(const Format: string): string;
begin
  if SameText(Format, 'dfLong') then
    Result := 'D'
  else if SameText(Format, 'dfMedium') then
    Result := 'G'
  else if SameText(Format, 'dfShort') then
    Result := 'd'
  else if SameText(Format, 'dfShortMMDDYYYY') then
    Result := 'g'
  else
    Result := Format;
end;

{ A date, a time or both in the text forms a record's values take
  ("yyyy-mm-dd", "hh:nn:ss", "yyyy-mm-dd hh:nn:ss", fractions of seconds
  after a "."). }
function ParseStoredDateTime(const Text: string; out Value: TDateTime): Boolean;
var
  Settings: TFormatSettings;
  T: string;
  P: Integer;
begin
  Settings := DefaultFormatSettings;
  Settings.DateSeparator := '-';
  Settings.TimeSeparator := ':';
  Settings.ShortDateFormat := 'yyyy-mm-dd';
  Settings.LongTimeFormat := 'hh:nn:ss';
  Settings.ShortTimeFormat := 'hh:nn';
  Settings.DecimalSeparator := '.';
  T := Trim(Text);
  P := Pos('T', T);
  if P = 11 then
    T[P] := ' ';
  P := Pos('.', T);
  if P > 0 then
    T := Copy(T, 1, P - 1);
  if (Length(T) >= 10) and (T[5] = '-') then
  begin
    if Length(T) = 10 then
      Result := TryStrToDate(T, Value, Settings)
    else
      Result := TryStrToDateTime(T, Value, Settings);
  end
  else
    Result := (Pos(':', T) > 0) and TryStrToTime(T, Value, Settings);
end;

function DateTimeEdit.GetDisplayText: string;
var
  Field: TAnyDBField;
  Value: TDateTime;
  Offset, Part: Integer;
  Text: string;
begin
  if not Bound then
    Exit(inherited GetDisplayText);
  Offset := 0;
  if BoundField is TAnyDBField then
  begin
    Field := TAnyDBField(BoundField);
    if Field.IsNull then
      Exit('');
    if not Field.IsDateTime then
      Exit(inherited GetDisplayText);
    Value := Field.AsDateTime;
    Offset := Field.TimeZoneOffset;
  end
  else
  begin
    Text := inherited GetDisplayText;
    { A value that is no date is shown as it is. }
    if not ParseStoredDateTime(Text, Value) then
      Exit(Text);
  end;
  case FMode of
    eDate: Part := 1;
    eTime: Part := 2;
    eTimeStamp: Part := 0;
  end;
  Result := FormatDateTimeLocale(DateTimePatternOf(Format), Offset, Part, DocLocale(Document), Value);
end;

function DateTimeInplaceEdit.GetDisplayText: string;
var
  Holder: TWebControl;
begin
  Holder := HolderOf(Self);
  if Holder is DateTimeEdit then
    Exit(Holder.GetDisplayText);
  Result := inherited GetDisplayText;
end;

function ComboInplaceEdit.GetDisplayText: string;
var
  Holder: TWebControl;
begin
  Holder := HolderOf(Self);
  if (Holder is ComboBox) and Holder.Bound then
    Exit(Holder.GetDisplayText);
  Result := inherited GetDisplayText;
end;

{ ContainerBackground }

function ContainerBackground.Slice(const AName: string): TBackgroundObject;
var
  I: Integer;
  Obj: TBackgroundObject;
begin
  for I := 0 to SelectedCount - 1 do
  begin
    Obj := TBackgroundObject(Selected[I]);
    if (Obj.RuntimeState = '') and SameText(Obj.SliceName, AName) then
      Exit(Obj);
  end;
  Result := nil;
end;

function ContainerBackground.SlicesHtml: string;
var
  L, T, R, B: Integer;
  OldBrowser: Boolean;
  Parts: string;

  function Px(N: Integer): string;
  begin
    Result := IntToStr(N) + 'px';
  end;

  function WidthOf(const A, Alt: string): Integer;
  begin
    if Slice(A) <> nil then
      Result := Slice(A).Width
    else if Slice(Alt) <> nil then
      Result := Slice(Alt).Width
    else
      Result := 0;
  end;

  function HeightOf(const A, Alt: string): Integer;
  begin
    if Slice(A) <> nil then
      Result := Slice(A).Height
    else if Slice(Alt) <> nil then
      Result := Slice(Alt).Height
    else
      Result := 0;
  end;

  procedure Piece(Obj: TBackgroundObject; const Css: string);
  begin
    Parts := Parts + '<div id="' + HtmlEscape(Obj.SliceName) + '" style="position:absolute;overflow:hidden;' +
      AttributeEscape(Css) + '"></div>';
  end;

  { Along X: from Start to End (distances from the two sides). }
  function StretchX(Start, Stop: Integer): string;
  begin
    if OldBrowser then
      Result := 'left:' + Px(Start) + ';width:expression(parentNode.clientWidth - ' + IntToStr(Start + Stop) + ');'
    else
      Result := 'left:' + Px(Start) + ';right:' + Px(Stop) + ';';
  end;

  function StretchY(Start, Stop: Integer): string;
  begin
    if OldBrowser then
      Result := 'top:' + Px(Start) + ';height:expression(parentNode.clientHeight - ' + IntToStr(Start + Stop) + ');'
    else
      Result := 'top:' + Px(Start) + ';bottom:' + Px(Stop) + ';';
  end;

  procedure Corner(const AName, Anchor: string);
  var
    Obj: TBackgroundObject;
  begin
    Obj := Slice(AName);
    if Obj <> nil then
      Piece(Obj, Anchor + Obj.ObjectStyle(False, True) + Obj.FixedSize);
  end;

  { A top or bottom edge (Horizontal) or a left or right one. Side is the
    anchored side's name, Thickness the corner size across the edge, Before
    and After the corner sizes along it. }
  procedure Edge(const Main, StartName, StopName, Strip, Side: string; Horizontal: Boolean;
    Thickness, Before, After: Integer);
  var
    Obj, Part: TBackgroundObject;
    Size, OffA, OffB, Along: Integer;
    Fixed: Boolean;
    Css, Across: string;
  begin
    Obj := Slice(Main);
    if Obj = nil then
    begin
      { Without its main piece the edge is its inner strip alone. }
      Part := Slice(Strip);
      if (Part = nil) or (Thickness <= 0) then
        Exit;
      if Horizontal then
        Css := Side + ':0px;height:' + Px(Thickness) + ';' + StretchX(Before, After)
      else
        Css := Side + ':0px;width:' + Px(Thickness) + ';' + StretchY(Before, After);
      Piece(Part, Css + Part.ObjectStyle(True, True));
      Exit;
    end;
    if Horizontal then
    begin
      Size := Obj.Height;
      Along := Obj.Width;
      OffA := Obj.OffsetLeft;
      OffB := Obj.OffsetRight;
    end
    else
    begin
      Size := Obj.Width;
      Along := Obj.Height;
      OffA := Obj.OffsetTop;
      OffB := Obj.OffsetBottom;
    end;
    Fixed := Obj.ImageRepeat = irNoRepeat;
    if Horizontal then
      Across := Side + ':0px;height:' + Px(Size) + ';'
    else
      Across := Side + ':0px;width:' + Px(Size) + ';';
    Part := Slice(StartName);
    if (OffA <> 0) and (Part <> nil) then
    begin
      if Horizontal then
        Css := 'left:' + Px(Before) + ';width:' + Px(OffA) + ';'
      else
        Css := 'top:' + Px(Before) + ';height:' + Px(OffA) + ';';
      Piece(Part, Across + Css + Part.ObjectStyle(False, True));
    end;
    if Fixed and (OffA <> 0) and (OffB = 0) then
    begin
      { A fixed piece with a start piece only sits at the far end. }
      if Horizontal then
        Css := 'right:' + Px(After + OffB) + ';width:' + Px(Along) + ';'
      else
        Css := 'bottom:' + Px(After + OffB) + ';height:' + Px(Along) + ';';
    end
    else if Fixed then
    begin
      if Horizontal then
        Css := 'left:' + Px(Before + OffA) + ';width:' + Px(Along) + ';'
      else
        Css := 'top:' + Px(Before + OffA) + ';height:' + Px(Along) + ';';
    end
    else if Horizontal then
      Css := StretchX(Before + OffA, After + OffB)
    else
      Css := StretchY(Before + OffA, After + OffB);
    Piece(Obj, Across + Css + Obj.ObjectStyle(False, True));
    Part := Slice(StopName);
    if (OffB <> 0) and (Part <> nil) then
    begin
      if Horizontal then
        Css := StretchX(Before + OffA + Along, After)
      else
        Css := StretchY(Before + OffA + Along, After);
      Piece(Part, Across + Css + Part.ObjectStyle(False, True));
    end;
    Part := Slice(Strip);
    if (Part <> nil) and (Thickness > Size) then
    begin
      if Horizontal then
        Css := Side + ':' + Px(Size) + ';height:' + Px(Thickness - Size) + ';' + StretchX(Before, After)
      else
        Css := Side + ':' + Px(Size) + ';width:' + Px(Thickness - Size) + ';' + StretchY(Before, After);
      Piece(Part, Css + Part.ObjectStyle(True, True));
    end;
  end;

var
  Centre: TBackgroundObject;
  Doc: TWebDocument;
begin
  Result := '';
  if not HasSlices or (GetDefaultObject = nil) then
    Exit;
  Doc := Control.Document;
  OldBrowser := (Doc <> nil) and SameText(Doc.BrowserName, 'MS') and (Doc.BrowserVersion < 8);
  L := WidthOf('B2', 'D2');
  T := HeightOf('B2', 'B4');
  R := WidthOf('B4', 'D4');
  B := HeightOf('D2', 'D4');
  Parts := '';
  Corner('B2', 'left:0px;top:0px;');
  Corner('B4', 'right:0px;top:0px;');
  Edge('A3', 'A2', 'A4', 'B3', 'top', True, T, L, R);
  Edge('C1', 'B1', 'D1', 'C2', 'left', False, L, T, B);
  Edge('C5', 'B5', 'D5', 'C4', 'right', False, R, T, B);
  Centre := Slice('C3');
  if Centre <> nil then
  begin
    if OldBrowser then
      Piece(Centre, 'left:' + Px(L) + ';top:' + Px(T) + ';' + Centre.ObjectStyle(True, True) +
        'width:expression(parentNode.clientWidth - ' + IntToStr(L + R) + ');' +
        'height:expression(parentNode.clientHeight - ' + IntToStr(B + T) + ');')
    else
      Piece(Centre, 'left:' + Px(L) + ';top:' + Px(T) + ';' + Centre.ObjectStyle(True, True) + 'right:' + Px(R) +
        ';bottom:' + Px(B) + ';');
  end;
  Corner('D2', 'left:0px;bottom:0px;');
  Corner('D4', 'right:0px;bottom:0px;');
  Edge('E3', 'E2', 'E4', 'D3', 'bottom', True, B, L, R);
  Result := Parts;
end;

procedure ContainerBackground.WriteImages(Canvas: TWebCanvas);
var
  Html: string;
begin
  Html := SlicesHtml;
  if (Html <> '') and (Canvas is THTMLCanvas) then
    THTMLCanvas(Canvas).WriteString(Html);
end;

{ Container }

constructor Container.Create;
begin
  inherited Create;
  StyleParts := (StyleParts or spOverflow or spBackgroundImages) and not spFont;
end;

function Container.CreateBackground: TWebControlBackground;
begin
  Result := ContainerBackground.Create(Self);
end;

{ TDropContainerBackground }

function TDropContainerBackground.GetImagePositionStyle(Obj: TBackgroundObject): string;
var
  L, T, R, B, W: Integer;
begin
  L := Obj.OffsetLeft;
  T := Obj.OffsetTop;
  R := Obj.OffsetRight;
  B := Obj.OffsetBottom;
  if Control.BorderStyle <> bsNone then
  begin
    W := MicronsToPixels(Control.BorderWidth);
    if bsLeft in Control.BorderSides then
      Inc(L, W);
    if bsTop in Control.BorderSides then
      Inc(T, W);
    if bsRight in Control.BorderSides then
      Inc(R, W);
    if bsBottom in Control.BorderSides then
      Inc(B, W);
  end;
  Result := 'position:absolute;left:' + IntToStr(-L) + 'px;top:' + IntToStr(-T) + 'px;';
  if not IsStretched then
    Result := Result + Obj.FixedSize
  else if IsOldBrowser then
    Result := Result + 'width:expression(parentNode.clientWidth + ' + IntToStr(L + R) + ');' +
      'height:expression(parentNode.clientHeight + ' + IntToStr(T + B) + ');'
  else
    Result := Result + 'right:' + IntToStr(-R) + 'px;bottom:' + IntToStr(-B) + 'px;';
end;

{ DropContainer }

constructor DropContainer.Create;
begin
  inherited Create;
  FDropBackground := TDropContainerBackground.Create(Self);
end;

destructor DropContainer.Destroy;
begin
  FDropBackground.Free;
  inherited Destroy;
end;

procedure DropContainer.Loaded;
var
  Image: string;
begin
  inherited Loaded;
  Image := ControlBackground.ImageName;
  if Image = '' then
    Exit;
  FDropBackground.BackgroundImage := ChangeFileExt(Image, '') + '__Drop' + ExtractFileExt(Image);
  FDropBackground.Prepare;
end;

procedure DropContainer.CopyFrom(Template: TWebControl);
begin
  inherited CopyFrom(Template);
  if Template is DropContainer then
    FDropBackground.CopyFrom(DropContainer(Template).FDropBackground);
end;

procedure DropContainer.WriteOverflowCss(B: TTextBuffer);
begin
  if ((StyleParts and spBackgroundImages) <> 0) and FDropBackground.AnyUsesBackground then
    B.Add('overflow:visible;')
  else
    inherited WriteOverflowCss(B);
end;

procedure DropContainer.WriteBackground(Canvas: THTMLCanvas);
begin
  if ((StyleParts and spBackgroundImages) <> 0) and FDropBackground.HasImages then
  begin
    Canvas.WritelnString('<div ' + GetIdAttribute('DropBackground') + ' style="' +
      AttributeEscape(FDropBackground.GetStyleText) + '">');
    FDropBackground.WriteImages(Canvas);
    Canvas.WritelnString('</div>');
  end;
  inherited WriteBackground(Canvas);
end;

{ Calendar }

constructor Calendar.Create;
begin
  inherited Create;
  StyleParts := StyleParts or spFont;
end;

function FirstChildOf(C: TWebControl; AClass: TClass): TWebControl;
var
  I: Integer;
begin
  for I := 0 to C.ChildCount - 1 do
    if C.Children[I].ClassType = AClass then
      Exit(C.Children[I]);
  Result := nil;
end;

function HeightOf(C: TWebControl): Integer;
begin
  if C = nil then
    Result := 0
  else
    Result := C.Height;
end;

procedure Calendar.WriteContent(Canvas: THTMLCanvas);
var
  RowHeight, CellWidth, RowTop, Row, Col, N: Integer;
  Line, Cell: string;
  Names, Header: TWebControl;
begin
  Names := FirstChildOf(Self, CalendarDayNames);
  Header := FirstChildOf(Self, CalendarHeader);
  RowHeight := (Height - HeightOf(Names) - HeightOf(Header) - HeightOf(FirstChildOf(Self, CalendarDayToday))) div 6;
  CellWidth := Width div 7;
  RowTop := HeightOf(Names) + HeightOf(Header);
  Canvas.WritelnString('<div ' + GetIdAttribute('Days') + ' style="text-align:center;cursor:pointer">');
  N := 1;
  for Row := 1 to 6 do
  begin
    Canvas.WritelnString('<div style="position:absolute;left:0px;top:' + PxText(RowTop) + ';width:100%;height:' +
      PxText(RowHeight) + '">');
    Line := '';
    for Col := 1 to 7 do
    begin
      Cell := '<div ' + GetIdAttribute('Day' + IntToStr(N)) +
        ' style="float:left;padding-top:4px;vertical-align:middle;width:' + PxText(CellWidth) + ';height:' +
        IntToStr(MicronsToPixels(RowHeight) - 4) + 'px"></div>';
      Line := Line + Cell;
      Inc(N);
    end;
    Canvas.WritelnString(Line + '</div>');
    RowTop := RowTop + RowHeight;
  end;
  Canvas.WritelnString('</div>');
end;

constructor CalendarHeader.Create;
begin
  inherited Create;
  StyleParts := StyleParts or spFont;
end;

procedure CalendarHeader.WriteContent(Canvas: THTMLCanvas);
begin
  Canvas.WritelnString('<div style="position:absolute;left:0px;top:0px;width:100%;height:100%">');
  Canvas.WritelnString('<div ' + GetIdAttribute('Month') + ' style="position:absolute;width:50%;height:100%;' +
    'text-align:right;vertical-align:middle;padding-top:4px;padding-right:4px;"></div>');
  Canvas.WritelnString('<div ' + GetIdAttribute('Year') + ' style="position:absolute;width:50%;height:100%;' +
    'text-align:left;vertical-align:middle;padding-top:4px;padding-left:4px;left:' + PxText(Width div 2) +
    '"></div>');
  Canvas.WritelnString('</div>');
end;

constructor CalendarDayNames.Create;
begin
  inherited Create;
  StyleParts := StyleParts or spFont;
end;

procedure CalendarDayNames.WriteContent(Canvas: THTMLCanvas);
var
  Locale: TLocaleInfo;
  First, I, D: Integer;
  DayName: string;
begin
  Locale := DocLocale(Document);
  First := 0;
  if Locale <> nil then
    First := Locale.DateTimeLocale.FirstDayOfTheWeek;
  if (First < 0) or (First > 6) then
    First := 0;
  Canvas.WritelnString('<div style="position:absolute;left:0px;top:0px;width:100%;height:100%">');
  for I := 0 to 6 do
  begin
    D := First + I;
    if D > 6 then
      D := D - 7;
    DayName := '';
    if Locale <> nil then
      DayName := Locale.DateTimeLocale.ShortDays[D];
    { A locale without day names shows the invariant letters. }
    if DayName = '' then
      DayName := InvariantDayNames[D];
    Canvas.WritelnString('<div style="float:left;padding-top:4px;width:' + PxText(Width div 7) +
      ';height:100%;text-align:center;vertical-align:middle">' + Esc(DayName) + '</div>');
  end;
  Canvas.WritelnString('</div>');
end;

constructor CalendarDayToday.Create;
begin
  inherited Create;
  StyleParts := StyleParts or spFont;
end;

procedure CalendarDayToday.WriteContent(Canvas: THTMLCanvas);
var
  Locale: TLocaleInfo;
  Today: string;
begin
  Locale := DocLocale(Document);
  Today := '';
  if Locale <> nil then
    Today := Locale.DateTimeLocale.TodayName;
  if Today = '' then
    Today := 'Today';
  Canvas.WritelnString('<div style="position:absolute;left:0px;top:0px;width:100%;height:100%;">');
  Canvas.WritelnString('<div style="padding-top:4px;width:100%;height:100%;text-align:center;vertical-align:middle">' +
    Esc(Today) + '</div>');
  Canvas.WritelnString('</div>');
end;

{ Tabs }

constructor TabControl.Create;
begin
  inherited Create;
  Transparent := True;
  FTabHeight := 24;
  StyleParts := StyleParts and not spBorder;
end;

procedure TabControl.AfterLoad;
begin
  inherited AfterLoad;
  if BorderStyle = bsInSet then
    BorderStyle := bsOutSet;
end;

procedure TabControl.CopyFrom(Template: TWebControl);
begin
  inherited CopyFrom(Template);
  if Template is TabControl then
  begin
    FActivePage := TabControl(Template).FActivePage;
    FHideTabs := TabControl(Template).FHideTabs;
    FTabHeight := TabControl(Template).FTabHeight;
  end;
end;

function TabControl.GetInnerWidth: Integer;
begin
  Result := inherited GetInnerWidth;
  if BorderStyle <> bsNone then
    Result := Result + PixelsToMicrons(2);
end;

function TabControl.GetInnerHeight: Integer;
begin
  Result := inherited GetInnerHeight;
  if BorderStyle = bsNone then
    Exit;
  if (Document <> nil) and SameText(Document.BrowserName, 'MS') then
    Result := Result - PixelsToMicrons(1)
  else
    Result := Result + PixelsToMicrons(1);
end;

constructor TabSheet.Create;
begin
  inherited Create;
  StyleParts := StyleParts or spBackgroundImages;
end;

procedure TabSheet.AfterLoad;
begin
  inherited AfterLoad;
  if Parent <> nil then
    CanGrow := Parent.CanGrow;
end;

procedure TabSheet.WriteZIndexCss(B: TTextBuffer);
begin
  B.Add('z-Index:1;');
end;

procedure TabButton.AfterLoad;
var
  Sheet, Tabs: TWebControl;
begin
  inherited AfterLoad;
  Sheet := Parent;
  if Sheet is TabSheet then
  begin
    Tabs := Sheet.Parent;
    if Tabs <> nil then
    begin
      SetParent(Tabs);
      if Color = clNone then
      begin
        Color := Tabs.Color;
        Transparent := False;
      end;
    end;
  end;
  ZOrder := 0;
end;

procedure TabButton.WriteZIndexCss(B: TTextBuffer);
begin
  B.Add('z-Index:0;');
end;

procedure TabButton.WritePaddingPositionCss(B: TTextBuffer);
begin
  B.Add('left:0px;top:0px;');
end;

procedure TabButton.WritePaddingSizeCss(B: TTextBuffer);
begin
  B.Add('width:');
  B.AddPx(GetInnerWidth);
  B.Add(';height:');
  B.AddPx(GetInnerHeight);
  B.AddChar(';');
end;

{ DropDown }

function DropDown.GetCaption: string;
var
  I: Integer;
begin
  for I := 0 to ChildCount - 1 do
    if Children[I] is DropButton then
      Exit(Children[I].Caption);
  Result := inherited GetCaption;
end;

procedure DropDown.SetCaption(const Value: string);
var
  I: Integer;
begin
  for I := 0 to ChildCount - 1 do
    if Children[I] is DropButton then
    begin
      Children[I].Caption := Value;
      Exit;
    end;
  inherited SetCaption(Value);
end;

constructor ProgressBarProgress.Create;
begin
  inherited Create;
  CanGrow := No;
end;

{ Rectangle, PaintBox, PageBreak }

constructor Rectangle.Create;
begin
  inherited Create;
  StyleParts := StyleParts or spOverflow or spBackgroundImages;
end;

procedure Rectangle.WriteStyleText(B: TTextBuffer);
begin
  inherited WriteStyleText(B);
  B.Add('line-height:0px;');
end;

constructor PaintBox.Create;
begin
  inherited Create;
  StyleParts := StyleParts or spOverflow;
end;

procedure PaintBox.WriteContent(Canvas: THTMLCanvas);
begin
  if Assigned(OnPaint) then
    OnPaint(Self, Canvas);
end;

function PageBreak.WriteHtml(Canvas: THTMLCanvas; Closing: Boolean): Boolean;
begin
  Result := False;
end;

{ SubForm }

constructor SubForm.Create;
begin
  inherited Create;
  StyleParts := StyleParts and not spBackColor;
end;

function SubForm.GetSubDocumentName: string;
var
  P: Integer;
begin
  if (Document <> nil) and Document.HasScriptSupport and Document.IsHosted then
    Exit('');
  P := Pos(':', FForm);
  Result := Copy(FForm, P + 1, MaxInt);
end;

procedure SubForm.CopyFrom(Template: TWebControl);
begin
  if Template is SubForm then
    FForm := SubForm(Template).FForm;
  inherited CopyFrom(Template);
end;

{ Repeater }

procedure Repeater.CopyFrom(Template: TWebControl);
begin
  inherited CopyFrom(Template);
  if Template is Repeater then
  begin
    FDataSource := Repeater(Template).FDataSource;
    FSQLFilter := Repeater(Template).FSQLFilter;
    FMaxRepeats := Repeater(Template).FMaxRepeats;
  end;
end;

function Repeater.RepeatCount(Available: Integer): Integer;
begin
  Result := Available;
  if (FMaxRepeats >= 1) and (Result > FMaxRepeats) then
    Result := FMaxRepeats;
  if Result < 0 then
    Result := 0;
end;

procedure SetDocumentOf(C: TWebControl; D: TWebDocument);
var
  I: Integer;
begin
  C.Document := D;
  for I := 0 to C.ChildCount - 1 do
    SetDocumentOf(C.Children[I], D);
end;

procedure Repeater.Render(Canvas: TWebCanvas);
var
  Inner: string;
  Rows: TFPObjectList;
  InnerDoc: TWebDocument;
  Host: SubForm;
  HTML: THTMLCanvas;
  I, J, Shown: Integer;
begin
  if not (Canvas is THTMLCanvas) then
  begin
    inherited Render(Canvas);
    Exit;
  end;
  if not FireBeforePrint(Canvas) then
    Exit;
  HTML := THTMLCanvas(Canvas);
  Rows := TFPObjectList.Create(True);
  try
    if Assigned(RepeaterRowsHook) then
      try
        RepeaterRowsHook(Self, Rows);
      except
        on E: Exception do
          WriteLog('Rows of repeater "' + Name + '" on "' + FDataSource + '": ' + E.Message);
      end;
    Shown := RepeatCount(Rows.Count);
    if Shown > 0 then
    begin
      WriteHtml(HTML, False);
      { The rows' controls belong to an inner document that counts the rows. }
      InnerDoc := TWebDocument.Create;
      { Stands for the repeater where ids take the outer document's line. }
      Host := SubForm.Create;
      try
        Host.Document := Document;
        Host.OwningBand := OwningBand;
        InnerDoc.HostControl := Host;
        InnerDoc.InnerDocument := True;
        if Document <> nil then
        begin
          InnerDoc.InstanceName := Document.InstanceName;
          InnerDoc.Name := Document.Name;
          InnerDoc.ThemeName := Document.ThemeName;
          InnerDoc.BrowserName := Document.BrowserName;
          InnerDoc.BrowserVersion := Document.BrowserVersion;
          InnerDoc.Capabilities.Assign(Document.Capabilities);
        end;
        for J := 0 to ChildCount - 1 do
          SetDocumentOf(Children[J], InnerDoc);
        try
          for I := 0 to Shown - 1 do
          begin
            InnerDoc.BandsPrinted[btDetail] := I + 1;
            InnerDoc.MainValues := TFieldValues(Rows[I]);
            HTML.WritelnString('<div style="position:relative;width:' + PxText(GetInnerWidth) + ';height:' +
              PxText(GetInnerHeight) + '">');
            for J := 0 to ChildCount - 1 do
              Children[J].Render(Canvas);
            HTML.WritelnString('</div>');
          end;
        finally
          for J := 0 to ChildCount - 1 do
            SetDocumentOf(Children[J], Document);
        end;
      finally
        InnerDoc.Free;
        Host.Free;
      end;
      WriteHtml(HTML, True);
      FireAfterPrint(Canvas);
      Exit;
    end;
  finally
    Rows.Free;
  end;
  { Without rows of its own the repeater is written hidden. }
  Inner := Name + '_Container';
  THTMLCanvas(Canvas).WritelnString('<div ' + GetIdAttribute('') + ' style="display:none">');
  THTMLCanvas(Canvas).WritelnString('<div ' + StringReplace(GetIdAttribute(''), Name, Inner, []) +
    ' style="display:none">');
  THTMLCanvas(Canvas).WritelnString('</div>');
  THTMLCanvas(Canvas).WritelnString('</div>');
  FireAfterPrint(Canvas);
end;

{ FileUploader }

procedure FileUploader.CopyFrom(Template: TWebControl);
begin
  inherited CopyFrom(Template);
  if Template is FileUploader then
    FShowSubmitButton := FileUploader(Template).FShowSubmitButton;
end;

function FindByClassID(C: TWebControl; const AID: string): TWebControl;
var
  I: Integer;
begin
  for I := 0 to C.ChildCount - 1 do
  begin
    if SameText(C.Children[I].ControlID, AID) then
      Exit(C.Children[I]);
    Result := FindByClassID(C.Children[I], AID);
    if Result <> nil then
      Exit;
  end;
  Result := nil;
end;

procedure FileUploader.WriteContent(Canvas: THTMLCanvas);

  procedure Hidden(const AName, Value: string);
  begin
    Canvas.WritelnString('<input type="hidden" name="' + AName + '" id="' + AName + '" value="' + Esc(Value) + '"/>');
  end;

var
  Frame, Style, TableName: string;
  Select: TWebControl;
begin
  inherited WriteContent(Canvas);
  Frame := Esc(GetHtmlId('IFrame'));
  Canvas.WritelnString('<form target="' + Frame + '" ' + GetIdAttribute('Form') +
    ' method="POST" enctype="multipart/form-data" action="">');
  TableName := '';
  if Document <> nil then
    TableName := Document.DataSource;
  Hidden('BRN$CTRL_NAME', Name);
  if Document <> nil then
    Hidden('BRN$FORM_NAME', Document.Name)
  else
    Hidden('BRN$FORM_NAME', '');
  Hidden('BRN$TABLE_NAME', TableName);
  Hidden('BRN$FIELD_NAME', DataField);
  Hidden('BRN$KEY_FIELD_NAME', '');
  Hidden('BRN$KEY_FIELD_VALUE', '');
  Style := 'background:transparent;z-index:100;overflow:hidden;position:absolute';
  Select := FindByClassID(Self, 'FileSelect');
  if Select <> nil then
    Style := Style + ';left:' + PxText(Select.Left) + ';top:' + PxText(Select.Top) + ';width:' +
      PxText(Select.Width) + ';height:' + PxText(Select.Height);
  Style := Style + ';border-style:none';
  Canvas.WritelnString('<div style="' + Style + '">');
  { The browser's own file field lies over the select button, invisible:
    the button shows, and a click on it opens the file choice. }
  Style := 'top:0px;right:0px;height:100%;position:absolute;overflow:hidden;opacity:0';
  if GetCursorCss <> '' then
    Style := Style + ';' + Copy(GetCursorCss, 1, Length(GetCursorCss) - 1);
  Style := Style + ';text-align:Left';
  if (Color <> clNone) and not Transparent then
    Style := Style + ';' + Copy(GetBackgroundColorCss, 1, Length(GetBackgroundColorCss) - 1);
  Style := Style + ';border-style:none;' + GetFontCss;
  if not Enabled then
    Canvas.WritelnString('<input type=file name="BRN$UPLOADCONTENT" ' + GetIdAttribute('BRN$UPLOADCONTENT') +
      ' style="' + AttributeEscape(Style) + '"' + ' DISABLED="disabled" ' + '/>')
  else
    Canvas.WritelnString('<input type=file name="BRN$UPLOADCONTENT" ' + GetIdAttribute('BRN$UPLOADCONTENT') +
      ' style="' + AttributeEscape(Style) + '"/>');
  Canvas.WritelnString('</div>');
  Canvas.WritelnString('<iframe id="' + Frame + '" name="' + Frame +
    '" style="height:0px;width:0px;border:none;"></iframe>');
  Canvas.WritelnString('</form>');
end;

{ Image }

constructor Image.Create;
begin
  inherited Create;
  StyleParts := (StyleParts or spOverflow or spBackgroundImages) and not spFont;
  FStretch := True;
  FStretchMode := smFitXY;
end;

constructor NavImage.Create;
begin
  inherited Create;
  Bundled := True;
  Visible := True;
  BorderStyle := bsNone;
  BorderWidth := 0;
end;

procedure Image.CopyFrom(Template: TWebControl);
begin
  inherited CopyFrom(Template);
  if Template is Image then
  begin
    FPicture := Image(Template).FPicture;
    FStretch := Image(Template).FStretch;
    FStretchMode := Image(Template).FStretchMode;
    FBundled := Image(Template).FBundled;
  end;
end;

procedure Image.AfterLoad;
begin
  inherited AfterLoad;
  FBundled := FBundled and (DataField = '') and not HiddenByPngRule and ControlBackground.HasImages and
    (ControlBackground.GetDefaultObject <> nil);
  if FBundled and (ControlBackground.BackgroundImage <> '') then
    FPicture := ImageAddress(ControlBackground.GetImageFile(False));
end;

function Image.HiddenByPngRule: Boolean;
var
  Address: string;
  P: Integer;
begin
  Result := False;
  if (Document = nil) or not SameText(Document.BrowserName, 'MS') or (Document.BrowserVersion > 6) or
    not IE6Support then
    Exit;
  Address := PictureAddress;
  P := Pos('?', Address);
  if P > 0 then
    Address := Copy(Address, 1, P - 1);
  Result := SameText(ExtractFileExt(Address), '.png');
end;

function Image.PictureAddress: string;
var
  Kind: Integer;
begin
  if DataField <> '' then
  begin
    Kind := FieldKindOf(Self);
    if (Kind >= FieldKindBlobFirst) and (Kind <= FieldKindBlobLast) then
    begin
      Result := BlobAddressOf(Self);
      if Result <> '' then
        Result := WithBasePath(Result + '&sid=');
      Exit;
    end;
    Result := GetDisplayText;
    if Pos('cls=', Result) > 0 then
      Result := WithBasePath(Result);
    Exit;
  end;
  if DesignTimeMode or IsAbsoluteAddress(FPicture) or (Pos('cls=', FPicture) > 0) or (FPicture = '') then
    Exit(FPicture);
  Result := WithBasePath(FPicture) + '?cls=res&xid=' + Catalog.VappGUID;
end;

function BaseSlice(C: TWebControl): TBackgroundObject;
begin
  Result := nil;
  if ((C.StyleParts and spBackgroundImages) <> 0) and C.ControlBackground.HasImages then
    Result := C.ControlBackground.GetDefaultObject;
end;

procedure Image.WriteSizeCss(B: TTextBuffer);
var
  W, H: Integer;
  Obj: TBackgroundObject;
begin
  if not (FStretch or FBundled) then
    Exit;
  W := MicronsToPixels(GetInnerWidth);
  H := MicronsToPixels(GetInnerHeight);
  Obj := BaseSlice(Self);
  if Obj <> nil then
  begin
    W := W + Obj.OffsetLeft + Obj.OffsetRight;
    H := H + Obj.OffsetTop + Obj.OffsetBottom;
  end;
  if FBundled then
  begin
    B.Add('Width:' + IntToStr(W) + 'px;Height:' + IntToStr(H) + 'px;');
    Exit;
  end;
  case FStretchMode of
    smFitX: B.Add('Width:' + IntToStr(W) + 'px;');
    smFitY: B.Add('Height:' + IntToStr(H) + 'px;');
    smFitXY: B.Add('Width:' + IntToStr(W) + 'px;Height:' + IntToStr(H) + 'px;');
  end;
end;

procedure Image.WriteLeftTopCss(B: TTextBuffer);
var
  L, T: Integer;
  Obj: TBackgroundObject;
begin
  if (Parent <> nil) and (Parent.Layout <> lAbsolute) then
    Exit;
  L := MicronsToPixels(GetHtmlLeft);
  T := MicronsToPixels(GetHtmlTop);
  Obj := BaseSlice(Self);
  if Obj <> nil then
  begin
    L := L - Obj.OffsetLeft;
    T := T - Obj.OffsetTop;
  end;
  B.Add('left:' + IntToStr(L) + 'px;top:' + IntToStr(T) + 'px;');
end;

procedure Image.WriteVisibilityCss(B: TTextBuffer);
begin
  if Visible and (PictureAddress <> '') and (FBundled or not HiddenByPngRule) then
    Exit;
  if (Parent <> nil) and (Parent.Layout <> lAbsolute) then
    B.Add('display:none;')
  else
    B.Add('visibility:hidden;');
end;

procedure Image.WriteOverflowCss(B: TTextBuffer);
begin
  if FBundled then
    B.Add('overflow:hidden;')
  else
    inherited WriteOverflowCss(B);
end;

function Image.WriteHtml(Canvas: THTMLCanvas; Closing: Boolean): Boolean;
begin
  Result := True;
  if not FBundled then
  begin
    if not Closing then
      WriteContent(Canvas);
    Exit;
  end;
  if Closing then
  begin
    Canvas.WritelnString('</div>');
    Exit;
  end;
  Canvas.WritelnString('<div ' + GetIdAttribute('') + GetStyleAttribute + '>');
  WriteContent(Canvas);
end;

procedure Image.WriteContent(Canvas: THTMLCanvas);
var
  Linked: Boolean;
  Obj: TBackgroundObject;
  X, Y: Integer;
  Hidden: string;
begin
  Linked := HasHyperlink and (SafeAddress(Hyperlink) <> '');
  if Linked then
    Canvas.WriteLinkOpening(Hyperlink, HyperlinkTarget, HyperlinkTitle);
  if FBundled then
  begin
    Obj := BaseSlice(Self);
    X := 0;
    Y := 0;
    if Obj <> nil then
    begin
      X := Obj.BundleOffsetX;
      Y := Obj.BundleOffsetY;
    end;
    Hidden := '';
    if HiddenByPngRule then
      Hidden := 'visibility:hidden;';
    Canvas.WritelnString('<img ' + GetIdAttribute('img') + ' style="' +
      'position:absolute;border:none;background:transparent;left:0px;top:0px;' + 'margin-left:' + IntToStr(-X) +
      'px;margin-top:' + IntToStr(-Y) + 'px;' + Hidden + '" ' + GetTitleAttribute + GetDisabledAttribute + ' src="' +
      Esc(SafeAddress(PictureAddress)) + '" alt="' + Esc(Hint) + '"/>');
  end
  else
    Canvas.WritelnString('<img ' + GetIdAttribute('') + GetStyleAttribute + GetDisabledAttribute + GetTitleAttribute +
      ' src="' + Esc(SafeAddress(PictureAddress)) + '" alt="' + Esc(Hint) + '"/>');
  if Linked then
    Canvas.WritelnString('</a>');
end;

{ Flash }

constructor Flash.Create;
begin
  inherited Create;
  FQuality := fmHigh;
  FLiveConnect := True;
  FPlayOnLoad := True;
  FLoop := True;
  FFullMenu := True;
  FMode := fwOpaque;
  FScale := fsShowAll;
end;

procedure Flash.CopyFrom(Template: TWebControl);
var
  T: Flash;
begin
  inherited CopyFrom(Template);
  if not (Template is Flash) then
    Exit;
  T := Flash(Template);
  FSource := T.FSource;
  FCodeBase := T.FCodeBase;
  FPlugInPage := T.FPlugInPage;
  FClassID := T.FClassID;
  FQuality := T.FQuality;
  FLiveConnect := T.FLiveConnect;
  FPlayOnLoad := T.FPlayOnLoad;
  FLoop := T.FLoop;
  FFullMenu := T.FFullMenu;
  FScale := T.FScale;
  FMode := T.FMode;
  FFlashVars := T.FFlashVars;
end;

function Flash.MovieAddress: string;
begin
  if DataField <> '' then
  begin
    Result := BlobAddressOf(Self);
    if Result <> '' then
      Result := Result + '&sid=';
    Exit;
  end;
  if DesignTimeMode then
    Exit(FSource);
  Result := WithBasePath(FSource + '?cls=Res');
end;

function Flash.WriteHtml(Canvas: THTMLCanvas; Closing: Boolean): Boolean;
const
  Qualities: array[TFlashQuality] of string = ('best', 'high', 'autohigh', 'medium', 'autolow', 'low');
  Scales: array[TFlashScale] of string = ('Showall', 'noborder', 'exactfit');
  Modes: array[TFlashMode] of string = ('window', 'opaque', 'transparent');
var
  Address, Q, Live, Play, LoopText, MenuText, ScaleText, ModeText, Vars: string;
begin
  Result := True;
  if Closing then
    Exit;
  Address := Esc(SafeAddress(MovieAddress));
  Q := Qualities[FQuality];
  Live := BoolText(FLiveConnect);
  Play := BoolText(FPlayOnLoad);
  LoopText := BoolText(FLoop);
  MenuText := BoolText(FFullMenu);
  ScaleText := Scales[FScale];
  ModeText := Modes[FMode];
  Vars := Esc(FFlashVars);
  Canvas.WritelnString('<object ' + GetIdAttribute('') + GetStyleAttribute + 'classid="' + Esc(FClassID) + '" ' +
    'codebase="' + Esc(SafeAddress(FCodeBase)) + '"' + GetTitleAttribute + '>' +
    '<param name="movie" value="' + Address + '"></param>' +
    '<param name="quality" value="' + Q + '"></param>' +
    '<param name="swliveconnect" value="' + Live + '"></param>' +
    '<param name="Play" value="' + Play + '"></param>' +
    '<param name="Loop" value="' + LoopText + '"></param>' +
    '<param name="Menu" value="' + MenuText + '"></param>' +
    '<param name="Scale" value="' + ScaleText + '"></param>' +
    '<param name="WMode" value="' + ModeText + '"></param>' +
    '<param name="FlashVars" value="' + Vars + '"></param>' +
    '<embed id="' + Esc(Name) + '" ' + 'src="' + Address + '" ' + 'quality="' + Q + '" ' +
    'pluginspage="' + Esc(SafeAddress(FPlugInPage)) + '" ' + 'play="' + Play + '" ' + 'loop="' + LoopText + '" ' +
    'menu="' + MenuText + '" ' + 'scale="' + ScaleText + '" ' + 'width="' + PxText(GetInnerWidth) + '" ' +
    'height="' + PxText(GetInnerHeight) + '" ' + 'wmode="' + ModeText + '" ' + 'flashVars="' + Vars + '" ' +
    'type="application/x-shockwave-flash" ' + 'swliveconnect="' + Live + '">' + '</embed></object>');
end;

initialization
  ControlFactory.RegisterClass(Band, 0);
  ControlFactory.RegisterClass(Button, 0);
  ControlFactory.RegisterClass(CheckBox, 0);
  ControlFactory.RegisterClass(ComboBox, 0);
  ControlFactory.RegisterClass(DateTimeEdit, 0);
  ControlFactory.RegisterClass(TextEdit, 0);
  ControlFactory.RegisterClass(MaskEdit, 0);
  ControlFactory.RegisterClass(Flash, 0);
  ControlFactory.RegisterClass(Image, 0);
  ControlFactory.RegisterClass(TextLabel, 0);
  ControlFactory.RegisterClass(ListBox, 0);
  ControlFactory.RegisterClass(PageBreak, 0);
  ControlFactory.RegisterClass(PaintBox, 0);
  ControlFactory.RegisterClass(Container, 0);
  ControlFactory.RegisterClass(OptionButton, 0);
  ControlFactory.RegisterClass(Rectangle, 0);
  ControlFactory.RegisterClass(SubForm, 1);
  ControlFactory.RegisterClass(SubReport, 2);
  ControlFactory.RegisterClass(TabSheet, 0);
  ControlFactory.RegisterClass(TabControl, 0);
  ControlFactory.RegisterClass(TabButton, 0);
  ControlFactory.RegisterClass(DateTimeInplaceButton, 0);
  ControlFactory.RegisterClass(DateTimeInplaceEdit, 0);
  ControlFactory.RegisterClass(Calendar, 0);
  ControlFactory.RegisterClass(CalendarHeader, 0);
  ControlFactory.RegisterClass(CalendarDayThisMonth, 0);
  ControlFactory.RegisterClass(CalendarDayOtherMonth, 0);
  ControlFactory.RegisterClass(CalendarDayNames, 0);
  ControlFactory.RegisterClass(CalendarDayToday, 0);
  ControlFactory.RegisterClass(CalendarPrevYear, 0);
  ControlFactory.RegisterClass(CalendarNextYear, 0);
  ControlFactory.RegisterClass(CalendarPrevMonth, 0);
  ControlFactory.RegisterClass(CalendarNextMonth, 0);
  ControlFactory.RegisterClass(PopupCalendar, 0);
  ControlFactory.RegisterClass(ComboInplaceButton, 0);
  ControlFactory.RegisterClass(ComboInplaceEdit, 0);
  ControlFactory.RegisterClass(PopupListbox, 0);
  ControlFactory.RegisterClass(PopupWindow, 0);
  ControlFactory.RegisterClass(PopupHeader, 0);
  ControlFactory.RegisterClass(PopupWindowContainer, 0);
  ControlFactory.RegisterClass(PopupLabel, 0);
  ControlFactory.RegisterClass(PopupButton, 0);
  ControlFactory.RegisterClass(ListBoxItem, 0);
  ControlFactory.RegisterClass(ProgressBar, 0);
  ControlFactory.RegisterClass(ProgressBarProgress, 0);
  ControlFactory.RegisterClass(ProgressBarStatusLabel, 0);
  ControlFactory.RegisterClass(DropDown, 0);
  ControlFactory.RegisterClass(DropContainer, 0);
  ControlFactory.RegisterClass(DropButton, 0);
  ControlFactory.RegisterClass(SplitButton, 0);
  ControlFactory.RegisterClass(PopupContainer, 0);
  ControlFactory.RegisterClass(MenuBar, 0);
  ControlFactory.RegisterClass(Menu, 0);
  ControlFactory.RegisterClass(SubMenu, 0);
  ControlFactory.RegisterClass(SubMenuButton, 0);
  ControlFactory.RegisterClass(SplitMenuButton, 0);
  ControlFactory.RegisterClass(MenuItem, 0);
  ControlFactory.RegisterClass(MenuSeparator, 0);
  ControlFactory.RegisterClass(SubMenuBar, 0);
  ControlFactory.RegisterClass(Widget, 0);
  ControlFactory.RegisterClass(TWidgetDesigner, 0);
  ControlFactory.RegisterClass(Repeater, 0);
  ControlFactory.RegisterClass(FileUploader, 0);
  ControlFactory.RegisterClass(FileSelectButton, 0);
  ControlFactory.RegisterClass(FileSubmitButton, 0);
  ControlFactory.RegisterClass(FileEdit, 0);
  ControlFactory.RegisterClass(SubReport, 2);

end.
