program Lists;

uses ListItems;

type
  TIntList = List of Integer;
  TNames = List of string;
  TPoints = List of TPoint;
  TThings = List of TThing;
  TKinds = List of TKind;
  TReals = List of Double;

var
  I: TIntList;
begin
  WriteLn('lists');
end.
