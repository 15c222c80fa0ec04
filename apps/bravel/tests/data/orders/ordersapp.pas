program ordersapp;

uses
  SystemServer, Orders, OrderTotals, Greet, AllKinds;

begin
  RunStandAloneServer;
end.
