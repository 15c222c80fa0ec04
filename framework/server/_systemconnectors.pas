{ The service connectors as the generated catalog units name them: the
  run time's connector classes (rtconnectors), and the type of database
  connectors. }
unit _SystemConnectors;

{$mode objfpc}{$H+}

interface

uses
  rtconnectors;

type
  TServiceConnectorType = rtconnectors.TServiceConnectorType;
  TServiceConnector = rtconnectors.TServiceConnector;
  TDatabaseServiceConnector = rtconnectors.TDatabaseServiceConnector;

  { The type of the connectors that reach a database. }
  TDatabaseServiceConnectorType = class(TServiceConnectorType)
  end;

implementation

end.
