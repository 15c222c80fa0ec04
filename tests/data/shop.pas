program shop;

uses
  ShopRuntime, unit1;

begin
  RegisterServerClass('shop', TShopServer);
  RunStandAloneServer;
end.
