unit ShapeKinds;

interface

type
  IShape = interface
    function Area: Integer;
  end;

implementation

end.
