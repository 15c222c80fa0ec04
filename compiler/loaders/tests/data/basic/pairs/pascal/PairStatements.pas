unit PairStatements;
interface
function Compute(X: Integer; var S: Integer; const N: Integer = 3): Integer;
procedure Loops(Items: TList);
implementation
function Compute(X: Integer; var S: Integer; const N: Integer = 3): Integer;
var
  Total: Integer;
begin
  Total := 0;
  Total := X + 1 * 2;
  Print(Total = 1);
  if Total > 1 then
  begin
    Total := 1
  end
  else
  begin
    Total := 2
  end;
  if (Total > 0) and not Done then
  begin
    S := Total
  end;
  case Total of
    1:
    begin
      Total := 10
    end;
    2, 3..5:
    begin
      Total := 20
    end;
  else
    Total := 30
  end;
  Result := Total
end;
procedure Loops(Items: TList);
var
  I: Integer;
begin
  while I > 0 do
  begin
    I := I - 1;
    continue
  end;
  repeat
    I := I + 1;
    break
  until I > 5;
  for I := 1 to 10 do
  begin
    Items.Add(I)
  end;
  for I := 10 downto 1 do
  begin
    Items.Delete(I)
  end;
  with Items do
  begin
    Clear
  end;
  try
    I := 1
  finally
    I := 2
  end;
  raise EError.create('bad');
  raise
end;
end.
