unit Typo;

interface

function Discount(Price: Double): Double;

implementation

function Discount(Price: Double): Double;
begin
  Result := Price - Foo;
end;

end.
