Unit Main;

Interface

Type
Main = Class(Form)
  Private
    { Private declarations }
  Public
    { Public declarations }
End;

Var
  Started: Integer;

Implementation

Initialization
  Started := 1;
  Started := Started + 1;
End.
