unit _tserviceconnectortypelistunit;

interface

uses Classes;

type
  _TServiceConnectorTypeList = class(TList);

implementation

end.
