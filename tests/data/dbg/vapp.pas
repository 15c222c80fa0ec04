{ A stand-in for a built server program, for the debug session's tests.
  Started as "<name> --port N --https-port M" with BRAVEL_ENVIRONMENT_PID
  set. By the name it was started under:
    ...refuse  signals the ready event and takes no connection;
    ...silent  answers HTTP without signalling;
    otherwise  signals the ready event and answers every request with
               "HTTP/1.0 200 OK".
  It runs until the environment ends it. }
program vapp;

{$mode objfpc}{$H+}

uses
  BaseUnix, Sockets, SysUtils;

function SwitchValue(const Name: string): string;
var
  I: Integer;
begin
  Result := '';
  for I := 1 to ParamCount - 1 do
    if ParamStr(I) = Name then
      Exit(ParamStr(I + 1));
end;

procedure SignalReady;
var
  Folder, Path: string;
  Fd: cint;
  B: Byte;
begin
  Folder := GetEnvironmentVariable('XDG_RUNTIME_DIR');
  if Folder <> '' then
    Folder := Folder + '/bravel-events'
  else
    Folder := '/tmp/bravel-events-' + IntToStr(fpGetUid);
  Path := Folder + '/QDE_DebugeeProcessReady' + GetEnvironmentVariable('BRAVEL_ENVIRONMENT_PID');
  Fd := fpOpen(Path, O_WRONLY or O_NONBLOCK);
  if Fd < 0 then
    Exit;
  B := 1;
  fpWrite(Fd, B, 1);
  fpClose(Fd);
end;

procedure Serve(Port: Word; Signal: Boolean);
const
  Answer = 'HTTP/1.0 200 OK'#13#10'Content-Length: 2'#13#10#13#10'ok';
var
  Listener, Client: cint;
  Address: TInetSockAddr;
  Buffer: array[0..4095] of Char;
  One: cint;
begin
  Listener := fpSocket(AF_INET, SOCK_STREAM, 0);
  One := 1;
  fpSetSockOpt(Listener, SOL_SOCKET, SO_REUSEADDR, @One, SizeOf(One));
  FillChar(Address, SizeOf(Address), 0);
  Address.sin_family := AF_INET;
  Address.sin_port := htons(Port);
  Address.sin_addr := StrToNetAddr('127.0.0.1');
  if fpBind(Listener, @Address, SizeOf(Address)) <> 0 then
    Halt(2);
  fpListen(Listener, 16);
  { Ready once requests can be taken. }
  if Signal then
    SignalReady;
  while True do
  begin
    Client := fpAccept(Listener, nil, nil);
    if Client < 0 then
      Continue;
    fpRecv(Client, @Buffer, SizeOf(Buffer), 0);
    fpSend(Client, PChar(Answer), Length(Answer), 0);
    CloseSocket(Client);
  end;
end;

var
  Name: string;
begin
  Name := ExtractFileName(ParamStr(0));
  if Pos('refuse', Name) > 0 then
  begin
    SignalReady;
    while True do
      fpPause;
  end;
  Serve(StrToIntDef(SwitchValue('--port'), 9119), Pos('silent', Name) = 0);
end.
