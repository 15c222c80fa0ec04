program WithReceivers;

type
  TSpot = record
    X, Y: Integer;
  end;
  TDirection = (North, East, South, West);
  TRoute = record
    Start, Stop: TSpot;
    Heading: TDirection;
  end;

  TWalker = class
    Place: TSpot;
    procedure Walk(N: Integer);
  end;

procedure TSpot.Shift(DX, DY: Integer);
begin
  X := X + DX;
  Y := Y + DY;
end;

function TSpot.Distance(const Other: TSpot): Integer;
begin
  Result := Abs(X - Other.X) + Abs(Y - Other.Y);
end;

function TSpot.Show: string;
begin
  Result := '(' + IntToStr(X) + ',' + IntToStr(Y) + ')';
end;

procedure TSpot.Mirror;
begin
  with Self do
    Shift(-2 * X, 0);
end;

function TDirection.Turned: TDirection;
begin
  if Self = West then
    Result := North
  else
    Result := Succ(Self);
end;

function TRoute.Span: Integer;
begin
  Result := Start.Distance(Stop);
end;

procedure TRoute.Advance;
begin
  with Stop do
    case Heading of
      North: Shift(0, 1);
      East: Shift(1, 0);
      South: Shift(0, -1);
    else
      Shift(-1, 0);
    end;
  Heading := Heading.Turned;
end;

procedure TWalker.Walk(N: Integer);
var
  I: Integer;
begin
  for I := 1 to N do
    with Place do
      Shift(I, 0);
end;

var
  S: TSpot;
  R: TRoute;
  W: TWalker;
  D: TDirection;
  Spots: array[0..1] of TSpot;
  I: Integer;
begin
  S.X := 1;
  S.Y := 2;
  with S do
  begin
    Shift(2, 3);
    WriteLn(X, ' ', Y, ' ', Show);
  end;
  S.Mirror;
  WriteLn(S.Show);
  R.Start.X := 0;
  R.Start.Y := 0;
  R.Stop := R.Start;
  R.Heading := North;
  for I := 1 to 5 do
    R.Advance;
  with R, Start do
  begin
    Shift(1, 1);
    WriteLn(Show, ' ', Stop.Show, ' ', Span, ' ', Ord(Heading));
  end;
  W := TWalker.Create;
  W.Walk(3);
  with W, Place do
    WriteLn(Show, ' ', Distance(S));
  W.Free;
  D := South;
  with D do
    WriteLn(Ord(Turned), ' ', Ord(Turned.Turned));
  for I := 0 to 1 do
    with Spots[I] do
    begin
      X := I;
      Y := 10 * I;
      Shift(I, I);
    end;
  with Spots[1] do
    WriteLn(Show, ' ', Spots[0].Show, ' ', Distance(Spots[0]));
end.
