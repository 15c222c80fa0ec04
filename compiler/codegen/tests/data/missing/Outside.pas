unit Outside;

interface

procedure Hello; ['External=nosuch'];

implementation

end.
