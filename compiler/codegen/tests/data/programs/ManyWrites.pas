program ManyWrites;
var
  I: Integer;
begin
  WriteLn(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
  Write('a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j');
  WriteLn;
  I := 3;
  WriteLn(I, ' ', I, ' ', I, ' ', I, ' ', I, ' ', I, ' ', I);
end.
