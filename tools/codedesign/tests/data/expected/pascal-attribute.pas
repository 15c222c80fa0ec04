unit Form1;

interface

uses
    SystemForm,
    SystemControlsSTD;

type
  TForm1 = class(TWebForm)
    Button1 : TWebButton;
  PRIVATE
  end; ['Caption=done' ,'Width=100'];

implementation

end.
