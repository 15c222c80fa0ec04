program Records1;

type
  TPoint = record
    X, Y: Integer;
  end;

  TLine = record
    StartPoint, EndPoint: TPoint;
    Caption: String;
  end;

function MakePoint(AX, AY: Integer): TPoint;
begin
  Result.X := AX;
  Result.Y := AY;
end;

function LineLength2(const Line: TLine): Integer;
var
  DX, DY: Integer;
begin
  DX := Line.EndPoint.X - Line.StartPoint.X;
  DY := Line.EndPoint.Y - Line.StartPoint.Y;
  Result := DX * DX + DY * DY;
end;

procedure Shift(var P: TPoint; By: Integer);
begin
  P.X := P.X + By;
  P.Y := P.Y + By;
end;

var
  Line: TLine;
  Points: array[1..3] of TPoint;
  I: Integer;
begin
  Line.StartPoint := MakePoint(0, 0);
  Line.EndPoint := MakePoint(3, 4);
  Line.Caption := 'diagonal';
  Shift(Line.EndPoint, 1);
  WriteLn(Line.Caption, ' ', LineLength2(Line));
  for I := 1 to 3 do
    Points[I] := MakePoint(I, I * 2);
  WriteLn(Points[2].Y);
end.
