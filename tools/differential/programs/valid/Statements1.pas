program Statements1;

function Classify(N: Integer): String;
begin
  case N of
    0: Result := 'zero';
    1, 2, 3: Result := 'small';
    4..9: Result := 'medium';
  else
    Result := 'large';
  end;
end;

var
  I, Total: Integer;
  Done: Boolean;
begin
  Total := 0;
  I := 10;
  while I > 0 do
  begin
    Total := Total + I;
    Dec(I, 2);
  end;
  repeat
    Inc(I);
    if I = 3 then
      Continue;
    Done := I >= 5;
  until Done;
  for I := 10 downto 1 do
  begin
    if I mod 7 = 0 then
      Break;
    Total := Total + I div 2;
  end;
  WriteLn(Total, ' ', Classify(Total mod 12));
end.
