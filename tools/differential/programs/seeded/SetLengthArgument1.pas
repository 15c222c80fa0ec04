program SetLengthArgument1;

var
  Grid: array of array of Integer;
begin
  SetLength(Grid, 2, 'three'); { error: a dimension is a number }
  WriteLn(Length(Grid), ' ', Length(Grid[0]), ' ', Grid[1, 1], ' ', High(Grid), ' ', Low(Grid));
end.
