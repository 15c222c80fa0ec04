unit Circles;

interface

uses Shapes;

type
  TCircle = class(TShape)
    function Radius: Integer;
  end;

function Outside(S: TShape): Integer;

implementation

function TCircle.Radius: Integer;
begin
  Result := FArea;
  Result := FSecret;
  Result := Area;
  Result := Undefined.Length;
end;

function Outside(S: TShape): Integer;
begin
  Result := S.FArea;
  Result := S.Area;
  Result := Total;
end;

end.
