program OrdinalWrap;

type
  TBox = record
    V: Byte;
  end;

var
  B: Byte;
  W: Word;
  C: Cardinal;
  I: Integer;
  S: ShortInt;
  SI: SmallInt;
  Box: TBox;
  Bytes: array[0..1] of Byte;
begin
  B := 255; Inc(B); WriteLn(B);
  B := 0; Dec(B); WriteLn(B);
  B := 250; Inc(B, 10); WriteLn(B);
  C := 0; Dec(C); WriteLn(C);
  C := 4000000000; C := C + C; WriteLn(C);
  I := MaxInt; Inc(I); WriteLn(I);
  I := -2147483647; Dec(I, 2); WriteLn(I);
  S := 127; Inc(S); WriteLn(S);
  SI := -32768; Dec(SI); WriteLn(SI);
  W := 65535; W := W + 1; WriteLn(W);
  Box.V := 250; Box.V := Box.V + 10; WriteLn(Box.V);
  Inc(Box.V, 300); WriteLn(Box.V);
  Bytes[1] := 200; Bytes[1] := Bytes[1] + 100; WriteLn(Bytes[1]);
  Inc(Bytes[1], 255); WriteLn(Bytes[1]);
  I := 2147483647; I := I + 1; WriteLn(I);
  I := 100000; I := I * I; WriteLn(I);
  C := 3; C := C - 5; WriteLn(C);
  B := 3; B := B - 5; WriteLn(B);
end.
