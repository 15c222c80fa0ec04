program Walker;

uses
  Compass;

var
  B: TBearing;
  S: TStep;
  I: Integer;
  Trail: string;
begin
  B := bNorth;
  Trail := '';
  for I := 1 to 6 do
  begin
    S := StepOf(B);
    S.Scale(I);
    Trail := Trail + B.Letter + S.Text + ' ';
    B := B.Right;
  end;
  WriteLn(Trail);
  with S do
  begin
    Scale(-1);
    WriteLn(Text, ' ', B.Right.Right.Letter);
  end;
end.
