unit stmt_asm;

interface

implementation

function Fast(A: Integer): Integer; assembler;
asm
  mov eax, A
end;

procedure Mixed;
begin
  asm
    nop
    jmp @end
  end;
  Done;
end;

end.
