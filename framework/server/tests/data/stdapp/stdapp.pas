program stdapp;

uses
  StdRuntime;

begin
  RegisterKindServer(13, TPageServer);
  // Forms ("cls=form"), resources ("cls=res") and the uploader's posts ("cls=upl").
  RegisterKindServer(1, TFormServer);
  RegisterKindServer(6, TResourceServer);
  RegisterKindServer(7, TFileUploaderServer);
  RunStandAloneServer;
end.
