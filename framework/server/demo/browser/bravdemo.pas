program bravdemo;

{ The demo application's browser side: its script module Home with two
  texts that the application serves in the client's language. }

uses
  Home;

begin
  WriteLn(Home.Greeting, Home.Name);
end.
