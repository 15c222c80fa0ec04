program startapp;

uses
  SystemServer, startappVapp, Started;

begin
  StartupProc();
end.
