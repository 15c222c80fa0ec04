{ The standard controls: buttons, check boxes and option buttons, labels,
  edits, lists and combo boxes, the date edit and the calendar, containers, tabs, drop-downs,
  sub-forms, the repeater, the uploader, images, movies, rectangles, page
  breaks, bands and sub-reports.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemControlsSTD; ['External=rtcontrolsstd'];

interface

uses
  SystemClasses, SystemControls;

type
  TextLabel = class(TWebControl)
  public
    AutoSize: Boolean;
    RichTextFormat: Boolean;
  end; ['External=rtcontrolsstd'];

  TextEdit = class(TWebControl)
  public
    Text: String;
    IsPassword: Boolean;
    MaxLength: Integer;
    MultiLine: Boolean;
  end; ['External=rtcontrolsstd'];

  Button = class(TWebControl)
  public
    Default: Boolean;
  end; ['External=rtcontrolsstd'];

  CheckBox = class(TWebControl)
  public
    Checked: Boolean;
  end; ['External=rtcontrolsstd'];

  OptionButton = class(TWebControl)
  public
    Checked: Boolean;
  end; ['External=rtcontrolsstd'];

  ListBox = class(TWebControl)
  public
    Sorted: Boolean;
  end; ['External=rtcontrolsstd'];

  ComboBox = class(TWebControlContainer)
  public
    LookupTextField: String;
    LookupDataField: String;
    LookupDataSource: String;
    LookupMaxRecords: Integer;
  end; ['External=rtcontrolsstd'];

  Container = class(TWebControlContainer)
  end; ['External=rtcontrolsstd'];

  Calendar = class(Container)
  end; ['External=rtcontrolsstd'];

  TabControl = class(TWebControlContainer)
  public
    ActivePage: String;
    HideTabs: Boolean;
    TabHeight: Integer;
  end; ['External=rtcontrolsstd'];

  TabSheet = class(TWebControlContainer)
  end; ['External=rtcontrolsstd'];

  TabButton = class(Button)
  end; ['External=rtcontrolsstd'];

  DropDown = class(Container)
  end; ['External=rtcontrolsstd'];

  Repeater = class(Container)
  public
    DataSource: String;
    SQLFilter: String;
    MaxRepeats: Integer;
  end; ['External=rtcontrolsstd'];

  FileUploader = class(Container)
  public
    ShowSubmitButton: Boolean;
  end; ['External=rtcontrolsstd'];

  Image = class(TWebControl)
  public
    Picture: String;
    Stretch: Boolean;
    Bundled: Boolean;
  end; ['External=rtcontrolsstd'];

  Flash = class(TWebControl)
  public
    Source: String;
    FlashVars: String;
  end; ['External=rtcontrolsstd'];

  Rectangle = class(TWebControl)
  end; ['External=rtcontrolsstd'];

  PageBreak = class(TWebControl)
  end; ['External=rtcontrolsstd'];

  SubForm = class(TWebSubDocument)
  public
    Form: String;
  end; ['External=rtcontrolsstd'];

  Band = class(TAbstractWebBand)
  public
    NavigationBar: String;
  end; ['External=rtcontrolsstd'];

  SubReport = class(TWebSubDocument)
  public
    Report: String;
  end; ['External=rtcontrolsstd'];

  { An edit of a date, a time or both: its value is its bound field's,
    shown in its Format; it makes its button and calendar itself. }
  DateTimeEdit = class(TWebControlContainer)
  end; ['External=rtcontrolsstd'];

  { The base of a widget item's class: a container of the widget's parts,
    made from the widget's design. }
  Widget = class(Container)
  end; ['External=rtcontrolsstd'];

  { The root container of a widget's design: the part that holds the
    widget's other parts. }
  TWidgetDesigner = class(Container)
  end; ['External=rtcontrolsstd'];

  { The file uploader's parts: the edit showing the chosen file's name and
    the buttons that choose and send it. }
  FileEdit = class(TextEdit)
  end; ['External=rtcontrolsparts'];

  FileSelectButton = class(Button)
  end; ['External=rtcontrolsparts'];

  FileSubmitButton = class(Button)
  end; ['External=rtcontrolsparts'];

  { The popup window: a header with its caption label and close button
    above the container of its content. }
  PopupWindow = class(Container)
  end; ['External=rtcontrolsstd'];

  PopupHeader = class(Container)
  end; ['External=rtcontrolsstd'];

  PopupWindowContainer = class(Container)
  end; ['External=rtcontrolsstd'];

  PopupLabel = class(TextLabel)
  end; ['External=rtcontrolsstd'];

  PopupButton = class(Button)
  end; ['External=rtcontrolsstd'];

  TPageOrientation = (poHorizontal, poVertical); ['External=rtcontrolsparts'];

  { A set of pages of which one shows at a time: the ribbon carries the
    pages side by side (or one above the other) and lies moved so that the
    active page fills the set. }
  ContainerSet = class(Container)
  public
    ActivePageIndex: Integer;
    AnimateScroll: Boolean;
    InfiniteLoop: Boolean;
    PageOrientation: TPageOrientation;
  end; ['External=rtcontrolsparts'];

  ContainerSetRibbon = class(Container)
  end; ['External=rtcontrolsparts'];

  ContainerSetPage = class(Container)
  end; ['External=rtcontrolsparts'];

  { A control written as a script: a container of the parts its script
    made, with the values of the script's declared properties. }
  CustomControl = class(Container)
  end; ['External=rtcontrolsparts'];

  { The box of a control adapter's control: an adapter's run-time class
    of the server side derives from it. }
  AdaptedControl = class(TWebControl)
  end; ['External=rtcontrolsparts'];

  { The menus: a bar of menus, each dropping a bar of items, separators
    and sub-menus; and the drop-down the developer fills. }
  PopupContainer = class(DropDown)
  end; ['External=rtcontrolsstd'];

  SubMenu = class(DropDown)
  end; ['External=rtcontrolsstd'];

  Menu = class(SubMenu)
  end; ['External=rtcontrolsstd'];

  SubMenuBar = class(Container)
  end; ['External=rtcontrolsstd'];

  MenuBar = class(SubMenuBar)
  end; ['External=rtcontrolsstd'];

  MenuItem = class(Button)
  end; ['External=rtcontrolsstd'];

  MenuSeparator = class(Rectangle)
  end; ['External=rtcontrolsstd'];

implementation


end.
