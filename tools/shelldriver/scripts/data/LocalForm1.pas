unit Counter;

interface

function Twice: Integer;

implementation

function Twice: Integer;
var
  Form1: Integer;
begin
  Form1 := 2;
  Result := Form1 * 2;
end;

end.
