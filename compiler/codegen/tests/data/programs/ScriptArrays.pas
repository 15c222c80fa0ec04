program ScriptArrays;
{ Dynamic arrays of strings, records, objects and arrays: new elements
  start as their type's own value, SetLength leaves an array shared by
  assignment as it was, records kept by a resize are copies. Record fields
  and array elements passed to var and out parameters. }
type
  TPoint = record
    X: Integer;
    Name: String;
  end;
  TNames = array of String;
  TPoints = array of TPoint;
  TRows = array of TNames;
  TItem = class
    Tag: Integer;
  end;
  TItems = array of TItem;
  TBag = record
    Names: TNames;
    Count: Integer;
    Title: String;
  end;

var
  A, B: TNames;
  P, Q: TPoints;
  Rows: TRows;
  Items: TItems;
  Bag: TBag;
  I: Integer;
  Counts: array[0..2] of Integer;
  Sizes: array of Integer;

procedure Bump(var N: Integer);
begin
  N := N + 5;
end;

procedure Entitle(out S: String);
begin
  S := 'named';
end;

procedure Append(var N: TNames; const S: String);
begin
  SetLength(N, Length(N) + 1);
  N[High(N)] := S;
end;

function Make(Count: Integer): TPoints;
var
  I: Integer;
begin
  SetLength(Result, Count);
  for I := 0 to Count - 1 do
    Result[I].X := I * 10;
end;

begin
  SetLength(A, 2);
  A[0] := 'x';
  B := A;
  SetLength(A, 3);
  A[0] := 'y';
  WriteLn(Length(A), ' ', Length(B), ' [', A[2], ']');
  WriteLn(B[0], ' ', A[0]);
  B[1] := 'shared?';
  WriteLn('[', A[1], ']');

  SetLength(P, 2);
  P[1].X := 4;
  Q := P;
  SetLength(P, 3);
  P[1].X := 9;
  WriteLn(Length(P), ' ', Length(Q));
  WriteLn(Q[1].X, ' ', P[1].X);
  WriteLn(P[2].X, ' [', P[2].Name, ']');
  SetLength(P, 1);
  WriteLn(Length(P), ' ', P[0].X);

  Append(A, 'z');
  Append(Bag.Names, 'first');
  Append(Bag.Names, 'second');
  WriteLn(Length(A), ' ', A[3]);
  WriteLn(Length(Bag.Names), ' ', Bag.Names[1]);

  SetLength(Rows, 2);
  WriteLn(Length(Rows[0]), ' ', Length(Rows[1]));
  SetLength(Rows[1], 2);
  Rows[1][1] := 'cell';
  WriteLn(Length(Rows[0]), ' ', Length(Rows[1]));
  WriteLn('[', Rows[1][0], '] ', Rows[1][1]);

  SetLength(Items, 2);
  WriteLn(Items[0] = nil, ' ', Items[1] = nil);
  Items[0] := TItem.Create;
  Items[0].Tag := 7;
  SetLength(Items, 3);
  WriteLn(Items[0].Tag, ' ', Items[2] = nil);
  Items[0].Free;

  Q := Make(3);
  for I := 0 to High(Q) do
    Write(Q[I].X, ' ');
  WriteLn;
  SetLength(A, 0);
  WriteLn(Length(A), ' ', Length(B));

  { Places that are not variables, passed to var and out parameters. }
  Bump(Bag.Count);
  Bump(Bag.Count);
  Entitle(Bag.Title);
  Bump(Counts[1]);
  SetLength(Sizes, 2);
  Bump(Sizes[1]);
  Entitle(B[1]);
  WriteLn(Bag.Count, ' ', Bag.Title, ' ', Counts[1]);
  WriteLn(Sizes[1], ' ', B[1]);
end.
