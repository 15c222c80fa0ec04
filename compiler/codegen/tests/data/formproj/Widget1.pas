unit Widget1;

interface

uses
  SystemClasses, SystemControls;

type
  Widget1 = class(TWebControl)
  public
    procedure OkClick(Sender: TObject);
  end;

implementation

procedure Widget1.OkClick(Sender: TObject);
begin
end;

end.
