program UnitsMain;

uses
  Shapes;

var
  S: TSquare;
begin
  S := TSquare.Create(4);
  WriteLn(S.Area, ' ', Counter);
  Bump;
  WriteLn(Counter, ' ', Describe(S));
  S.Free;
end.
