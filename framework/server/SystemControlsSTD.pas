{ The standard controls: labels, edits, buttons, panels, check boxes,
  combo boxes and images.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemControlsSTD; ['External=rtcontrolsstd'];

interface

uses
  SystemClasses, SystemControls;

type
  TWebLabel = class(TWebControl)
  public
    Caption: String;
  end; ['External=rtcontrolsstd'];

  TWebEdit = class(TWebControl)
  private
    FOnChange: TNotifyEvent;
  public
    Text: String;
    ReadOnly: Boolean;
    MaxLength: Integer;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  end; ['External=rtcontrolsstd'];

  TWebMemo = class(TWebEdit)
  public
    Lines: TStrings;
  end; ['External=rtcontrolsstd'];

  TWebButton = class(TWebControl)
  public
    Caption: String;
  end; ['External=rtcontrolsstd'];

  TWebPanel = class(TWebControl)
  public
    Caption: String;
  end; ['External=rtcontrolsstd'];

  TWebCheckBox = class(TWebControl)
  public
    Caption: String;
    Checked: Boolean;
  end; ['External=rtcontrolsstd'];

  TWebComboBox = class(TWebControl)
  public
    Items: TStrings;
    ItemIndex: Integer;
    Text: String;
  end; ['External=rtcontrolsstd'];

  TWebImage = class(TWebControl)
  public
    URL: String;
  end; ['External=rtcontrolsstd'];

implementation

end.
