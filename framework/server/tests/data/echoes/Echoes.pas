{ A served application with web methods: its SOAP operations are called by
  an outside client through the WSDL document of its build. }
program Echoes;

uses
  SystemServer, EchoApi;

begin
  RunStandAloneServer;
end.
