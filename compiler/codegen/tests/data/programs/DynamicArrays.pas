program DynamicArrays;
var
  A: array of Integer;
  Names: array of String;
  I, Sum: Integer;

procedure Fill(var Values: array of Integer);
var
  K: Integer;
begin
  for K := 0 to High(Values) do
    Values[K] := K * K;
end;

begin
  SetLength(A, 5);
  WriteLn(Length(A), ' ', Low(A), ' ', High(A), ' ', A[4]);
  for I := 0 to High(A) do
    A[I] := I + 1;
  Sum := 0;
  for I := 0 to Length(A) - 1 do
    Sum := Sum + A[I];
  WriteLn(Sum);
  SetLength(A, 7);
  WriteLn(Length(A), ' ', A[4], ' ', A[6]);
  SetLength(A, 2);
  WriteLn(Length(A), ' ', A[1]);
  Fill(A);
  WriteLn(A[0], ' ', A[1]);
  SetLength(Names, 2);
  Names[0] := 'x';
  Names[1] := 'y';
  WriteLn(Names[0] + Names[1], ' ', Length(Names));
end.
