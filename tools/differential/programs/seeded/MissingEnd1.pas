program MissingEnd1;

procedure Report(N: Integer);
begin
  if N > 0 then
  begin
    WriteLn('positive');
    WriteLn(N);
end;

begin
  Report(3);
end. { error: missing end }
