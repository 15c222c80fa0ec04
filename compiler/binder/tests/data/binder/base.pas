unit Base;

interface

type
  TLoop = Integer;

var
  Late: String;

implementation

end.
