unit Home;

interface

uses
  SystemClasses, SystemControls, SystemControlsSTD, SystemForm;

type
  Home = class(TWebForm)
  published
    procedure GoClick(Sender: TObject);
  end;

implementation

procedure Home.GoClick(Sender: TObject);
begin
  Greeting.Caption := 'Clicked';
end;

end.
