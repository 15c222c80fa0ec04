program Units1;

uses
  DiffShapes;

type
  TTriangle = class(TFigure)
  public
    constructor Create;
    function Text: String;
  end;

constructor TTriangle.Create;
begin
  inherited Create(3);
end;

function TTriangle.Text: String;
begin
  { protected members of an ancestor declared in another unit }
  Result := SideText + ' ' + FigureName(FSides);
end;

var
  Triangle: TTriangle;
begin
  Triangle := TTriangle.Create;
  WriteLn(FigureName(Triangle.Sides), ' ', Triangle.Text);
  Triangle.Free;
end.
