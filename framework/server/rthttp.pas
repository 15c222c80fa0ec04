{ The request object of one HTTP request, parsed once when it is made
  (parameters, path, document and page name, request kind, browser), the
  URL coder and the host binding it reads the request through. A request
  belongs to the thread that answers it. }
unit rthttp;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, rtos, rtsupport, rtcatalog;

const
  rkUnknown = 0;
  rkForm = 1;
  rkSoap = 2;
  rkReport = 3;
  rkBlob = 4;
  rkCode = 5;
  rkResource = 6;
  rkUpload = 7;
  rkFile = 8;
  rkSoapProxy = 9;
  rkUploadS3 = 10;
  rkDebug = 11;
  rkTest = 12;
  rkPage = 13;
  rkJson = 14;
  rkJsonProxy = 15;

type
  { What a web-server host gives of one request. }
  THostBinding = class(TObject)
  private
    FStatus: Integer;
  public
    constructor Create;
    function GetServerVariable(const Name: string): string; virtual; abstract;
    function GetMethod: string; virtual; abstract;
    function GetURL: string; virtual; abstract;
    function GetQueryString: string; virtual; abstract;
    { The answer: status, header lines (name ": " value), then body bytes. }
    procedure SetStatus(Code: Integer); virtual;
    function GetStatus: Integer; virtual;
    { The code, its reason text and, when Extra is set, a blank and Extra;
      a code without a reason text gives "200 OK". }
    function GetStatusLine(const Extra: string): string;
    procedure SendHeaders(Headers: TStrings); virtual; abstract;
    procedure BeforeWriteBody; virtual;
    procedure WriteClient(Data: Pointer; Count: Int64); virtual; abstract;
    { Puts what was written so far on the wire. }
    procedure FlushClient; virtual;
    { The path info of the request; the URL when the host has none. }
    function GetPathInfo: string; virtual;
    { The body bytes the host has already read (the preread part) and
      their count; ReadClient gives the rest, 0 at its end. }
    function GetContent: Pointer; virtual;
    function GetContentLength: Int64; virtual;
    function ReadClient(Buffer: Pointer; Count: SizeInt): SizeInt; virtual;
    { Text for the host's access log of this request. }
    procedure SetLogData(const Text: string); virtual;
    function GetLogData: string; virtual;
    { What the entry point returns to the host for a result kind: 0 the
      plug-in's own value, 1 success, 2 done, 3 error. }
    function GetResultCode(Kind: Integer): Integer; virtual;
    function IsHosted: Boolean; virtual;
    { Hands the request to a plug-in application (a TVappPlugIn); true when
      the plug-in answered it. }
    function CallPlugin(PlugIn: TObject; var ResultKind: Integer): Boolean; virtual;
    property Status: Integer read FStatus;
  end;

  TURLParameter = rtcatalog.TURLParameter;
  TPageParameter = rtcatalog.TPageParameter;

  TBrowser = class(TObject)
  public
    Name: string;
    Code: string;
    Major: Integer;
    Minor: Integer;
    OperatingSystem: string;
    Chrome, Mobile, IPad, IPhone, IPod, Mobile2: Boolean;
    constructor Create(const UserAgent: string);
    function Summary: string;
  end;

  THttpRequest = class(TObject)
  private
    FBinding: THostBinding;
    FServer: TObject;
    FParams: TList;
    FBrowser: TBrowser;
    FKind: Byte;
    FPath: string;
    FDocumentName: string;
    FPageName: string;
    FBody: string;
    FBodyRead: Boolean;
    procedure ClearParams;
    procedure ParseParams;
    procedure ParsePath;
    procedure ParseKind;
    procedure ParsePageName;
    function GetParamCount: Integer;
    function GetParamItem(Index: Integer): TURLParameter;
  public
    constructor Create(ABinding: THostBinding);
    destructor Destroy; override;
    function FindParam(const Name: string): TURLParameter;
    function GetParam(const Name: string): string;
    { Gives every parameter of the name the value; adds one when there is
      none. }
    procedure SetURLParameterValue(const Name, Value: string);
    function GetLanguage: string;
    function GetLocation: string;
    function GetTimeZoneOffset: Integer;
    function GetThemeParam: string;
    function GetServerVariable(const Name: string): string;
    function GetHost: string;
    function GetUserAgent: string;
    function GetAcceptEncoding: string;
    function GetIfModifiedSince: string;
    function GetContentType: string;
    { The declared body length: -1 when missing, unreadable or beyond
      Int64 (the host refuses those before a request reaches here). }
    function GetContentLength: Int64;
    function GetServerPort: string;
    function GetMethod: string;
    function GetURL: string;
    function GetQueryString: string;
    function GetDecodedQuery: string;
    function GetBoundary: string;
    { The whole body (the host's preread part and the rest read from the
      client), read once; at most the declared length. }
    function GetBodyText: string;
    function IsSecurePort: Boolean;
    function GetDefaultPage: string;
    property Binding: THostBinding read FBinding;
    { The server object that answers (a THttpServer), not owned. }
    property Server: TObject read FServer write FServer;
    property Browser: TBrowser read FBrowser;
    property Kind: Byte read FKind;
    property Path: string read FPath;
    property DocumentName: string read FDocumentName;
    property PageName: string read FPageName;
    property ParamCount: Integer read GetParamCount;
    property Params[Index: Integer]: TURLParameter read GetParamItem;
  end;

  THttpResponse = class(THttpStream)
  private
    FBinding: THostBinding;
    FServer: TObject;
    FHeaders: TStringList;
    FHeadersWritten: Boolean;
    procedure WriteBody;
  public
    Allow: string;
    DerivedFrom: string;
    Title: string;
    ContentVersion: string;
    ContentEncoding: string;
    ContentType: string;
    ContentLength: Int64;
    NoBody: Boolean;
    HeadersHandled: Boolean;
    NoCompression: Boolean;
    constructor Create(ABinding: THostBinding);
    destructor Destroy; override;
    procedure SetStatus(Code: Integer);
    function GetStatusLine(const Extra: string): string;
    function GetHeader(const Name: string): string;
    procedure SetHeader(const Name, Value: string);
    procedure SetAttachment(const FileName: string; FileSize: Int64);
    function MayCompress(Request: THttpRequest): Boolean;
    procedure WriteHeaders(Request: THttpRequest; CompressionAllowed: Boolean);
    procedure Flush(Request: THttpRequest);
    procedure Send(Request: THttpRequest);
    procedure WriteErrorPage(const ATitle, Description, URL: string);
    property Headers: TStringList read FHeaders;
    property HeadersWritten: Boolean read FHeadersWritten;
    property Binding: THostBinding read FBinding;
    property Server: TObject read FServer write FServer;
  end;

function URLEncode(const Text: string): string;
function URLDecode(const Text: string): string;
{ The request kind of a cls value (case ignored). }
function RequestKindOf(const Cls: string): Byte;
{ True when the raw query carries the marker parameter v2url=1. }
function HasV2URLMarker(const Query: string): Boolean;
{ Prefix (one leading "/" ignored on both) starts path, case ignored, and
  the path ends there or goes on with "/" or "?". }
function IsURLPrefix(const Prefix, Path: string): Boolean;

type
  { Reports a sent answer: the size and text of its body before deflating
    (the text is empty when it was deflated). }
  THttpMonitorProc = procedure(Request: THttpRequest; Response: THttpResponse; PlainSize: Int64;
    const PlainBody: string);

var
  { Set by the application object while its HTTP monitor is on. }
  HttpMonitorOn: Boolean = False;
  HttpMonitor: THttpMonitorProc = nil;

threadvar
  { The language of the request the thread answers (its "lng" parameter). }
  gvCurrentLanguage: string;

implementation

function BrowserCharSet: string;
begin
  Result := Catalog.Setting('VappBrowserCharSet');
  if Result = '' then
    Result := 'utf-8';
end;

function IsUTF8(const Charset: string): Boolean;
begin
  Result := SameText(Charset, 'utf-8') or SameText(Charset, 'utf8');
end;

function URLEncode(const Text: string): string;
const
  Hex: array[0..15] of Char = '0123456789ABCDEF';
var
  Bytes, Charset: string;
  I: Integer;
  C: Char;
begin
  Charset := BrowserCharSet;
  if IsUTF8(Charset) then
    Bytes := Text
  else
    Bytes := CharsetToUTF8(Text, Charset);
  Result := '';
  for I := 1 to Length(Bytes) do
  begin
    C := Bytes[I];
    if C in ['A'..'Z', 'a'..'z', '0'..'9', '-', '_', '.', '!', '~', '*', '''', '(', ')'] then
      Result := Result + C
    else
      Result := Result + '%' + Hex[Ord(C) shr 4] + Hex[Ord(C) and 15];
  end;
end;

function HexValue(C: Char): Integer;
begin
  case C of
    '0'..'9': Result := Ord(C) - Ord('0');
    'A'..'F': Result := Ord(C) - Ord('A') + 10;
  else
    Result := -1;
  end;
end;

function URLDecode(const Text: string): string;
var
  I, At: Integer;
  Charset: string;
begin
  { Decoded into one string of the longest length, cut at the end; a text
    without escapes is the text itself. }
  if (Pos('%', Text) = 0) and (Pos('+', Text) = 0) then
    Result := Text
  else
  begin
    SetLength(Result, Length(Text));
    At := 0;
    I := 1;
    while I <= Length(Text) do
    begin
      Inc(At);
      if (Text[I] = '%') and (I + 2 <= Length(Text)) and (HexValue(Text[I + 1]) >= 0) and
        (HexValue(Text[I + 2]) >= 0) then
      begin
        Result[At] := Chr(HexValue(Text[I + 1]) * 16 + HexValue(Text[I + 2]));
        Inc(I, 3);
        Continue;
      end;
      if (Text[I] = '%') or (Text[I] = '+') then
        Result[At] := ' '
      else
        Result[At] := Text[I];
      Inc(I);
    end;
    SetLength(Result, At);
  end;
  Charset := BrowserCharSet;
  if not IsUTF8(Charset) then
    Result := UTF8ToCharset(Result, Charset);
end;

function RequestKindOf(const Cls: string): Byte;
const
  Names: array[0..14] of string = ('form', 'soap', 'rep', 'blob', 'code', 'res', 'upl', 'file', 'spxy',
    'upls3', 'dbg', 'test', '', 'json', 'jpxy');
var
  I: Integer;
begin
  if Cls = '' then
    Exit(rkPage);
  for I := 0 to High(Names) do
    if (Names[I] <> '') and SameText(Cls, Names[I]) then
      Exit(I + 1);
  Result := rkUnknown;
end;

function HasV2URLMarker(const Query: string): Boolean;
const
  Marker = 'v2url=1';
var
  At: Integer;
  After: string;
begin
  Result := False;
  At := Pos(Marker, Query);
  while At > 0 do
  begin
    if (At >= 2) and ((Query[At - 1] in ['&', '?']) or ((At >= 4) and (Copy(Query, At - 3, 3) = '%26'))) then
    begin
      After := Copy(Query, At + Length(Marker), 3);
      if (After = '') or (After[1] = '&') or (After = '%26') then
        Exit(True);
    end;
    At := Pos(Marker, Query, At + 1);
  end;
end;

function IsURLPrefix(const Prefix, Path: string): Boolean;
var
  F, P: string;
begin
  F := Prefix;
  P := Path;
  if (F <> '') and (F[1] = '/') then
    Delete(F, 1, 1);
  if (P <> '') and (P[1] = '/') then
    Delete(P, 1, 1);
  if (F = '') or (Length(P) < Length(F)) or not SameText(Copy(P, 1, Length(F)), F) then
    Exit(False);
  Result := (Length(P) = Length(F)) or (P[Length(F) + 1] in ['/', '?']);
end;

{ THostBinding }

constructor THostBinding.Create;
begin
  inherited Create;
  FStatus := 200;
end;

procedure THostBinding.SetStatus(Code: Integer);
begin
  FStatus := Code;
end;

function StatusReason(Code: Integer): string;
begin
  case Code of
    100: Result := ' Continue';
    101: Result := ' Switching Protocols';
    200: Result := ' OK';
    201: Result := ' Created';
    202: Result := ' Accepted';
    203: Result := ' Non-Authoritative Information';
    204: Result := ' No Content';
    205: Result := ' Reset Content';
    206: Result := ' Partial Content';
    300: Result := ' Multiple Choices';
    301: Result := ' Moved Permanently';
    302: Result := ' Moved Temporarily';
    303: Result := ' See Other';
    304: Result := ' Not Modified';
    305: Result := ' Use Proxy';
    400: Result := ' Bad Remote Call';
    401: Result := ' Unauthorized';
    402: Result := ' Payment Required';
    403: Result := ' Forbidden';
    404: Result := ' Not Found';
    405: Result := ' Method Not Allowed';
    406: Result := ' None Acceptable';
    407: Result := ' Proxy Authentication Required';
    408: Result := ' Remote Call Timeout';
    409: Result := ' Conflict';
    410: Result := ' Gone';
    411: Result := ' Length Required';
    412: Result := ' Unless True';
    500: Result := ' Internal Server Error';
    501: Result := ' Not Implemented';
    502: Result := ' Bad Gateway';
    503: Result := ' Service Unavailable';
    504: Result := ' Gateway Timeout';
  else
    Result := '';
  end;
end;

function THostBinding.GetStatus: Integer;
begin
  Result := FStatus;
end;

function THostBinding.GetStatusLine(const Extra: string): string;
var
  Reason: string;
begin
  Reason := StatusReason(GetStatus);
  if Reason = '' then
    Result := '200 OK'
  else
    Result := IntToStr(GetStatus) + Reason;
  if Extra <> '' then
    Result := Result + ' ' + Extra;
end;

procedure THostBinding.BeforeWriteBody;
begin
end;

procedure THostBinding.FlushClient;
begin
end;

function THostBinding.GetPathInfo: string;
begin
  Result := GetURL;
end;

function THostBinding.GetContent: Pointer;
begin
  Result := nil;
end;

function THostBinding.GetContentLength: Int64;
begin
  Result := 0;
end;

function THostBinding.ReadClient(Buffer: Pointer; Count: SizeInt): SizeInt;
begin
  Result := 0;
end;

function THostBinding.GetLogData: string;
begin
  Result := '';
end;

function THostBinding.GetResultCode(Kind: Integer): Integer;
begin
  if Kind = 3 then
    Result := 4
  else
    Result := 1;
end;

function THostBinding.IsHosted: Boolean;
begin
  Result := False;
end;

procedure THostBinding.SetLogData(const Text: string);
begin
end;

function THostBinding.CallPlugin(PlugIn: TObject; var ResultKind: Integer): Boolean;
begin
  Result := False;
end;

{ THttpResponse }

constructor THttpResponse.Create(ABinding: THostBinding);
var
  Charset: string;
begin
  inherited Create;
  FBinding := ABinding;
  FHeaders := TStringList.Create;
  Allow := 'Post';
  Charset := Catalog.Setting('VappBrowserCharSet');
  if Charset = '' then
    Charset := 'utf-8';
  ContentType := 'text/html; charset=' + Charset;
  ContentLength := -1;
  if FBinding <> nil then
    FBinding.SetStatus(200);
end;

destructor THttpResponse.Destroy;
begin
  FHeaders.Free;
  inherited Destroy;
end;

procedure THttpResponse.SetStatus(Code: Integer);
begin
  if FBinding <> nil then
    FBinding.SetStatus(Code);
end;

function THttpResponse.GetStatusLine(const Extra: string): string;
begin
  if FBinding = nil then
    Result := ''
  else
    Result := FBinding.GetStatusLine(Extra);
end;

function HeaderIndex(Headers: TStrings; const Name: string): Integer;
var
  Line: string;
begin
  { Compared in place: this runs for every header of every answer. }
  for Result := 0 to Headers.Count - 1 do
  begin
    Line := Headers[Result];
    if (Length(Line) > Length(Name)) and (Line[Length(Name) + 1] = ':') and
      (StrLIComp(PChar(Line), PChar(Name), Length(Name)) = 0) then
      Exit;
  end;
  Result := -1;
end;

function THttpResponse.GetHeader(const Name: string): string;
var
  Index: Integer;
begin
  Index := HeaderIndex(FHeaders, Name);
  if Index < 0 then
    Result := ''
  else
    Result := Copy(FHeaders[Index], Length(Name) + 2, MaxInt);
end;

procedure THttpResponse.SetHeader(const Name, Value: string);
var
  Index: Integer;
begin
  if SameText(Name, 'Set-Cookie') then
  begin
    FHeaders.Add(Name + ': ' + Value);
    Exit;
  end;
  Index := HeaderIndex(FHeaders, Name);
  if Index < 0 then
    FHeaders.Add(Name + ': ' + Value)
  else
    FHeaders[Index] := Name + ': ' + Value;
end;

procedure THttpResponse.SetAttachment(const FileName: string; FileSize: Int64);
begin
  SetHeader('Content-Disposition', 'attachment; filename="' + FileName + '"');
  SetHeader('Content-Length', IntToStr(FileSize));
  ContentType := 'application/octet-stream';
end;

function THttpResponse.MayCompress(Request: THttpRequest): Boolean;
begin
  Result := not NoCompression and Catalog.UseCompression and not SameText(ContentType, 'application/pdf') and
    not SameText(ContentType, 'application/zip') and not SameText(ContentType, 'application/x-zip-compressed') and
    (Request <> nil) and (Pos('deflate', LowerCase(Request.GetAcceptEncoding)) > 0);
end;

procedure THttpResponse.WriteHeaders(Request: THttpRequest; CompressionAllowed: Boolean);
begin
  if FHeadersWritten or HeadersHandled then
    Exit;
  if Allow <> '' then
    SetHeader('Allow', Allow);
  if DerivedFrom <> '' then
    SetHeader('Derived-From', DerivedFrom);
  if Title <> '' then
    SetHeader('Title', Title);
  if ContentVersion <> '' then
    SetHeader('Content-Version', ContentVersion);
  if ContentType <> '' then
    SetHeader('Content-Type', ContentType);
  if ContentLength <> -1 then
    SetHeader('Content-Length', IntToStr(ContentLength));
  if CompressionAllowed and (Request <> nil) and MayCompress(Request) and Compress then
  begin
    ContentEncoding := 'deflate';
    SetHeader('Content-Encoding', 'deflate');
  end;
  { A whole answer (the final send, nothing flushed before) tells its length,
    so that the host sends it counted straight from this buffer. }
  if CompressionAllowed and (ContentLength = -1) and not NoBody and (Size > 0) and (FBinding <> nil) and
    (FBinding.GetStatus <> 204) and (FBinding.GetStatus <> 304) and (GetHeader('Content-Length') = '') then
    SetHeader('Content-Length', IntToStr(Size));
  if FBinding <> nil then
    FBinding.SendHeaders(FHeaders);
  FHeadersWritten := True;
end;

procedure THttpResponse.WriteBody;
begin
  if FBinding = nil then
    Exit;
  FBinding.BeforeWriteBody;
  if Size > 0 then
    FBinding.WriteClient(Memory, Size);
end;

procedure THttpResponse.Flush(Request: THttpRequest);
begin
  WriteHeaders(Request, False);
  if NoBody then
    Exit;
  WriteBody;
  if FBinding <> nil then
    FBinding.FlushClient;
  { A later send writes only what is added from now on. }
  Clear;
end;

procedure THttpResponse.Send(Request: THttpRequest);
var
  PlainSize: Int64;
  PlainBody: string;
begin
  if HttpMonitorOn and Assigned(HttpMonitor) and not FHeadersWritten and not HeadersHandled then
  begin
    PlainSize := Size;
    SetString(PlainBody, PChar(Memory), Size);
    WriteHeaders(Request, True);
    if ContentEncoding = 'deflate' then
      PlainBody := '';
    HttpMonitor(Request, Self, PlainSize, PlainBody);
  end
  else
    WriteHeaders(Request, True);
  if NoBody then
    Exit;
  WriteBody;
end;

{ Text as HTML character data: the markup characters as entities. }
function HtmlText(const Text: string): string;
var
  I: Integer;
begin
  Result := '';
  for I := 1 to Length(Text) do
    case Text[I] of
      '<': Result := Result + '&lt;';
      '>': Result := Result + '&gt;';
      '&': Result := Result + '&amp;';
      '"': Result := Result + '&quot;';
      '''': Result := Result + '&#39;';
    else
      Result := Result + Text[I];
    end;
end;

{ The texts of the page are escaped: a message or address that holds
  markup shows as text. }
procedure THttpResponse.WriteErrorPage(const ATitle, Description, URL: string);
begin
  Clear;
  WriteLine('<html>');
  WriteLine('  <head>');
  WriteLine('    <title>' + HtmlText(ATitle) + '</title>');
  WriteLine('    <style>');
  WriteLine('      body {font-family:"Verdana";font-weight:normal;font-size:.7em;color:black;}');
  WriteLine('      p    {font-family:"Verdana";font-weight:normal;color:black;margin-top: -5px}');
  WriteLine('      b    {font-family:"Verdana";font-weight:bold;color:black;margin-top: -5px}');
  WriteLine('      H1   {font-family:"Verdana";font-weight:normal;font-size:18pt;color:red }');
  WriteLine('      H2   {font-family:"Verdana";font-weight:normal;font-size:14pt;color:maroon }');
  WriteLine('      pre  {font-family:"Lucida Console";font-size: .9em}');
  WriteLine('         .marker {font-weight: bold; color: black;text-decoration: none;}');
  WriteLine('         .version {color: gray;}');
  WriteLine('         .error {margin-bottom: 10px;}');
  WriteLine('         .expandable { text-decoration:underline; font-weight:bold; color:navy; cursor:hand; }');
  WriteLine('    </style>');
  WriteLine('  </head>');
  WriteLine('  <body bgcolor="white">');
  WriteLine('  <span><H1>Server Error in ''' + HtmlText(CatalogApplicationName) +
    ''' Application.<hr width=100% size=1 color=silver></H1>');
  WriteLine('  <h2> <i>' + HtmlText(ATitle) + '</i> </h2></span>');
  WriteLine('  <font face="Arial, Helvetica, Geneva, SunSans-Regular, sans-serif ">');
  WriteLine('  <b> Description: </b>' + HtmlText(Description));
  WriteLine('  <br><br>');
  WriteLine('  <b> Requested URL: </b>' + HtmlText(URL) + '<br><br>');
  WriteLine('  <hr width=100% size=1 color=silver>');
  WriteLine('  <b>Version Information:</b>&nbsp;' + HtmlText(Catalog.Setting('ProductVersion')));
  WriteLine('  </font>');
  WriteLine('  </body>');
  WriteLine('</html>');
  SetStatus(200);
  ContentType := 'text/html';
end;


{ TBrowser }

constructor TBrowser.Create(const UserAgent: string);
var
  Text: string;
  Position, MajorLimit, MinorLimit: Integer;

  procedure SkipSeparators;
  begin
    while (Position <= Length(Text)) and (Text[Position] in [' ', '/', '.']) do
      Inc(Position);
  end;

  function ReadNumber(Limit: Integer): Integer;
  var
    Digits: string;
  begin
    Digits := '';
    while (Position <= Length(Text)) and (Text[Position] in ['0'..'9']) and
      ((Limit = 0) or (Length(Digits) < Limit)) do
    begin
      Digits := Digits + Text[Position];
      Inc(Position);
    end;
    Result := StrToIntDef(Digits, 0);
  end;

  procedure Pick(const AName, ACode: string; AMajorLimit, AMinorLimit: Integer);
  begin
    Name := AName;
    Code := ACode;
    MajorLimit := AMajorLimit;
    MinorLimit := AMinorLimit;
  end;

var
  Open, Semicolon: Integer;
  Device: string;
begin
  inherited Create;
  Text := UpperCase(UserAgent);
  if Pos('WIN', Text) > 0 then
    OperatingSystem := 'WIN'
  else if Pos('MAC', Text) > 0 then
    OperatingSystem := 'MAC'
  else if Pos('LINUX', Text) > 0 then
    OperatingSystem := 'LNX';
  MajorLimit := 0;
  MinorLimit := 0;
  if Pos('SAFARI', Text) > 0 then
    Pick('SAFARI', 'SF', 0, 0)
  else if Pos('OPERA', Text) > 0 then
    Pick('OPERA', 'OP', 0, 0)
  else if Pos('MSIE', Text) > 0 then
    Pick('MSIE', 'MS', 0, 0)
  else if Pos('KONQUEROR', Text) > 0 then
    Pick('KONQUEROR', 'KQ', 0, 0)
  else if Pos('GECKO', Text) > 0 then
    Pick('GECKO', 'GK', 4, 2)
  else if SameText(UserAgent, 'Mozilla/3.0 (compatible; Indy Library)') then
    Pick('INDY', 'IN', 0, 0);
  if Name <> '' then
  begin
    Position := Pos(Name, Text) + Length(Name) + 1;
    SkipSeparators;
    Major := ReadNumber(MajorLimit);
    SkipSeparators;
    Minor := ReadNumber(MinorLimit);
  end;
  Chrome := Pos('CHROME', Text) > 0;
  Mobile := (Code = 'SF') and (Pos('MOBILE', Text) > 0);
  Mobile2 := Mobile;
  Open := Pos('(', Text);
  Semicolon := Pos(';', Text);
  if (Open > 0) and (Semicolon > Open) then
  begin
    Device := Trim(Copy(Text, Open + 1, Semicolon - Open - 1));
    IPad := Device = 'IPAD';
    IPhone := Device = 'IPHONE';
    IPod := Device = 'IPOD';
  end;
end;

function TBrowser.Summary: string;
begin
  Result := Name + '(' + Code + ') ' + IntToStr(Major) + '.' + IntToStr(Minor) + ' ' + OperatingSystem;
end;

{ THttpRequest }

constructor THttpRequest.Create(ABinding: THostBinding);
begin
  inherited Create;
  FBinding := ABinding;
  FParams := TList.Create;
  FBrowser := TBrowser.Create(GetUserAgent);
  ParseParams;
  ParsePath;
  ParseKind;
  if FKind = rkPage then
    ParsePageName;
  gvCurrentLanguage := GetLanguage;
end;

destructor THttpRequest.Destroy;
begin
  ClearParams;
  FParams.Free;
  FBrowser.Free;
  inherited Destroy;
end;

procedure THttpRequest.ClearParams;
var
  I: Integer;
begin
  for I := 0 to FParams.Count - 1 do
    TURLParameter(FParams[I]).Free;
  FParams.Clear;
end;

procedure THttpRequest.ParseParams;
var
  Query, Piece: string;
  Start, Stop, EqualsAt: Integer;
begin
  Query := GetQueryString;
  if HasV2URLMarker(Query) then
    Query := URLDecode(Query);
  Start := 1;
  while Start <= Length(Query) + 1 do
  begin
    Stop := Pos('&', Query, Start);
    if Stop = 0 then
      Stop := Length(Query) + 1;
    Piece := Copy(Query, Start, Stop - Start);
    Start := Stop + 1;
    if Piece = '' then
      Continue;
    EqualsAt := Pos('=', Piece);
    if EqualsAt > 0 then
      FParams.Add(TURLParameter.Create(Copy(Piece, 1, EqualsAt - 1), URLDecode(Copy(Piece, EqualsAt + 1, MaxInt))))
    else
      FParams.Add(TURLParameter.Create(Piece, ''));
  end;
end;

procedure THttpRequest.ParsePath;
var
  Module: string;
  BaseURLs: TStrings;
  I, Cut: Integer;

  function Strip(const Prefix: string): Boolean;
  var
    P: string;
  begin
    Result := IsURLPrefix(Prefix, FPath);
    if not Result then
      Exit;
    P := Prefix;
    if (P <> '') and (P[1] = '/') then
      Delete(P, 1, 1);
    Delete(FPath, 1, Length(P));
    if (FPath <> '') and (FPath[1] = '/') then
      Delete(FPath, 1, 1);
  end;

begin
  FPath := GetURL;
  Cut := Pos('?', FPath);
  if Cut > 0 then
    FPath := Copy(FPath, 1, Cut - 1);
  if (FPath <> '') and (FPath[1] = '/') then
    Delete(FPath, 1, 1);
  Module := Catalog.GetModuleFileName;
  if not Strip(Module) then
  begin
    BaseURLs := Catalog.GetBaseURLs;
    for I := 0 to BaseURLs.Count - 1 do
      if Strip(BaseURLs[I]) then
        Break;
  end;
  Cut := Pos('.', FPath);
  if Cut > 0 then
    FDocumentName := Copy(FPath, 1, Cut - 1)
  else
    FDocumentName := FPath;
end;

procedure THttpRequest.ParseKind;
var
  Resource: string;
begin
  FKind := RequestKindOf(GetParam('cls'));
  if (FKind <> rkPage) or (ExtractFileExt(FPath) = '') then
    Exit;
  Resource := StringReplace(FPath, '/', PathDelim, [rfReplaceAll]);
  if (Catalog.FindResource(Resource) <> nil) or Catalog.IsResourceFile(StringReplace(FPath, '/', '\', [rfReplaceAll])) then
    FKind := rkResource;
end;

procedure THttpRequest.ParsePageName;
var
  Found: TStringList;
  Name: string;
  I: Integer;
begin
  if (FPath = '') or (FPath = '/') or ((Pos('_', FPath) > 0) and (Pos('Cache/Index', FPath) > 0)) then
  begin
    FPageName := GetDefaultPage;
    FPath := FPageName;
    FDocumentName := FPageName;
    Exit;
  end;
  Found := TStringList.Create;
  try
    if Catalog.MatchPage(FPath, Name, Found) then
    begin
      ClearParams;
      for I := 0 to Found.Count - 1 do
        FParams.Add(TPageParameter.Create(Found.Names[I], Found.ValueFromIndex[I]));
      FPageName := Name;
    end
    else
      FPageName := FPath;
  finally
    Found.Free;
  end;
end;

function THttpRequest.GetParamCount: Integer;
begin
  Result := FParams.Count;
end;

function THttpRequest.GetParamItem(Index: Integer): TURLParameter;
begin
  Result := TURLParameter(FParams[Index]);
end;

function THttpRequest.FindParam(const Name: string): TURLParameter;
var
  I: Integer;
begin
  for I := 0 to FParams.Count - 1 do
    if SameText(TURLParameter(FParams[I]).Name, Name) then
      Exit(TURLParameter(FParams[I]));
  Result := nil;
end;

procedure THttpRequest.SetURLParameterValue(const Name, Value: string);
var
  I: Integer;
  Found: Boolean;
begin
  Found := False;
  for I := 0 to FParams.Count - 1 do
    if SameText(TURLParameter(FParams[I]).Name, Name) then
    begin
      TURLParameter(FParams[I]).Value := Value;
      Found := True;
    end;
  if not Found then
    FParams.Add(TURLParameter.Create(Name, Value));
end;

function THttpRequest.GetParam(const Name: string): string;
var
  Param: TURLParameter;
begin
  Param := FindParam(Name);
  if Param = nil then
    Result := ''
  else
    Result := Param.Value;
end;

function THttpRequest.GetLanguage: string;
begin
  Result := GetParam('lng');
end;

function THttpRequest.GetLocation: string;
begin
  Result := GetParam('loc');
end;

function LastParam(Params: TList; const Name: string): string;
var
  I: Integer;
begin
  Result := '';
  for I := Params.Count - 1 downto 0 do
    if SameText(TURLParameter(Params[I]).Name, Name) then
      Exit(TURLParameter(Params[I]).Value);
end;

function THttpRequest.GetTimeZoneOffset: Integer;
begin
  Result := StrToIntDef(Trim(LastParam(FParams, 'tzo')), 0);
end;

function THttpRequest.GetThemeParam: string;
begin
  Result := LastParam(FParams, 'thm');
end;

function THttpRequest.GetServerVariable(const Name: string): string;
begin
  if FBinding = nil then
    Result := ''
  else
    Result := FBinding.GetServerVariable(Name);
end;

function THttpRequest.GetHost: string;
begin
  Result := GetServerVariable('HTTP_HOST');
end;

function THttpRequest.GetUserAgent: string;
begin
  Result := GetServerVariable('HTTP_USER_AGENT');
end;

function THttpRequest.GetAcceptEncoding: string;
begin
  Result := GetServerVariable('HTTP_ACCEPT_ENCODING');
end;

function THttpRequest.GetIfModifiedSince: string;
begin
  Result := GetServerVariable('HTTP_IF_MODIFIED_SINCE');
end;

function THttpRequest.GetContentType: string;
begin
  Result := GetServerVariable('CONTENT_TYPE');
end;

function THttpRequest.GetContentLength: Int64;
begin
  Result := StrToInt64Def(Trim(GetServerVariable('CONTENT_LENGTH')), -1);
end;

function THttpRequest.GetBodyText: string;
var
  Declared, Have: Int64;
  Got: SizeInt;
begin
  if not FBodyRead and (FBinding <> nil) then
  begin
    FBodyRead := True;
    Declared := GetContentLength;
    Have := FBinding.GetContentLength;
    if Declared < Have then
      Declared := Have;
    SetLength(FBody, Declared);
    if Have > 0 then
      Move(FBinding.GetContent^, FBody[1], Have);
    while Have < Declared do
    begin
      Got := FBinding.ReadClient(@FBody[Have + 1], Declared - Have);
      if Got <= 0 then
        Break;
      Inc(Have, Got);
    end;
    SetLength(FBody, Have);
  end;
  Result := FBody;
end;

function THttpRequest.GetServerPort: string;
begin
  Result := GetServerVariable('SERVER_PORT');
end;

function THttpRequest.GetMethod: string;
begin
  if FBinding = nil then
    Result := ''
  else
    Result := FBinding.GetMethod;
end;

function THttpRequest.GetURL: string;
begin
  if FBinding = nil then
    Result := ''
  else
    Result := FBinding.GetURL;
end;

function THttpRequest.GetQueryString: string;
begin
  if FBinding = nil then
    Result := ''
  else
    Result := FBinding.GetQueryString;
end;

function THttpRequest.GetDecodedQuery: string;
begin
  Result := URLDecode(GetQueryString);
end;

function THttpRequest.GetBoundary: string;
var
  ContentType: string;
  At: Integer;
begin
  ContentType := GetContentType;
  At := Pos('boundary=', LowerCase(ContentType));
  if At = 0 then
    Result := ''
  else
    Result := '--' + Copy(ContentType, At + Length('boundary='), MaxInt);
end;

function THttpRequest.IsSecurePort: Boolean;
begin
  Result := GetServerPort = IntToStr(Catalog.HTTPSPort);
end;

function THttpRequest.GetDefaultPage: string;
begin
  if (Catalog.Setting('UseIPhonePage') = '1') and (FBrowser.IPhone or FBrowser.IPod) then
    Result := Catalog.Setting('DefaultiPhonePage')
  else if (Catalog.Setting('UseIPadPage') = '1') and FBrowser.IPad then
    Result := Catalog.Setting('DefaultiPadPage')
  else if (Catalog.Setting('UseMobilePage') = '1') and FBrowser.Mobile then
    Result := Catalog.Setting('DefaultMobilePage')
  else
    Result := Catalog.Setting('MainFormName');
end;

end.
