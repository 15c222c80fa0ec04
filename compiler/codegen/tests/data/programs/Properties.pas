program Properties;

type
  TCounter = class
  private
    FCount: Integer;
    FStep: Integer;
    function GetDouble: Integer;
    procedure SetStep(Value: Integer);
  public
    constructor Create;
    procedure Tick;
    property Count: Integer read FCount write FCount;
    property Step: Integer read FStep write SetStep;
    property Double: Integer read GetDouble;
  end;

constructor TCounter.Create;
begin
  inherited Create;
  FStep := 1;
end;

function TCounter.GetDouble: Integer;
begin
  Result := FCount * 2;
end;

procedure TCounter.SetStep(Value: Integer);
begin
  if Value > 0 then
    FStep := Value
  else
    FStep := 1;
end;

procedure TCounter.Tick;
begin
  Count := Count + Step;
end;

var
  C: TCounter;
begin
  C := TCounter.Create;
  C.Tick;
  C.Step := 5;
  C.Tick;
  WriteLn(C.Count, ' ', C.Double, ' ', C.Step);
  C.Step := -3;
  C.Count := 100;
  C.Tick;
  WriteLn(C.Count, ' ', C.Double, ' ', C.Step);
  C.Free;
end.
