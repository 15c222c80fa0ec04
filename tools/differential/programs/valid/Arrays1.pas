program Arrays1;

type
  TIntArray = array of Integer;

function Sum(const Values: TIntArray): Integer;
var
  I: Integer;
begin
  Result := 0;
  for I := Low(Values) to High(Values) do
    Result := Result + Values[I];
end;

var
  Values: TIntArray;
  Grid: array[0..2, 0..2] of Integer;
  Names: array[1..2] of String;
  I, J: Integer;
begin
  SetLength(Values, 5);
  for I := 0 to Length(Values) - 1 do
    Values[I] := I * I;
  WriteLn(Sum(Values));
  for I := 0 to 2 do
    for J := 0 to 2 do
      Grid[I, J] := I + J;
  WriteLn(Grid[2, 1]);
  Names[1] := 'first';
  Names[2] := 'second';
  WriteLn(Names[1] + Names[2]);
end.
