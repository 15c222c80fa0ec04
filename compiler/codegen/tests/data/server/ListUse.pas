program ListUse;

uses ListItems;

type
  TInts = List of Integer;
  TWords = List of string;
  TSpots = List of TPoint;
  TThings = List of TThing;
  TBag = class
  public
    Items: TInts;
    constructor Create;
    function Total: Integer;
  end;

function Sum(Values: TInts): Integer;
var
  I: Integer;
begin
  Result := 0;
  for I := 0 to Values.Count - 1 do
    Result := Result + Values[I];
end;

constructor TBag.Create;
begin
  Items := TInts.Create;
end;

function TBag.Total: Integer;
begin
  Result := Sum(Items);
end;

function Squares(N: Integer): TInts;
var
  I: Integer;
begin
  Result := TInts.Create;
  for I := 1 to N do
    Result.Add(I * I);
end;

var
  Bag: TBag;
  L: TInts;
  W: TWords;
  S: TSpots;
  T: TThings;
  P: TPoint;
  Thing: TThing;
  I: Integer;
begin
  L := TInts.Create;
  L.Add(3);
  L.Add(5);
  L.Insert(0, 1);
  for I := 0 to L.Count - 1 do
    Write(L[I], ' ');
  WriteLn;
  L[1] := 7;
  WriteLn(L.Items[1], ' ', L.IndexOf(5), ' ', L.IndexOf(4), ' ', Sum(L));
  L.Delete(0);
  WriteLn(L.Count, ' ', Sum(L), ' ', Squares(4).Count, ' ', Sum(Squares(4)));
  L.Clear;
  WriteLn(L.Count);
  L.Free;

  W := TWords.Create;
  W.Add('beta');
  W.Insert(0, 'alpha');
  W.Add('it''s');
  WriteLn(W[0], ' ', W[2], ' ', W.IndexOf('beta'), ' ', W.Count);
  W.Free;

  S := TSpots.Create;
  for I := 1 to 3 do
  begin
    P.X := I;
    P.Y := -I;
    P.Name := 'p' + IntToStr(I);
    S.Add(P);
  end;
  P := S[1];
  WriteLn(P.Name, ' ', P.X, ' ', S[2].Y, ' ', S.Count);
  S.Free;

  T := TThings.Create;
  for I := 1 to 2 do
  begin
    Thing := TThing.Create;
    Thing.Size := 10 * I;
    T.Add(Thing);
  end;
  WriteLn(T[0].Size + T[1].Size, ' ', T.IndexOf(Thing));
  Bag := TBag.Create;
  Bag.Items.Add(4);
  Bag.Items.Add(6);
  Bag.Items[0] := Bag.Items[0] + Bag.Items.Count;
  WriteLn(Bag.Total, ' ', Bag.Items.IndexOf(6));
  Bag.Items.Free;
  Bag.Free;
  T[0].Free;
  T[1].Free;
  T.Free;
end.
