Unit Main;

Interface

Type
Main = Class(Form)
  Private
    { Private declarations }
  Public
    { Public declarations }
End;

Implementation

// The placed widgets' unit named here only: the form's generated code
// names it in the interface too.
Uses
  Tile;

End.
