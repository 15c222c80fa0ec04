unit Widget2;

interface

uses
  SystemClasses, SystemControls;

type
  Widget2 = class(TWebControl)
  public
    procedure LeftClick(Sender: TObject);
  end;

implementation

procedure Widget2.LeftClick(Sender: TObject);
begin
end;

end.
