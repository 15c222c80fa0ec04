program Sets1;

type
  TColour = (Red, Green, Blue, Yellow);
  TColours = set of TColour;

function CountOf(const Colours: TColours): Integer;
var
  C: TColour;
begin
  Result := 0;
  for C := Low(TColour) to High(TColour) do
    if C in Colours then
      Inc(Result);
end;

var
  Warm, Cold, Both: TColours;
  Digits: set of Char;
begin
  Warm := [Red, Yellow];
  Cold := [Blue];
  Include(Cold, Green);
  Both := Warm + Cold;
  Exclude(Both, Yellow);
  WriteLn(CountOf(Both));
  if (Red in Warm) and not (Red in Cold) then
    WriteLn('red is warm');
  Digits := ['0'..'9'];
  if '5' in Digits then
    WriteLn(Ord(High(TColour)));
  if Warm * Cold = [] then
    WriteLn('disjoint');
end.
