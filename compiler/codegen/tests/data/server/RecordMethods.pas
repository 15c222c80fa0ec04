program RecordMethods;

type
  TPoint = record
    X, Y: Integer;
  end;
  TColour = (Red, Green, Blue);

procedure TPoint.Move(DX, DY: Integer);
begin
  X := X + DX;
  Self.Y := Self.Y + DY;
end;

function TPoint.Sum: Integer;
begin
  Result := X + Y;
end;

class function TPoint.Origin: TPoint;
begin
  Result.X := 0;
  Result.Y := 0;
end;

function TColour.Next: TColour;
begin
  if Self = Blue then
    Result := Red
  else
    Result := Succ(Self);
end;

var
  P: TPoint;
  C: TColour;
begin
  P := TPoint.Origin;
  P.Move(3, 4);
  WriteLn(P.X, ' ', P.Y, ' ', P.Sum);
  with P do
  begin
    Move(1, 1);
    WriteLn(Sum);
  end;
  C := Green;
  WriteLn(Ord(C.Next), ' ', Ord(C.Next.Next));
end.
