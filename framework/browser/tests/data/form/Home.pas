unit Home;

interface

uses
  SystemClasses, SystemControls, SystemControlsSTD, SystemForm;

type
  Home = class(TWebForm)
  published
    procedure GoClick(Sender: TObject);
    procedure HomeReady(Sender: TObject);
    procedure HomeClose(Sender: TObject);
  end;

implementation

procedure Home.GoClick(Sender: TObject);
begin
  Greeting.Caption := 'Clicked';
end;

procedure Home.HomeReady(Sender: TObject);
begin
  Greeting.Caption := 'Ready';
end;

procedure Home.HomeClose(Sender: TObject);
begin
  Greeting.Caption := 'Closed';
end;

end.
