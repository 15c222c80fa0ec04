program Sets;
type
  TDay = (Mon, Tue, Wed, Thu, Fri, Sat, Sun);
  TDays = set of TDay;
  TDigits = set of 0..9;
var
  Work, Weekend, All, Some: TDays;
  D: TDay;
  Digits: TDigits;
  C: Char;
  N: Integer;
begin
  Work := [Mon..Fri];
  Weekend := [Sat, Sun];
  All := Work + Weekend;
  N := 0;
  for D := Mon to Sun do
    if D in All then
      N := N + 1;
  WriteLn('all ', N);
  Some := All - [Tue, Thu];
  N := 0;
  for D := Mon to Sun do
    if D in Some then
      N := N + 1;
  WriteLn('some ', N, ' ', Tue in Some, ' ', Wed in Some);
  WriteLn('meet ', Work * Weekend = [], ' ', Work * Some = [Mon, Wed, Fri]);
  WriteLn('subset ', Weekend <= All, ' ', All <= Weekend, ' ', Work <= Work);
  WriteLn('superset ', All >= Work, ' ', Work >= All, ' ', Some <> Work);
  Include(Weekend, Fri);
  Exclude(Weekend, Sun);
  WriteLn('changed ', Fri in Weekend, ' ', Sun in Weekend, ' ', Sat in Weekend);
  Digits := [1, 3, 5..7];
  N := 0;
  for C := '0' to '9' do
    if Ord(C) - Ord('0') in Digits then
      N := N * 10 + Ord(C) - Ord('0');
  WriteLn('digits ', N);
  C := 'q';
  WriteLn('letters ', C in ['a'..'z'], ' ', C in ['A'..'Z', '0'..'9'], ' ', 'Z' in ['A'..'Z']);
end.
