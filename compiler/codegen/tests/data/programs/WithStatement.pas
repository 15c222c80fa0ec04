program WithStatement;
type
  TPoint = record
    X, Y: Integer;
  end;
  TBox = class
  public
    Left, Top: Integer;
    function Sum: Integer;
  end;

function TBox.Sum: Integer;
begin
  Result := Left + Top;
end;

var
  P: TPoint;
  B: TBox;
  X: Integer;
begin
  X := 100;
  with P do
  begin
    X := 3;
    Y := 4;
  end;
  WriteLn(P.X, ' ', P.Y, ' ', X);
  B := TBox.Create;
  with B do
  begin
    Left := 10;
    Top := 20;
    WriteLn(Sum);
  end;
  B.Free;
end.
