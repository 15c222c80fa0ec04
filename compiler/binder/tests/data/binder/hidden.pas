unit Hidden;

interface

type
  THiddenType = Integer;

implementation

end.
