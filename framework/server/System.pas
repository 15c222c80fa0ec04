{ The System unit of the server side: the base types, TObject, exceptions,
  strings, sets and the standard routines that every unit sees. These are
  declarations only: Free Pascal's own System, SysUtils, Classes and Math
  units implement them, as each declaration's External attribute names. }
unit System; ['External=System'];

interface

{$I System.inc}

implementation

end.
