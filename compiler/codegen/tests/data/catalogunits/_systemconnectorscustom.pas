unit _systemconnectorscustom;

interface

implementation

end.
