program RecordRoutines;

type
  TPair = record
    A, B: Integer;
    Name: string;
  end;
  TLevel = (Low, Middle, High);
  TPairs = array[1..3] of TPair;

function TPair.Total: Integer;
begin
  Result := A + B;
end;

procedure TPair.Grow(By: Integer = 1);
var
  I: Integer;

  procedure Step;
  begin
    A := A + 1;
    Self.B := Self.B + 1;
  end;

begin
  for I := 1 to By do
    Step;
end;

function TPair.Describe: string;
begin
  Result := Name + '=' + IntToStr(Total) + '/' + IntToStr(Self.Total);
end;

procedure TPair.Swap;
var
  T: Integer;
begin
  T := A;
  A := B;
  B := T;
end;

class function TPair.Make(AA, BB: Integer; const N: string): TPair;
begin
  Result.A := AA;
  Result.B := BB;
  Result.Name := N;
end;

procedure TPair.Reset;
begin
  Self := TPair.Make(0, 0, Name);
end;

function TLevel.Up: TLevel;
begin
  if Self = High then
    Result := Low
  else
    Result := Succ(Self);
end;

function TLevel.Text: string;
begin
  case Self of
    Low: Result := 'low';
    Middle: Result := 'middle';
  else
    Result := 'high';
  end;
end;

procedure Bump(var P: TPair);
begin
  P.Grow(2);
end;

function Copied(P: TPair): Integer;
begin
  P.Grow(10);
  Result := P.Total;
end;

var
  P, Q: TPair;
  Pairs: TPairs;
  L: TLevel;
  I: Integer;
begin
  P := TPair.Make(1, 2, 'p');
  WriteLn(P.Total, ' ', P.Describe);
  P.Grow;
  P.Grow(3);
  WriteLn(P.A, ' ', P.B);
  Bump(P);
  WriteLn(P.Describe);
  P.Swap;
  WriteLn(P.A, ' ', P.B);
  Q := P;
  Q.Grow;
  WriteLn(P.Total, ' ', Q.Total, ' ', Copied(P), ' ', P.Total);
  for I := 1 to 3 do
  begin
    Pairs[I] := TPair.Make(I, I * I, 'n' + IntToStr(I));
    Pairs[I].Grow(I);
  end;
  for I := 1 to 3 do
    WriteLn(Pairs[I].Describe);
  Q := TPair.Make(5, 6, 'x');
  WriteLn(Q.Total, ' ', Q.Describe);
  Q.Reset;
  WriteLn(Q.Describe);
  L := Low;
  WriteLn(L.Text, ' ', L.Up.Text, ' ', L.Up.Up.Up.Text, ' ', Ord(L.Up.Up));
end.
