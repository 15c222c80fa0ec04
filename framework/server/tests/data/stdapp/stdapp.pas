program stdapp;

uses
  StdRuntime;

begin
  // Pages, forms ("cls=form"), resources ("cls=res") and the uploader's
  // posts ("cls=upl") are served by the run time's own servers.
  RunStandAloneServer;
end.
