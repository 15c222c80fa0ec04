program ArgumentType1;

procedure Show(Count: Integer);
begin
  WriteLn(Count);
end;

var
  Flag: Boolean;
begin
  Flag := True;
  Show(Flag); { error: type mismatch }
end.
