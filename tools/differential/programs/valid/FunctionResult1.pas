program FunctionResult1;

function Factorial(N: Integer): Integer;
begin
  if N <= 1 then
    Factorial := 1
  else
    Factorial := N * Factorial(N - 1);
end;

function Fib(N: Integer): Integer;
var
  A, B, T, I: Integer;
begin
  A := 0;
  B := 1;
  for I := 1 to N do
  begin
    T := A + B;
    A := B;
    B := T;
  end;
  Result := A;
end;

function Sign(X: Integer): Integer;
begin
  Sign := 0;
  if X > 0 then
    Sign := 1;
  if X < 0 then
    Result := -1;
end;

begin
  WriteLn(Factorial(5), ' ', Fib(10));
  WriteLn(Sign(-4));
end.
