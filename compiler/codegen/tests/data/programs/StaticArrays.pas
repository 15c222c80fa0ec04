program StaticArrays;
type
  TColor = (Red, Green, Blue);
var
  A: array[1..5] of Integer;
  B: array[0..2, 0..3] of Integer;
  C: array[TColor] of Integer;
  Names: array[1..3] of String;
  Flags: array[-2..2] of Boolean;
  I, J, Sum: Integer;
begin
  { Static arrays start zeroed. }
  Sum := 0;
  for I := 1 to 5 do
    Sum := Sum + A[I];
  WriteLn(Sum, ' ', Names[2] = '', ' ', Flags[-2]);
  for I := Low(A) to High(A) do
    A[I] := I * 10;
  WriteLn(A[1], ' ', A[5], ' ', Low(A), ' ', High(A));
  for I := 0 to 2 do
    for J := 0 to 3 do
      B[I, J] := I * 4 + J;
  WriteLn(B[2, 3], ' ', B[1, 0]);
  C[Green] := 7;
  C[Blue] := C[Green] * 2;
  WriteLn(C[Red], ' ', C[Green], ' ', C[Blue]);
  Flags[2] := True;
  WriteLn(Flags[2], ' ', Flags[0]);
  Names[1] := 'one';
  Names[3] := 'three';
  WriteLn(Names[1], Names[2], Names[3]);
end.
