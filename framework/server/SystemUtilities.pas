{ String, date and number utilities beyond the System unit.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemUtilities; ['External=rtutils'];

interface

{$I SystemUtilities.inc}

implementation

end.
