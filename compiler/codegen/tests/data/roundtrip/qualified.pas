unit qualified;

interface

type
  TQualified = System.TObject;
  PQualified = ^System.TObject;
  TQualifiedClass = class of System.TObject;

var
  Held: System.TObject;

implementation

end.
