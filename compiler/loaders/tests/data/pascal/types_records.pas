unit types_records;

interface

type
  PNode = ^TNode;
  TNode = record;
  TNode = record
    Value: Integer;
    Next: PNode;
  end;
  TEmpty = record end;
  TPacked = packed record
    A, B: Byte;
    C: array[0..3] of Char;
    D: set of (dA, dB);
    E: ^Integer;
    F: procedure;
    G: record H: Integer; end;
  end;
  TUntagged = record
    case Integer of
      0: (A: Integer);
      1: (B: Byte)
  end;
  TTagged = record
    Kind: Byte;
    case Tag: Byte of
      0, 1: (I: Integer; J: Integer);
      2..4: (S: string[10]);
      5: ();
  end;
  TNestedVariant = record
    case Boolean of
      True: (X: Integer;
             case Byte of
               0: (Y: Byte);
               1: (Z: Word));
      False: (W: Double);
  end;

implementation

end.
