unit _systemclasses;

interface

implementation

end.
