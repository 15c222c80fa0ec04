program pageapp;

uses
  PageRuntime;

begin
  // Pages (found by their URL patterns), forms ("cls=form") and reports
  // ("cls=rep") are served by the run time's own servers.
  RunStandAloneServer;
end.
