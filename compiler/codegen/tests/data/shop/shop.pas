program shop;

uses
  ShopRuntime, pages;

begin
  // Requests for pages (found by their URL patterns) and for resources.
  RegisterKindServer(13, TPageServer);
  RegisterKindServer(6, TResourceServer);
  RunStandAloneServer;
end.
