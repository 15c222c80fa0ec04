{ The web-service fixture: its published methods are described by the
  project's WSDL document and called by outside SOAP clients. }
program ws;

uses
  SystemServer, WsApi;

begin
  RunStandAloneServer;
end.
