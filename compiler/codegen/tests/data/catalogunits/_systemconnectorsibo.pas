unit _systemconnectorsibo;

interface

uses _systemconnectors;

type
  TIBOConnectorType = class(TServiceConnectorType);
  TIBOServiceConnector = class(TDatabaseServiceConnector);

implementation

end.
