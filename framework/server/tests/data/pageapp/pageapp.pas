program pageapp;

uses
  PageRuntime;

begin
  // Requests for pages, found by their URL patterns.
  RegisterKindServer(13, TPageServer);
  RunStandAloneServer;
end.
