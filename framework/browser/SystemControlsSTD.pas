{ The standard controls: labels, edits, buttons, panels, check boxes,
  combo boxes, images and tab controls with their sheets and tab buttons.

  Declarations only: the JavaScript run-time library's file systemcontrolsstd.js
  implements them under these names. }
unit SystemControlsSTD; ['External=systemcontrolsstd'];

interface

uses
  SystemClasses, SystemControls;

type
  TCharCase = (ccNoChange, ccLowerCase, ccUpperCase); ['External=systemcontrolsstd'];
  TComboStyle = (csDropDown, csDropDownList); ['External=systemcontrolsstd'];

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

implementation

end.
