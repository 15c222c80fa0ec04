program DefaultParams;

function Join(const A: String; const B: String = 'b'; const C: String = 'c'): String;
begin
  Result := A + B + C;
end;

function Power(Base: Integer; Exponent: Integer = 2): Integer;
var
  I: Integer;
begin
  Result := 1;
  for I := 1 to Exponent do
    Result := Result * Base;
end;

procedure Swap(var X, Y: Integer);
var
  T: Integer;
begin
  T := X;
  X := Y;
  Y := T;
end;

procedure Bump(var N: Integer; By: Integer = 1);
begin
  Inc(N, By);
end;

var
  P, Q: Integer;
begin
  WriteLn(Join('a'), ' ', Join('x', 'y'), ' ', Join('1', '2', '3'));
  WriteLn(Power(3), ' ', Power(2, 10));
  P := 1;
  Q := 2;
  Swap(P, Q);
  WriteLn(P, ' ', Q);
  Bump(P);
  Bump(Q, 10);
  Inc(P);
  Dec(Q, 3);
  WriteLn(P, ' ', Q);
end.
