{ The shape class of the framework tests, as the compiler sees it: the
  hand-written Free Pascal unit rtshape implements it. }
unit Shape; ['External=rtshape'];

interface

type
  TShape = class(TSerializable)
  end; ['External=rtshape'];

implementation

end.
