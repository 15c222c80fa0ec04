unit Shapes;

interface

type
  TShape = class
  public
    Width: Integer;
    Height: Integer;
    function Area: Integer;
    procedure Resize(NewWidth, NewHeight: Integer);
  end;

procedure Check(Shape: TShape);

implementation

function TShape.Area: Integer;
begin
  Result := Width * Height;
end;

procedure TShape.Resize(NewWidth, NewHeight: Integer);
begin
  Width := NewWidth;
  Height := NewHeight;
end;

procedure Check(Shape: TShape);
begin
end;

end.
