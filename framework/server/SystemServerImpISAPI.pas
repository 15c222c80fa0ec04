{ The entry points a plug-in host calls, which the main program of an
  application that is not a web-server module exports: a request given as
  the host's control block, the extension's version, its end, and its
  configuration text.

  Declarations only: the hand-written Free Pascal unit that the External
  attributes name implements them. }
unit SystemServerImpISAPI; ['External=rtisapi'];

interface

function EntryProc(Block: Pointer): Cardinal; ['External=rtisapi'];
function HttpExtensionProc(Block: Pointer): Cardinal; ['External=rtisapi'];
function GetExtensionVersion(Version: Pointer): Boolean; ['External=rtisapi'];
function TerminateExtension(Flags: Cardinal): Boolean; ['External=rtisapi'];
procedure PluginConfProc(Buffer: PChar); ['External=rtisapi'];

implementation

end.
