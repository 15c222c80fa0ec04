program ProceduralNil;
type
  TProc = procedure;
  TEvent = procedure of object;
  TBox = class
    OnFire: TEvent;
    procedure Fire;
  end;
procedure TBox.Fire;
begin
  WriteLn('fire');
end;
procedure Hello;
begin
  WriteLn('hello');
end;
var
  P: TProc;
  B: TBox;
  E: TEvent;
begin
  B := TBox.Create;
  P := nil;
  WriteLn(Assigned(P), ' ', @P = nil);
  P := Hello;
  WriteLn(Assigned(P), ' ', @P <> nil);
  WriteLn(Assigned(B.OnFire), ' ', @B.OnFire = nil);
  B.OnFire := B.Fire;
  WriteLn(Assigned(B.OnFire), ' ', @B.OnFire <> nil);
  E := B.OnFire;
  WriteLn(Assigned(E));
  E;
  B.OnFire := nil;
  WriteLn(Assigned(B.OnFire));
  if Assigned(E) then E;
end.
