unit Form1;

interface

uses
    SystemForm,
    SystemControlsSTD;

type
  TForm1 = class(TWebForm)
    Button1 : TWebButton;
    Procedure Button1Click(Sender: TObject); Message;
  PRIVATE
  end;

implementation

Procedure TForm1.Button1Click(Sender: TObject);
Begin

End;

end.
