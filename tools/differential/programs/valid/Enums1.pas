program Enums1;

type
  TDay = (Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday);
  TWorkDay = Monday..Friday;

const
  DayCount = 7;
  Weekend: set of TDay = [Saturday, Sunday];

function NextDay(Day: TDay): TDay;
begin
  if Day = High(TDay) then
    Result := Low(TDay)
  else
    Result := Succ(Day);
end;

var
  Day: TDay;
  Work: TWorkDay;
  Count: Integer;
begin
  Count := 0;
  Day := Monday;
  repeat
    if not (Day in Weekend) then
      Inc(Count);
    Day := NextDay(Day);
  until Day = Monday;
  Work := Wednesday;
  WriteLn(Count, ' ', Ord(Work));
  WriteLn(Ord(Pred(Sunday)), ' ', DayCount);
end.
