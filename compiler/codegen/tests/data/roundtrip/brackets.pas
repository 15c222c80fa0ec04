unit brackets;

interface

implementation

procedure Run;
var
  A, B: Integer;
  X: Boolean;
begin
  X := not not X;
  A := -A - +B;
  A := (B) * 2;
  X := not (A > B);
  A := -(A + B);
end;

end.
