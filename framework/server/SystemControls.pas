{ The web controls that pages, forms, reports and widgets are made of, and
  the factory that registers control classes.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemControls; ['External=rtcontrols'];

interface

uses
  SystemClasses;

type
  TControlContext = (ccForm, ccPage, ccReport, ccWidget); ['External=rtcontrols'];
  TControlContexts = set of TControlContext; ['External=rtcontrols'];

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
    procedure Show; virtual;
    procedure Hide; virtual;
    procedure InitializeParts; virtual;
    procedure InitFromTemplate(Template: TWebControl); virtual;
    property OnClick: TNotifyEvent read FOnClick write FOnClick;
  end; ['External=rtcontrols'];
  TWebControlClass = class of TWebControl; ['External=rtcontrols'];

  TWebControlFactory = class(TObject)
  public
    procedure RegisterWebControl(AClass: TWebControlClass; Contexts: TControlContexts);
  end; ['External=rtcontrols'];

var
  WebControlFactory: TWebControlFactory; ['External=rtcontrols'];

implementation

end.
