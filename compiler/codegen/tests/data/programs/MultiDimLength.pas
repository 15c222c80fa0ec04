program MultiDimLength;

type
  TGrid = array of array of Integer;

var
  M: TGrid;
  S: array of array of String;
  R: array of array of array of Double;
  I, J: Integer;
begin
  SetLength(M, 2, 3);
  for I := 0 to 1 do
    for J := 0 to 2 do
      M[I, J] := I * 10 + J;
  WriteLn(Length(M), ' ', Length(M[0]), ' ', Length(M[1]));
  for I := 0 to 1 do
    WriteLn(M[I][0], ' ', M[I][1], ' ', M[I][2]);
  SetLength(S, 2, 2);
  S[1, 1] := 'x';
  WriteLn('[', S[0, 0], '] [', S[1, 1], ']');
  SetLength(R, 2, 2, 2);
  R[1, 1, 1] := 1.5;
  WriteLn(Trunc(R[1, 1, 1] * 10), ' ', Trunc(R[0, 0, 0]), ' ', Length(R[1, 0]));
  SetLength(M, 3, 4);
  WriteLn(Length(M), ' ', Length(M[2]), ' ', M[1, 2], ' ', M[2, 3]);
end.
