program Constants1;

const
  MaxItems = 10;
  Greeting = 'hello';
  Ratio = 2.5;
  Flags: array[0..2] of Boolean = (True, False, True);

type
  TItems = array[1..MaxItems] of Integer;

var
  Items: TItems;
  I, Count: Integer;
  Scaled: Double;
begin
  for I := 1 to MaxItems do
    Items[I] := I;
  Count := 0;
  for I := 0 to 2 do
    if Flags[I] then
      Inc(Count);
  Scaled := Items[MaxItems] * Ratio;
  WriteLn(Greeting, ' ', Count);
  WriteLn(Round(Scaled), ' ', Trunc(Ratio));
end.
