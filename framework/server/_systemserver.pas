{ The server classes as the generated catalog units name them (rtserver). }
unit _SystemServer;

{$mode objfpc}{$H+}

interface

uses
  rtserver;

type
  THttpServer = rtserver.THttpServer;

implementation

end.
