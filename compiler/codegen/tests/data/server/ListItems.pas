unit ListItems;

interface

type
  TKind = (kOne, kTwo);
  TPoint = record
    X, Y: Integer;
    Name: string;
  end;
  TThing = class(TSerializable)
  public
    Size: Integer;
  end;

implementation

end.
