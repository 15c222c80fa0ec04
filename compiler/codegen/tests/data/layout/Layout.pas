program Layout;
begin
  WriteLn('layout');
end.
