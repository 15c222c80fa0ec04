unit Form1;

interface

uses
    SystemForm,
    SystemControlsSTD;

type
  TForm1 = class(TWebForm)
    OkButton : TWebButton;
    Edit1    : TWebEdit;
  PRIVATE
  end;

implementation

end.
