unit PairHandlers;
interface
var
  Ready: Boolean;
procedure Guard(I: Integer);
implementation
procedure Guard(I: Integer);
begin
  try
    I := 1
  except
    on E: EError do
    begin
      I := 2
    end;
  else
    I := 3
  end;
  try
    I := 1
  except
    on EOther do
    begin
      I := 2
    end;
  end;
  while I < 10 do
  begin
    I := I + 1
  end;
end;
initialization
  Ready := True;
finalization
  Ready := False;
end.
