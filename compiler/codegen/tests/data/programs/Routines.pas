program Routines;

function Fib(N: Integer): Integer;
begin
  if N < 2 then
    Result := N
  else
    Result := Fib(N - 1) + Fib(N - 2);
end;

function Gcd(A, B: Integer): Integer;
begin
  while B <> 0 do
  begin
    Result := B;
    B := A mod B;
    A := Result;
  end;
  Result := A;
end;

function Outer(N: Integer): Integer;
var
  Acc: Integer;

  procedure Add(K: Integer);
  begin
    Acc := Acc + K * N;
  end;

var
  I: Integer;
begin
  Acc := 0;
  for I := 1 to 3 do
    Add(I);
  Result := Acc;
end;

function FirstOver(Limit: Integer): Integer;
var
  I: Integer;
begin
  for I := 1 to 100 do
    if I * I > Limit then
    begin
      Result := I;
      Exit;
    end;
  Result := -1;
end;

procedure Show(const Text: String);
begin
  WriteLn('[', Text, ']');
end;

begin
  WriteLn(Fib(15), ' ', Gcd(84, 36), ' ', Outer(2));
  WriteLn(FirstOver(50), ' ', FirstOver(100000));
  Show('done');
end.
