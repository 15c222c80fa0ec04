{ String, date and number utilities beyond the System unit.

  Declarations only: the JavaScript run-time library's file systemutilities.js
  implements them under these names. }
unit SystemUtilities; ['External=systemutilities'];

interface

{$I SystemUtilities.inc}

implementation

end.
