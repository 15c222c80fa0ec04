unit Menu;

interface

procedure ShowOrders(Ready: Boolean);

implementation

uses
  Navigation;

procedure ShowOrders(Ready: Boolean);
begin
  Log('menu');
  if Ready then
    OpenForm('Orders')
  else
    OpenForm('Missing');
  RunWebMethod('Orders', 'a=1');
end;

end.
