unit Other;

interface

implementation

begin
  Start;
end.
