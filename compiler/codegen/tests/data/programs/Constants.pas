program Constants;

const
  Limit = 10;
  Greeting = 'hello';
  Hex = $1F;
  Primes: array[1..5] of Integer = (2, 3, 5, 7, 11);
  Negative = -Limit * 2;

resourcestring
  Farewell = 'good bye';

type
  TLevel = (Low1, Medium, High1);

const
  Start = Medium;

var
  Slots: array[1..Limit] of Integer;
  I, Sum: Integer;
  Level: TLevel;
begin
  Sum := 0;
  for I := 1 to 5 do
    Sum := Sum + Primes[I];
  WriteLn(Limit, ' ', Greeting, ' ', Hex);
  WriteLn(Sum, ' ', Negative);
  Level := Start;
  if Level = Medium then
    WriteLn('medium ', Ord(Level), ' ', Ord(High1));
  WriteLn(Farewell);
  Slots[Limit] := 4;
  WriteLn(Length(Slots), ' ', Slots[Limit], ' ', Slots[1]);
end.
