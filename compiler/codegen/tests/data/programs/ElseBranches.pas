program ElseBranches;

function Pick(N: Integer): String;
begin
  Result := '';
  if N > 0 then
    Result := 'pos'
  else
    WriteLn('not positive ', N, ' ', N * 2);
  if N > 10 then
    Result := 'big'
  else if N > 5 then
    WriteLn('mid ', N, ' ', N + 1)
  else
    WriteLn('small ', N, ' ', N - 1);
end;

var
  I: Integer;
begin
  if True then WriteLn(1) else WriteLn(2, 3);
  if False then WriteLn(4, 5) else WriteLn(6, 7);
  for I := 0 to 2 do
    if I = 1 then WriteLn('one') else WriteLn('other ', I, '!');
  WriteLn(Pick(3));
  WriteLn(Pick(-1));
  WriteLn(Pick(7));
end.
