program Hostile;

type
  TStep = (stOne, stTwo, stThree, stFour);

var
  operator, Exports1: Integer;
  S: string;
  Step: TStep;

procedure Show(const Text: string);
begin
  WriteLn(Length(Text), ' ', Text);
end;

begin
  operator := 1;
  Exports1 := 2;
  WriteLn(operator + Exports1);
  S := 'it''s ''quoted''' + #13#10 + 'tab'#9'end' + #0 + 'x';
  WriteLn(Length(S));
  Show('été naïve');
  Show('abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghij');
  Show('Q' + 'abcdefghijkl''nopqrstuvwxyzabcdefghijkl''nopqrstuvwxyzabcdefghijkl''nopqrstuvwxyzabcdefghijkl''nopqrstuvwxyzabcdefghijkl''nopqrstuvwxyzabcdefghijkl''nopqrstuvwxyzabcdefghijkl''nopqrstuvwxyzabcdefghijkl''nopqrstuvwxyzabcdefghijkl''nopqrstuvwxyzabcdefghijkl''nopqrstuvwxyzabcdefghijkl''nopqrstuvwxyzabcdefghijkl''nopqrstuvwxyzabcdefghijkl''nopqrstuvwxyzabcdefghijkl''nopqrstuvwxyzabcdefghijkl''nopqrstuvwxyzabcdefghij');
  Step := stOne;
  Step := Step + 2;
  WriteLn(Ord(Step));
  Step := Step - 1;
  WriteLn(Ord(Step));
  Step := Step + 1;
  if Step = stFour then WriteLn('four');
  WriteLn(Ord(Step));
end.
