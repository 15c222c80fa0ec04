unit PairDeclarations;
interface
const
  Limit = 10;
type
  TColour = (Red, Green, Blue);
  TPoint = record
    X, Y: Integer;
  end;
var
  Count: Integer;
  Origin: TPoint;
procedure Twice(Value: Integer);
implementation
procedure Twice(Value: Integer);
begin
  Count := Value * 2
end;
end.
