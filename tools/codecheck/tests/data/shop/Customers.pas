unit Customers;

interface

type
  TCustomerList = class;

  TCustomer = class
  private
    FName: string;
    FList: TCustomerList;
  protected
    FCredit: Integer;
  public
    constructor Create(const AName: string);
    function Name: string;
    function OrderCount: Integer;
    function ListName: string;
  end;

  TCustomerList = class
  private
    FFirst: TCustomer;
  public
    function FirstName: string;
  end;

implementation

uses Orders;

constructor TCustomer.Create(const AName: string);
begin
  FName := AName;
  FCredit := 100;
end;

function TCustomer.Name: string;
begin
  Result := FName;
end;

function TCustomer.OrderCount: Integer;
var
  order: TOrder;
begin
  order := TOrder.Create(Self);
  OrderCount := order.Quantity;
end;

function TCustomer.ListName: string;
begin
  Result := FList.FirstName;
end;

function TCustomerList.FirstName: string;
begin
  Result := FFirst.FName;
end;

end.
