program CsMain;

uses CsLoops;

var
  C: Counter;
begin
  C := Counter.Create;
  WriteLn(C.SumOdd(10));
  C.Free;
end.
