{ The Firebird connectors as the generated catalog units name them
  (rtconnectorsibo). }
unit _SystemConnectorsIBO;

{$mode objfpc}{$H+}

interface

uses
  _SystemConnectors, rtconnectorsibo;

type
  TIBOServiceConnector = rtconnectorsibo.TIBOServiceConnector;

  { The type of the Firebird connectors. }
  TIBOConnectorType = class(TDatabaseServiceConnectorType)
  end;
  TIBOServiceConnectorType = TIBOConnectorType;

implementation

end.
