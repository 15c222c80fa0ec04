unit Later;
interface
uses UnitA, UnitB;
procedure Run;
implementation
procedure Run;
begin
  Shared := 2;
Shared := 3;
end;
end.
