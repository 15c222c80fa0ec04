unit Form1;

interface

uses
    SystemForm,
    SystemControlsSTD;

type
  TForm1 = class(TWebForm)
    OkButton : TWebButton;
    Edit1    : TWebEdit;
    Procedure OkButtonClick(Sender: TObject); Message;
  PRIVATE
  end; ['Caption=it''s'];

implementation

Procedure TForm1.OkButtonClick(Sender: TObject);
Begin
    Edit1 := nil;
End;

end.
