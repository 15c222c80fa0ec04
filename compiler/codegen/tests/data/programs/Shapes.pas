unit Shapes;

interface

type
  TSquare = class
  private
    FSide: Integer;
  public
    constructor Create(ASide: Integer);
    function Area: Integer;
  end;

var
  Counter: Integer;

procedure Bump;
function Describe(S: TSquare): String;

implementation

constructor TSquare.Create(ASide: Integer);
begin
  inherited Create;
  FSide := ASide;
end;

function TSquare.Area: Integer;
begin
  Result := FSide * FSide;
end;

procedure Bump;
begin
  Counter := Counter + 10;
end;

function Describe(S: TSquare): String;
begin
  if S.Area > 10 then
    Result := 'big square'
  else
    Result := 'small square';
end;

initialization
  Counter := 5;
end.
