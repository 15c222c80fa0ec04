program Strings;
var
  S, T: String;
  I, N: Integer;
begin
  S := 'Hello';
  T := S + ', ' + 'world';
  WriteLn(T, ' ', Length(T));
  WriteLn(Copy(T, 1, 5), '|', Copy(T, 8, 100), '|');
  WriteLn(Pos('world', T), ' ', Pos('xyz', T));
  WriteLn(UpCase('a'), S[1], S[Length(S)]);
  N := 0;
  for I := 1 to Length(T) do
    if T[I] = 'l' then
      N := N + 1;
  WriteLn('l: ', N);
  Delete(T, 1, 7);
  WriteLn(T);
  Insert('big ', T, 1);
  WriteLn(T);
  WriteLn(StringOfChar('-', 5), 'it''s', #33);
  WriteLn(Ord('A'), ' ', Chr(66), ' ', S = 'Hello', ' ', S < 'World');
  S := '';
  for I := 1 to 3 do
    S := S + Chr(Ord('a') + I - 1);
  WriteLn(S);
  Str(42, S);
  WriteLn(S + '!');
  WriteLn(High(Integer), ' ', Low(Integer), ' ', High(Byte));
  WriteLn(High(Word), ' ', Low(ShortInt));
  WriteLn(Ord(High(Char)), ' ', Ord(Low(Char)), ' ', High(Boolean));
end.
