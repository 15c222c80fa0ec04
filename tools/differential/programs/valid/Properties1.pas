program Properties1;

type
  TCounter = class
  private
    FCount: Integer;
    FStep: Integer;
    procedure SetStep(Value: Integer);
    function GetDouble: Integer;
  public
    constructor Create;
    procedure Tick;
    property Count: Integer read FCount;
    property Step: Integer read FStep write SetStep;
    property Doubled: Integer read GetDouble;
  end;

constructor TCounter.Create;
begin
  inherited Create;
  FStep := 1;
end;

procedure TCounter.SetStep(Value: Integer);
begin
  if Value > 0 then
    FStep := Value;
end;

function TCounter.GetDouble: Integer;
begin
  Result := FCount * 2;
end;

procedure TCounter.Tick;
begin
  FCount := FCount + FStep;
end;

var
  Counter: TCounter;
begin
  Counter := TCounter.Create;
  Counter.Step := 5;
  Counter.Tick;
  Counter.Tick;
  WriteLn(Counter.Count, ' ', Counter.Doubled);
  WriteLn(Counter.Step);
  Counter.Free;
end.
