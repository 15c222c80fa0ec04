{ The debug channel to the environment: texts for its message window and
  the named events it signals. }
unit rtdebug;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, ctypes, rtapi, rtos;

const
  CopyDataId = 8193;
  MonitorSeparator = '~$!@$^';
  MonitorPartSeparator = '@@@@';
  MessageTooLarge = '<!-- Message Too Large --!>';

type
  TDebugEventHandler = procedure;

  { A named event; Handle is -1 when there is none. }
  TDebugEvent = class(TObject)
  public
    Handle: cint;
    Name: string;
    Handler: TDebugEventHandler;
    constructor Create(const AName: string);
    destructor Destroy; override;
    { Creates the named event (auto-reset, not signalled) when there is no
      handle yet. }
    procedure CreateNamed;
    { Opens an existing event; Handle stays -1 when it does not exist. }
    procedure OpenNamed;
    procedure Signal;
  end;

  TDebugEventList = class(TObject)
  protected
    FItems: TList;
    function GetItem(Index: Integer): TDebugEvent;
  public
    constructor Create;
    destructor Destroy; override;
    function Find(const AName: string): TDebugEvent;
    function Count: Integer;
    property Items[Index: Integer]: TDebugEvent read GetItem; default;
  end;

  { Waits on its events on a thread of its own and runs their handlers
    there. The terminate event is the first item of the list. Start, Stop
    and Free belong to the thread that made the receiver; Stop (and Free)
    return once the thread has ended, so that nothing of it still runs
    while the program ends (the memory manager of a program using cmem is
    switched back while its units finalize). }
  TDebugEventReceiver = class(TDebugEventList)
  private
    FThread: TThread;
    FStopped: Boolean;
    FIsTerminatedEvent: TDebugEvent;
    FTerminateEvent: TDebugEvent;
  public
    constructor Create;
    destructor Destroy; override;
    procedure AddHandler(const AName: string; AHandler: TDebugEventHandler);
    { False when an event of the list has no handle (not running under the
      environment); the caller then frees the receiver. }
    function Start: Boolean;
    { Signals the terminate event and waits for the thread to end. }
    procedure Stop;
    property Stopped: Boolean read FStopped;
    property TerminateEvent: TDebugEvent read FTerminateEvent;
    property IsTerminatedEvent: TDebugEvent read FIsTerminatedEvent;
  end;

procedure SendToEnvironment(const Text: string);
procedure SendCopyData(Id: Cardinal; const Text: string);
procedure SendCapped(const Text: string);
procedure SendXMLMonitor(const Request, Response: string);

function ServerForceDebugBreakEventName: string;
function UpdateSQLMonitorSettingsEventName: string;
function DebugeeProcessReadyEventName: string;
function WorkerProcessReadyEventName(const ServerName: string): string;
{ Sets an event the environment (or the master process) created; nothing
  happens when it did not. }
procedure SignalReady(const EventName: string);

implementation

procedure SignalReady(const EventName: string);
var
  Event: TDebugEvent;
begin
  Event := TDebugEvent.Create(EventName);
  try
    Event.OpenNamed;
    Event.Signal;
  finally
    Event.Free;
  end;
end;

{ The events are named after the environment that started the program
  (its process id), so that environments running at once keep apart. }
function WithParentId(const Name: string): string;
begin
  Result := Name + IntToStr(ParentProcessId);
end;

function ServerForceDebugBreakEventName: string;
begin
  Result := WithParentId('QDE_ServerForceDebugBreak');
end;

function UpdateSQLMonitorSettingsEventName: string;
begin
  Result := WithParentId('QDE_UpdateSQLMonitorSettings');
end;

function DebugeeProcessReadyEventName: string;
begin
  Result := WithParentId('QDE_DebugeeProcessReady');
end;

function WorkerProcessReadyEventName(const ServerName: string): string;
begin
  Result := WithParentId(ServerName + 'QDE_WrokerProcessReady');
end;

procedure SendToEnvironment(const Text: string);
begin
  brv_send_to_environment(PChar(Text), Length(Text));
end;

procedure SendCopyData(Id: Cardinal; const Text: string);
begin
  brv_send_copy_data(Id, PChar(Text), Length(Text));
end;

procedure SendCapped(const Text: string);
begin
  brv_send_capped(PChar(Text), Length(Text));
end;

procedure SendXMLMonitor(const Request, Response: string);
begin
  SendCapped('XML' + MonitorSeparator + Request + MonitorPartSeparator + Response);
end;

{ TDebugEvent }

constructor TDebugEvent.Create(const AName: string);
begin
  inherited Create;
  Name := AName;
  Handle := -1;
end;

destructor TDebugEvent.Destroy;
begin
  if Handle >= 0 then
    brv_event_close(Handle);
  inherited Destroy;
end;

procedure TDebugEvent.CreateNamed;
begin
  if Handle < 0 then
    if brv_event_create(PChar(Name), Length(Name), @Handle) <> BRV_OK then
      Handle := -1;
end;

procedure TDebugEvent.OpenNamed;
begin
  if Handle < 0 then
    if brv_event_open(PChar(Name), Length(Name), @Handle) <> BRV_OK then
      Handle := -1;
end;

procedure TDebugEvent.Signal;
begin
  if Handle >= 0 then
    brv_event_signal(Handle);
end;

{ TDebugEventList }

constructor TDebugEventList.Create;
begin
  inherited Create;
  FItems := TList.Create;
end;

destructor TDebugEventList.Destroy;
var
  I: Integer;
begin
  for I := 0 to FItems.Count - 1 do
    TObject(FItems[I]).Free;
  FItems.Free;
  inherited Destroy;
end;

function TDebugEventList.GetItem(Index: Integer): TDebugEvent;
begin
  Result := TDebugEvent(FItems[Index]);
end;

function TDebugEventList.Count: Integer;
begin
  Result := FItems.Count;
end;

function TDebugEventList.Find(const AName: string): TDebugEvent;
var
  I: Integer;
begin
  for I := 0 to FItems.Count - 1 do
    if SameText(Items[I].Name, AName) then
      Exit(Items[I]);
  Result := nil;
end;

{ TDebugEventReceiver }

type
  TReceiverThread = class(TThread)
  private
    FReceiver: TDebugEventReceiver;
  protected
    procedure Execute; override;
  public
    constructor Create(AReceiver: TDebugEventReceiver);
  end;

{ Freed by Stop once it has ended: a thread that frees itself would still
  be freeing its own memory after Stop returned. }
constructor TReceiverThread.Create(AReceiver: TDebugEventReceiver);
begin
  FReceiver := AReceiver;
  FreeOnTerminate := False;
  inherited Create(False);
end;

procedure TReceiverThread.Execute;
var
  Handles: array[0..63] of cint;
  Count, I, Index: Integer;
  Event: TDebugEvent;
begin
  Count := FReceiver.Count;
  if Count > 64 then
    Count := 64;
  for I := 0 to Count - 1 do
    Handles[I] := FReceiver[I].Handle;
  repeat
    Index := brv_event_wait_any(@Handles[0], Count, -1);
    if Index < 0 then
      Continue;
    Event := FReceiver[Index];
    if Event = FReceiver.FTerminateEvent then
      FReceiver.FStopped := True
    else if Assigned(Event.Handler) then
      Event.Handler();
  until FReceiver.FStopped;
  FReceiver.FIsTerminatedEvent.Signal;
end;

constructor TDebugEventReceiver.Create;
var
  Id: string;
begin
  inherited Create;
  Id := IntToHex(CurrentProcessId, 1);
  FIsTerminatedEvent := TDebugEvent.Create('IsTerminated' + Id);
  FIsTerminatedEvent.CreateNamed;
  FTerminateEvent := TDebugEvent.Create('Terminate' + Id);
  FTerminateEvent.CreateNamed;
  FItems.Add(FTerminateEvent);
end;

destructor TDebugEventReceiver.Destroy;
var
  IsTerminatedName, TerminateName: string;
begin
  Stop;
  IsTerminatedName := FIsTerminatedEvent.Name;
  TerminateName := FTerminateEvent.Name;
  FIsTerminatedEvent.Free;
  inherited Destroy;
  { The two events are this process's own. }
  brv_event_remove(PChar(IsTerminatedName), Length(IsTerminatedName));
  brv_event_remove(PChar(TerminateName), Length(TerminateName));
end;

procedure TDebugEventReceiver.AddHandler(const AName: string; AHandler: TDebugEventHandler);
var
  Event: TDebugEvent;
begin
  Event := Find(AName);
  if Event = nil then
  begin
    Event := TDebugEvent.Create(AName);
    Event.OpenNamed;
    FItems.Add(Event);
  end;
  Event.Handler := AHandler;
end;

function TDebugEventReceiver.Start: Boolean;
var
  I: Integer;
begin
  for I := 0 to Count - 1 do
    if Items[I].Handle < 0 then
      Exit(False);
  { The thread answers the terminate event with this one. }
  if FIsTerminatedEvent.Handle < 0 then
    Exit(False);
  FStopped := False;
  FThread := TReceiverThread.Create(Self);
  Result := True;
end;

procedure TDebugEventReceiver.Stop;
begin
  if FThread = nil then
    Exit;
  FTerminateEvent.Signal;
  FThread.WaitFor;
  FreeAndNil(FThread);
end;

end.
