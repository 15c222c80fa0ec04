unit _systemconnectorsodbc;

interface

implementation

end.
