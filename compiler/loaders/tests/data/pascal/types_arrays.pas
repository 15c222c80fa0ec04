unit types_arrays;

interface

type
  TEnum = (eA, eB);
  TRec = record X: Integer; end;
  TMatrix = array[0..9, Boolean] of Integer;
  TByEnum = array[(aOne, aTwo)] of string;
  TByType = array[TEnum] of Integer;
  TDyn = array of Integer;
  TConsts = array of const;
  TPointers = array of ^TRec;
  TRecords = array[1..2] of record A, B: Byte; end;
  TNested = array of array of Integer;
  THandlers = array of procedure(Sender: TObject) of object;
  TPacked = packed array[1..4] of Char;
  TList = list of TRec;

implementation

end.
