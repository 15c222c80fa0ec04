unit UnitA;
interface
const
  Shared = 1;
implementation
end.
