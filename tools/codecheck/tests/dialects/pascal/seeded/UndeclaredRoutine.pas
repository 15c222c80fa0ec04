program UndeclaredRoutine;

uses
  SysUtils, Math;

var
  Grid: array of array of Integer;
  Total: Integer;
begin
  SetLength(Grid, 2, 2);
  Grid[1, 1] := Max(3, 4);
  Total := Grid[1][1] + StrToInt('5');
  WriteLn(Format('%d', [Total]), ' ', IntToStrr(Total)); { error: no such routine }
end.
