{ The standard controls: labels, edits, buttons, panels, check boxes,
  combo boxes, images and tab controls with their sheets and tab buttons.

  Declarations only: the JavaScript run-time library's file systemcontrolsstd.js
  implements them under these names. }
unit SystemControlsSTD; ['External=systemcontrolsstd'];

interface

uses
  SystemClasses, SystemControls;

type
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
    CanGrow: String;
    CanShrink: Boolean;
    HideTabs: Boolean;
    TabHeight: Integer;
    procedure SetupTabControlAttrs(aActivePage, aCanGrow: String; aCanShrink, aHideTabs: Boolean; aHeight: Integer);
    procedure SelectSheet(SheetName: String);
  end; ['External=systemcontrolsstd'];

  TWebTabButton = class(TWebButton)
  public
    Sheet: String;
    procedure SetupTabButtonAttrs(aSheet: String);
  end; ['External=systemcontrolsstd'];

  { The standard controls under the class names designs give them. }
  TextLabel = class(TWebLabel)
  end; ['External=systemcontrolsstd'];

  Button = class(TWebButton)
  end; ['External=systemcontrolsstd'];

  TextEdit = class(TWebEdit)
  end; ['External=systemcontrolsstd'];

  CheckBox = class(TWebCheckBox)
  end; ['External=systemcontrolsstd'];

  ComboBox = class(TWebComboBox)
  end; ['External=systemcontrolsstd'];

implementation

end.
