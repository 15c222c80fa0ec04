unit unit_frame ['Kind = Library', 'Owner=Me'];

interface

uses System, Foo in 'foo.pas', Bar,
  Foo, unit_frame;

const
  Version = 3;

implementation

uses Baz;

var
  Counter: Integer;

initialization
  Counter := Version;
finalization
  Counter := 0;
end.
