{ Actions: named commands with their caption and state that controls
  and menus share.

  Declarations only: the JavaScript run-time library's file systemactions.js
  implements them under these names. }
unit SystemActions; ['External=systemactions'];

interface

{$I SystemActions.inc}

implementation

end.
