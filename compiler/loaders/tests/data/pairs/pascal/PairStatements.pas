unit PairStatements;
interface
procedure Run(N: Integer);
implementation
procedure Run(N: Integer);
var
  Total: Integer;
begin
  Total := 0;
  if N > 1 then
    Total := 1
  else
    Total := 2;
  while Total < 10 do
    Total := Total + 1;
  case N of
    1:
    begin
      Total := 10
    end;
    2, 3..5:
    begin
      Total := 20
    end;
  end;
  try
    Total := 1
  finally
    Total := 2
  end;
  Run(N - 1)
end;
end.
