unit Stock;

interface

function StockLevel(const Name: string): Integer;

implementation

function StockLevel(const Name: string): Integer;
begin
  Result := Length(Name) * 10;
end;

end.
