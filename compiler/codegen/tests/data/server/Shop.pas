program Shop;

uses Orders, Stock;

var
  O: TOrder;
  I: Integer;
begin
  O := TOrder.Create;
  O.Add('apple', 3);
  O.Add('pear', 2);
  with O do
  begin
    Add('plum', Count + 1);
    WriteLn(Count, ' ', Total);
  end;
  WriteLn(TOrder.Describe(O));
  for I := 0 to O.Count - 1 do
    WriteLn(O.Lines[I].Name);
  WriteLn(StockLevel('apple'));
  O.Free;
end.
