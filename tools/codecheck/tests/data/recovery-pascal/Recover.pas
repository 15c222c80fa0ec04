unit Recover;
interface
function Make(A: Unknown2): Unknown1;
implementation
function Make(A: Unknown2): Unknown1;
begin
end;
procedure G(T: TObject);
begin
  T := ;
  G((;
end;
end.
