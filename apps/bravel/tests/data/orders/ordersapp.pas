program ordersapp;

uses
  SystemServer, Orders, OrderTotals;

begin
  RunStandAloneServer;
end.
