unit Accounts;

interface

uses Customers;

type
  TVipCustomer = class(TCustomer)
  public
    constructor Create(const AName: string);
    function Credit: Integer;
    procedure Grant(Amount: Integer);
  end;

implementation

constructor TVipCustomer.Create(const AName: string);
begin
  inherited Create(AName);
  FCredit := 500;
end;

function TVipCustomer.Credit: Integer;
begin
  Result := FCredit * 2;
end;

procedure TVipCustomer.Grant(Amount: Integer);
begin
  FCredit := FCredit + Amount;
end;

end.
