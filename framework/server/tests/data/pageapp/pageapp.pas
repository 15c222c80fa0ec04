program pageapp;

uses
  PageRuntime;

begin
  // Requests for pages, found by their URL patterns.
  RegisterKindServer(13, TPageServer);
  // Forms ("cls=form") and reports ("cls=rep") by name.
  RegisterKindServer(1, TFormServer);
  RegisterKindServer(3, TReportServer);
  RunStandAloneServer;
end.
