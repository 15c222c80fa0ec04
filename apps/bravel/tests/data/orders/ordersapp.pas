program ordersapp;

uses
  SystemServer, Orders, OrderTotals, Greet;

begin
  RunStandAloneServer;
end.
