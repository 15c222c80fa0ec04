program Classes1;

type
  TShape = class
  private
    FName: String;
  public
    constructor Create(const AName: String);
    function Area: Double; virtual;
    function Describe: String;
    property Name: String read FName;
  end;

  TRect = class(TShape)
  private
    FWidth, FHeight: Double;
  public
    constructor Create(AWidth, AHeight: Double);
    function Area: Double; override;
  end;

function IntText(N: Integer): String;
begin
  Str(N, Result);
end;

constructor TShape.Create(const AName: String);
begin
  inherited Create;
  FName := AName;
end;

function TShape.Area: Double;
begin
  Result := 0;
end;

function TShape.Describe: String;
begin
  Result := FName + ' of area ' + IntText(Round(Area));
end;

constructor TRect.Create(AWidth, AHeight: Double);
begin
  inherited Create('rectangle');
  FWidth := AWidth;
  FHeight := AHeight;
end;

function TRect.Area: Double;
begin
  Result := FWidth * FHeight;
end;

var
  Shape: TShape;
begin
  Shape := TRect.Create(2, 3);
  try
    WriteLn(Shape.Describe);
    WriteLn(Shape.Name);
  finally
    Shape.Free;
  end;
end.
