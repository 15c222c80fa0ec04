unit Comments;
{ a brace comment
  across lines }
(* a block
   comment *) procedure Run;
(** Documentation
    of Run *)
// line comment
(*! window.alert("hi"); /* inner
   still inner */ var x = 0x1F; *)
begin
  s := 'unterminated
  Caption := 'It''s'#13#10;
  c := #FF8800;
  asm
    @start: mov eax, [ebx] ; comment
    { asm brace
      comment } db 1
  end;
end.
(* never closed
