program CaseRanges;

function Grade(N: Integer): String;
begin
  case N of
    0: Result := 'zero';
    1..9: Result := 'digit';
    10, 20, 30: Result := 'round';
    11..19, 21..29: Result := 'teen or twenties';
  else
    Result := 'big';
  end;
end;

function Name(N: Integer): String;
begin
  case N of
    1: Result := 'one';
    2: Result := 'two';
    3:
      begin
        Result := 'three';
        Exit;
      end;
  else
    Result := '?';
  end;
end;

var
  I: Integer;
begin
  for I := 0 to 4 do
    WriteLn(I, ' ', Grade(I * 7), ' ', Name(I));
  WriteLn(Grade(100));
end.
