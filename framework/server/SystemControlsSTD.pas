{ The standard controls: labels, edits, buttons, check boxes, containers,
  sub-forms, bands and sub-reports.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemControlsSTD; ['External=rtcontrolsstd'];

interface

uses
  SystemClasses, SystemControls;

type
  TextLabel = class(TWebControl)
  end; ['External=rtcontrolsstd'];

  TextEdit = class(TWebControl)
  public
    MaxLength: Integer;
    MultiLine: Boolean;
  end; ['External=rtcontrolsstd'];

  Button = class(TWebControl)
  end; ['External=rtcontrolsstd'];

  CheckBox = class(TWebControl)
  public
    Checked: Boolean;
  end; ['External=rtcontrolsstd'];

  Container = class(TWebControlContainer)
  end; ['External=rtcontrolsstd'];

  SubForm = class(TWebSubDocument)
  public
    Form: String;
  end; ['External=rtcontrolsstd'];

  Band = class(TAbstractWebBand)
  end; ['External=rtcontrolsstd'];

  SubReport = class(TWebSubDocument)
  public
    Report: String;
  end; ['External=rtcontrolsstd'];

implementation

end.
