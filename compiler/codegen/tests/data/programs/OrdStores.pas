program OrdStores;

function ToByte(N: Integer): Byte;
begin
  Exit(N + 1);
end;

function Small(N: Integer): ShortInt;
begin
  Result := N;
end;

procedure Show(B: Byte; W: Word; C: Cardinal);
begin
  WriteLn(B, ' ', W, ' ', C);
end;

var
  I: Integer;
begin
  WriteLn(ToByte(255), ' ', ToByte(300));
  WriteLn(Small(200), ' ', Small(-129));
  I := 70000;
  Show(I, I, -I);
  Show(I + 250, I * 3, I - 70001);
end.
