{ A connector family the generated catalog units name: it adds no class
  of its own on this platform (its connectors are database connectors of
  _SystemConnectors). }
unit _SystemConnectorsODBC;

{$mode objfpc}{$H+}

interface

implementation

end.
