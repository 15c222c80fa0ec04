{ Actions: named commands with their caption and state that controls
  and menus share.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemActions; ['External=rtactions'];

interface

{$I SystemActions.inc}

implementation

end.
