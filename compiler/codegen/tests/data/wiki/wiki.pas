program wiki;

uses
  WikiShapes;

begin
end.
