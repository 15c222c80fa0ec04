Unit Main;

Interface

ResourceString
  Welcome = 'Welcome, "friend"';

Type
Main = Class(Form)
  Private
    { Private declarations }
  Public
    { Public declarations }
End;

Implementation

End.
