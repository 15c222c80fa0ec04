unit ScopeMain;
interface
uses ScopeBase;
type
  TDerived = class(TBase)
  public
    Extra: Integer;
    procedure Run(Count: Integer);
  end;
procedure Outer(Start: Integer);
implementation
var
  Total: Integer;
procedure Other;
var
  OtherLocal: Integer;
begin
  OtherLocal := 0;
end;
procedure TDerived.Run(Count: Integer);
var
  Index: Integer;
begin
  Index := Count;
  Probe;
end;
procedure Outer(Start: Integer);
var
  Mark: Real;
  procedure Inner(Depth: Integer);
  var
    Level: Integer;
  begin
    Level := Depth;
    Probe;
  end;
begin
  Mark := Start;
  Probe;
end;
end.
