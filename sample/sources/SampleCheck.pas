program SampleCheck;

uses Pricing;

var
  Prices: TPriceList;
begin
  Prices := TPriceList.Create(20);
  Prices.WithTax(Discounted(100, 10));
end.
