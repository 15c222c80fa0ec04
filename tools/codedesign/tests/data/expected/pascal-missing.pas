unit Form1;

interface

uses
    SystemForm,
    SystemControlsSTD;

type
  TForm1 = class(TWebForm)
    Button1 : TWebButton;
  PRIVATE
  end;

implementation

end.
