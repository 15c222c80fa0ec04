{ The System unit of the browser side: the base types, TObject, exceptions,
  strings, sets and the standard routines that every unit sees. These are
  declarations only: the JavaScript run-time library's file system.js
  implements them under these names. }
unit System; ['External=system'];

interface

{$I System.inc}

implementation

end.
