{ The application object TVapp (one per process, reached through Vapp) and
  the dispatch of one request: request and response over the host binding,
  the "test" answer, web forwarding and plug-in hand-over, the server class
  by the registry or the request kind, and a response sent in every case.
  Registrations happen at start-up; HandleRequest runs on many host threads
  at once and only reads the registries. }
unit rtvapp;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, rtos, rtlog, rtcatalog, rthttp, rtserver, rtupload;

type
  TUnknownRequestException = class(Exception);

  TVapp = class(TComponent)
  private
    FServerName: string;
    FServerMode: TRunMode;
    FHTMLDocType: string;
    FApacheUser: string;
    FApacheGroup: string;
    FOnStart: TNotifyEvent;
    FOnShutdown: TNotifyEvent;
    FOnBeforeUploadFinalize: TBeforeUploadFinalizeEvent;
    FSQLMonitor, FHTTPMonitor, FHTTPMonitorNoBodies, FSOAPMonitor, FJSONMonitor: Boolean;
    FIsRunning: Boolean;
    FTerminated: Boolean;
    FShutDown: Boolean;
    FDirectForm: Boolean;
    function GetServerName: string;
    function GetServerMode: TRunMode;
    procedure SetServerMode(Value: TRunMode);
    function FolderOf(const Suffix: string): string;
  public
    constructor Create(AOwner: TComponent); overload; override;
    { The application object that generated start-up code creates: owned by
      nobody, it lives as long as the process. }
    constructor Create; overload;
    { Starts the application (the generated StartupProc calls it once). A
      program serves on its own ports until it is told to stop
      (RunStandAloneServer: the web server is linked in, also for the
      web-server module kind); a library is a plug-in whose host calls its
      entry points, so Run loads the catalog, runs the start handlers and
      returns. }
    procedure Run;
    { Shuts the application down once: the shut-down handlers of its mode
      (none in the service and command-line modes) between log lines. }
    procedure OnTerminate;
    { Connects an event published by the application object to the
      published method of that name; an unknown event or method is logged
      and leaves the event as it was. }
    procedure SetEventHandler(const EventName, HandlerName: string);
    procedure WriteErrorPage(E: Exception; Request: THttpRequest; Response: THttpResponse); virtual;
    procedure ReleaseServer(Server: THttpServer); virtual;
    function CreateServer(Request: THttpRequest; Response: THttpResponse): THttpServer; virtual;
    function ForwardRequest(Request: THttpRequest; Response: THttpResponse; var ResultKind: Integer): Boolean; virtual;
    function GetConfigFolder: string; virtual;
    function GetLogFolder: string; virtual;
    function GetCacheFolder: string; virtual;
    function GetBuildFolder: string; virtual;
    function HandleRequest(Binding: THostBinding): Integer;
    { Calls OnStart (Start) or OnShutdown with the application object as
      sender, between log lines naming the mode text; an Exception is
      logged and raised again. Nothing when the event is not assigned. }
    procedure RunEventHandlers(Start: Boolean; const ModeText: string);
    { The environment's monitor settings file ("Monitor.txt" in the root
      directory). }
    function MonitorSettingsFileName: string;
    { Reads the monitor settings file when it exists and deletes it: lines 1
      to 5 switch the SQL, HTTP, HTTP-headers-only, SOAP and JSON monitors
      ("True", case ignored, is on; a missing line is off), the further
      lines are the SQL monitor's group settings; the SQL switch and those
      lines go to the SQL monitor. Runs on the debug channel's receiver
      thread. }
    procedure LoadMonitorSettings(const FileName: string);
    function GetResourcesFolder: string;
    function GetServerCacheFolder: string;
    function FindRegisteredServerClass(Request: THttpRequest): THttpServerClass;
    function ServerClassFor(Request: THttpRequest): THttpServerClass;
    function ApplicationName: string;
    property IsRunning: Boolean read FIsRunning write FIsRunning;
    property Terminated: Boolean read FTerminated write FTerminated;
    property DirectForm: Boolean read FDirectForm write FDirectForm;
    property SQLMonitor: Boolean read FSQLMonitor write FSQLMonitor;
    property HTTPMonitor: Boolean read FHTTPMonitor write FHTTPMonitor;
    property HTTPMonitorNoBodies: Boolean read FHTTPMonitorNoBodies write FHTTPMonitorNoBodies;
    property SOAPMonitor: Boolean read FSOAPMonitor write FSOAPMonitor;
    property JSONMonitor: Boolean read FJSONMonitor write FJSONMonitor;
  published
    property ServerName: string read GetServerName write FServerName;
    property ServerMode: TRunMode read GetServerMode write SetServerMode;
    property OnStart: TNotifyEvent read FOnStart write FOnStart;
    property OnShutdown: TNotifyEvent read FOnShutdown write FOnShutdown;
    { Runs on the request's thread for each upload, before the upload is
      stored; a handler that sets Proceed to false stores nothing itself. }
    property OnBeforeUploadFinalize: TBeforeUploadFinalizeEvent read FOnBeforeUploadFinalize
      write FOnBeforeUploadFinalize;
    property HTMLDocType: string read FHTMLDocType write FHTMLDocType;
    property ApacheUser: string read FApacheUser write FApacheUser;
    property ApacheGroup: string read FApacheGroup write FApacheGroup;
  end;

  { The server class of a request kind that has its own server; nil for
    kinds whose servers are not part of this run time. }
  TServerClassOfKind = function(Kind: Byte): THttpServerClass;

function Vapp: TVapp;
{ Server classes of application code, searched from the newest entry; the
  value "*" matches every request. }
procedure RegisterServerClass(const Cls: string; ServerClass: THttpServerClass);
procedure SetServerClassOfKind(Provider: TServerClassOfKind);
{ The run time's own server of a request kind, taken when the application's
  provider gives none. }
procedure RegisterKindServer(Kind: Byte; ServerClass: THttpServerClass);

const
  UnknownRequestText = 'The resource you are looking for could have been removed, had its name changed, or is ' +
    'temporarily unavailable. Resource URL:';

implementation

uses
  BaseUnix, dl, TypInfo, rtconnectors, rtdebug,
  { The web server of a program, started by Run. }
  rthost;

type
  TRegistryEntry = class(TObject)
  public
    Cls: string;
    ServerClass: THttpServerClass;
  end;

var
  GVapp: TVapp = nil;
  GRegistry: TList = nil;
  GKindProvider: TServerClassOfKind = nil;
  GKindServers: array[Byte] of THttpServerClass;

function Vapp: TVapp;
begin
  if GVapp = nil then
    TVapp.Create(nil);
  Result := GVapp;
end;

procedure RegisterServerClass(const Cls: string; ServerClass: THttpServerClass);
var
  Entry: TRegistryEntry;
begin
  if GRegistry = nil then
    GRegistry := TList.Create;
  Entry := TRegistryEntry.Create;
  Entry.Cls := Cls;
  Entry.ServerClass := ServerClass;
  GRegistry.Add(Entry);
end;

procedure RegisterKindServer(Kind: Byte; ServerClass: THttpServerClass);
begin
  GKindServers[Kind] := ServerClass;
end;

procedure SetServerClassOfKind(Provider: TServerClassOfKind);
begin
  GKindProvider := Provider;
end;

{ TVapp }

constructor TVapp.Create(AOwner: TComponent);
var
  User, Group: string;
begin
  inherited Create(AOwner);
  if GVapp <> nil then
  begin
    FServerName := GVapp.FServerName;
    FServerMode := GVapp.FServerMode;
    FSQLMonitor := GVapp.FSQLMonitor;
    FHTTPMonitor := GVapp.FHTTPMonitor;
    FHTTPMonitorNoBodies := GVapp.FHTTPMonitorNoBodies;
    FSOAPMonitor := GVapp.FSOAPMonitor;
    FJSONMonitor := GVapp.FJSONMonitor;
    FIsRunning := GVapp.FIsRunning;
    FTerminated := GVapp.FTerminated;
    FDirectForm := GVapp.FDirectForm;
  end
  else
  begin
    FServerMode := rmUnknown;
    FDirectForm := True;
    PurgeOldLogs;
  end;
  GVapp := Self;
  User := GetEnvironmentVariable('USER');
  if User = '' then
    User := IntToStr(FpGetuid);
  Group := IntToStr(FpGetgid);
  if (User = 'root') or (FpGetuid = 0) then
  begin
    User := 'nobody';
    Log('Running under root! Apache "user" directive will point "nobody".');
  end;
  if FpGetgid = 0 then
  begin
    Group := 'nogroup';
    Log('Running under root group! Apache "group" directive will point "nogroup".');
  end;
  FApacheUser := User;
  FApacheGroup := Group;
end;

constructor TVapp.Create;
begin
  Create(nil);
end;

procedure TVapp.Run;
begin
  FIsRunning := True;
  Log('Vapp Starting...');
  if not IsLibrary then
  begin
    RunStandAloneServer;
    Exit;
  end;
  Catalog.LoadCatalog;
  RunEventHandlers(True, '(ServerMode=Plugin)');
end;

procedure TVapp.OnTerminate;
begin
  if FShutDown then
    Exit;
  FShutDown := True;
  Log('Unloading Vapp...');
  case ServerMode of
    rmMaster: RunEventHandlers(False, '(ServerMode=Master)');
    rmWorker: RunEventHandlers(False, '(ServerMode=Worker)');
    rmDebug: RunEventHandlers(False, '(ServerMode=Debug)');
    rmPlugIn: RunEventHandlers(False, '(ServerMode=Plugin)');
    rmService, rmApacheCmd, rmUnknown: ;
  end;
  Log('Vapp Shutdown Completed.');
end;

procedure TVapp.SetEventHandler(const EventName, HandlerName: string);
var
  Info: PPropInfo;
  Handler: TMethod;
begin
  Info := GetPropInfo(Self, EventName);
  if (Info = nil) or (Info^.PropType^.Kind <> tkMethod) then
  begin
    Log('The application has no event ' + EventName + ' for the handler ' + HandlerName);
    Exit;
  end;
  Handler.Code := MethodAddress(HandlerName);
  if Handler.Code = nil then
  begin
    Log('The application has no published method ' + HandlerName + ' for the event ' + EventName);
    Exit;
  end;
  Handler.Data := Self;
  SetMethodProp(Self, Info, Handler);
end;

function TVapp.ApplicationName: string;
begin
  Result := CatalogApplicationName;
end;

function TVapp.GetServerName: string;
begin
  Result := FServerName;
  if Result = '' then
    Result := ApplicationName;
end;

function TVapp.GetServerMode: TRunMode;
var
  I: Integer;
begin
  if FServerMode = rmUnknown then
  begin
    if Catalog.VappType <> wvStandAlone then
      FServerMode := rmPlugIn
    else
    begin
      FServerMode := rmMaster;
      for I := 1 to ParamCount do
        if SameText(ParamStr(I), '-Z') then
        begin
          FServerMode := rmWorker;
          Break;
        end
        else if SameText(ParamStr(I), '-x') then
        begin
          FServerMode := rmDebug;
          Break;
        end
        else if SameText(ParamStr(I), '--ntservice') then
        begin
          FServerMode := rmService;
          Break;
        end;
    end;
    RunMode := FServerMode;
  end;
  Result := FServerMode;
end;

procedure TVapp.SetServerMode(Value: TRunMode);
begin
  FServerMode := Value;
  if Value <> rmUnknown then
    RunMode := Value;
end;

function TVapp.FolderOf(const Suffix: string): string;
begin
  Result := IncludeTrailingPathDelimiter(Catalog.GetRootDirectory) + '_' + ApplicationName + Suffix;
end;

function TVapp.GetCacheFolder: string;
begin
  Result := FolderOf('Cache');
end;

function TVapp.GetConfigFolder: string;
begin
  Result := GetCacheFolder;
end;

function TVapp.GetLogFolder: string;
begin
  Result := GetCacheFolder;
end;

function TVapp.GetBuildFolder: string;
begin
  Result := FolderOf('Build');
end;

function TVapp.GetResourcesFolder: string;
begin
  Result := FolderOf('Resources');
end;

function TVapp.GetServerCacheFolder: string;
begin
  Result := GetCacheFolder + PathDelim + Catalog.VappGUID + PathDelim;
end;

procedure TVapp.WriteErrorPage(E: Exception; Request: THttpRequest; Response: THttpResponse);
begin
  Response.WriteErrorPage('The resource cannot be found', E.Message, Request.GetURL);
  { The page goes with the status of what happened. }
  if E is TUnknownRequestException then
    Response.SetStatus(404)
  else if E is EPostTooLarge then
    Response.SetStatus(413);
end;

procedure TVapp.ReleaseServer(Server: THttpServer);
begin
  Server.Free;
end;

function TVapp.FindRegisteredServerClass(Request: THttpRequest): THttpServerClass;
var
  Cls: string;
  I: Integer;
  Entry: TRegistryEntry;
begin
  Result := nil;
  if GRegistry = nil then
    Exit;
  Cls := Request.GetParam('cls');
  for I := GRegistry.Count - 1 downto 0 do
  begin
    Entry := TRegistryEntry(GRegistry[I]);
    if (Entry.Cls = '*') or SameText(Entry.Cls, Cls) then
      Exit(Entry.ServerClass);
  end;
end;

function TVapp.ServerClassFor(Request: THttpRequest): THttpServerClass;
begin
  Result := nil;
  if Request.Kind in [rkUnknown, rkTest] then
    Exit;
  if Assigned(GKindProvider) then
    Result := GKindProvider(Request.Kind);
  if Result = nil then
    Result := GKindServers[Request.Kind];
end;

function TVapp.CreateServer(Request: THttpRequest; Response: THttpResponse): THttpServer;
var
  ServerClass: THttpServerClass;
begin
  ServerClass := FindRegisteredServerClass(Request);
  if ServerClass = nil then
    ServerClass := ServerClassFor(Request);
  if ServerClass = nil then
    Result := nil
  else
    Result := ServerClass.Create(Request, Response);
end;

function TVapp.ForwardRequest(Request: THttpRequest; Response: THttpResponse; var ResultKind: Integer): Boolean;
var
  Host, Location: string;
  PlugIn: TObject;
begin
  Host := Request.GetHost;
  if Pos(':', Host) > 0 then
    Host := Copy(Host, 1, Pos(':', Host) - 1);
  Location := Catalog.WebForwarding.Values[Host];
  if Location <> '' then
  begin
    Response.SetHeader('location', Location);
    Response.SetStatus(302);
    ResultKind := 1;
    Exit(True);
  end;
  PlugIn := Catalog.FindPlugInForRequest(Request.GetHost, Request.GetURL);
  if PlugIn = nil then
    Exit(False);
  if Request.Binding.CallPlugin(PlugIn, ResultKind) then
    Response.HeadersHandled := True
  else
    Response.SetStatus(404);
  Result := True;
end;

function TVapp.HandleRequest(Binding: THostBinding): Integer;
var
  Request: THttpRequest;
  Response: THttpResponse;
  Server: THttpServer;
begin
  Result := 1;
  Request := THttpRequest.Create(Binding);
  try
    Response := THttpResponse.Create(Binding);
    try
      if Request.Kind = rkTest then
      begin
        Response.NoBody := True;
        Response.Send(Request);
        Exit;
      end;
      try
        if ForwardRequest(Request, Response, Result) then
        begin
          Response.Send(Request);
          Exit;
        end;
        { The POST limit is checked before any server reads the body, for
          every request kind: a body over it is never read. }
        CheckPostLimit(Request);
        Server := CreateServer(Request, Response);
        if Server = nil then
          raise TUnknownRequestException.Create(UnknownRequestText + Request.GetURL);
        try
          Server.Execute;
        finally
          ReleaseServer(Server);
        end;
      except
        on E: Exception do
          WriteErrorPage(E, Request, Response);
      end;
      Response.Send(Request);
    finally
      Response.Free;
    end;
  finally
    Request.Free;
  end;
end;

function TVapp.MonitorSettingsFileName: string;
begin
  Result := IncludeTrailingPathDelimiter(Catalog.GetRootDirectory) + 'Monitor.txt';
end;

procedure TVapp.LoadMonitorSettings(const FileName: string);
var
  Lines, Filter: TStringList;
  I: Integer;

  function Switch(Index: Integer): Boolean;
  begin
    Result := (Index < Lines.Count) and SameText(Trim(Lines[Index]), 'True');
  end;

begin
  if not FileExists(FileName) then
    Exit;
  Lines := TStringList.Create;
  Filter := TStringList.Create;
  try
    try
      Lines.LoadFromFile(FileName);
    finally
      DeleteFile(FileName);
    end;
    if Lines.Count > 0 then
    begin
      FSQLMonitor := Switch(0);
      FHTTPMonitor := Switch(1);
      FHTTPMonitorNoBodies := Switch(2);
      FSOAPMonitor := Switch(3);
      FJSONMonitor := Switch(4);
    end;
    HttpMonitorOn := (RunMode = rmDebug) and FHTTPMonitor;
    for I := 5 to Lines.Count - 1 do
      Filter.Add(Lines[I]);
    ApplySQLMonitorSettings(FSQLMonitor, Filter);
  finally
    Filter.Free;
    Lines.Free;
  end;
end;

procedure TVapp.RunEventHandlers(Start: Boolean; const ModeText: string);
var
  Event: TNotifyEvent;
begin
  if Start then
    Event := FOnStart
  else
    Event := FOnShutdown;
  if not Assigned(Event) then
    Exit;
  if Start then
    Log('Calling OnStart event handler ' + ModeText)
  else
    Log('Calling OnShutDown event hander ' + ModeText);
  try
    Event(Self);
  except
    on E: Exception do
    begin
      if Start then
        Log('Error occurred in OnStart event ' + ModeText + ':' + #13#10 + '[' + E.ClassName + '] ' + E.Message)
      else
        Log('Error occurred in OnShutDown event ' + ModeText + ':' + #13#10 + '[' + E.ClassName + '] ' +
          E.Message);
      raise;
    end;
  end;
  if Start then
    Log('OnStart event completed  ' + ModeText)
  else
    Log('OnShutDown event completed ' + ModeText);
end;

{ HTTP monitor }

{ Cookie values and credentials never leave the process: a cookie keeps
  its name, an authorization its scheme. }
function MaskedHeader(const Name, Value: string): string;
var
  Parts: TStringList;
  I, Cut: Integer;
begin
  Result := Value;
  if SameText(Name, 'Authorization') then
  begin
    Cut := Pos(' ', Trim(Value));
    if Cut > 0 then
      Result := Copy(Trim(Value), 1, Cut - 1) + ' ***'
    else if Value <> '' then
      Result := '***';
  end
  else if SameText(Name, 'Cookie') and (Value <> '') then
  begin
    Parts := TStringList.Create;
    try
      Parts.Delimiter := ';';
      Parts.StrictDelimiter := True;
      Parts.DelimitedText := Value;
      Result := '';
      for I := 0 to Parts.Count - 1 do
      begin
        Cut := Pos('=', Parts[I]);
        if Result <> '' then
          Result := Result + '; ';
        if Cut > 0 then
          Result := Result + Trim(Copy(Parts[I], 1, Cut - 1)) + '=***'
        else
          Result := Result + '***';
      end;
    finally
      Parts.Free;
    end;
  end;
end;

procedure SendHTTPMonitor(Request: THttpRequest; Response: THttpResponse; PlainSize: Int64; const PlainBody: string);
var
  Head, Query, Protocol, Name: string;

  procedure Entry(const Key, Value: string);
  var
    V: string;
  begin
    V := Trim(StringReplace(Value, '"', '`', [rfReplaceAll]));
    if V = '' then
      Exit;
    if Head <> '' then
      Head := Head + ',';
    Head := Head + '"' + Key + ': ' + V + '"';
  end;

  function Variable(const Header: string): string;
  begin
    Result := Request.GetServerVariable('HTTP_' + UpperCase(StringReplace(Header, '-', '_', [rfReplaceAll])));
  end;

begin
  if not ((RunMode = rmDebug) and Vapp.HTTPMonitor) then
    Exit;
  try
    Head := '';
    Protocol := Request.GetServerVariable('SERVER_PROTOCOL');
    Entry('REQ_' + Request.GetMethod, Request.GetURL + ' ' + Protocol);
    Entry('REQ_Accept', Variable('Accept'));
    Entry('REQ_Referer', Variable('Referer'));
    Entry('REQ_URL', Request.GetURL);
    if Pos('https', LowerCase(Protocol)) > 0 then
      Query := 'https://'
    else
      Query := 'http://';
    Query := Query + Request.GetHost + Request.GetURL;
    if Request.GetQueryString <> '' then
      Query := Query + '?' + Request.GetDecodedQuery;
    Entry('REQ_Query', Query);
    for Name in ['Cache-Control', 'Accept-Encoding', 'Date', 'From', 'Host', 'If-Modified-Since', 'User-Agent'] do
      Entry('REQ_' + Name, Variable(Name));
    Entry('REQ_Content-Type', Request.GetContentType);
    if Request.GetContentLength >= 0 then
      Entry('REQ_Content-Length', IntToStr(Request.GetContentLength));
    for Name in ['Content-Version', 'Derived-From', 'Expires', 'Title'] do
      Entry('REQ_' + Name, Variable(Name));
    Entry('REQ_Remote-Addr', Request.GetServerVariable('REMOTE_ADDR'));
    Entry('REQ_Remote-Host', Request.GetServerVariable('REMOTE_HOST'));
    Entry('REQ_Script-Name', Request.GetServerVariable('SCRIPT_NAME'));
    Entry('REQ_Server-Port', Request.GetServerPort);
    Entry('REQ_Connection', Variable('Connection'));
    Entry('REQ_Cookie', MaskedHeader('Cookie', Variable('Cookie')));
    Entry('REQ_Authorization', MaskedHeader('Authorization', Variable('Authorization')));
    Entry('RES_Allow', Response.Allow);
    Entry('RES_Derived-From', Response.DerivedFrom);
    Entry('RES_Title', Response.Title);
    Entry('RES_Content-Version', Response.ContentVersion);
    Entry('RES_Content-Encoding', Response.ContentEncoding);
    Entry('RES_Content-Type', Response.ContentType);
    if Response.ContentEncoding = 'deflate' then
      Entry('RES_Content-length(Compressed)', IntToStr(Response.Size) + ' (' + IntToStr(PlainSize) + ')')
    else
      Entry('RES_Content-length(Uncompressed)', IntToStr(PlainSize));
    Entry('RES_Status', Response.GetStatusLine(''));
    Entry('RES_Cache-Control', Response.GetHeader('Cache-Control'));
    Entry('RES_Last-Modified', Response.GetHeader('Last-Modified'));
    if Vapp.HTTPMonitorNoBodies then
      SendCapped('HTTP~$!@$^' + Head + '~$!@$^' + '[Request BODY]@@@@[Response BODY]')
    else
      SendCapped('HTTP~$!@$^' + Head + '~$!@$^' + Request.GetBodyText + '@@@@' + PlainBody);
  except
    on E: Exception do
      Log('HTTP monitor: ' + E.Message);
  end;
end;

procedure WriteServerError(E: Exception; Server: THttpServer);
begin
  Vapp.WriteErrorPage(E, Server.Request, Server.Response);
end;

procedure FreeRegistry;
var
  I: Integer;
begin
  if GRegistry = nil then
    Exit;
  for I := 0 to GRegistry.Count - 1 do
    TRegistryEntry(GRegistry[I]).Free;
  FreeAndNil(GRegistry);
end;

{ A library (a plug-in application) is named by its own file,
  "lib<name>.so", not by the program that loaded it; its log goes where its
  catalog puts it. }
procedure NameLibraryApplication;
var
  Info: dl_info;
  Name: string;
begin
  FillChar(Info, SizeOf(Info), 0);
  if (dladdr(@NameLibraryApplication, @Info) = 0) or (Info.dli_fname = nil) then
    Exit;
  Name := ChangeFileExt(ExtractFileName(string(Info.dli_fname)), '');
  if Copy(Name, 1, 3) = 'lib' then
    Delete(Name, 1, 3);
  if Name = '' then
    Exit;
  SetCatalogApplicationName(Name);
  SetLogApplicationName(Name);
  SetLogDirectory(Catalog.GetLogDirectory);
end;

initialization
  ServerErrorWriter := @WriteServerError;
  HttpMonitor := @SendHTTPMonitor;
  if IsLibrary then
    NameLibraryApplication;

finalization
  ServerErrorWriter := nil;
  FreeAndNil(GVapp);
  FreeRegistry;

end.
