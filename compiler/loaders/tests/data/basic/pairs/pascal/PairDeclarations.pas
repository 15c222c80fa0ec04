unit PairDeclarations;
interface
uses Helpers;
const
  Limit = 10;
  Ratio: Double = 1.5;
  Primes: array[0..4] of Integer = (2, 3, 5, 7, 11);
type
  TPoint = record
    X, Y: Integer;
  end;
  TColor = (Red, Green, Blue);
  TNames = list of Integer;
  TDigits = set of 0..9;
  TColors = set of TColor;
  TGrid = array[1..3, TColor] of Integer;
  TSmall = 1..10;
  PInt = ^Integer;
  TAlias = Integer;
  TCount = type Integer;
  TNodeClass = class of TNode;
var
  Count: Integer = 0;
  A, B: Integer;
  Days: array[0..6] of Integer;
  Remote: Helpers.TThing;
implementation
end.
