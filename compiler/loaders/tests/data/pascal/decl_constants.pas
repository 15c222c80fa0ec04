unit decl_constants;

interface

type
  TPoint = record
    X, Y: Integer;
  end;

const
  Plain = 10;
  Sum = (1 + 2) * 3;
  Typed: Integer = (1 + 2) * 3;
  Grouped: Integer = (Plain);
  Point: TPoint = (X: 1; Y: 2);
  Row: array[0..2] of Integer = (1, 2, 3);
  Nested: array[0..1] of TPoint = ((X: 1; Y: 2), (X: 3; Y: 4));
  Flags: set of Byte = [1, 3];
  Twice: TPoint = (X: 1; X: 2);
  Tagged = 'text'; ['Localize=False'];
  Plain = 11;

resourcestring
  Greeting = 'Hello';

implementation

procedure Local;
resourcestring
  Inner = 'inside';
const
  Limit: Word = 5;
begin
end;

end.
