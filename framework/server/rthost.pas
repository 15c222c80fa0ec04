{ The web server of a stand-alone application: the run time's HTTP host
  (brv_http_*) and a pool of worker threads that take its requests and
  answer each through a THttpHostBinding, by default with the application
  object's HandleRequest. The main thread starts the hosts and waits for
  the process to be asked to stop; the workers only read the catalog and
  the registries, which are filled before the hosts start. }
unit rthost;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, rtapi, rtlog, rtcatalog, rthttp, rtserver, rtvapp;

type
  EHttpHostError = class(Exception);

  { One request of the host: what THttpRequest and THttpResponse read and
    write through. Belongs to the worker thread that took the request. }
  THttpHostBinding = class(THostBinding)
  private
    FRequest: Pointer;
    FLogData: string;
    function RequestText(Which: Integer): string;
  public
    constructor Create(ARequest: Pointer);
    function GetServerVariable(const Name: string): string; override;
    function GetMethod: string; override;
    function GetURL: string; override;
    function GetQueryString: string; override;
    procedure SendHeaders(Headers: TStrings); override;
    procedure WriteClient(Data: Pointer; Count: Int64); override;
    procedure FlushClient; override;
    function GetContent: Pointer; override;
    function GetContentLength: Int64; override;
    function ReadClient(Buffer: Pointer; Count: SizeInt): SizeInt; override;
    procedure SetLogData(const Text: string); override;
    function GetLogData: string; override;
    function IsHosted: Boolean; override;
  end;

  TRequestHandler = function(Binding: THostBinding): Integer of object;

  { One listening port with its workers. }
  THttpHost = class(TObject)
  private
    FHandle: Pointer;
    FWorkers: TList;
    FHandler: TRequestHandler;
    procedure Check(Code: Integer);
  public
    constructor Create;
    destructor Destroy; override;
    { Options of the run time's host by name (address, port, certificate,
      key, access_log, error_log, timeouts ...), before Start. }
    procedure SetOption(const Name, Value: string);
    { Listen, then StartWorkers. }
    procedure Start(WorkerCount: Integer);
    { Takes the port: connections are accepted and their requests wait
      until the workers start. }
    procedure Listen;
    procedure StartWorkers(WorkerCount: Integer);
    { Stops taking connections; the workers finish what they hold. }
    procedure Stop;
    function Port: Integer;
    property Handler: TRequestHandler read FHandler write FHandler;
  end;

  { The request-dump answer: the request as the request object decoded
    it (kind, path, document, page and every parameter), as plain text. }
  TRequestDumpServer = class(THttpServer)
  public
    procedure Generate; override;
  end;

  { ?cls=dbg: the request's body goes to the environment's message window
    (cut as every monitor text is; dropped when no environment listens);
    the answer carries headers only. }
  TDebugConsoleServer = class(THttpServer)
  public
    procedure Generate; override;
  end;

{ The text TRequestDumpServer answers for a request. }
function DumpRequest(Request: THttpRequest): string;

{ Serves the application: loads the catalog and the plug-in applications,
  makes the server cache folder, listens on the catalog's HTTP port and,
  when the catalog names a certificate and its key, on its HTTPS port (a
  port that cannot be taken ends the program with exit code 1 before
  OnStart), runs OnStart, starts the workers and answers requests until the
  process receives SIGTERM or SIGINT (then runs OnShutdown and unloads the
  plug-ins). Command-line switches: "--port N",
  "--https-port N" (0 picks a free port), "--address A", "--workers N",
  "--dump-requests" (every request gets the request dump). The ports
  listened on are logged. The application settings file's section
  [WebServer] gives the size at which the access and error logs are
  renamed aside (LogRotateBytes, default 100 MiB, 0 never) and how many
  renamed logs are kept (LogKeep, default 5), and the limits of request
  bodies: a body must arrive within BodyTimeoutMs (default 30,000) plus its
  length at BodyMinRate bytes a second (default 16,384), and one of up to
  BodyBufferBytes (default 16 MiB) is read whole before a worker takes its
  request. }
procedure RunStandAloneServer;

{ In the Debug server mode: listens for the environment's events (a break
  request answered with "_PauseDebugger", and the monitor settings to
  reread); False when the environment made no such events. Stopped by
  StopDebugReceiver. }
function StartDebugReceiver: Boolean;
procedure StopDebugReceiver;

const
  DefaultLogRotateBytes = 100 * 1024 * 1024;
  DefaultLogKeep = 5;

implementation

uses
  BaseUnix, Sockets, IniFiles, Math, rtos, rtdebug, rtconf,
  { The run time's servers of the request kinds register themselves, so
    that a program serves its pages, forms, reports, resources, scripts,
    uploads and web methods without a line of its own. }
  rtcontent, rtupload, rtwebmethod, rtpage, rtformgen, rtreportgen;

{ THttpHostBinding }

constructor THttpHostBinding.Create(ARequest: Pointer);
begin
  inherited Create;
  FRequest := ARequest;
end;

function THttpHostBinding.RequestText(Which: Integer): string;
var
  P: PChar;
  Len: SizeUInt;
begin
  P := nil;
  Len := 0;
  if brv_http_request_text(FRequest, Which, @P, @Len) <> BRV_OK then
    Exit('');
  SetString(Result, P, Len);
end;

function THttpHostBinding.GetServerVariable(const Name: string): string;
var
  P: PChar;
  Len: SizeUInt;
begin
  P := nil;
  Len := 0;
  if brv_http_server_variable(FRequest, PChar(Name), Length(Name), @P, @Len) < 0 then
    Exit('');
  Result := TakeText(P, Len);
end;

function THttpHostBinding.GetMethod: string;
begin
  Result := RequestText(BRV_HTTP_METHOD);
end;

function THttpHostBinding.GetURL: string;
begin
  Result := RequestText(BRV_HTTP_URL);
end;

function THttpHostBinding.GetQueryString: string;
begin
  Result := RequestText(BRV_HTTP_QUERY);
end;

procedure THttpHostBinding.SendHeaders(Headers: TStrings);
var
  Text, Reason, Line: string;
  I, Code: Integer;
begin
  Text := '';
  for I := 0 to Headers.Count - 1 do
  begin
    Line := Headers[I];
    if Line <> '' then
      Text := Text + Line + #13#10;
  end;
  { The reason text of the status line; a code without one keeps its own
    code on the wire with the host's standard text. }
  Code := GetStatus;
  Reason := GetStatusLine('');
  if Copy(Reason, 1, Length(IntToStr(Code)) + 1) = IntToStr(Code) + ' ' then
    Delete(Reason, 1, Length(IntToStr(Code)) + 1)
  else
    Reason := '';
  if brv_http_send_headers(FRequest, Code, PChar(Reason), Length(Reason), PChar(Text), Length(Text)) <> BRV_OK then
    raise EHttpHostError.Create(LastRuntimeError);
end;

procedure THttpHostBinding.WriteClient(Data: Pointer; Count: Int64);
begin
  if Count <= 0 then
    Exit;
  if brv_http_write_client(FRequest, Data, Count) <> BRV_OK then
    raise EHttpHostError.Create(LastRuntimeError);
end;

procedure THttpHostBinding.FlushClient;
begin
  if brv_http_flush(FRequest) <> BRV_OK then
    raise EHttpHostError.Create(LastRuntimeError);
end;

function THttpHostBinding.GetContent: Pointer;
var
  P: PChar;
  Len: SizeUInt;
begin
  P := nil;
  Len := 0;
  brv_http_content(FRequest, @P, @Len, nil);
  Result := P;
end;

function THttpHostBinding.GetContentLength: Int64;
var
  P: PChar;
  Len: SizeUInt;
begin
  P := nil;
  Len := 0;
  brv_http_content(FRequest, @P, @Len, nil);
  Result := Len;
end;

function THttpHostBinding.ReadClient(Buffer: Pointer; Count: SizeInt): SizeInt;
var
  Got: SizeUInt;
begin
  Got := 0;
  if brv_http_read_client(FRequest, Buffer, Count, @Got) <> BRV_OK then
    raise EHttpHostError.Create(LastRuntimeError);
  Result := Got;
end;

procedure THttpHostBinding.SetLogData(const Text: string);
begin
  FLogData := Text;
  brv_http_set_log_data(FRequest, PChar(Text), Length(Text));
end;

function THttpHostBinding.GetLogData: string;
begin
  Result := FLogData;
end;

function THttpHostBinding.IsHosted: Boolean;
begin
  Result := True;
end;

{ THttpHost }

type
  THostWorker = class(TThread)
  private
    FHost: THttpHost;
  protected
    procedure Execute; override;
  public
    constructor Create(AHost: THttpHost);
  end;

constructor THostWorker.Create(AHost: THttpHost);
begin
  FHost := AHost;
  FreeOnTerminate := False;
  inherited Create(False);
end;

procedure THostWorker.Execute;
var
  Request: Pointer;
  Binding: THttpHostBinding;
begin
  Request := nil;
  while brv_http_next(FHost.FHandle, @Request) = 1 do
  begin
    Binding := THttpHostBinding.Create(Request);
    try
      try
        if Assigned(FHost.FHandler) then
          FHost.FHandler(Binding)
        else
          Vapp.HandleRequest(Binding);
      except
        on E: Exception do
          Log('Request of ' + Binding.GetURL + ' failed: ' + E.Message);
      end;
    finally
      Binding.Free;
      brv_http_finish(Request);
    end;
  end;
end;

constructor THttpHost.Create;
begin
  inherited Create;
  FWorkers := TList.Create;
  Check(brv_http_create(@FHandle));
end;

destructor THttpHost.Destroy;
var
  I: Integer;
begin
  if FHandle <> nil then
    brv_http_stop(FHandle);
  for I := 0 to FWorkers.Count - 1 do
  begin
    THostWorker(FWorkers[I]).WaitFor;
    THostWorker(FWorkers[I]).Free;
  end;
  FWorkers.Free;
  if FHandle <> nil then
    brv_http_free(FHandle);
  inherited Destroy;
end;

procedure THttpHost.Check(Code: Integer);
begin
  if Code <> BRV_OK then
    raise EHttpHostError.Create(LastRuntimeError);
end;

procedure THttpHost.SetOption(const Name, Value: string);
begin
  Check(brv_http_option(FHandle, PChar(Name), Length(Name), PChar(Value), Length(Value)));
end;

procedure THttpHost.Start(WorkerCount: Integer);
begin
  Listen;
  StartWorkers(WorkerCount);
end;

procedure THttpHost.Listen;
begin
  Check(brv_http_start(FHandle));
end;

procedure THttpHost.StartWorkers(WorkerCount: Integer);
var
  I: Integer;
begin
  if WorkerCount < 1 then
    WorkerCount := 1;
  for I := 1 to WorkerCount do
    FWorkers.Add(THostWorker.Create(Self));
end;

procedure THttpHost.Stop;
begin
  brv_http_stop(FHandle);
end;

function THttpHost.Port: Integer;
begin
  Result := brv_http_port(FHandle);
end;

{ TRequestDumpServer }

function KindName(Kind: Byte): string;
const
  Names: array[0..15] of string = ('unknown', 'form', 'soap', 'rep', 'blob', 'code', 'res', 'upl', 'file', 'spxy',
    'upls3', 'dbg', 'test', 'page', 'json', 'jpxy');
begin
  if Kind <= High(Names) then
    Result := Names[Kind]
  else
    Result := '?';
end;

function DumpRequest(Request: THttpRequest): string;
var
  I: Integer;
begin
  Result := 'Method: ' + Request.GetMethod + #10 +
    'URL: ' + Request.GetURL + #10 +
    'Query: ' + Request.GetQueryString + #10 +
    'Kind: ' + IntToStr(Request.Kind) + ' (' + KindName(Request.Kind) + ')' + #10 +
    'Path: ' + Request.Path + #10 +
    'Document: ' + Request.DocumentName + #10 +
    'Page: ' + Request.PageName + #10;
  for I := 0 to Request.ParamCount - 1 do
    Result := Result + 'Param: [' + Request.Params[I].Name + '] = [' + Request.Params[I].Value + ']' +
      SysUtils.BoolToStr(Request.Params[I] is TPageParameter, ' (page)', '') + #10;
end;

procedure TRequestDumpServer.Generate;
begin
  Response.ContentType := 'text/plain; charset=utf-8';
  Response.NoCompression := True;
  Response.WriteText(DumpRequest(Request));
end;

{ TDebugConsoleServer }

procedure TDebugConsoleServer.Generate;
begin
  SendCapped(Request.GetBodyText);
  Response.NoBody := True;
end;

{ Debug channel }

var
  GDebugReceiver: TDebugEventReceiver = nil;

procedure PauseRequested;
begin
  SendToEnvironment('_PauseDebugger');
end;

procedure MonitorSettingsChanged;
begin
  try
    Vapp.LoadMonitorSettings(Vapp.MonitorSettingsFileName);
  except
    on E: Exception do
      Log('Reading the monitor settings failed: ' + E.Message);
  end;
end;

function StartDebugReceiver: Boolean;
begin
  StopDebugReceiver;
  GDebugReceiver := TDebugEventReceiver.Create;
  GDebugReceiver.AddHandler(ServerForceDebugBreakEventName, @PauseRequested);
  GDebugReceiver.AddHandler(UpdateSQLMonitorSettingsEventName, @MonitorSettingsChanged);
  Result := GDebugReceiver.Start;
  if not Result then
    FreeAndNil(GDebugReceiver);
end;

procedure StopDebugReceiver;
begin
  if GDebugReceiver = nil then
    Exit;
  GDebugReceiver.Stop;
  FreeAndNil(GDebugReceiver);
end;

{ Start-up }

var
  GStopPipe: array[0..1] of cint = (-1, -1);

procedure StopSignal(Signal: cint); cdecl;
var
  Byte_: Byte;
begin
  Byte_ := Signal;
  fpWrite(GStopPipe[1], Byte_, 1);
end;

function SwitchValue(const Name: string; out Value: string): Boolean;
var
  I: Integer;
begin
  for I := 1 to ParamCount - 1 do
    if ParamStr(I) = Name then
    begin
      Value := ParamStr(I + 1);
      Exit(True);
    end;
  Value := '';
  Result := False;
end;

function HasSwitch(const Name: string): Boolean;
var
  I: Integer;
begin
  for I := 1 to ParamCount do
    if ParamStr(I) = Name then
      Exit(True);
  Result := False;
end;

function InRoot(const FileName: string): string;
begin
  if (FileName = '') or (FileName[1] = PathDelim) then
    Result := FileName
  else
    Result := IncludeTrailingPathDelimiter(Catalog.GetRootDirectory) + FileName;
end;

{ Server modes }

function PortIsFree(Port: Integer): Boolean;

  function CanBind(Address: LongWord): Boolean;
  var
    S: cint;
    Where: TInetSockAddr;
    One: cint;
  begin
    S := fpSocket(AF_INET, SOCK_STREAM, 0);
    if S < 0 then
      Exit(False);
    One := 1;
    fpSetSockOpt(S, SOL_SOCKET, SO_REUSEADDR, @One, SizeOf(One));
    FillChar(Where, SizeOf(Where), 0);
    Where.sin_family := AF_INET;
    Where.sin_port := htons(Word(Port));
    Where.sin_addr.s_addr := htonl(Address);
    Result := fpBind(S, psockaddr(@Where), SizeOf(Where)) = 0;
    CloseSocket(S);
  end;

begin
  Result := (Port > 0) and (Port < 65536) and CanBind($7F000001) and CanBind(0);
end;

function FirstFreePort(First, Last: Integer): Integer;
var
  Port: Integer;
begin
  for Port := First to Last do
    if PortIsFree(Port) then
      Exit(Port);
  Result := 0;
end;

procedure Announce(const Text: string);
begin
  Log(Text);
  WriteLn(Text);
  Flush(Output);
end;

function PortSwitches(var HttpPort, HttpsPort: Integer): Boolean;
var
  I: Integer;
  P: string;
begin
  Result := False;
  for I := 1 to ParamCount do
  begin
    P := ParamStr(I);
    if (Length(P) > 2) and (P[1] = '-') and (UpCase(P[2]) in ['D', 'E']) then
    begin
      if UpCase(P[2]) = 'D' then
        HttpPort := StrToIntDef(Copy(P, 3, MaxInt), HttpPort)
      else
        HttpsPort := StrToIntDef(Copy(P, 3, MaxInt), HttpsPort);
      Result := True;
    end
    else if SameText(P, '-i') or SameText(P, '-u') then
      Result := True;
  end;
end;

procedure CheckPorts(var HttpPort, HttpsPort: Integer; WithHttps: Boolean);
var
  Port: Integer;
begin
  if not PortIsFree(HttpPort) then
  begin
    Port := FirstFreePort(9119, 9218);
    if Port = 0 then
      Announce('Port ' + IntToStr(HttpPort) + ' is busy and no alternative port is available')
    else
    begin
      Announce(Format('Specified port (%d) was busy. Using port %d.', [HttpPort, Port]));
      HttpPort := Port;
    end;
  end;
  if WithHttps and not PortIsFree(HttpsPort) then
  begin
    Port := FirstFreePort(9443, 9542);
    if Port <> 0 then
      HttpsPort := Port;
  end;
end;

{ The command line is read as options only: "--help" prints the usage and
  ends the program with 0, an unknown switch or one without its value
  prints it to standard error and ends it with 2, before anything starts. }
procedure CheckCommandLine;
const
  Valued: array[0..3] of string = ('--port', '--https-port', '--address', '--workers');
  Flags: array[0..6] of string = ('--dump-requests', '-nb', '-x', '-Z', '--ntservice', '-i', '-u');
  Usage = 'usage: %s [--address <address>] [--port <port>] [--https-port <port>] [--workers <count>] ' +
    '[-d<port>] [-e<port>] [--dump-requests] [-nb] [-x]';
var
  I, J: Integer;
  P: string;
  Known: Boolean;
begin
  I := 1;
  while I <= ParamCount do
  begin
    P := ParamStr(I);
    if (P = '--help') or (P = '-h') or (P = '-?') then
    begin
      WriteLn(Format(Usage, [ExtractFileName(ParamStr(0))]));
      Halt(0);
    end;
    Known := False;
    for J := Low(Valued) to High(Valued) do
      if P = Valued[J] then
      begin
        Known := I < ParamCount;
        Inc(I);
      end;
    for J := Low(Flags) to High(Flags) do
      Known := Known or SameText(P, Flags[J]);
    if (Length(P) > 2) and (P[1] = '-') and (UpCase(P[2]) in ['D', 'E']) and
      (StrToIntDef(Copy(P, 3, MaxInt), -1) >= 0) then
      Known := True;
    if not Known then
    begin
      WriteLn(StdErr, ExtractFileName(ParamStr(0)), ': unknown or incomplete option "', P, '"');
      WriteLn(StdErr, Format(Usage, [ExtractFileName(ParamStr(0))]));
      Flush(StdErr);
      Halt(2);
    end;
    Inc(I);
  end;
end;

{ Worker and service processes belong to a web-server core that this
  platform does not have: a service manager (systemd) runs the program in
  its command-line mode instead. }
procedure RefuseUnavailableModes;
var
  I: Integer;
  What: string;
begin
  What := '';
  case Vapp.ServerMode of
    rmWorker: What := 'The worker mode (-Z)';
    rmService: What := 'The service mode (--ntservice)';
    rmMaster, rmApacheCmd, rmDebug, rmPlugIn, rmUnknown: ;
  end;
  if What = '' then
    for I := 1 to ParamCount do
      if SameText(ParamStr(I), '-i') or SameText(ParamStr(I), '-u') then
        What := 'Installing or removing a service (' + ParamStr(I) + ')';
  if What = '' then
    Exit;
  WriteLn(StdErr, What, ' is not available on this platform; run the program without it, ',
    'under a service manager if it should run as a service');
  Flush(StdErr);
  Halt(2);
end;

procedure OpenBrowser(Port: Integer);
const
  Opener = '/usr/bin/xdg-open';
begin
  if HasSwitch('-nb') or (Vapp.ServerMode <> rmMaster) then
    Exit;
  if (GetEnvironmentVariable('DISPLAY') = '') and (GetEnvironmentVariable('WAYLAND_DISPLAY') = '') then
    Exit;
  if not FileExists(Opener) then
    Exit;
  Log('Launching browser  (ServerMode=Master)...');
  RunProgram(Opener, ['http://127.0.0.1:' + IntToStr(Port) + '/'], True);
end;

{ SIGHUP: the program starts itself anew with the same command line, once
  it has shut down. }
procedure Restart;
var
  Args: array of PChar;
  I: Integer;
begin
  SetLength(Args, ParamCount + 2);
  for I := 0 to ParamCount do
    Args[I] := StrNew(PChar(ParamStr(I)));
  Args[ParamCount + 1] := nil;
  Log('Restarting');
  FpExecv('/proc/self/exe', PPChar(@Args[0]));
  Log('Restart failed (error ' + IntToStr(fpGetErrno) + ')');
end;

const
  { The application settings file's [WebServer] keys of the host's body
    limits, and the host's options they set. }
  BodyOptions: array[0..2, 0..1] of string = (('BodyTimeoutMs', 'body_timeout_ms'),
    ('BodyMinRate', 'body_min_rate'), ('BodyBufferBytes', 'body_buffer_bytes'));

procedure RunStandAloneServer;
var
  Hosts: TList;
  BodySettings: array[0..2] of string;
  Cls: string;
  Limit: Int32;
  Host: THttpHost;
  Value, Address, LogFolder: string;
  Workers, HttpPort, HttpsPort, I, LogKeep: Integer;
  LogRotateBytes: Int64;
  Action: SigActionRec;
  Got: Byte;
  Ini: TIniFile;
  Explicit, OwnConf: Boolean;
  ModeText, Certificate, CertificateKey: string;
  Settings: TServerSettings;
  Conf: TConfigurationInput;
  HttpAccessLog, HttpErrorLog: string;

  function Open(Port: Integer; Secure: Boolean): THttpHost;
  var
    Suffix, AccessLog, ErrorLog: string;
    J: Integer;
  begin
    Result := THttpHost.Create;
    Hosts.Add(Result);
    Suffix := '';
    if Secure then
      Suffix := '_https';
    Result.SetOption('address', Address);
    Result.SetOption('port', IntToStr(Port));
    if Settings.AccessLog <> '' then
      AccessLog := InRoot(Settings.AccessLog) + Suffix
    else
      AccessLog := LogFolder + CatalogApplicationName + Suffix + '_access.log';
    if Settings.ErrorLog <> '' then
      ErrorLog := InRoot(Settings.ErrorLog) + Suffix
    else
      ErrorLog := LogFolder + CatalogApplicationName + Suffix + '_error.log';
    Result.SetOption('access_log', AccessLog);
    Result.SetOption('error_log', ErrorLog);
    if not Secure then
    begin
      HttpAccessLog := AccessLog;
      HttpErrorLog := ErrorLog;
    end;
    Result.SetOption('log_rotate_bytes', IntToStr(LogRotateBytes));
    Result.SetOption('log_keep', IntToStr(LogKeep));
    if Secure then
    begin
      Result.SetOption('certificate', InRoot(Certificate));
      Result.SetOption('key', InRoot(CertificateKey));
    end;
    { The host hands a body over its class's POST limit to a worker at
      once, which refuses it unread. }
    for Cls in Catalog.PostLimits.Classes do
      if Catalog.PostLimits.Limit(Cls, Limit) then
        Result.SetOption('post_limit', Cls + ' ' + IntToStr(Max(Limit, 0)));
    { A setting the host refuses, or a port it cannot take, ends the
      program with its reason before the application starts. }
    try
      for J := Low(BodyOptions) to High(BodyOptions) do
        if BodySettings[J] <> '' then
          Result.SetOption(BodyOptions[J, 1], BodySettings[J]);
      Result.Listen;
    except
      on E: Exception do
        Log(E.Message + '; the Vapp will now terminate', True);
    end;
    Log('Listening on ' + Address + ':' + IntToStr(Result.Port) + SysUtils.BoolToStr(Secure, ' (HTTPS)', ''));
  end;

begin
  CheckCommandLine;
  SetLogDirectory(Catalog.GetLogDirectory);
  Catalog.LoadCatalog;
  RefuseUnavailableModes;
  if Vapp.ServerMode = rmDebug then
  begin
    ModeText := '(ServerMode=Debug)';
    { The mode follows from the catalog: the browser modules of a debug
      run (the build folder's ".bdm") are read once it is known. }
    Catalog.LoadDebugModules;
  end
  else
    ModeText := '(ServerMode=Master)';
  Catalog.LoadPlugIns;
  Catalog.OpenConnectors;
  if (Vapp.ServerMode = rmDebug) and not StartDebugReceiver then
    Log('No environment to debug with: the debug channel is off');
  ForceDirectories(ServerCacheFolder);
  if not DirectoryExists(ServerCacheFolder) then
    raise EHttpHostError.Create('Cannot create the server cache folder (' + ServerCacheFolder + ')!');
  if HasSwitch('--dump-requests') then
    RegisterServerClass('*', TRequestDumpServer);
  Address := '0.0.0.0';
  if SwitchValue('--address', Value) then
    Address := Value;
  Workers := 16;
  { Ports named on the command line are taken as they are; the catalog's
    are checked and replaced by a free one of the fallback ranges when
    busy. }
  HttpPort := Catalog.HTTPPort;
  HttpsPort := Catalog.HTTPSPort;
  { The root folder's own "httpd.conf" is the configuration: the host takes
    its ports, worker threads, certificate, key and logs. }
  OwnConf := FileExists(IncludeTrailingPathDelimiter(Catalog.GetRootDirectory) + 'httpd.conf');
  Settings := Default(TServerSettings);
  if OwnConf then
  begin
    Settings := ReadServerSettings(IncludeTrailingPathDelimiter(Catalog.GetRootDirectory) + 'httpd.conf');
    if Settings.HttpPort > 0 then
      HttpPort := Settings.HttpPort;
    if Settings.HttpsPort > 0 then
      HttpsPort := Settings.HttpsPort;
    if Settings.ThreadsPerChild > 0 then
      Workers := Min(Settings.ThreadsPerChild, 1024);
  end;
  if SwitchValue('--workers', Value) then
    Workers := StrToIntDef(Value, Workers);
  Explicit := PortSwitches(HttpPort, HttpsPort);
  if SwitchValue('--port', Value) then
  begin
    HttpPort := StrToIntDef(Value, HttpPort);
    Explicit := True;
  end;
  if SwitchValue('--https-port', Value) then
  begin
    HttpsPort := StrToIntDef(Value, HttpsPort);
    Explicit := True;
  end;
  if not Explicit then
    CheckPorts(HttpPort, HttpsPort, (Catalog.CertificateFile <> '') and (Catalog.CertificateKeyFile <> ''));
  Certificate := Catalog.CertificateFile;
  CertificateKey := Catalog.CertificateKeyFile;
  if Settings.CertificateFile <> '' then
    Certificate := Settings.CertificateFile;
  if Settings.CertificateKeyFile <> '' then
    CertificateKey := Settings.CertificateKeyFile;
  Conf.RootFolder := Catalog.GetRootDirectory;
  Conf.ConfigFolder := Vapp.GetConfigFolder;
  Conf.ApplicationName := CatalogApplicationName;
  Conf.User := Vapp.ApacheUser;
  Conf.Group := Vapp.ApacheGroup;
  Conf.HttpPort := HttpPort;
  Conf.HttpsPort := HttpsPort;
  Conf.Debug := Vapp.ServerMode = rmDebug;
  Log('Generating Apache configuration file ' + ModeText + '...');
  WriteHttpdConf(Conf);
  LogFolder := Catalog.GetLogDirectory;
  ForceDirectories(LogFolder);
  { The access and error logs are renamed aside at a size of the
    application settings file's [WebServer] LogRotateBytes (0: never),
    keeping LogKeep of them. }
  LogRotateBytes := DefaultLogRotateBytes;
  LogKeep := DefaultLogKeep;
  Value := IncludeTrailingPathDelimiter(Catalog.GetRootDirectory) + CatalogApplicationName + '.ini';
  if FileExists(Value) then
  begin
    Ini := TIniFile.Create(Value);
    try
      LogRotateBytes := StrToInt64Def(Trim(Ini.ReadString('WebServer', 'LogRotateBytes', '')), LogRotateBytes);
      LogKeep := StrToIntDef(Trim(Ini.ReadString('WebServer', 'LogKeep', '')), LogKeep);
      for I := Low(BodyOptions) to High(BodyOptions) do
        BodySettings[I] := Trim(Ini.ReadString('WebServer', BodyOptions[I, 0], ''));
    finally
      Ini.Free;
    end;
  end;
  if fpPipe(GStopPipe) <> 0 then
    raise EHttpHostError.Create('Could not make the stop pipe');
  FillChar(Action, SizeOf(Action), 0);
  Action.sa_handler := SigActionHandler(@StopSignal);
  fpSigAction(SIGTERM, @Action, nil);
  fpSigAction(SIGINT, @Action, nil);
  fpSigAction(SIGHUP, @Action, nil);
  Hosts := TList.Create;
  try
    { The ports are taken before OnStart runs: a port in use ends the
      program before the application starts anything. Requests that
      arrive meanwhile wait for the workers. }
    Open(HttpPort, False);
    if (Certificate <> '') and (CertificateKey <> '') then
      Open(HttpsPort, True);
    Vapp.RunEventHandlers(True, ModeText);
    for I := 0 to Hosts.Count - 1 do
      THttpHost(Hosts[I]).StartWorkers(Workers);
    { What a tray menu would offer: the logs, shut-down and restart. }
    Announce('Serving on port ' + IntToStr(THttpHost(Hosts[0]).Port) + ' (process ' + IntToStr(GetProcessID) +
      ': SIGTERM shuts down, SIGHUP restarts)');
    Announce('Application logs: ' + LogDirectory);
    Announce('Access log: ' + HttpAccessLog);
    Announce('Error log: ' + HttpErrorLog);
    if Vapp.ServerMode = rmDebug then
      SignalReady(DebugeeProcessReadyEventName);
    OpenBrowser(THttpHost(Hosts[0]).Port);
    Got := 0;
    while fpRead(GStopPipe[0], Got, 1) < 0 do
      if fpGetErrno <> ESysEINTR then
        Break;
    Log('Stopping the web server');
    for I := 0 to Hosts.Count - 1 do
      THttpHost(Hosts[I]).Stop;
  finally
    for I := 0 to Hosts.Count - 1 do
      THttpHost(Hosts[I]).Free;
    Hosts.Free;
  end;
  Vapp.RunEventHandlers(False, ModeText);
  StopDebugReceiver;
  Catalog.CloseConnectors;
  Catalog.UnloadPlugIns;
  if Got = SIGHUP then
    Restart;
end;

initialization
  RegisterKindServer(rkDebug, TDebugConsoleServer);

end.
