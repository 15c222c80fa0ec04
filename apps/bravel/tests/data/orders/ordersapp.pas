program ordersapp;

uses
  SystemServer, Orders, OrderTotals, Greet, AllKinds, Notes;

begin
  RunStandAloneServer;
end.
