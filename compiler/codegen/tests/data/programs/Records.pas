program Records;
type
  TPoint = record
    X, Y: Integer;
  end;
  TLine = record
    A, B: TPoint;
    Name: String;
  end;

function MakePoint(X, Y: Integer): TPoint;
begin
  Result.X := X;
  Result.Y := Y;
end;

procedure Move(var P: TPoint; DX, DY: Integer);
begin
  P.X := P.X + DX;
  P.Y := P.Y + DY;
end;

function Length2(const L: TLine): Integer;
begin
  Result := Sqr(L.B.X - L.A.X) + Sqr(L.B.Y - L.A.Y);
end;

procedure Scale(P: TPoint);
begin
  P.X := P.X * 100;
  WriteLn('scaled copy ', P.X);
end;

var
  P, Q: TPoint;
  L: TLine;
begin
  P := MakePoint(1, 2);
  Q := P;
  Q.X := 10;
  WriteLn(P.X, ' ', P.Y, ' ', Q.X, ' ', Q.Y);
  Move(P, 3, 4);
  WriteLn(P.X, ' ', P.Y);
  Scale(P);
  WriteLn(P.X);
  L.A := P;
  L.B := MakePoint(7, 10);
  L.Name := 'diagonal';
  WriteLn(L.Name, ' ', Length2(L), ' ', L.A.X, ' ', L.B.Y);
  L.A.X := 0;
  WriteLn(P.X, ' ', L.A.X);
  Move(L.B, 1, 1);
  WriteLn(L.B.X, ' ', L.B.Y, ' ', Length2(L));
end.
