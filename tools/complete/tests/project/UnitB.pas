unit UnitB;
interface
var
  Shared: Integer;
implementation
end.
