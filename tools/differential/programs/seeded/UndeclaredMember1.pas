program UndeclaredMember1;

type
  TPoint = record
    X, Y: Integer;
  end;

var
  P: TPoint;
begin
  P.X := 1;
  P.Z := 2; { error: undeclared }
  WriteLn(P.X);
end.
