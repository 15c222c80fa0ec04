unit Quads;

interface

uses
  Tools;

function Quadruple(Value: Integer): Integer;

implementation

var
  Shared: Tools; // one Tools for all

function Quadruple(Value: Integer): Integer;
var
  Helper: Tools;
begin
  Helper := Tools.Create;
  Shared := Helper;
  Result := Helper.Twice(Helper.Twice(Value));
  Helper.Free;
end;

end.
