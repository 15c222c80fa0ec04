unit Form2;

interface

uses
  SystemClasses, SystemControls, SystemForm;

type
  TSomethingElse = class(TWebForm)
  end;

implementation

end.
