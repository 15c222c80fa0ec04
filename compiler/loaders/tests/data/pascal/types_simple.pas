unit types_simple;

interface

const
  Low = 0;
  High = 9;
  N = 4;

type
  TAlias = Integer;
  TDistinct = type Integer;
  TShort = string[20];
  TQualified = System.TObject;
  TRange = Low..High;
  TSigned = -1..N + 1;
  TChars = 'a'..'z';
  TComputed = Ord(Low) + 1..High div 2;
  TEnum = (eRed, eGreen, eBlue);
  TDigits = set of 0..9;
  TInlineSet = set of (sA, sB);
  TEnumSet = packed set of TEnum;
  PInteger = ^Integer;
  PQualified = ^System.TObject;
  TIntFile = file of Integer;
  TPackedFile = packed file of TEnum;
  TPrim = primitive;

implementation

end.
