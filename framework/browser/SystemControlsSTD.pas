{ The standard controls: labels, edits, buttons, panels, check boxes,
  option buttons, combo boxes, list boxes, date-time edits, images, tab
  controls with their sheets and tab buttons, containers, bands,
  sub-forms, progress bars, timers and drop-downs.

  Declarations only: the JavaScript run-time library's file systemcontrolsstd.js
  implements them under these names. }
unit SystemControlsSTD; ['External=systemcontrolsstd'];

interface

uses
  SystemClasses, SystemControls;

type
  TCharCase = (ccNoChange, ccLowerCase, ccUpperCase); ['External=systemcontrolsstd'];
  TComboStyle = (csDropDown, csDropDownList); ['External=systemcontrolsstd'];
  TLayout = (lAbsolute, lFlow, lHorzFlow, lVertFlow); ['External=systemcontrolsstd'];
  TDateTimeMode = (eTimeStamp, eTime, eDate); ['External=systemcontrolsstd'];
  TDateTimeFormat = (dfLong, dfMedium, dfShort, dfShortMMDDYYYY); ['External=systemcontrolsstd'];
  TButtonStyle = (bsButton, bsDropDown, bsSplitButton); ['External=systemcontrolsstd'];
  TPopupPosition = (ppLeft, ppTop, ppRight, ppBottom); ['External=systemcontrolsstd'];
  TDropAlignment = (paPopupNear, paPopupCenter, paPopupFar); ['External=systemcontrolsstd'];
  TStretchMode = (smFitX, smFitY, smFitXY); ['External=systemcontrolsstd'];
  { Band kinds in document order. }
  TBandType = (btDocumentHeader, btPageHeader, btGroupHeader9, btGroupHeader8, btGroupHeader7, btGroupHeader6,
    btGroupHeader5, btGroupHeader4, btGroupHeader3, btGroupHeader2, btGroupHeader1, btGroupHeader0, btDetail,
    btDetailEditable, btGroupFooter0, btGroupFooter1, btGroupFooter2, btGroupFooter3, btGroupFooter4, btGroupFooter5,
    btGroupFooter6, btGroupFooter7, btGroupFooter8, btGroupFooter9, btPageFooter,
    btDocumentFooter); ['External=systemcontrolsstd'];

  TWebLabel = class(TWebControl)
  public
    Caption: String;
  end; ['External=systemcontrolsstd'];

  TWebEdit = class(TWebControl)
  private
    FOnChange: TNotifyEvent;
  public
    Text: String;
    ReadOnly: Boolean;
    MaxLength: Integer;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  end; ['External=systemcontrolsstd'];

  TWebMemo = class(TWebEdit)
  public
    Lines: TStrings;
  end; ['External=systemcontrolsstd'];

  TWebButton = class(TWebControl)
  public
    Caption: String;
  end; ['External=systemcontrolsstd'];

  TWebPanel = class(TWebControl)
  public
    Caption: String;
  end; ['External=systemcontrolsstd'];

  TWebCheckBox = class(TWebControl)
  public
    Caption: String;
    Checked: Boolean;
  end; ['External=systemcontrolsstd'];

  TWebComboBox = class(TWebControl)
  public
    Items: TStrings;
    ItemIndex: Integer;
    Text: String;
  end; ['External=systemcontrolsstd'];

  TWebImage = class(TWebControl)
  public
    URL: String;
  end; ['External=systemcontrolsstd'];

  TWebTabSheet = class(TWebControl)
  end; ['External=systemcontrolsstd'];

  TWebTabControl = class(TWebControl)
  public
    ActivePage: String;
    CanGrow: TCanGrow;
    CanShrink: Boolean;
    HideTabs: Boolean;
    TabHeight: Integer;
    procedure SetupTabControlAttrs(aActivePage: String; aCanGrow: TCanGrow; aCanShrink, aHideTabs: Boolean; aHeight: Integer);
    procedure SelectSheet(SheetName: String);
  end; ['External=systemcontrolsstd'];

  TWebTabButton = class(TWebButton)
  public
    Sheet: String;
    procedure SetupTabButtonAttrs(aSheet: String);
  end; ['External=systemcontrolsstd'];

  { The standard controls under the class names designs give them, with
    the set-up a form's generated code calls after making each. }
  TextLabel = class(TWebLabel)
  public
    CanGrow: TCanGrow;
    CanShrink: Boolean;
    procedure SetupTextLabelAttrs(ACanGrow: TCanGrow; ACanShrink: Boolean);
  end; ['External=systemcontrolsstd'];

  Button = class(TWebButton)
  public
    IsDefault: Boolean;
    Down: Boolean;
    GroupIndex: Integer;
    procedure SetupButtonAttrs(ADefault, ADown: Boolean; AGroupIndex: Integer);
  end; ['External=systemcontrolsstd'];

  { A maximum length below 1 is no limit. }
  TextEdit = class(TWebEdit)
  public
    IsPassword: Boolean;
    MultiLine: Boolean;
    SelectOnFocus: Boolean;
    Format: String;
    Mask: String;
    EmptyText: String;
    CharCase: TCharCase;
    EmptyChar: String;
    MaskEmptyChar: String;
    procedure SetupTextEditAttrs(AIsPassword: Boolean; AMaxLength: Integer; AMultiLine, ASelectOnFocus: Boolean; AFormat, AMask, AEmptyText: String; ACharCase: TCharCase; AEmptyChar, AMaskEmptyChar: String);
  end; ['External=systemcontrolsstd'];

  CheckBox = class(TWebCheckBox)
  public
    CanGrow: TCanGrow;
    CanShrink: Boolean;
    procedure SetupCheckBoxAttrs(AChecked: Boolean; ACanGrow: TCanGrow; ACanShrink: Boolean);
  end; ['External=systemcontrolsstd'];

  ComboBox = class(TWebComboBox)
  public
    AutoFilter: Boolean;
    AutoComplete: Boolean;
    AutoDropDown: Boolean;
    AutoCompleteDelay: Integer;
    Style: TComboStyle;
    LookupDataSource: String;
    LookupTextField: String;
    LookupDataField: String;
    procedure SetupComboBoxAttrs(AAutoFilter, AAutoComplete, AAutoDropDown: Boolean; AAutoCompleteDelay: Integer; AStyle: TComboStyle; ALookupDataSource, ALookupTextField, ALookupDataField: String);
  end; ['External=systemcontrolsstd'];

  OptionButton = class(CheckBox)
  public
    procedure SetupOptionButtonAttrs(AChecked: Boolean; ACanGrow: TCanGrow; ACanShrink: Boolean);
  end; ['External=systemcontrolsstd'];

  { The set-up's items are one text, the items separated by "`". }
  ListBox = class(TWebControl)
  public
    Items: TStrings;
    ItemIndex: Integer;
    MultiSelect: Boolean;
    procedure SetupListBoxAttrs(AItems: String; AMultiSelect: Boolean);
  end; ['External=systemcontrolsstd'];

  DateTimeEdit = class(TWebEdit)
  public
    Mode: TDateTimeMode;
    DateFormat: TDateTimeFormat;
    procedure SetupDateTimeEditAttrs(AMode: TDateTimeMode; AFormat: TDateTimeFormat; AReadOnly: Boolean);
  end; ['External=systemcontrolsstd'];

  Calendar = class(TWebControl)
  end; ['External=systemcontrolsstd'];

  Rectangle = class(TWebControl)
  end; ['External=systemcontrolsstd'];

  Container = class(TWebPanel)
  public
    CanGrow: TCanGrow;
    CanShrink: Boolean;
    ShrinkOnHide: Boolean;
    Layout: TLayout;
    procedure SetupContainerAttrs(ACanGrow: TCanGrow; ACanShrink, AShrinkOnHide: Boolean; ALayout: TLayout);
  end; ['External=systemcontrolsstd'];

  Repeater = class(Container)
  public
    procedure SetupRepeaterAttrs(ACanGrow: TCanGrow; ACanShrink, AShrinkOnHide: Boolean; ALayout: TLayout);
  end; ['External=systemcontrolsstd'];

  { The base of a widget item's class: a container of the widget's parts.
    Its set-up gives the values of the properties the widget's code
    declares, the names and the values each joined by a grave accent. }
  Widget = class(Container)
  public
    procedure SetupWidgetAttrs(ACanGrow: TCanGrow; ACanShrink, AShrinkOnHide: Boolean; ALayout: TLayout);
    procedure SetupCustomControlProps(const ANames, AValues: String);
  end; ['External=systemcontrolsstd'];

  { The root container of a widget's design: the part that holds the
    widget's other parts. }
  TWidgetDesigner = class(Container)
  end; ['External=systemcontrolsstd'];

  SubForm = class(TWebPanel)
  public
    FormName: String;
    CanGrow: TCanGrow;
    CanShrink: Boolean;
    FormBufferLimit: Integer;
    procedure SetupSubFormAttrs(AForm: String; ACanGrow: TCanGrow; ACanShrink: Boolean; AFormBufferLimit: Integer);
  end; ['External=systemcontrolsstd'];

  TabControl = class(TWebTabControl)
  end; ['External=systemcontrolsstd'];

  TabSheet = class(TWebTabSheet)
  end; ['External=systemcontrolsstd'];

  TabButton = class(TWebTabButton)
  end; ['External=systemcontrolsstd'];

  ProgressBar = class(TWebControl)
  public
    MinPosition: Integer;
    MaxPosition: Integer;
    Position: Integer;
    procedure SetupProgressBarAttrs(AMinPosition, AMaxPosition, APosition: Integer);
  end; ['External=systemcontrolsstd'];

  Timer = class(TWebControl)
  private
    FOnTimer: TNotifyEvent;
  public
    Interval: Integer;
    TimerID: String;
    procedure SetupTimerAttrs(AEnabled: Boolean; AInterval: Integer; ATimerID: String);
    property OnTimer: TNotifyEvent read FOnTimer write FOnTimer;
  end; ['External=systemcontrolsstd'];

  { Generated code writes this class as Image_: the browser's own Image
    stays what it is. }
  Image = class(TWebImage)
  public
    Picture: String;
    Stretch: Boolean;
    Bundled: Boolean;
    StretchMode: TStretchMode;
    procedure SetupImageAttrs(APicture: String; AStretch, ABundled: Boolean; AStretchMode: TStretchMode);
  end; ['External=systemcontrolsstd'];

  { A band of a form, holding its controls. The background image and the
    navigation bar's settings come as texts, empty for none. }
  Band = class(TWebPanel)
  public
    BackgroundImage: String;
    BandType: TBandType;
    NavigationBar: String;
    CanGrow: TCanGrow;
    CanShrink: Boolean;
    Layout: TLayout;
    procedure SetupBandAttrs(ABackgroundImage: String; ABandType: TBandType; ANavigationBar: String; ACanGrow: TCanGrow; ACanShrink: Boolean; ALayout: TLayout);
  end; ['External=systemcontrolsstd'];

  Flash = class(TWebControl)
  public
    Movie: String;
    procedure SetupFlashAttrs(AMovie: String);
  end; ['External=systemcontrolsstd'];

  DropDown = class(TWebControl)
  public
    ButtonStyle: TButtonStyle;
    DropOnMouseOver: Boolean;
    Floating: Boolean;
    PopupPosition: TPopupPosition;
    PopupAlignment: TDropAlignment;
    procedure SetupDropDownAttrs(AButtonStyle: TButtonStyle; ADropOnMouseOver, AFloating: Boolean; APopupPosition: TPopupPosition; APopupAlignment: TDropAlignment);
  end; ['External=systemcontrolsstd'];

  { The file uploader with its edit and the buttons that choose and send
    the file; systemcontrolsparts.js implements these and the classes
    below, over the classes above. }
  FileUploader = class(Container)
  private
    FOnUploadComplete: TNotifyEvent;
  public
    ShowSubmitButton: Boolean;
    { How the last upload ended: stored, or the server's message. }
    UploadSucceeded: Boolean;
    UploadMessage: String;
    { Sends the chosen file (the submit button does too); OnUploadComplete
      runs when the server has answered. }
    procedure Upload;
    property OnUploadComplete: TNotifyEvent read FOnUploadComplete write FOnUploadComplete;
  end; ['External=systemcontrolsstd,systemcontrolsparts'];

  FileEdit = class(TextEdit)
  end; ['External=systemcontrolsstd,systemcontrolsparts'];

  FileSelectButton = class(Button)
  end; ['External=systemcontrolsstd,systemcontrolsparts'];

  FileSubmitButton = class(Button)
  end; ['External=systemcontrolsstd,systemcontrolsparts'];

  { The popup window: a header with its caption label and close button
    above the container of its content. The close button hides it; Show
    shows it again. }
  PopupWindow = class(Container)
  end; ['External=systemcontrolsstd,systemcontrolsparts'];

  PopupHeader = class(Container)
  end; ['External=systemcontrolsstd,systemcontrolsparts'];

  PopupWindowContainer = class(Container)
  end; ['External=systemcontrolsstd,systemcontrolsparts'];

  PopupLabel = class(TextLabel)
  end; ['External=systemcontrolsstd,systemcontrolsparts'];

  PopupButton = class(Button)
  end; ['External=systemcontrolsstd,systemcontrolsparts'];

  TPageOrientation = (poHorizontal, poVertical); ['External=systemcontrolsstd,systemcontrolsparts'];

  ContainerSetRibbon = class(Container)
  end; ['External=systemcontrolsstd,systemcontrolsparts'];

  ContainerSetPage = class(Container)
  public
    procedure SetupContainerSetPageAttrs(ACanGrow: TCanGrow; ACanShrink, AShrinkOnHide: Boolean; ALayout: TLayout);
  end; ['External=systemcontrolsstd,systemcontrolsparts'];

  TPageChangeEvent = procedure(Sender: TObject; Page: ContainerSetPage) of object; ['External=systemcontrolsstd,systemcontrolsparts'];

  { A set of pages of which one shows at a time, carried by its ribbon;
    the Show... methods and SetActivePage move the ribbon to a page, and
    OnActivePageChanged runs when the shown page changed. }
  ContainerSet = class(Container)
  private
    FOnActivePageChanged: TPageChangeEvent;
  public
    ActivePageIndex: Integer;
    AnimateScroll: Boolean;
    InfiniteLoop: Boolean;
    PageOrientation: TPageOrientation;
    procedure SetupContainerSetAttrs(AActivePageIndex: Integer; AAnimateScroll, AInfiniteLoop: Boolean; APageOrientation: TPageOrientation);
    function GetPageCount: Integer;
    procedure SetActivePage(Index: Integer);
    procedure ShowFirstPage;
    procedure ShowPreviousPage;
    procedure ShowNextPage;
    procedure ShowLastPage;
    property OnActivePageChanged: TPageChangeEvent read FOnActivePageChanged write FOnActivePageChanged;
  end; ['External=systemcontrolsstd,systemcontrolsparts'];

  { The menus: a bar of menus, each dropping a bar of items, separators
    and sub-menus; and the drop-down the developer fills. }
  PopupContainer = class(DropDown)
  public
    procedure SetupPopupContainerAttrs(AButtonStyle: TButtonStyle; ADropOnMouseOver, AFloating: Boolean; APopupPosition: TPopupPosition; APopupAlignment: TDropAlignment);
    { Shows and hides the popup (the button and the mouse do too). }
    procedure ShowPopup;
    procedure HidePopup;
  end; ['External=systemcontrolsstd,systemcontrolsparts'];

  SubMenu = class(DropDown)
  public
    procedure SetupSubMenuAttrs(AButtonStyle: TButtonStyle; ADropOnMouseOver, AFloating: Boolean; APopupPosition: TPopupPosition; APopupAlignment: TDropAlignment);
    { Shows and hides the popup (the button and the mouse do too). }
    procedure ShowPopup;
    procedure HidePopup;
  end; ['External=systemcontrolsstd,systemcontrolsparts'];

  Menu = class(DropDown)
  public
    procedure SetupMenuAttrs(AButtonStyle: TButtonStyle; ADropOnMouseOver, AFloating: Boolean; APopupPosition: TPopupPosition; APopupAlignment: TDropAlignment);
    { Shows and hides the popup (the button and the mouse do too). }
    procedure ShowPopup;
    procedure HidePopup;
  end; ['External=systemcontrolsstd,systemcontrolsparts'];

  SubMenuBar = class(Container)
  public
    procedure SetupSubMenuBarAttrs(ACanGrow: TCanGrow; ACanShrink: Boolean; ALayout: TLayout);
  end; ['External=systemcontrolsstd,systemcontrolsparts'];

  MenuBar = class(SubMenuBar)
  public
    procedure SetupMenuBarAttrs(ACanGrow: TCanGrow; ACanShrink: Boolean; ALayout: TLayout);
  end; ['External=systemcontrolsstd,systemcontrolsparts'];

  MenuItem = class(Button)
  end; ['External=systemcontrolsstd,systemcontrolsparts'];

  MenuSeparator = class(Rectangle)
  end; ['External=systemcontrolsstd,systemcontrolsparts'];

  { A control written as a script: a container of the parts its script
    made. Its set-up gives the script's declared properties by name, the
    names and the values each joined by a grave accent. }
  CustomControl = class(Container)
  public
    procedure SetupCustomControlProps(const ANames, AValues: String);
  end; ['External=systemcontrolsstd,systemcontrolsparts'];

implementation


end.
