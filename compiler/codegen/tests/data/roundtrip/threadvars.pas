unit threadvars;

interface

threadvar
  PerThread: Pointer;

var
  Plain: Integer;

implementation

threadvar
  Hidden, Other: Integer;

end.
