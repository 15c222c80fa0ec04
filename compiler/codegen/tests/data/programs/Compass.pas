unit Compass;

interface

type
  TBearing = (bNorth, bEast, bSouth, bWest);
  TStep = record
    DX, DY: Integer;
  end;

function StepOf(B: TBearing): TStep;

implementation

function TBearing.Right: TBearing;
begin
  if Self = bWest then
    Result := bNorth
  else
    Result := Succ(Self);
end;

function TBearing.Letter: string;
const
  Letters = 'NESW';
begin
  Result := Letters[Ord(Self) + 1];
end;

procedure TStep.Scale(By: Integer);
begin
  DX := DX * By;
  DY := DY * By;
end;

function TStep.Text: string;
begin
  Result := IntToStr(DX) + ':' + IntToStr(DY);
end;

function StepOf(B: TBearing): TStep;
begin
  Result.DX := 0;
  Result.DY := 0;
  case B of
    bNorth: Result.DY := 1;
    bEast: Result.DX := 1;
    bSouth: Result.DY := -1;
  else
    Result.DX := -1;
  end;
end;

end.
