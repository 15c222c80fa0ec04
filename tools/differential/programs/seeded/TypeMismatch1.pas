program TypeMismatch1;

type
  TItem = class
  public
    Count: Integer;
    Name: String;
  end;

var
  Item: TItem;
begin
  Item := TItem.Create;
  Item.Name := 'box';
  Item.Count := Item.Name; { error: type mismatch }
  WriteLn(Item.Count);
  Item.Free;
end.
