unit Stock;

interface

uses
  SysUtils, Classes;

type
  TStockItem = record
    Code: String;
    Quantity: Integer;
    Price: Currency;
  end;

  TStock = class
  private
    FItems: array of TStockItem;
    FLog: TStringList;
    function GetCount: Integer;
  public
    constructor Create;
    destructor Destroy; override;
    procedure Receive(const Code: String; Quantity: Integer; Price: Currency);
    function Value: Currency;
    function Find(const Code: String): Integer;
    property Count: Integer read GetCount;
    property Log: TStringList read FLog;
  end;

  EStockError = class(Exception);

implementation

constructor TStock.Create;
begin
  inherited Create;
  FLog := TStringList.Create;
end;

destructor TStock.Destroy;
begin
  FLog.Free;
  inherited Destroy;
end;

function TStock.GetCount: Integer;
begin
  Result := Length(FItems);
end;

function TStock.Find(const Code: String): Integer;
var
  I: Integer;
begin
  Result := -1;
  for I := 0 to High(FItems) do
    if AnsiSameText(FItems[I].Code, Code) then
      Exit(I);
end;

procedure TStock.Receive(const Code: String; Quantity: Integer; Price: Currency);
var
  At: Integer;
begin
  if Quantity <= 0 then
    raise EStockError.CreateFmt('Cannot receive %d of %s', [Quantity, Code]);
  At := Find(Code);
  if At < 0 then
  begin
    At := Length(FItems);
    SetLength(FItems, At + 1);
    FItems[At].Code := AnsiUpperCase(Code);
    FItems[At].Quantity := 0;
  end;
  Inc(FItems[At].Quantity, Quantity);
  FItems[At].Price := Price;
  FLog.Add(Format('%s +%d', [FItems[At].Code, Quantity]));
end;

function TStock.Value: Currency;
var
  I: Integer;
begin
  Result := 0;
  for I := Low(FItems) to High(FItems) do
    with FItems[I] do
      Result := Result + Quantity * Price;
end;

end.
