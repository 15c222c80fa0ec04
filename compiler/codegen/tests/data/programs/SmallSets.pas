program SmallSets;
{ Sets held as bits (of one integer up to 32 elements, of several up to
  256) next to sets of the framework's types: every operation, the edges of
  the element range, the empty set, conversions between sets of different
  ranges, parameters, fields, arrays and results. }
uses
  SysUtils;

type
  TBig = (m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15,
    m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31);
  TBigs = set of TBig;
  TMid = set of m10..m20;
  TWord = 0..31;
  TWords = set of TWord;
  TWide = set of 0..40;
  TTeens = set of 10..20;
  TLower = set of 'a'..'z';
  TChars = set of Char;
  THolder = record
    Bits: TWords;
    Name: String;
  end;
const
  Corners: TBigs = [m0, m31];
  Odd = [1, 3, 5, 31];
var
  A, B, C: TBigs;
  M: TMid;
  W, V: TWords;
  X: TWide;
  T: TTeens;
  L: TLower;
  S1, S2: TChars;
  H, H2: THolder;
  Rows: array[1..3] of TWords;
  Flags: TReplaceFlags;
  Bag: array of TChars;
  Small: array of TWords;
  E: TBig;
  I, K: Integer;
  Ch: Char;

procedure Show(const Title: String; const S: TWords);
var
  I: Integer;
begin
  Write(Title, ':');
  for I := 0 to 31 do
    if I in S then
      Write(' ', I);
  WriteLn;
end;

procedure ShowWide(const Title: String; S: TWide);
var
  I: Integer;
begin
  Write(Title, ':');
  for I := -2 to 45 do
    if I in S then
      Write(' ', I);
  WriteLn;
end;

procedure ShowBig(const Title: String; S: TBigs);
var
  E: TBig;
begin
  Write(Title, ':');
  for E := Low(TBig) to High(TBig) do
    if E in S then
      Write(' ', Ord(E));
  WriteLn;
end;

procedure AddTo(var S: TWords; N: Integer);
begin
  Include(S, N);
  S := S + [N + 1];
end;

procedure ChangeCopy(S: TWords; Chars: TChars);
begin
  Include(S, 7);
  Include(Chars, 'z');
  Show('copy', S);
  WriteLn('copy chars ', 'z' in Chars);
end;

function Evens(Limit: Integer): TWords;
var
  I: Integer;
begin
  Result := [];
  I := 0;
  while I <= Limit do
  begin
    Include(Result, I);
    I := I + 2;
  end;
end;

function Count(const S: TBigs): Integer;
var
  E: TBig;
begin
  Result := 0;
  for E := Low(TBig) to High(TBig) do
    if E in S then
      Result := Result + 1;
end;

begin
  { A set of an enumeration of 32 values: both ends. }
  A := [m0, m31];
  B := [m1..m30];
  C := A + B;
  Write('big ', Count(A), ' ', Count(B), ' ', Count(C));
  WriteLn(' ', m31 in A, ' ', m30 in A, ' ', m0 in C);
  ShowBig('corners', Corners);
  ShowBig('minus', C - [m0..m15]);
  ShowBig('meet', C * [m15..m16, m31]);
  Exclude(C, m31);
  Include(C, m31);
  Exclude(C, m0);
  WriteLn('ends ', m0 in C, ' ', m31 in C, ' ', Count(C));
  { Comparisons, the empty set among them. }
  A := [];
  B := [m2, m3];
  Write('empty ', A = [], ' ', A <> [], ' ', A <= B);
  WriteLn(' ', B <= A, ' ', B >= A, ' ', Count(A));
  Write('compare ', B = [m3, m2], ' ', B <> [m2], ' ', [m2] <= B);
  WriteLn(' ', B >= [m2, m3], ' ', B <= [m2], ' ', [m2, m4] <= B);
  WriteLn('flat ', Count(B + [m4] + [m5..m7] - [m2] - [m6]));
  { A range of enumeration values that does not start at the first. }
  M := [m10, m12..m14, m20];
  A := M;
  ShowBig('mid', A);
  M := C * [m10..m20];
  Write('mid count ', Count(M));
  for E := m8 to m22 do
    Write(' ', E in M);
  WriteLn;
  { Integers: 0..31 held as bits, 0..40 as an object; values cross both ways. }
  W := [0, 5..7, 31];
  Show('words', W);
  X := W;
  Include(X, 40);
  ShowWide('wide', X);
  X := X + [32..35];
  W := X;
  Show('back', W);
  X := [0..40];
  WriteLn('mixed ', W <= X, ' ', X <= W, ' ', W = X - [32..40]);
  ShowWide('union', W + [33]);
  K := 0;
  for I := -5 to 70 do
    if I in W then
      K := K + I;
  WriteLn('in range ', K, ' ', 40 in W, ' ', -1 in W, ' ', 32 in W);
  T := [10, 15..20];
  W := T;
  Show('teens to words', W);
  T := [11, 19];
  for I := 0 to 30 do
    if I in T then
      Write(' ', I);
  WriteLn;
  Show('odd', Odd);
  { Parameters: var changes the caller's, value and const do not. }
  W := [1];
  AddTo(W, 30);
  Show('var', W);
  S1 := ['a'];
  ChangeCopy(W, S1);
  Show('after copy', W);
  WriteLn('after copy chars ', 'z' in S1);
  Show('evens', Evens(12));
  Show('result op', Evens(6) * [0..3]);
  { Assignment gives the target its own set. }
  S1 := ['x'];
  S2 := S1;
  Include(S2, 'y');
  WriteLn('chars ', 'y' in S1, ' ', 'y' in S2, ' ', S1 = ['x']);
  V := W;
  Include(V, 20);
  WriteLn('own ', 20 in W, ' ', 20 in V);
  { Character ranges. }
  L := ['a', 'e', 'i', 'o', 'u'];
  K := 0;
  for Ch := 'a' to 'z' do
    if Ch in L then
      K := K + 1;
  Ch := 'z';
  L := L + [Ch];
  WriteLn('lower ', K, ' ', 'z' in L, ' ', 'A' in L, ' ', L >= ['a', 'z']);
  S1 := L;
  WriteLn('lower to chars ', 'u' in S1, ' ', 'b' in S1);
  S1 := ['b', 'c', 'Q'];
  L := S1;
  WriteLn('chars to lower ', 'b' in L, ' ', 'c' in L, ' ', 'd' in L);
  { Records and arrays of sets. }
  H.Bits := [2, 4];
  H.Name := 'h';
  H2 := H;
  Include(H2.Bits, 9);
  Show('record', H.Bits);
  Show('record copy', H2.Bits);
  for I := 1 to 3 do
    Rows[I] := [I, I * 10];
  Rows[2] := Rows[2] + Rows[3];
  Include(Rows[1], 0);
  for I := 1 to 3 do
    Show('row', Rows[I]);
  { New elements of a growing array of sets are empty sets. }
  SetLength(Bag, 2);
  SetLength(Small, 2);
  Include(Bag[1], 'q');
  Include(Small[1], 3);
  Small[0] := Small[0] + [4];
  Write('bag ', 'q' in Bag[1], ' ', 'q' in Bag[0], ' ', Bag[0] = [], ' ', Bag[1] = ['q']);
  WriteLn(' ', 3 in Small[1], ' ', 3 in Small[0], ' ', 4 in Small[0], ' ', Small[1] <> []);
  { A set type of the framework next to the programme's own. }
  Flags := [rfReplaceAll];
  WriteLn(StringReplace('aAaA', 'a', 'x', Flags));
  Include(Flags, rfIgnoreCase);
  WriteLn(StringReplace('aAaA', 'a', 'x', Flags), ' ', rfIgnoreCase in Flags);
  WriteLn(StringReplace('aAaA', 'A', 'y', [rfIgnoreCase]));
  I := 200;
  Write('unknown ', I in [1, 5, 200], ' ', 7 in [1..6, 8], ' ');
  WriteLn('b' in S1 + ['c'], ' ', 'c' in S1);
  E := m7;
  WriteLn('variable ', E in [m1, m7], ' ', E in [m8..m31], ' ', Succ(E) in [m8]);
end.
