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

End.
