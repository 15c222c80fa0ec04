{ Calls of web methods over SOAP and JSON: the server classes that decode
  a call, run the web method and encode its answer.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemServerRPC; ['External=rtrpc'];

interface

uses
  SystemServer;

type
  TRPCServer = class(TCustomObjectServer)
  public
    MethodName: String;
  end; ['External=rtrpc'];
  TSOAPServer = class(TRPCServer); ['External=rtrpc'];
  TJSONServer = class(TRPCServer); ['External=rtrpc'];

implementation

end.
