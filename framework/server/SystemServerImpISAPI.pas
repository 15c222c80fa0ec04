{ The extension entry points of an application built as a program or as an
  outside web server's library: the names its main program exports.

  Declarations only: the hand-written Free Pascal unit that the External
  attributes name implements them. }
unit SystemServerImpISAPI; ['External=rtisapi'];

interface

{ Handles one request of an outside web server; its control block. }
function EntryProc(ECB: Pointer): Integer; ['External=rtisapi'];
{ The web server's name of the same operation. }
function HttpExtensionProc(ECB: Pointer): Integer; ['External=rtisapi'];
{ Fills the web server's version record. }
function GetExtensionVersion(Ver: Pointer): Boolean; ['External=rtisapi'];
{ The application ends. }
function TerminateExtension(Flags: Integer): Boolean; ['External=rtisapi'];
{ Writes the application's web-server directory block into the buffer. }
procedure PluginConfProc(Buffer: Pointer); ['External=rtisapi'];

implementation

end.
