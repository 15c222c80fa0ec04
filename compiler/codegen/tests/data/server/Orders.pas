unit Orders;

interface

uses SysUtils, Stock;

type
  TLine = record
    Name: string;
    Quantity: Integer;
  end;
  TLines = array of TLine;

  TOrder = class
  private
    FLines: TLines;
    function GetCount: Integer;
  public
    procedure Add(const Name: string; Quantity: Integer);
    function Total: Integer;
    class function Describe(Order: TOrder): string;
    property Count: Integer read GetCount;
    property Lines: TLines read FLines;
  end;

implementation

function TOrder.GetCount: Integer;
begin
  Result := Length(FLines);
end;

procedure TOrder.Add(const Name: string; Quantity: Integer);
begin
  SetLength(FLines, Length(FLines) + 1);
  FLines[High(FLines)].Name := Name;
  FLines[High(FLines)].Quantity := Quantity;
end;

function TOrder.Total: Integer;
var
  I: Integer;
begin
  Result := 0;
  for I := 0 to High(FLines) do
    Result := Result + FLines[I].Quantity * StockLevel(FLines[I].Name);
end;

class function TOrder.Describe(Order: TOrder): string;
begin
  Result := 'order of ' + IntToStr(Order.Count);
end;

end.
