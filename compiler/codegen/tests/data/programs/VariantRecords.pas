program VariantRecords;

type
  TKind = (kInt, kReal, kPair);

  TValue = record
    Name: String;
    case Kind: TKind of
      kInt: (I: Integer);
      kReal: (D: Double);
      kPair: (A, B: SmallInt;
        case Boolean of
          False: (Tag: Byte);
          True: (Wide: Word));
  end;

  TShape = record
    case Integer of
      0: (X, Y: Integer);
      1: (Size: Int64);
  end;

function Describe(const V: TValue): String;
begin
  case V.Kind of
    kInt: Result := V.Name + ' int';
    kReal: Result := V.Name + ' real';
  else
    Result := V.Name + ' pair';
  end;
end;

var
  V: TValue;
  S: TShape;
begin
  V.Name := 'v';
  V.Kind := kInt;
  V.I := 42;
  WriteLn(Describe(V), ' ', V.I);
  V.Kind := kReal;
  V.D := 2.5;
  WriteLn(Describe(V), ' ', Trunc(V.D * 10));
  V.Kind := kPair;
  V.A := 3;
  V.B := 4;
  V.Wide := 7;
  WriteLn(Describe(V), ' ', V.A + V.B, ' ', V.Wide);
  S.X := 1;
  S.Y := 2;
  WriteLn(S.X + S.Y);
end.
