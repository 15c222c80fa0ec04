unit Pricing;

interface

type
  TPriceList = class
  private
    FRate: Integer;
  public
    constructor Create(Rate: Integer);
    function WithTax(Amount: Integer): Integer;
  end;

function Discounted(Amount, Percent: Integer): Integer;

implementation

constructor TPriceList.Create(Rate: Integer);
begin
  FRate := Rate;
end;

function TPriceList.WithTax(Amount: Integer): Integer;
begin
  Result := Amount + Amount * FRate div 100;
end;

function Discounted(Amount, Percent: Integer): Integer;
begin
  if Percent > 100 then
    Percent := 100;
  Result := Amount - Amount * Percent div 100;
end;

end.
