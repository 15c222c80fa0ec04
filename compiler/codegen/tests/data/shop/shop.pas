program shop;

uses
  ShopRuntime, pages;

begin
  // Pages (found by their URL patterns) are answered by the application's
  // own server in place of the run time's; resources by the run time's.
  RegisterKindServer(13, TPageServer);
  RunStandAloneServer;
end.
