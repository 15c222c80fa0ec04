program Reals;
var
  D, E: Double;
  S: Single;
  N: Integer;
begin
  D := 1.5;
  S := 2.25;
  E := D * 4;
  WriteLn(D);
  WriteLn(E);
  WriteLn(S);
  WriteLn(-D / 3);
  WriteLn(D + E, ' ', Round(E), ' ', Trunc(-D));
  N := Round(2.5) + Round(3.5) + Round(-2.5);
  WriteLn(N, ' ', Round(D * 10));
  D := 0;
  WriteLn(D, ' ', Sqrt(16.0) = 4, ' ', Abs(-D) = 0);
  E := 1 / 3;
  WriteLn(E > 0.33, ' ', Trunc(7.9), ' ', Frac(0.5) = 0.5);
end.
