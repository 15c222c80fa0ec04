{ Methods that the run time attaches to the base types. None is declared
  yet: the unit exists so that every unit's implicit uses resolve.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemHelperMethods; ['External=System'];

interface

implementation

end.
