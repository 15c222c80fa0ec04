unit stmt_control;

interface

implementation

procedure Control(A, B: Integer; var S: string);
label
  Again, Done;
var
  I: Integer;
begin
  begin end;
  begin ; ; end;
  Again:
  if A > B then
    A := B
  else if A = B then
    Exit
  else
    begin
      A := A + 1;
    end;
  case A of
    0: B := 1;
    1, 2: ;
    3..5, 7: B := 2;
    -1: B := -1
  else
    B := 0;
    A := 0;
  end;
  case B of
    0: Done: B := 1;
  end;
  repeat
    Inc(A);
    if A > 10 then Break;
  until A >= B;
  while A < B do
    begin
      Dec(B);
      Continue;
    end;
  for I := 0 to 9 do
    S := S + 'x';
  for I := B downto A do ;
  with A, S do
    B := 0;
  if A = 0 then
    Exit(B);
end;

end.
