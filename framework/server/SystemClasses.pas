{ Persistent objects, components, lists and string lists.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemClasses; ['External=Classes'];

interface

{$I SystemClasses.inc}

implementation

end.
