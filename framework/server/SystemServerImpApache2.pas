{ The web-server module of an application built as one: the module record
  that the application unit declares and hands to the framework at start-up.

  Declarations only: the hand-written Free Pascal unit that the External
  attributes name implements them. }
unit SystemServerImpApache2; ['External=rtmodule'];

interface

type
  Module = record
    Version: Integer;
    Name: String;
  end; ['External=rtmodule'];

{ Fills the module record with the application's name and request entry. }
procedure SetupApacheModule(var M: Module); ['External=rtmodule'];

implementation

end.
