program Loops;
var
  I, J, N, Total: Integer;
  Limit: Integer;
begin
  Total := 0;
  for I := 1 to 10 do
  begin
    if I = 3 then
      Continue;
    if I = 8 then
      Break;
    Total := Total + I;
  end;
  WriteLn('for ', Total);
  Total := 0;
  for I := 10 downto 1 do
    Total := Total * 2 + I;
  WriteLn('downto ', Total);
  { The end of a for loop is evaluated once. }
  Limit := 5;
  N := 0;
  for I := 1 to Limit do
  begin
    Limit := Limit + 1;
    N := N + 1;
  end;
  WriteLn('once ', N, ' ', Limit);
  I := 0;
  while I < 100 do
  begin
    I := I + 7;
    if I mod 5 = 0 then
      Break;
  end;
  WriteLn('while ', I);
  I := 0;
  repeat
    I := I + 3;
    if I = 6 then
      Continue;
    Total := I;
  until I >= 12;
  WriteLn('repeat ', I, ' ', Total);
  N := 0;
  for I := 1 to 5 do
    for J := I to 5 do
    begin
      if J = 4 then
        Break;
      N := N + 1;
    end;
  WriteLn('nested ', N);
  N := 0;
  for I := 1 to 10 do
    case I of
      2: Continue;
      7: Break;
    else
      N := N + I;
    end;
  WriteLn('case in loop ', N);
  for I := 5 to 1 do
    WriteLn('never');
end.
