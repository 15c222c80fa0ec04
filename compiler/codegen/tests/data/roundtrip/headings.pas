unit headings;

interface

type
  TPoint = record
    X, Y: Integer;
  end;
  TCount = type Integer;

  TShape = class
    function Area: Integer;
    procedure Draw(Scale: Integer); virtual; abstract;
    procedure Planned(A: Integer);
    constructor Create;
  end;

const
  Origin: TPoint = (X: 0; Y: 0);
  Twice: TPoint = (X: 1; X: 2);
  Scaled: Integer = (1 + 2) * 3;
  Grouped: Integer = (Origin.X);
  Row: array[0..1] of Integer = (4, 5);

procedure Declared(A: Integer);
function Measured(const S: string): Integer;

implementation

function TShape.Area: Integer;
begin
  Result := 0;
end;

constructor TShape.Create;
begin
  inherited Create;
end;

procedure TShape.Helper;
begin
end;

function Stop(A: Integer): Integer;
begin
  if A = 0 then
    Exit(A);
end;

end.
