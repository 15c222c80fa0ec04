{ The base classes as the generated catalog units name them (Classes). }
unit _SystemClasses;

{$mode objfpc}{$H+}

interface

uses
  Classes;

type
  TComponent = Classes.TComponent;
  TList = Classes.TList;

implementation

end.
