program Undeclared1;

function Twice(N: Integer): Integer;
begin
  Result := N * 2;
end;

var
  Total: Integer;
begin
  Total := Twice(3);
  Total := Total + Missing; { error: undeclared }
  WriteLn(Total);
end.
