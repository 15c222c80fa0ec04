unit Home;

{ Loaded on demand, as a script of its own. }
{$MA DYNAMIC}

interface

resourcestring
  Greeting = 'Hello';
  Name = 'World';

implementation

end.
