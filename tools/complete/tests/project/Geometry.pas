unit Geometry;
interface
uses Shapes;
type
  TCircle = class(TShape)
  public
    Radius: Integer;
    procedure Draw;
  end;

procedure Test(Shape: TShape);

implementation

procedure TCircle.Draw;
var
  Count: Integer;
begin
  Count := Radius;
  Paint;
end;

procedure Test(Shape: TShape);
var
  Total: Int64;
  Circle: TCircle;
begin
  Counter := Sum(Counter);
  Shape.Area;
  Circle.Radius := Scale(Counter, 2.5, Total);
  Circle := TCircle.Create;
  with Circle do
    Draw;
  MakeShape(1).Area;
  Counter := Pick(Counter);
end;

end.
