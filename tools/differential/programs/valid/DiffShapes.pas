unit DiffShapes;

interface

type
  TFigure = class
  protected
    FSides: Integer;
    function SideText: String;
  public
    constructor Create(ASides: Integer);
    function Sides: Integer;
  end;

function FigureName(Sides: Integer): String;

implementation

constructor TFigure.Create(ASides: Integer);
begin
  inherited Create;
  FSides := ASides;
end;

function TFigure.Sides: Integer;
begin
  Result := FSides;
end;

function TFigure.SideText: String;
begin
  Str(FSides, Result);
  Result := Result + ' sides';
end;

function FigureName(Sides: Integer): String;
begin
  case Sides of
    3: Result := 'triangle';
    4: Result := 'square';
  else
    Result := 'polygon';
  end;
end;

end.
