program ArgumentCount1;

function Add(A, B: Integer): Integer;
begin
  Result := A + B;
end;

var
  Total: Integer;
begin
  Total := Add(1, 2);
  Total := Add(Total, 2, 3); { error: argument count }
  WriteLn(Total);
end.
