{ Server classes: the base THttpServer whose Execute fixes the order of
  answering a request (pre-check, filters, If-Modified-Since, server cache,
  generation, caching headers, error handling), the request filters with
  the POST size limit, the server-side cache of generated responses and the
  registry of cache file names. A server object belongs to one request; the
  caches are shared by the request threads, each under its own lock. }
unit rtserver;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, SyncObjs, DateUtils, Math, rtos, rtlog, rtsupport, rtcatalog, rthttp;

const
  ckNone = 0;
  ckPrivate = 1;
  ckPublic = 2;
  ckRevalidate = 3;
  PostTooLargeText = 'Http Error 413 - Request too large';

type
  THttpServer = class(TObject)
  private
    FRequest: THttpRequest;
    FResponse: THttpResponse;
    FCompanion: TObject;
    FItemRecord: TItemData;
  public
    constructor Create(ARequest: THttpRequest; AResponse: THttpResponse); virtual;
    destructor Destroy; override;
    procedure WriteCacheHeaders; virtual;
    procedure Generate; virtual;
    function PreCheck: Boolean; virtual;
    procedure HandleError(E: Exception); virtual;
    function GetMaxAge: Integer; virtual;
    function GetLastModified: TDateTime; virtual;
    function GetCacheKind: Integer; virtual;
    procedure BeforeCacheHit(const DocumentName: string); virtual;
    function GetCacheDuration: Double; virtual;
    function GetCacheFileName: string; virtual;
    function GetExpiry: TDateTime; virtual;
    function UsesServerCache: Boolean; virtual;
    procedure SendNotModified; virtual;
    { Runs one request; no exception leaves it. }
    procedure Execute;
    property Request: THttpRequest read FRequest;
    property Response: THttpResponse read FResponse;
    property Companion: TObject read FCompanion write FCompanion;
    { The catalog record of the item served (its caching options), not
      owned; nil for most servers. }
    property ItemRecord: TItemData read FItemRecord write FItemRecord;
  end;

  THttpServerClass = class of THttpServer;

  { The base of the remote-call servers: the bodies and headers of the call
    and of its answer. }
  TCustomObjectServer = class(THttpServer)
  public
    function GetInputBody: string; virtual; abstract;
    function GetOutputBody: string; virtual; abstract;
    function GetInputHeader: string; virtual; abstract;
    function GetOutputHeader: string; virtual; abstract;
  end;

  { A body over the POST limit; answered with status 413. }
  EPostTooLarge = class(Exception);

  THTTPFilter = function(Server: THttpServer; UserValue: PtrInt): Boolean;

  THTTPFilterInfo = class(TObject)
  public
    Filter: THTTPFilter;
    UserValue: PtrInt;
  end;

  TServerCache = class(TObject)
  private
    FLock: TCriticalSection;
  public
    constructor Create;
    destructor Destroy; override;
    function GetFileTime(const Path: string): TDateTime;
    function IsValid(Server: THttpServer): Boolean;
    procedure Load(Server: THttpServer);
    procedure Store(Server: THttpServer);
  end;

  TResponseCacheItem = class(TObject)
  public
    FileName: string;
    LastUse: TDateTime;
    UseOrder: Int64;
    Key: string;
  end;

  TResponseCache = class(TObject)
  private
    FLock: TCriticalSection;
    FItems: TStringList; { key -> TResponseCacheItem, sorted }
    FSequence: Integer;
    FUses: Int64;
  public
    constructor Create;
    destructor Destroy; override;
    function KeyOf(Request: THttpRequest): string;
    function GetFileName(Request: THttpRequest): string;
    function Count: Integer;
  end;

type
  TServerErrorWriter = procedure(E: Exception; Server: THttpServer);

var
  { The application object's error page, installed by the dispatch unit. }
  ServerErrorWriter: TServerErrorWriter = nil;

procedure RegisterFilter(Filter: THTTPFilter; UserValue: PtrInt);
function RunFilters(Server: THttpServer): Boolean;
function PostLimitFilter(Server: THttpServer; UserValue: PtrInt): Boolean;
{ Raises EPostTooLarge for a POST whose declared length is over the limit
  of its class (an absent or unreadable length counts as over). }
procedure CheckPostLimit(Request: THttpRequest);
function GetSessionID(Server: THttpServer): string;
{ The folder of cached responses, with a trailing delimiter. }
function ServerCacheFolder: string;
procedure SetServerCacheFolder(const Folder: string);
function ServerCache: TServerCache;
function ResponseCache: TResponseCache;

const
  ResponseCacheLimit = 1000;

implementation

uses
  rtconnectors;

var
  GFilters: TList = nil;
  GServerCache: TServerCache = nil;
  GResponseCache: TResponseCache = nil;
  GCacheFolder: string = '';
  GCachePrefix: string = '';

function ServerCacheFolder: string;
begin
  if GCacheFolder = '' then
    GCacheFolder := IncludeTrailingPathDelimiter(Catalog.GetRootDirectory) + '_' + CatalogApplicationName +
      'Cache' + PathDelim + Catalog.VappGUID + PathDelim;
  Result := GCacheFolder;
end;

procedure SetServerCacheFolder(const Folder: string);
begin
  GCacheFolder := IncludeTrailingPathDelimiter(Folder);
end;

function ServerCache: TServerCache;
begin
  Result := GServerCache;
end;

function ResponseCache: TResponseCache;
begin
  Result := GResponseCache;
end;

procedure RegisterFilter(Filter: THTTPFilter; UserValue: PtrInt);
var
  Info: THTTPFilterInfo;
begin
  Info := THTTPFilterInfo.Create;
  Info.Filter := Filter;
  Info.UserValue := UserValue;
  GFilters.Add(Info);
end;

function RunFilters(Server: THttpServer): Boolean;
var
  I: Integer;
begin
  for I := 0 to GFilters.Count - 1 do
    if not THTTPFilterInfo(GFilters[I]).Filter(Server, THTTPFilterInfo(GFilters[I]).UserValue) then
      Exit(False);
  Result := True;
end;

procedure CheckPostLimit(Request: THttpRequest);
begin
  if not SameText(Request.GetMethod, 'POST') then
    Exit;
  if Catalog.PostLimits.IsAllowed(Request.GetParam('cls'), Request.GetContentLength) then
    Exit;
  if Request.Binding <> nil then
    Request.Binding.SetLogData(PostTooLargeText);
  raise EPostTooLarge.Create(PostTooLargeText);
end;

function PostLimitFilter(Server: THttpServer; UserValue: PtrInt): Boolean;
begin
  Result := True;
  CheckPostLimit(Server.Request);
end;

function GetSessionID(Server: THttpServer): string;
begin
  Result := '';
end;

{ THttpServer }

constructor THttpServer.Create(ARequest: THttpRequest; AResponse: THttpResponse);
begin
  inherited Create;
  FRequest := ARequest;
  FResponse := AResponse;
end;

destructor THttpServer.Destroy;
begin
  FCompanion.Free;
  inherited Destroy;
end;

{ A time at the whole second an HTTP date gives of it, so that a client
  sending back the Last-Modified it was given matches the time it came
  from (the date text rounds to the millisecond before it drops them). }
function HttpSeconds(Value: TDateTime): Int64;
begin
  Result := Trunc(Value * SecsPerDay + 0.0005);
end;

{ The time as "ddd, dd mmm yyyy hh:nn:ss GMT" in English names, at the
  second HttpSeconds gives (built by hand: it is written into every
  answer). }
function HttpDateText(Value: TDateTime): string;
const
  DayNames: array[1..7] of string = ('Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat');
  MonthNames: array[1..12] of string = ('Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct',
    'Nov', 'Dec');
var
  Seconds: Int64;
  Day: TDateTime;
  Rest: Integer;
  Year, Month, DayOfMonth: Word;
  YearText: string[8];
  At: Integer;

  procedure Put(const Part: ShortString);
  begin
    Move(Part[1], Result[At], Length(Part));
    Inc(At, Length(Part));
  end;

  procedure Two(N: Integer);
  begin
    Result[At] := Chr(Ord('0') + N div 10);
    Result[At + 1] := Chr(Ord('0') + N mod 10);
    Inc(At, 2);
  end;

begin
  Seconds := HttpSeconds(Value);
  Day := Seconds div SecsPerDay;
  Rest := Seconds mod SecsPerDay;
  DecodeDate(Day, Year, Month, DayOfMonth);
  Str(Year, YearText);
  { One string, filled in place: this runs for every answer. }
  SetLength(Result, 25 + Length(YearText));
  At := 1;
  Put(DayNames[DayOfWeek(Day)]);
  Put(', ');
  Two(DayOfMonth);
  Put(' ');
  Put(MonthNames[Month]);
  Put(' ');
  Put(YearText);
  Put(' ');
  Two(Rest div 3600);
  Put(':');
  Two(Rest div 60 mod 60);
  Put(':');
  Two(Rest mod 60);
  Put(' GMT');
end;

procedure THttpServer.WriteCacheHeaders;
begin
  FResponse.SetHeader('Last-Modified', HttpDateText(GetLastModified));
  case GetCacheKind of
    ckPrivate: FResponse.SetHeader('Cache-Control', 'private, max-age=' + IntToStr(GetMaxAge));
    ckPublic: FResponse.SetHeader('Cache-Control', 'public , max-age=' + IntToStr(GetMaxAge));
    ckRevalidate: FResponse.SetHeader('Cache-Control', 'no-cache, must-revalidate');
  else
    FResponse.SetHeader('Cache-Control', 'no-store');
  end;
end;

procedure THttpServer.Generate;
begin
end;

function THttpServer.PreCheck: Boolean;
begin
  Result := True;
end;

procedure THttpServer.HandleError(E: Exception);
begin
  if Assigned(ServerErrorWriter) then
    ServerErrorWriter(E, Self)
  else
    FResponse.WriteErrorPage('The resource cannot be found', E.Message, FRequest.GetURL);
end;

function THttpServer.GetMaxAge: Integer;
var
  Age: Double;
begin
  if not (GetCacheKind in [ckPrivate, ckPublic]) then
    Exit(0);
  if UsesServerCache then
    Exit(Max(0, Round((GetExpiry - NowUTC) * 86400)));
  Age := NowUTC - GetLastModified;
  if Age < 0 then
    Result := 0
  else
    Result := Round(Age * 0.2 * 86400);
end;

function THttpServer.GetLastModified: TDateTime;
begin
  Result := NowUTC;
  if UsesServerCache and ServerCache.IsValid(Self) then
    Result := ServerCache.GetFileTime(ServerCacheFolder + GetCacheFileName);
end;

function THttpServer.GetCacheKind: Integer;
begin
  if FItemRecord = nil then
    Result := ckNone
  else
    Result := FItemRecord.CacheMode;
end;

procedure THttpServer.BeforeCacheHit(const DocumentName: string);
begin
end;

function THttpServer.GetCacheDuration: Double;
begin
  Result := 0;
end;

function THttpServer.GetCacheFileName: string;
begin
  Result := ResponseCache.GetFileName(FRequest);
end;

function THttpServer.GetExpiry: TDateTime;
begin
  if UsesServerCache then
    Result := ServerCache.GetFileTime(ServerCacheFolder + GetCacheFileName) + GetCacheDuration
  else
    Result := NowUTC;
end;

function THttpServer.UsesServerCache: Boolean;
begin
  Result := GetCacheDuration > 0;
end;

procedure THttpServer.SendNotModified;
begin
  FResponse.SetStatus(304);
end;

procedure THttpServer.Execute;
var
  Since: string;
  SinceTime: TDateTime;
begin
  FRequest.Server := Self;
  FResponse.Server := Self;
  try
    try
      if PreCheck and RunFilters(Self) then
      begin
        Since := FRequest.GetIfModifiedSince;
        SinceTime := 0;
        if Since <> '' then
          SinceTime := StrToDateTimeOffset(Since, 0);
        if (GetCacheKind <> ckNone) and (Since <> '') and (SinceTime > 0) and
          (HttpSeconds(GetLastModified) <= HttpSeconds(SinceTime)) then
          SendNotModified
        else if UsesServerCache and ServerCache.IsValid(Self) then
        begin
          BeforeCacheHit(FRequest.DocumentName);
          ServerCache.Load(Self);
        end
        else
        begin
          Generate;
          if UsesServerCache then
            ServerCache.Store(Self);
        end;
      end;
    finally
      WriteCacheHeaders;
    end;
  except
    on E: Exception do
    begin
      Log('');
      Log('<EXCEPTION RAISED>');
      Log('  |_CLASS: ' + ClassName);
      Log('  |_MESSAGE: ' + E.Message);
      Log('  |_URL: ' + FRequest.GetURL);
      Log('  |_QUERY: ' + FRequest.GetDecodedQuery);
      try
        { A lost database connection is the server's failure, not the
          request's: 500 without a page, whatever the class answers. }
        if E is EDBConnectionLost then
        begin
          FResponse.Clear;
          FResponse.SetStatus(500);
        end
        else
          HandleError(E);
      except
        on Inner: Exception do
          Log('  |_HANDLER: ' + Inner.Message);
      end;
      Log('');
    end;
  end;
end;

{ TServerCache }

constructor TServerCache.Create;
begin
  inherited Create;
  FLock := TCriticalSection.Create;
end;

destructor TServerCache.Destroy;
begin
  FLock.Free;
  inherited Destroy;
end;

function TServerCache.GetFileTime(const Path: string): TDateTime;
begin
  if FileExists(Path) then
    Result := FileDateTime(Path)
  else
    Result := NowUTC;
end;

function TServerCache.IsValid(Server: THttpServer): Boolean;
var
  Name: string;
begin
  FLock.Enter;
  try
    Name := Server.GetCacheFileName;
    Result := (Name <> '') and FileExists(ServerCacheFolder + Name) and (NowUTC < Server.GetExpiry);
  finally
    FLock.Leave;
  end;
end;

procedure TServerCache.Load(Server: THttpServer);
var
  Name: string;
  Stream: TFileStream;
  Bytes: RawByteString;
begin
  FLock.Enter;
  try
    Name := Server.GetCacheFileName;
    if Name = '' then
      Exit;
    Stream := TFileStream.Create(ServerCacheFolder + Name, fmOpenRead or fmShareDenyWrite);
    try
      SetLength(Bytes, Stream.Size);
      if Length(Bytes) > 0 then
        Stream.ReadBuffer(Bytes[1], Length(Bytes));
    finally
      Stream.Free;
    end;
    Server.Response.WriteText(Bytes);
  finally
    FLock.Leave;
  end;
end;

procedure TServerCache.Store(Server: THttpServer);
var
  Name: string;
  Stream: TFileStream;
begin
  FLock.Enter;
  try
    Name := Server.GetCacheFileName;
    if Name = '' then
      Exit;
    ForceDirectories(ServerCacheFolder);
    Stream := TFileStream.Create(ServerCacheFolder + Name, fmCreate);
    try
      if Server.Response.Size > 0 then
        Stream.WriteBuffer(Server.Response.Memory^, Server.Response.Size);
    finally
      Stream.Free;
    end;
  finally
    FLock.Leave;
  end;
end;

{ TResponseCache }

constructor TResponseCache.Create;
begin
  inherited Create;
  FLock := TCriticalSection.Create;
  FItems := TStringList.Create;
  FItems.Sorted := True;
  FItems.CaseSensitive := True;
  FItems.OwnsObjects := True;
end;

destructor TResponseCache.Destroy;
begin
  FItems.Free;
  FLock.Free;
  inherited Destroy;
end;

function TResponseCache.Count: Integer;
begin
  Result := FItems.Count;
end;

function TResponseCache.KeyOf(Request: THttpRequest): string;
var
  Query, Name: string;
  I: Integer;
begin
  Query := '';
  for I := 0 to Request.ParamCount - 1 do
  begin
    Name := Request.Params[I].Name;
    if SameText(Name, 'cls') or SameText(Name, 'sid') or SameText(Name, 'sbd') or SameText(Name, 'cbf') or
      SameText(Name, 'Format') or SameText(Name, 'DocumentName') or (Request.Params[I].Value = '') then
      Continue;
    Query := Query + Name + '=' + Request.Params[I].Value + '&';
  end;
  if Query <> '' then
    SetLength(Query, Length(Query) - 1);
  Result := Request.DocumentName + '(' + Query + ')' + Request.Browser.Code;
  if Request.Kind = rkReport then
    Result := Result + '.pdf'
  else
    Result := Result + '.htm';
end;

function TResponseCache.GetFileName(Request: THttpRequest): string;
var
  Key, Candidate: string;
  Index, I, Oldest: Integer;
  Item: TResponseCacheItem;
begin
  Key := KeyOf(Request);
  FLock.Enter;
  try
    if FItems.Find(Key, Index) then
      Item := TResponseCacheItem(FItems.Objects[Index])
    else
    begin
      if FItems.Count >= ResponseCacheLimit then
      begin
        Oldest := 0;
        for I := 1 to FItems.Count - 1 do
          if TResponseCacheItem(FItems.Objects[I]).UseOrder < TResponseCacheItem(FItems.Objects[Oldest]).UseOrder then
            Oldest := I;
        Item := TResponseCacheItem(FItems.Objects[Oldest]);
        FItems.OwnsObjects := False;
        FItems.Delete(Oldest);
        FItems.OwnsObjects := True;
      end
      else
        Item := TResponseCacheItem.Create;
      Item.Key := Key;
      repeat
        Inc(FSequence);
        Candidate := Format('%s_%d.cache', [GCachePrefix, FSequence]);
      until not FileExists(ServerCacheFolder + Candidate) or DeleteFile(ServerCacheFolder + Candidate);
      Item.FileName := Candidate;
      FItems.AddObject(Key, Item);
    end;
    Item.LastUse := NowUTC;
    Inc(FUses);
    Item.UseOrder := FUses;
    Result := Item.FileName;
  finally
    FLock.Leave;
  end;
end;

procedure FreeFilters;
var
  I: Integer;
begin
  for I := 0 to GFilters.Count - 1 do
    THTTPFilterInfo(GFilters[I]).Free;
  FreeAndNil(GFilters);
end;

var
  Guid: TGUID;

initialization
  GFilters := TList.Create;
  GServerCache := TServerCache.Create;
  GResponseCache := TResponseCache.Create;
  CreateGUID(Guid);
  GCachePrefix := GUIDToString(Guid);
  RegisterFilter(@PostLimitFilter, 0);

finalization
  FreeFilters;
  FreeAndNil(GServerCache);
  FreeAndNil(GResponseCache);

end.
