program Arithmetic;
var
  A, B, C: Integer;
  Big: Int64;
begin
  A := 17;
  B := 5;
  WriteLn(A + B, ' ', A - B, ' ', A * B);
  WriteLn(A div B, ' ', A mod B, ' ', -A div B, ' ', -A mod B);
  WriteLn(A and B, ' ', A or B, ' ', A xor B, ' ', not A);
  WriteLn(A shl 3, ' ', A shr 2, ' ', 1024 shr 10);
  C := (A + B) * (A - B) div 3;
  WriteLn(C);
  Big := 5000000000;
  WriteLn(Big div 3, ' ', Big mod 7);
  Big := 9007199254740991;
  WriteLn(Big div 10);
  WriteLn(0 - (A + 1), ' ', Abs(-12), ' ', Sqr(9));
  WriteLn(Odd(A), ' ', Odd(B + 1), ' ', A > B, ' ', (A < B) or (B = 5));
end.
