program Warehouse;

uses
  SysUtils, Stock;

var
  Store: TStock;
  Delivered: TDateTime;
  I: Integer;
begin
  Store := TStock.Create;
  try
    Store.Receive('bolt', 100, 0.25);
    Store.Receive('nut', 250, 0.1);
    Store.Receive('BOLT', 20, 0.3);
    try
      Store.Receive('washer', 0, 1);
    except
      on E: EStockError do
        Store.Log.Add(E.Message);
    end;
    for I := 0 to Store.Log.Count - 1 do
      WriteLn(I, ': ', Store.Log[I]);
    Delivered := IncMonth(EncodeDate(2024, 1, 31));
    WriteLn(Store.Count, ' items worth ', CurrToStr(Store.Value), ' ', FloatToStrF(Store.Value, ffFixed, 8, 2),
      ' next ', DateToStr(Delivered), ' ', IsLeapYear(2024));
  finally
    Store.Free;
  end;
end.
