program Design;
(** no documentation here *)
begin
  WriteLn('x');
end.
