program Qualified;

uses SysUtils, QualUnit;

var
  S: TSet;
  A: array[1..3] of Integer;
  I: Integer;
  O: Integer;
begin
  WriteLn(QualUnit.Twice(4), ' ', IntToStr(7));
  S := [2, 4..6];
  if 5 in S then WriteLn('in');
  for I := Low(A) to High(A) do
    A[I] := I * I;
  WriteLn(A[2] + A[3]);
  Split(17, I, O);
  WriteLn(I, ' ', O);
  WriteLn(QualUnit.Limit);
end.
