program ValueMethods;

uses GeoUnit;

var
  V: TVec;
  D: TDir;
begin
  V.X := 3;
  V.Y := 4;
  V.Scale(2);
  WriteLn(V.Len2);
  D := West;
  D.Turn;
  with D do
    Turn;
  WriteLn(Ord(D));
end.
