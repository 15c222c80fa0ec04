{ The debug benchmark's program: a loop long enough to be stepped over
  many thousand times. }
program debugstep;
{$mode objfpc}{$H+}
var
  I, Total: Integer;
begin
  Total := 0;
  for I := 1 to 1000000000 do
  begin
    Total := Total + I;
    if Total < 0 then
      Total := 0;
  end;
  WriteLn(Total);
end.
