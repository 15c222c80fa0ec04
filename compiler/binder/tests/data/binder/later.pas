unit Later;

interface

uses Base;

procedure Run;

implementation

procedure Run;
begin
  Late := 'x';
  Counter := 2;
end;

var
  Counter: Integer;
  Late: Integer;

end.
