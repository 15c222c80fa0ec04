unit Shapes;

interface

uses Base;

type
  TShape = class
  private
    FSecret: Integer;
  protected
    FArea: Integer;
  public
    Name: String;
    function Area: Integer;
  end;
  TPair = record
    X, Y: Integer;
  end;
  TOther = record
    X: String;
  end;
  TLoop = array of TLoop;
  TNode = class
    Next: TNode;
  end;

var
  Shown: THiddenType;
  First: TPair;
  Second: TOther;

function Total: Integer;

implementation

uses Hidden;

var
  Kept: THiddenType;

function TShape.Area: Integer;
begin
  Result := FSecret + FArea;
  Area := 2;
end;

function Total: Integer;
var
  Grid: Integer;
begin
  Total := 1;
  Total := Grid[1];
  with First, Second do
    X := '';
  with Second, First do
    X := 1;
  Late := 2;
end;

var
  Late: Integer;

end.
