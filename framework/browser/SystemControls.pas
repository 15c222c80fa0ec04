{ The web controls that pages, forms, reports and widgets are made of, and
  the factory that registers control classes.

  Declarations only: the JavaScript run-time library's file systemcontrols.js
  implements them under these names. }
unit SystemControls; ['External=systemcontrols'];

interface

uses
  SystemClasses;

type
  TControlContext = (ccForm, ccPage, ccReport, ccWidget); ['External=systemcontrols'];
  TControlContexts = set of TControlContext; ['External=systemcontrols'];
  { Whether a control grows with its content: yes, no, or shows scroll bars. }
  TCanGrow = (Yes, No, Scroll); ['External=systemcontrols'];

  TWebControl = class(TComponent)
  private
    FOnClick: TNotifyEvent;
  public
    Visible: Boolean;
    Enabled: Boolean;
    Left: Integer;
    Top: Integer;
    Width: Integer;
    Height: Integer;
    Hint: String;
    Value: Variant;
    InstanceName: String;
    ControlID: String;
    { Made by name, owned by its parent when that is a component. }
    constructor Create(AName: String; AParent: TObject); overload;
    procedure Show; virtual;
    procedure Hide; virtual;
    procedure InitializeParts; virtual;
    procedure InitFromTemplate(Template: TWebControl); virtual;
    procedure InitParts; virtual;
    function GetSubControlByID(const ID: String; Recursive: Boolean): TWebControl;
    property OnClick: TNotifyEvent read FOnClick write FOnClick;
  end; ['External=systemcontrols'];
  TWebControlClass = class of TWebControl; ['External=systemcontrols'];

  { A widget's frame: the control that holds the widget's parts. }
  TBRContainer = class(TWebControl)
  end; ['External=systemcontrols'];

  TWebControlFactory = class(TObject)
  public
    procedure RegisterWebControl(AClass: TWebControlClass; Contexts: TControlContexts);
  end; ['External=systemcontrols'];

var
  WebControlFactory: TWebControlFactory; ['External=systemcontrols'];

implementation

end.
