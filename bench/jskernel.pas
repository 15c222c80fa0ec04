program JsKernel;
{ The compute kernel of the JavaScript generator's benchmark: a sieve,
  string building and set operations. The same source is built by fpc;
  both print the same three lines. }
type
  TLetters = set of Char;
  TSmall = set of 0..63;
const
  Limit = 2000000;
  SieveRounds = 10;
  TextRounds = 1000;
  Rounds = 100000;
var
  Composite: array of Boolean;
  I, J, Primes, Total, Round: Integer;
  Text, Word: String;
  Vowels, Seen: TLetters;
  A, B, C: TSmall;
  Ch: Char;
begin
  Primes := 0;
  for Round := 1 to SieveRounds do
  begin
    SetLength(Composite, 0);
    SetLength(Composite, Limit + 1);
    for I := 2 to Limit do
      if not Composite[I] then
      begin
        Primes := Primes + 1;
        J := I + I;
        while J <= Limit do
        begin
          Composite[J] := True;
          J := J + I;
        end;
      end;
  end;
  WriteLn('primes ', Primes);

  Total := 0;
  for Round := 1 to TextRounds do
  begin
    Text := '';
    for I := 1 to 1000 do
    begin
      Str(I * Round, Word);
      Text := Text + Word + ',';
    end;
    Total := Total + Length(Text);
  end;
  WriteLn('text ', Total);

  Vowels := ['a', 'e', 'i', 'o', 'u'];
  Total := 0;
  for Round := 1 to Rounds do
  begin
    Seen := [];
    for I := 0 to 25 do
    begin
      Ch := Chr(Ord('a') + (I * Round) mod 26);
      if not (Ch in Seen) then
        Include(Seen, Ch);
    end;
    A := [Round mod 64, (Round * 7) mod 64];
    B := [0..31];
    C := A * B + [(Round * 3) mod 64];
    for I := 0 to 63 do
      if (I in C) and not (I in A) then
        Total := Total + 1;
    if Seen * Vowels = Vowels then
      Total := Total + 2;
  end;
  WriteLn('sets ', Total);
end.
