unit Fixture;
var Total, total2: Integer;
procedure AddTotal(Value: Integer);
begin
  Total := Total + Value; { total }
  total2 := TOTAL.Size;
end;
