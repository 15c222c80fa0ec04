program TypedArrays;
{ Dynamic and static arrays of Booleans, integers and doubles: growing and
  shrinking, new elements zero, sharing after assignment (copying for static
  arrays), wrapping stores, parameters, fields, results and arrays of
  arrays. }
type
  TFlags = array of Boolean;
  TBytes = array of Byte;
  TInts = array of Integer;
  TReals = array of Double;
  TGrid = array of TFlags;
  THolder = record
    Flags: TFlags;
    Count: Integer;
  end;
  TMarks = array[1..5] of Boolean;
  TBoard = record
    Cells: TMarks;
    Sums: array[-2..2] of Byte;
  end;

var
  A, B: TFlags;
  Bytes: TBytes;
  Words: array of Word;
  Ints, Other: TInts;
  Reals: TReals;
  Grid: TGrid;
  H: THolder;
  X: Boolean;
  I: Integer;
  Marks, Marks2: TMarks;
  Board, Board2: TBoard;
  Plane: array[0..1, 0..2] of Boolean;
  Table: array[0..2] of Double;

procedure ShowFlags(const Title: String; const F: array of Boolean);
var
  I: Integer;
begin
  Write(Title, ' ', Length(F), ':');
  for I := Low(F) to High(F) do
    Write(' ', F[I]);
  WriteLn;
end;

procedure ShowInts(const Title: String; const V: TInts);
var
  I: Integer;
begin
  Write(Title, ' ', Length(V), ':');
  for I := 0 to High(V) do
    Write(' ', V[I]);
  WriteLn;
end;

procedure Grow(var F: TFlags; N: Integer);
begin
  SetLength(F, Length(F) + N);
  F[High(F)] := True;
end;

procedure ChangeCopy(V: TInts);
begin
  SetLength(V, 2);
  V[0] := 99;
  ShowInts('copy', V);
end;

function Negate(const F: TFlags): Boolean;
begin
  Result := not F[0];
end;

function Squares(N: Integer): TInts;
var
  I: Integer;
begin
  SetLength(Result, N);
  for I := 0 to N - 1 do
    Result[I] := I * I;
end;

function Both(P, Q: Boolean): Boolean;
begin
  Result := P and Q;
end;

begin
  { Growing keeps the elements and zeroes the new ones; shrinking drops. }
  SetLength(A, 3);
  A[1] := True;
  ShowFlags('three', A);
  SetLength(A, 6);
  A[5] := True;
  ShowFlags('six', A);
  SetLength(A, 2);
  ShowFlags('two', A);
  SetLength(A, 4);
  ShowFlags('four', A);
  { Elements read as Booleans. }
  X := A[1];
  Write('read ', X, ' ', A[0], ' ', not A[0]);
  WriteLn(' ', A[1] = True, ' ', A[0] = False, ' ', A[0] <> A[1]);
  Write('ops ', A[0] or A[1], ' ', A[1] and A[1]);
  WriteLn(' ', Both(A[1], True), ' ', Negate(A), ' ', Ord(A[1]));
  { Assignment shares the array; SetLength gives the variable its own. }
  B := A;
  B[0] := True;
  WriteLn('shared ', A[0]);
  SetLength(A, 5);
  A[2] := True;
  ShowFlags('own', A);
  ShowFlags('other', B);
  Grow(B, 2);
  ShowFlags('grown', B);
  A := nil;
  WriteLn('nil ', Length(A), ' ', High(A));
  { Stores wrap to the element's size. }
  SetLength(Bytes, 2);
  Bytes[0] := 255;
  Bytes[0] := Bytes[0] + 1;
  Bytes[1] := 200;
  Bytes[1] := Bytes[1] * 2;
  SetLength(Words, 1);
  Words[0] := 65535;
  Words[0] := Words[0] + 2;
  SetLength(Ints, 3);
  Ints[0] := MaxInt;
  Ints[0] := Ints[0] + 1;
  Ints[1] := -7;
  Write('wrap ', Bytes[0], ' ', Bytes[1], ' ', Words[0]);
  WriteLn(' ', Ints[0], ' ', Ints[1], ' ', Ints[2]);
  SetLength(Reals, 2);
  Reals[0] := 0.1;
  Reals[1] := Reals[0] * 3;
  WriteLn('reals ', Reals[1] > 0.3, ' ', Reals[0] + Reals[0] < 0.19, ' ', Length(Reals));
  { Parameters, results and fields. }
  Other := Ints;
  ChangeCopy(Ints);
  ShowInts('after copy', Ints);
  ShowInts('squares', Squares(5));
  Ints := Squares(3);
  ShowInts('assigned', Ints);
  ShowInts('kept', Other);
  SetLength(H.Flags, 2);
  H.Flags[1] := True;
  H.Count := Length(H.Flags);
  ShowFlags('field', H.Flags);
  ShowFlags('open', [True, False, True]);
  { Static arrays start zeroed and are copied by assignment. }
  ShowFlags('marks', Marks);
  Marks[2] := True;
  Marks2 := Marks;
  Marks2[5] := True;
  ShowFlags('marks after', Marks);
  ShowFlags('marks copy', Marks2);
  Write('mark ', Marks[2], ' ', Marks[1], ' ', not Marks[1]);
  WriteLn(' ', Low(Marks), ' ', High(Marks));
  Board.Cells := Marks2;
  Board.Sums[-2] := 250;
  Board.Sums[-2] := Board.Sums[-2] + 10;
  Board.Sums[2] := 7;
  Board2 := Board;
  Board2.Cells[1] := True;
  Board2.Sums[2] := 8;
  ShowFlags('board', Board.Cells);
  ShowFlags('board copy', Board2.Cells);
  WriteLn('sums ', Board.Sums[-2], ' ', Board.Sums[0], ' ', Board.Sums[2], ' ', Board2.Sums[2]);
  Plane[1, 2] := True;
  WriteLn('plane ', Plane[0, 0], ' ', Plane[1, 2]);
  Table[1] := 2.5;
  WriteLn('table ', Table[0] = 0, ' ', Table[1] * 2 = 5);
  { An array of arrays: each row its own. }
  SetLength(Grid, 3);
  for I := 0 to 2 do
  begin
    SetLength(Grid[I], I + 1);
    Grid[I][I] := True;
  end;
  SetLength(Grid[0], 3);
  for I := 0 to 2 do
    ShowFlags('row', Grid[I]);
end.
