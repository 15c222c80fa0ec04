unit Accounts;

interface

uses Customers;

type
  TVipCustomer = class(TCustomer)
  public
    function Credit: Integer;
    procedure Grant(Amount: Integer);
  end;

implementation

function TVipCustomer.Credit: Integer;
begin
  Result := FCredit * 2;
end;

procedure TVipCustomer.Grant(Amount: Integer);
begin
  FCredit := FCredit + Amount;
end;

end.
