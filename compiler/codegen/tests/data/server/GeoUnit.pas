unit GeoUnit;

interface

type
  TVec = record
    X, Y: Integer;
  end;
  TDir = (North, East, South, West);

implementation

function TVec.Len2: Integer;
begin
  Result := X * X + Y * Y;
end;

procedure TVec.Scale(F: Integer);
begin
  X := X * F;
  Y := Y * F;
end;

procedure TDir.Turn;
begin
  if Self = West then
    Self := North
  else
    Self := Succ(Self);
end;

end.
