{ A typed list of shapes: the generator writes its list unit
  (_tshapelistunit.pas) from the framework's list template, so the framework
  tests and the serialiser benchmark run the list generated code runs. }
unit ShapeList;

interface

uses Shape;

type
  TShapes = List of TShape;

implementation

end.
