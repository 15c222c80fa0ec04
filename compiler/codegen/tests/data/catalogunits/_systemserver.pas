unit _systemserver;

interface

implementation

end.
