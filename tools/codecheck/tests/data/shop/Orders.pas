unit Orders;

interface

uses Customers;

type
  TOrderLine = record
    Article: string;
    Price: Double;
  end;

  TOrder = class
  private
    FCustomer: TCustomer;
    FLine: TOrderLine;
  public
    Quantity: Integer;
    constructor Create(ACustomer: TCustomer);
    function Total: Double;
    function CustomerName: string;
  end;

function Twice(Value: Integer): Integer;

implementation

function Twice(Value: Integer): Integer;
begin
  Twice := Value * 2;
end;

constructor TOrder.Create(ACustomer: TCustomer);
begin
  FCustomer := ACustomer;
  Quantity := 1;
  with FLine do
  begin
    Article := 'Pen';
    Price := 2.5;
  end;
end;

function TOrder.Total: Double;
begin
  with FLine do
    Total := Price * Quantity;
end;

function TOrder.CustomerName: string;
begin
  Result := FCustomer.Name;
end;

end.
