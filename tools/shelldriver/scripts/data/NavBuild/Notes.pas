unit Notes;

interface

implementation

end.
