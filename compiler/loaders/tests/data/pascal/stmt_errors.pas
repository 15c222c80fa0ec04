unit stmt_errors;

interface

implementation

procedure Stray;
begin
  Break;
  Continue;
  while True do
    Break;
  Missing: A := 1;
end;

procedure NoEnd;
begin
  A := 1;

procedure Next;
begin
  B := 2;
end;

procedure ServerRaise;
begin
  raise 'text';
end;

end.
