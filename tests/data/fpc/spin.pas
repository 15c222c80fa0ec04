program spin;
{ Runs until it is stopped from outside: the debugger's pause and reset. }
var
  Done: Boolean;
  Counter: Int64;
begin
  Done := False;
  Counter := 0;
  while not Done do
    Inc(Counter);
end.
