{ Forms shown in the browser, and the application object that holds them.

  Declarations only: the JavaScript run-time library's file systemform.js
  implements them under these names. }
unit SystemForm; ['External=systemform'];

interface

uses
  SystemClasses, SystemControls, SystemData;

type
  THorizontalPlacement = (hpNone, hpLeftJustify, hpRightJustify, hpJustify, hpCentre, hpRelative); ['External=systemform'];
  TVerticalPlacement = (vpNone, vpTopJustify, vpBottomJustify, vpJustify, vpCentre, vpRelative); ['External=systemform'];

  { A form's box as designed and how it is placed in the page. }
  TFormAttrs = class(TObject)
  public
    Width: Integer;
    Height: Integer;
    HorizontalPlacement: THorizontalPlacement;
    VerticalPlacement: TVerticalPlacement;
  end; ['External=systemform'];

  { The parameters a form takes: name, value and direction ("In", "Out",
    "In/Out"); names compare without case. }
  TFormParameters = class(TObject)
  public
    procedure Define(Name, Value, InOut: String);
    function GetValue(Name: String): String;
    procedure SetValue(Name, Value: String);
  end; ['External=systemform'];

  TWebForm = class(TWebControl)
  private
    FColor: Integer;
    FOnFocus: TNotifyEvent;
    FOnBlur: TNotifyEvent;
    FOnMouseOut: TNotifyEvent;
    FOnMouseOver: TNotifyEvent;
    FOnDblClick: TNotifyEvent;
    FOnMouseDown: TNotifyEvent;
    FOnMouseUp: TNotifyEvent;
    FOnMouseMove: TNotifyEvent;
    FOnContextMenu: TNotifyEvent;
    FOnResize: TNotifyEvent;
    FOnScroll: TNotifyEvent;
    FOnKeyDown: TNotifyEvent;
    FOnKeyUp: TNotifyEvent;
    FOnReady: TNotifyEvent;
    FOnShow: TNotifyEvent;
    FOnAfterShow: TNotifyEvent;
    FOnWriteHistory: TNotifyEvent;
    FOnReadHistory: TNotifyEvent;
    FOnBeforeDataChange: TNotifyEvent;
    FOnAfterDataChange: TNotifyEvent;
    FOnBeforeDBNavigate: TNotifyEvent;
    FOnAfterDBNavigate: TNotifyEvent;
    FOnBeforeSubmit: TNotifyEvent;
    FOnAfterSubmit: TNotifyEvent;
    FOnBeforeRefresh: TNotifyEvent;
    FOnAfterRefresh: TNotifyEvent;
    FOnBeforeDataModeChange: TNotifyEvent;
    FOnAfterDataModeChange: TNotifyEvent;
    FOnClose: TNotifyEvent;
  public
    Caption: String;
    ModuleName: String;
    Attrs: TFormAttrs;
    WinWidth: Integer;
    WinHeight: Integer;
    Cursor: String;
    BrowserHistory: Boolean;
    CurrentParameters: TFormParameters;
    DataSource: TWebDataSource;
    { Made by the application's form factory: the form of its class's name,
      with its initial parameters (name=value lines). }
    constructor Create(InitialParameters: String); overload;
    procedure SetupFormFromDFM; virtual;
    procedure CreateFormControls; virtual;
    procedure SetupControlEvents; virtual;
    function EvaluateSubformParameters(aSubform: TWebControl): String; virtual;
    function DoIsKeyParameter(Parameter: String): Boolean; virtual;
    { The form's colour as a colour value ($BBGGRR). }
    procedure SetColorByName(AColor: Integer);
    { The form's HTML as the project's build rendered it; empty when the
      form's page holds it already. }
    function GetFormHtml: String; virtual;
    function GetParameterValue(Name: String): String;
    procedure SetParameterValue(Name, Value: String);
    procedure Close; virtual;
    property Color: Integer read FColor;
    { The form's events, each with the form as its sender. The events of
      its box (a click, a key, the mouse, the focus, a scroll) come from the
      page's element of the form; the window's resizing is the form's.
      OnShow and OnAfterShow follow each time the form shows, OnReady the
      first time, once its controls are bound; OnClose comes before the form
      hides. The refresh and submit events surround its data source's
      Refresh and Post. The history, record navigation, data change and
      data-mode events are there for the handlers designs bind: the run
      time never fires them yet. }
    property OnFocus: TNotifyEvent read FOnFocus write FOnFocus;
    property OnBlur: TNotifyEvent read FOnBlur write FOnBlur;
    property OnMouseOut: TNotifyEvent read FOnMouseOut write FOnMouseOut;
    property OnMouseOver: TNotifyEvent read FOnMouseOver write FOnMouseOver;
    property OnDblClick: TNotifyEvent read FOnDblClick write FOnDblClick;
    property OnMouseDown: TNotifyEvent read FOnMouseDown write FOnMouseDown;
    property OnMouseUp: TNotifyEvent read FOnMouseUp write FOnMouseUp;
    property OnMouseMove: TNotifyEvent read FOnMouseMove write FOnMouseMove;
    property OnContextMenu: TNotifyEvent read FOnContextMenu write FOnContextMenu;
    property OnResize: TNotifyEvent read FOnResize write FOnResize;
    property OnScroll: TNotifyEvent read FOnScroll write FOnScroll;
    property OnKeyDown: TNotifyEvent read FOnKeyDown write FOnKeyDown;
    property OnKeyUp: TNotifyEvent read FOnKeyUp write FOnKeyUp;
    property OnReady: TNotifyEvent read FOnReady write FOnReady;
    property OnShow: TNotifyEvent read FOnShow write FOnShow;
    property OnAfterShow: TNotifyEvent read FOnAfterShow write FOnAfterShow;
    property OnWriteHistory: TNotifyEvent read FOnWriteHistory write FOnWriteHistory;
    property OnReadHistory: TNotifyEvent read FOnReadHistory write FOnReadHistory;
    property OnBeforeDataChange: TNotifyEvent read FOnBeforeDataChange write FOnBeforeDataChange;
    property OnAfterDataChange: TNotifyEvent read FOnAfterDataChange write FOnAfterDataChange;
    property OnBeforeDBNavigate: TNotifyEvent read FOnBeforeDBNavigate write FOnBeforeDBNavigate;
    property OnAfterDBNavigate: TNotifyEvent read FOnAfterDBNavigate write FOnAfterDBNavigate;
    property OnBeforeSubmit: TNotifyEvent read FOnBeforeSubmit write FOnBeforeSubmit;
    property OnAfterSubmit: TNotifyEvent read FOnAfterSubmit write FOnAfterSubmit;
    property OnBeforeRefresh: TNotifyEvent read FOnBeforeRefresh write FOnBeforeRefresh;
    property OnAfterRefresh: TNotifyEvent read FOnAfterRefresh write FOnAfterRefresh;
    property OnBeforeDataModeChange: TNotifyEvent read FOnBeforeDataModeChange write FOnBeforeDataModeChange;
    property OnAfterDataModeChange: TNotifyEvent read FOnAfterDataModeChange write FOnAfterDataModeChange;
    property OnClose: TNotifyEvent read FOnClose write FOnClose;
  end; ['External=systemform'];

  { The base of a form item's class. }
  Form = class(TWebForm)
  end; ['External=systemform'];

  { The application: the forms made so far, by name. }
  TVapp = class(TComponent)
  private
    function GetForm(Name: String): TWebForm;
  public
    { The application object owns no component: the application unit makes
      it without an owner. }
    constructor Create;
    property Forms[Name: String]: TWebForm read GetForm;
  end; ['External=systemform'];

var
  Vapp: TVapp; ['External=systemform'];

implementation

end.
