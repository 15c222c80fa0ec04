program Booleans;
var
  A, B: Boolean;
  N: Integer;
begin
  A := True;
  B := not A;
  WriteLn(A, ' ', B, ' ', A and B);
  WriteLn(A or B, ' ', A xor B);
  N := 0;
  if A and not B then
    N := 1;
  if (N > 0) = A then
    WriteLn('equal');
  WriteLn(Ord(A), ' ', Ord(B), ' ', N <> 0);
end.
