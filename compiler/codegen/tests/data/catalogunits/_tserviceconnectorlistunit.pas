unit _tserviceconnectorlistunit;

interface

uses Classes;

type
  _TServiceConnectorList = class(TList);

implementation

end.
