program Shop;

uses Orders, Customers, Accounts;

var
  customer: TVipCustomer;
  order: TOrder;
  total: Double;
begin
  customer := TVipCustomer.Create('Ann');
  customer.Grant(50);
  order := TOrder.Create(customer);
  with order do
    Quantity := Twice(Quantity);
  total := order.Total + customer.Credit + customer.OrderCount;
  if order.CustomerName = 'Ann' then
    total := total + 1;
end.
