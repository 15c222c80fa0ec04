program Classes1;

type
  TShape = class
  private
    FName: String;
  public
    constructor Create(const AName: String);
    function Area: Integer; virtual;
    function Describe: String;
    property Name: String read FName;
  end;

  TRect = class(TShape)
  private
    FWidth, FHeight: Integer;
  public
    constructor Create(AWidth, AHeight: Integer);
    function Area: Integer; override;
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

function TShape.Area: Integer;
begin
  Result := 0;
end;

function TShape.Describe: String;
begin
  Result := FName + ' of area ' + IntText(Area);
end;

constructor TRect.Create(AWidth, AHeight: Integer);
begin
  inherited Create('rectangle');
  FWidth := AWidth;
  FHeight := AHeight;
end;

function TRect.Area: Integer;
begin
  Result := FWidth * FHeight;
end;

function Sum(N: Integer; Step: Integer = 1): Integer;
var
  I: Integer;
begin
  Result := 0;
  I := 1;
  while I <= N do
  begin
    Inc(Result, I);
    I := I + Step;
  end;
end;

var
  Shape: TShape;
  A: array[1..3] of Integer;
  I, K: Integer;
  S: String;
begin
  WriteLn('Hello, world');
  WriteLn(Sum(10), ' ', Sum(10, 2));
  Shape := TRect.Create(2, 3);
  try
    WriteLn(Shape.Describe);
    WriteLn(Shape.Name);
  finally
    Shape.Free;
  end;
  for I := 1 to 3 do
    A[I] := I * I;
  K := 0;
  for I := Low(A) to High(A) do
    K := K + A[I];
  WriteLn(K);
  S := 'abc';
  WriteLn(S[2], Length(S));
  WriteLn(7 div 2, ' ', -7 div 2, ' ', 7 mod 3, ' ', 256 shr 4);
  case K of
    1..10: WriteLn('small');
    14: WriteLn('fourteen');
  else
    WriteLn('other');
  end;
end.
