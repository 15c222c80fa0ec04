program Hashing;
var
  H: Integer;
  U: Cardinal;
  B: Byte;
  W: Word;
  I: Integer;
  S: String;
begin
  S := 'The quick brown fox jumps over the lazy dog';
  H := 0;
  U := 2166136261;
  for I := 1 to Length(S) do
  begin
    H := H * 31 + Ord(S[I]);
    U := (U xor Ord(S[I])) * 16777619;
  end;
  WriteLn(H, ' ', U);
  B := 200;
  B := B * 2;
  W := 60000;
  W := W * 3;
  WriteLn(B, ' ', W);
end.
