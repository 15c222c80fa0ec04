program Inventory;

{ Stock lines kept in lists and string lists, with the text and date
  utilities. }

uses
  SystemUtilities, SystemClasses;

type
  TItem = class(TComponent)
  public
    Quantity: Integer;
    Price: Double;
    constructor Create(AOwner: TComponent; const AName: String; AQuantity: Integer); reintroduce;
    function Total: Double;
  end;

  { A string list that reports the lines it deletes, also those that its
    own methods delete }
  TLoggedList = class(TStringList)
  public
    procedure Delete(Index: Integer); override;
  end;

procedure TLoggedList.Delete(Index: Integer);
begin
  WriteLn('deleting ', Self[Index]);
  inherited Delete(Index);
end;

constructor TItem.Create(AOwner: TComponent; const AName: String; AQuantity: Integer);
begin
  inherited Create(AOwner);
  Name := AName;
  Quantity := AQuantity;
  Price := 2.5;
end;

function TItem.Total: Double;
begin
  Result := Quantity * Price;
end;

var
  Store: TComponent;
  Items: TObjectList;
  Names: TStringList;
  Logged: TLoggedList;
  Item: TItem;
  I, Index: Integer;
  Line: String;
  Day: TDateTime;
begin
  Store := TComponent.Create(nil);
  Items := TObjectList.Create(False);
  Items.Add(TItem.Create(Store, 'pears', 3));
  Items.Add(TItem.Create(Store, 'apples', 10));
  Items.Add(TItem.Create(Store, 'plums', 0));
  Items.Exchange(0, 2);
  Names := TStringList.Create;
  for I := 0 to Items.Count - 1 do
  begin
    Item := TItem(Items[I]);
    Names.Add(Item.Name);
    WriteLn(I, ' ', Item.Name, StringOfChar(' ', 8 - Length(Item.Name)), Item.Quantity, ' ', Round(Item.Total));
  end;
  Names.Sort;
  WriteLn(Names.CommaText);
  Names.Sorted := True;
  Names.Add('cherries');
  if Names.Find('pears', Index) then
    WriteLn('pears at ', Index);
  WriteLn(Names.IndexOf('PLUMS'), ' ', Names.Count);
  Line := '';
  for I := 0 to Names.Count - 1 do
    Line := Line + UpperCase(LeftStr(Names[I], 1)) + RightStr(Names[I], Length(Names[I]) - 1) + ' ';
  WriteLn(Trim(Line));
  WriteLn(ReplaceStr(DupeString('ab', 3), 'ba', '-'), ' ', PosEx('b', 'abcabc', 3), ' ',
    StartsText('APP', 'apples'));
  Day := EncodeDate(2024, 2, 28);
  WriteLn(FormatDateTime('yyyy-mm-dd', IncDay(Day, 2)), ' ', DaysBetween(Day, IncYear(Day)), ' ',
    MonthOf(IncMonth(Day, 11)));
  try
    Items.Delete(5);
  except
    on E: EListError do
      WriteLn('error: ', E.Message);
  end;
  Items.Remove(Items[0]);
  if (Items[0] is TComponent) and not (Items[0] is TStrings) then
    WriteLn((Items[0] as TItem).Quantity, ' ', Items[0].ClassName, ' ', TItem(Items[0]).Owner = Store);
  Logged := TLoggedList.Create;
  Logged.Add('one');
  Logged.Add('two');
  Logged.Add('three');
  Logged.Move(0, 2);
  Logged.Delete(0);
  WriteLn(Logged.CommaText, ' ', Logged.Count);
  Logged.Free;
  WriteLn(Items.Count, ' ', TItem(Items.First).Name, ' ', Max(3, 7), ' ', Floor(-2.5));
  Items.Free;
  Names.Free;
  Store.Free;
end.
