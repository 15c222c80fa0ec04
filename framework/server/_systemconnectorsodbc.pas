{ The ODBC connectors as the generated catalog units name them
  (rtconnectorsodbc). }
unit _SystemConnectorsODBC;

{$mode objfpc}{$H+}

interface

uses
  _SystemConnectors, rtconnectorsodbc;

type
  TODBCServiceConnector = rtconnectorsodbc.TODBCServiceConnector;

  { The type of the ODBC connectors. }
  TODBCServiceConnectorType = class(TDatabaseServiceConnectorType)
  end;

implementation

end.
