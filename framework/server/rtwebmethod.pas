{ Web methods and the helpers that generated server code calls: the
  web-method base class that a generated entry routine creates, runs and
  frees, and the conversions between JSON values and Pascal values used by
  generated serialisation code and typed lists. }
unit rtwebmethod;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, DateUtils, fpjson, jsonparser, rtserial, rtserver, rthttp, rtxml;

type
  { The JSON array type generated code names. }
  TJSONList = TJSONArray;

  { Base of the web methods: the published members are the parameters, set
    before DoExecute and read back after it; Execute is the method's own
    code. HTTPServer is what the request arrived through. }
  WebMethod = class(TSerializable)
  private
    FHTTPServer: THttpServer;
  public
    constructor Create(AServer: THttpServer); reintroduce; overload; virtual;
    procedure Execute; virtual;
    procedure DoExecute; virtual;
    property HTTPServer: THttpServer read FHTTPServer;
  end;

  WebMethodClass = class of WebMethod;

  { A call refused for the caller's mistake, with the status it answers. }
  ECallRefused = class(Exception)
  public
    Status: Integer;
    constructor Create(AStatus: Integer; const Msg: string);
  end;

  { The servers of the two call forms: SOAP reads the parameters through
    the request serializers and writes the results through the response
    ones; JSON reads them from the request object. }
  { ?cls=soap: a SOAP 1.1 envelope whose body's first element names the
    operation, found among the registered stubs' published methods (the
    name, else the name + "_"); the answer is an envelope with the
    operation name + "Response", or a fault (faultstring cut to 255
    characters, the whole message as detail). }
  TSoapServer = class(THttpServer)
  private
    FRequestDocument, FResponseDocument: TXMLDocument;
    FOperationName: string;
    FRequestText: string;
    function Envelope(const Prefix: string): TXMLElement;
    procedure WriteSoapText(const Text: string);
    procedure ReadRequest;
  public
    RequestSerializer: TSerializer;
    RequestHeaderSerializer: TSerializer;
    ResponseSerializer: TSerializer;
    ResponseHeaderSerializer: TSerializer;
    constructor Create(ARequest: THttpRequest; AResponse: THttpResponse); override;
    destructor Destroy; override;
    procedure Generate; override;
    procedure HandleError(E: Exception); override;
    property OperationName: string read FOperationName;
  end;

  { ?cls=json&jsonmethod=Name: the body is a JSON object handed to the
    method's entry, whose object (or "{}") is the answer; a failure answers
    {"__jsonerror__": message} with the failure's status (ErrorStatus). }
  TJSONServer = class(THttpServer)
  private
    FMethodName: string;
  public
    JSONRequest: TJSONObject;
    constructor Create(ARequest: THttpRequest; AResponse: THttpResponse); override;
    procedure Generate; override;
    procedure HandleError(E: Exception); override;
    property MethodName: string read FMethodName;
  end;

  { ?cls=spxy&ServiceURL=...&soapaction=...: relays the posted SOAP
    request to a service of the application settings file's allow-list
    ("[Proxy]" "AllowedURLs") and answers with the service's answer; other
    addresses get 403. The transport's own TLS settings are kept whatever
    "SSLVersion" asks for. }
  TSoapProxyServer = class(THttpServer)
  public
    procedure Generate; override;
    procedure HandleError(E: Exception); override;
  end;

  { ?cls=jpxy&ServiceURL=...: the same for a posted text of a JSON
    service; a failure answers the error object. }
  TJSONProxyServer = class(THttpServer)
  public
    procedure Generate; override;
    procedure HandleError(E: Exception); override;
  end;

  { The entries of one unit's web methods: a published method per web
    method, found by its name + "_". }
  {$M+}
  TUnitStub = class(TObject)
  private
    FName: string;
  public
    constructor Create(const AName: string);
    property Name: string read FName;
  end;
  {$M-}

  TUnitStubProc = procedure(Server: THttpServer) of object;

  TStubManager = class(TObject)
  private
    FStubs: TStringList;
  public
    constructor Create;
    destructor Destroy; override;
    { Takes the stub over. }
    procedure RegisterUnitStub(Stub: TUnitStub);
    function FindUnitStub(const Name: string): TUnitStub;
    { The SOAP entry of a web method of a unit; nil when there is none. }
    function FindEntry(const AUnitName, AMethodName: string): TMethod;
    { The first stub, in registration order, that publishes Name (" ", "$",
      "." and "~" read as "_"); Code is nil when none does. }
    function FindMethod(const Name: string): TMethod;
  end;

  TJSONWebMethodEntry = function(Server: TJSONServer): TJSONObject;

  TJSONMethods = class(TObject)
  private
    FNames: TStringList;
  public
    constructor Create;
    destructor Destroy; override;
    procedure RegisterJSONWebMethod(const Name: string; Entry: TJSONWebMethodEntry);
    function Find(const Name: string): TJSONWebMethodEntry;
  end;

function StubManager: TStubManager;
function JSONMethods: TJSONMethods;

{ The status of a failed call: 400 or 404 for a refused call, 413 for a
  body over the POST limit, 500 for anything else. }
function ErrorStatus(E: Exception): Integer;

{ Text as the inside of a JSON string: \b \t \n \f \r, a backslash before
  '"', '/' and '\', \u00XX for the other control characters. }
function JSONEscape(const Text: string): string;
{ A SOAP fault envelope: code "soap:Server", the message's first 255
  characters as string and the whole message as detail. }
function SoapFaultText(const Message: string): string;
{ True when URL is an address of the application settings file's proxy
  allow-list: an entry itself, or below an entry that ends with "/", both
  compared in their normalised forms (NormalizeURL). }
function ProxyAllows(const URL: string): Boolean;
{ An http or https address with its scheme and host in lower case; '' for
  any other text, and for one with blanks, control characters, "\", user
  information, or a "." or ".." segment (also escaped) or an escaped
  separator in its path. }
function NormalizeURL(const URL: string): string;
{ True when a value may go into a relayed header: no control character
  (CR, LF, NUL among them) and no quote. }
function IsHeaderValue(const Value: string): Boolean;
{ POSTs Body to URL through the run time's HTTP client; the status, its
  reason and the answer. Raises on a failed exchange. }
function PostToService(const URL, Headers, Body: string; out Reason, Answer: string): Integer;

{ Web methods by name, for the servers that dispatch requests to them. }
procedure RegisterWebMethod(const Name: string; AClass: WebMethodClass);
function FindWebMethod(const Name: string): WebMethodClass;

{ A new instance of AClass through its virtual constructor (nil for nil). }
function _AutoConstruct(AClass: TClass): Pointer;

{ The member Name of J; nil when J has none or it is null. }
function JSONField(J: TJSONObject; const Name: string): TJSONData;
function JSONObjectToInteger(J: TJSONData): Integer;
function JSONObjectToString(J: TJSONData): string;
function JSONObjectToChar(J: TJSONData): Char;
function JSONObjectToBoolean(J: TJSONData): Boolean;
function JSONObjectToDouble(J: TJSONData): Double;
function JSONObjectToDateTime(J: TJSONData): TDateTime;
function JSONObjectToDate(J: TJSONData): TDateTime;
function JSONObjectToTime(J: TJSONData): TDateTime;
function DateTimeToJSONString(Value: TDateTime): string;
function DateToJSONString(Value: TDateTime): string;
function TimeToJSONString(Value: TDateTime): string;
{ The object's fields as a JSON object; a null value for nil. }
function CreateJSONObject(Obj: TObject): TJSONData;
function CreateJSONStrings(Strings: TStrings): TJSONData;
function CreateJSONList(List: TAbstractList): TJSONData;
procedure ReadJSONObject(J: TJSONObject; Obj: TObject);
procedure ReadJSONStrings(J: TJSONArray; Strings: TStrings);
procedure ReadJSONList(J: TJSONArray; List: TAbstractList);

implementation

uses
  IniFiles, ctypes, rtapi, rtlog, rtcatalog, rtdebug, rtvapp;

var
  WebMethods: TStringList = nil;
  GStubManager: TStubManager = nil;
  GJSONMethods: TJSONMethods = nil;

function StubManager: TStubManager;
begin
  if GStubManager = nil then
    GStubManager := TStubManager.Create;
  Result := GStubManager;
end;

function JSONMethods: TJSONMethods;
begin
  if GJSONMethods = nil then
    GJSONMethods := TJSONMethods.Create;
  Result := GJSONMethods;
end;

constructor ECallRefused.Create(AStatus: Integer; const Msg: string);
begin
  inherited Create(Msg);
  Status := AStatus;
end;

function ErrorStatus(E: Exception): Integer;
begin
  if E is ECallRefused then
    Result := ECallRefused(E).Status
  else if E is EPostTooLarge then
    Result := 413
  else
    Result := 500;
end;

constructor TUnitStub.Create(const AName: string);
begin
  inherited Create;
  FName := AName;
end;

constructor TStubManager.Create;
begin
  inherited Create;
  FStubs := TStringList.Create;
  FStubs.CaseSensitive := False;
  FStubs.OwnsObjects := True;
end;

destructor TStubManager.Destroy;
begin
  FStubs.Free;
  inherited Destroy;
end;

procedure TStubManager.RegisterUnitStub(Stub: TUnitStub);
begin
  FStubs.AddObject(Stub.Name, Stub);
end;

function TStubManager.FindUnitStub(const Name: string): TUnitStub;
var
  I: Integer;
begin
  I := FStubs.IndexOf(Name);
  if I < 0 then
    Result := nil
  else
    Result := TUnitStub(FStubs.Objects[I]);
end;

function TStubManager.FindEntry(const AUnitName, AMethodName: string): TMethod;
var
  Stub: TUnitStub;
begin
  Result.Code := nil;
  Result.Data := nil;
  Stub := FindUnitStub(AUnitName);
  if Stub = nil then
    Exit;
  Result.Code := Stub.MethodAddress(AMethodName + '_');
  if Result.Code <> nil then
    Result.Data := Stub;
end;

function TStubManager.FindMethod(const Name: string): TMethod;
var
  Wanted: string;
  I: Integer;
begin
  Wanted := Name;
  for I := 1 to Length(Wanted) do
    if Wanted[I] in [' ', '$', '.', '~'] then
      Wanted[I] := '_';
  Result.Code := nil;
  Result.Data := nil;
  for I := 0 to FStubs.Count - 1 do
  begin
    Result.Code := FStubs.Objects[I].MethodAddress(Wanted);
    if Result.Code <> nil then
    begin
      Result.Data := FStubs.Objects[I];
      Exit;
    end;
  end;
end;

{ TSoapServer }

const
  SoapEnvelopeNamespace = 'http://schemas.xmlsoap.org/soap/envelope/';
  { The target namespace of the application's web methods (the WSDL
    document names it): the answer's body puts its elements into it. }
  DefaultSoapNamespace = 'urn:bravel:webservices';

function FirstElement(E: TXMLElement; const Local: string): TXMLElement;
var
  I: Integer;
begin
  Result := nil;
  if E = nil then
    Exit;
  for I := 0 to E.ChildCount - 1 do
    if (E.GetChild(I).ClassType = TXMLElement) and ((Local = '') or SameText(E.GetChild(I).LocalName, Local)) then
      Exit(E.GetChild(I));
end;

constructor TSoapServer.Create(ARequest: THttpRequest; AResponse: THttpResponse);
begin
  inherited Create(ARequest, AResponse);
  FOperationName := 'Unknown';
  FRequestDocument := TXMLDocument.Create;
  FResponseDocument := TXMLDocument.Create('soap:Envelope');
end;

{ The envelope of the request, read once the request has passed its
  checks (the POST limit among them). A body that does not read as XML is
  refused with a fixed message: the parser's text would quote the body. }
procedure TSoapServer.ReadRequest;
var
  Root, Body, Operation: TXMLElement;
  Name: string;
begin
  if Request = nil then
    Exit;
  FRequestText := Request.GetBodyText;
  try
    FRequestDocument.LoadFromText(FRequestText);
  except
    on E: EXMLParseError do
    begin
      Log('  |_SOAP REQUEST: ' + Copy(E.Message, 1, 300));
      raise ECallRefused.Create(400, 'The request is not a well-formed SOAP envelope');
    end;
  end;
  { The document element is the envelope. }
  if SameText(FRequestDocument.LocalName, 'Envelope') then
    Root := FRequestDocument
  else
    Root := nil;
  Body := FirstElement(Root, 'Body');
  Operation := FirstElement(Body, '');
  RequestHeaderSerializer := FirstElement(Root, 'Header');
  if Operation <> nil then
  begin
    Name := Operation.Name;
    if Pos(' ', Name) > 0 then
      Name := Copy(Name, 1, Pos(' ', Name) - 1);
    if Pos(':', Name) > 0 then
      Name := Copy(Name, Pos(':', Name) + 1, MaxInt);
    FOperationName := Name;
    RequestSerializer := Operation;
  end;
end;

destructor TSoapServer.Destroy;
begin
  FRequestDocument.Free;
  FResponseDocument.Free;
  inherited Destroy;
end;

{ The response envelope with its header and body; the body's element is
  the operation's answer. }
function TSoapServer.Envelope(const Prefix: string): TXMLElement;
var
  Root: TXMLElement;
begin
  FResponseDocument.Clear;
  Root := FResponseDocument;
  Root.Name := Prefix + ':Envelope';
  Root.SetAttribute('xmlns:' + Prefix, SoapEnvelopeNamespace);
  Root.SetAttribute('xmlns:xsi', 'http://www.w3.org/2001/XMLSchema-instance');
  Root.SetAttribute('xmlns:xsd', 'http://www.w3.org/2001/XMLSchema');
  ResponseHeaderSerializer := Root.AddChild(Prefix + ':Header', '');
  Result := Root.AddChild(Prefix + ':Body', '');
  Result.SetAttribute('xmlns', DefaultSoapNamespace);
end;

procedure TSoapServer.WriteSoapText(const Text: string);
begin
  try
    Response.WriteLine(Text);
    if SameText(Copy(Text, 1, 5), '<?xml') then
      Response.ContentType := 'text/xml; charset=utf-8'
    else
      Response.ContentType := 'text/plain';
    if (RunMode = rmDebug) and Vapp.SOAPMonitor then
      SendXMLMonitor(FRequestText, Text);
  except
    on E: Exception do
      Log('  |_SOAP ANSWER: ' + E.Message);
  end;
end;

procedure TSoapServer.Generate;
var
  Method: TMethod;
  Body, Answer: TXMLElement;
begin
  ReadRequest;
  if RequestSerializer = nil then
    raise Exception.Create('Unknown operation "' + FOperationName + '"!');
  Method := StubManager.FindMethod(FOperationName);
  if Method.Code = nil then
    Method := StubManager.FindMethod(FOperationName + '_');
  if Method.Code = nil then
    raise Exception.Create('Unknown operation "' + FOperationName + '"!');
  Body := Envelope('soap');
  Answer := Body.AddChild(FOperationName + 'Response', '');
  ResponseSerializer := Answer;
  TUnitStubProc(Method)(Self);
  Answer.EnsureChildren;
  WriteSoapText(FResponseDocument.AsText);
end;

{ The first Count characters of a UTF-8 text (a character never split). }
function FirstCharacters(const Text: string; Count: Integer): string;
var
  I, Seen: Integer;
begin
  Seen := 0;
  for I := 1 to Length(Text) do
    if (Ord(Text[I]) and $C0) <> $80 then
    begin
      if Seen = Count then
        Exit(Copy(Text, 1, I - 1));
      Inc(Seen);
    end;
  Result := Text;
end;

function SoapFaultText(const Message: string): string;
var
  Document: TXMLDocument;
  Fault: TXMLElement;
begin
  Document := TXMLDocument.Create('soap:Envelope');
  try
    Document.SetAttribute('xmlns:soap', SoapEnvelopeNamespace);
    Fault := Document.AddChild('soap:Body', '').AddChild('soap:Fault', '');
    Fault.AddChild('faultcode', 'soap:Server');
    Fault.AddChild('faultstring', FirstCharacters(Message, 255));
    Fault.AddChild('faultactor', '');
    Fault.AddChild('detail', Message);
    Result := Document.AsText;
  finally
    Document.Free;
  end;
end;

function NormalizeURL(const URL: string): string;
var
  Scheme, Rest, Authority, Path, Tail, Decoded: string;
  At, I: Integer;
  Segments: TStringList;
begin
  Result := '';
  At := Pos('://', URL);
  if At = 0 then
    Exit;
  Scheme := LowerCase(Copy(URL, 1, At - 1));
  if (Scheme <> 'http') and (Scheme <> 'https') then
    Exit;
  for I := 1 to Length(URL) do
    if (URL[I] <= ' ') or (URL[I] in ['\', #127]) then
      Exit;
  Rest := Copy(URL, At + 3, MaxInt);
  At := Length(Rest) + 1;
  for I := Length(Rest) downto 1 do
    if Rest[I] in ['/', '?', '#'] then
      At := I;
  Authority := LowerCase(Copy(Rest, 1, At - 1));
  if (Authority = '') or (Pos('@', Authority) > 0) then
    Exit;
  Rest := Copy(Rest, At, MaxInt);
  At := Length(Rest) + 1;
  for I := Length(Rest) downto 1 do
    if Rest[I] in ['?', '#'] then
      At := I;
  Path := Copy(Rest, 1, At - 1);
  Tail := Copy(Rest, At, MaxInt);
  { A dot segment (escaped dots are dots to the server) would make the
    address name another place than it seems to: none is taken. }
  Segments := TStringList.Create;
  try
    Segments.StrictDelimiter := True;
    Segments.Delimiter := '/';
    Segments.DelimitedText := Copy(Path, 2, MaxInt);
    for I := 0 to Segments.Count - 1 do
    begin
      Decoded := StringReplace(Segments[I], '%2e', '.', [rfReplaceAll, rfIgnoreCase]);
      if (Decoded = '.') or (Decoded = '..') or (Pos('%2f', LowerCase(Segments[I])) > 0) or
        (Pos('%5c', LowerCase(Segments[I])) > 0) then
        Exit;
    end;
  finally
    Segments.Free;
  end;
  Result := Scheme + '://' + Authority + Path + Tail;
end;

function ProxyAllows(const URL: string): Boolean;
var
  Ini: TIniFile;
  FileName, List, Entry, Wanted: string;
  Entries: TStringList;
  I: Integer;
begin
  Result := False;
  Wanted := NormalizeURL(URL);
  if Wanted = '' then
    Exit;
  FileName := IncludeTrailingPathDelimiter(Catalog.GetRootDirectory) + CatalogApplicationName + '.ini';
  if not FileExists(FileName) then
    Exit;
  Ini := TIniFile.Create(FileName);
  Entries := TStringList.Create;
  try
    List := Ini.ReadString('Proxy', 'AllowedURLs', '');
    Entries.Delimiter := ' ';
    Entries.StrictDelimiter := False;
    Entries.DelimitedText := StringReplace(List, ';', ' ', [rfReplaceAll]);
    for I := 0 to Entries.Count - 1 do
    begin
      Entry := NormalizeURL(Trim(Entries[I]));
      if Entry = '' then
        Continue;
      if (Wanted = Entry) or ((Entry[Length(Entry)] = '/') and (Copy(Wanted, 1, Length(Entry)) = Entry)) then
        Exit(True);
    end;
  finally
    Entries.Free;
    Ini.Free;
  end;
end;

function IsHeaderValue(const Value: string): Boolean;
var
  I: Integer;
begin
  for I := 1 to Length(Value) do
    if (Value[I] < ' ') or (Value[I] in ['"', #127]) then
      Exit(False);
  Result := True;
end;

function PostToService(const URL, Headers, Body: string; out Reason, Answer: string): Integer;
var
  Status: cint;
  R, A: PChar;
  RLen, ALen: SizeUInt;
begin
  Status := 0;
  R := nil;
  A := nil;
  RLen := 0;
  ALen := 0;
  if brv_http_client_post(PChar(URL), Length(URL), PChar(Headers), Length(Headers), PChar(Body), Length(Body), 60000,
    @Status, @R, @RLen, @A, @ALen) <> BRV_OK then
    raise Exception.Create(LastRuntimeError);
  Reason := TakeText(R, RLen);
  Answer := TakeText(A, ALen);
  Result := Status;
end;

{ TSoapProxyServer }

procedure TSoapProxyServer.Generate;
var
  URL, Action, Reason, Answer: string;
  Status: Integer;
begin
  URL := Request.GetParam('ServiceURL');
  Action := Request.GetParam('soapaction');
  { Relayed values never carry a line of their own into the request. }
  if not IsHeaderValue(Action) then
  begin
    Log('  |_SOAP PROXY REFUSED: a SOAP action with control characters');
    Response.SetStatus(400);
    Response.ContentType := 'text/plain';
    Response.WriteLine('The SOAP action may not hold control characters or quotes');
    Exit;
  end;
  if not ProxyAllows(URL) then
  begin
    Log('  |_SOAP PROXY REFUSED: ' + URL);
    Response.SetStatus(403);
    Response.ContentType := 'text/plain';
    Response.WriteLine('This address is not on the application''s proxy list');
    Exit;
  end;
  Status := PostToService(URL, 'Content-Type: text/xml; charset=utf-8'#10'SOAPAction: "' + Action + '"',
    Request.GetBodyText, Reason, Answer);
  if Status div 100 <> 2 then
    raise Exception.Create('SOAP: Error (' + IntToStr(Status) + ' ' + Reason + ').');
  Response.WriteLine(Answer);
  if SameText(Copy(Answer, 1, 5), '<?xml') then
    Response.ContentType := 'text/xml; charset=utf-8'
  else
    Response.ContentType := 'text/plain';
end;

procedure TSoapProxyServer.HandleError(E: Exception);
begin
  Log('  |_SOAP ACTION    : ' + Request.GetParam('soapaction'));
  Response.Clear;
  Response.SetStatus(500);
  Response.ContentType := 'text/xml; charset=utf-8';
  Response.WriteLine(SoapFaultText(E.Message));
end;

{ TJSONProxyServer }

procedure TJSONProxyServer.Generate;
var
  URL, Reason, Answer: string;
  Status: Integer;
begin
  URL := Request.GetParam('ServiceURL');
  if not ProxyAllows(URL) then
  begin
    Log('  |_JSON PROXY REFUSED: ' + URL);
    Response.SetStatus(403);
    Response.ContentType := 'text/plain';
    Response.WriteLine('This address is not on the application''s proxy list');
    Exit;
  end;
  Status := PostToService(URL, 'Content-Type: text/plain; charset=utf-8'#10'SOAPAction: ""', Request.GetBodyText,
    Reason, Answer);
  if Status div 100 <> 2 then
    raise Exception.Create('JSON: Error (' + IntToStr(Status) + ' ' + Reason + ').');
  Response.ContentType := 'text/plain';
  Response.WriteLine(Answer);
end;

procedure TJSONProxyServer.HandleError(E: Exception);
begin
  Log('  |_JSON PROXY: ' + Request.GetParam('ServiceURL'));
  Response.Clear;
  Response.WriteLine(Format('{"__jsonerror__":"%s"}', [JSONEscape(E.Message)]));
end;

procedure TSoapServer.HandleError(E: Exception);
var
  Fault: TXMLElement;
begin
  if FRequestDocument = nil then
    Log('  |_SOAP METHOD: Unknown!')
  else
    Log('  |_SOAP METHOD: ' + FOperationName);
  Fault := Envelope('soap').AddChild('soap:Fault', '');
  Fault.AddChild('faultcode', 'soap:Server');
  Fault.AddChild('faultstring', FirstCharacters(E.Message, 255));
  Fault.AddChild('faultactor', '');
  Fault.AddChild('detail', E.Message);
  Response.Clear;
  { A fault is answered with 500 (SOAP 1.1 over HTTP), a body over the
    POST limit with 413. }
  if E is EPostTooLarge then
    Response.SetStatus(413)
  else
    Response.SetStatus(500);
  WriteSoapText(FResponseDocument.AsText);
end;

constructor TJSONMethods.Create;
begin
  inherited Create;
  FNames := TStringList.Create;
  FNames.CaseSensitive := False;
end;

destructor TJSONMethods.Destroy;
begin
  FNames.Free;
  inherited Destroy;
end;

{ A name registered again keeps its first entry. }
procedure TJSONMethods.RegisterJSONWebMethod(const Name: string; Entry: TJSONWebMethodEntry);
begin
  if FNames.IndexOf(Name) < 0 then
    FNames.AddObject(Name, TObject(Pointer(Entry)));
end;

function JSONEscape(const Text: string): string;
var
  I: Integer;
  C: Char;
begin
  Result := '';
  for I := 1 to Length(Text) do
  begin
    C := Text[I];
    case C of
      #8: Result := Result + '\b';
      #9: Result := Result + '\t';
      #10: Result := Result + '\n';
      #12: Result := Result + '\f';
      #13: Result := Result + '\r';
      '"', '/', '\': Result := Result + '\' + C;
      #0..#7, #11, #14..#31: Result := Result + '\u' + IntToHex(Ord(C), 4);
    else
      Result := Result + C;
    end;
  end;
end;

constructor TJSONServer.Create(ARequest: THttpRequest; AResponse: THttpResponse);
begin
  inherited Create(ARequest, AResponse);
  { Generated code and tests may make one without a request. }
  if ARequest <> nil then
    FMethodName := ARequest.GetParam('jsonmethod');
end;

procedure TJSONServer.Generate;
var
  Entry: TJSONWebMethodEntry;
  Parsed: TJSONData;
  Answer: TJSONObject;
  RequestText, ResponseText: string;
begin
  Entry := JSONMethods.Find(FMethodName);
  if Entry = nil then
    raise ECallRefused.Create(404, 'Unknown operation "' + FMethodName + '"!');
  RequestText := Request.GetBodyText;
  Parsed := nil;
  try
    Parsed := ParseJSON(RequestText);
  except
    on E: EJSON do
    begin
      Log('  |_JSON REQUEST: ' + E.Message);
      Parsed := nil;
    end;
    on E: EParserError do
      Parsed := nil;
  end;
  if not (Parsed is TJSONObject) then
  begin
    Parsed.Free;
    raise ECallRefused.Create(400, 'Missing request details for "' + FMethodName + '"!');
  end;
  JSONRequest := TJSONObject(Parsed);
  try
    Answer := Entry(Self);
  finally
    FreeAndNil(JSONRequest);
  end;
  if Answer = nil then
    ResponseText := '{}'
  else
    try
      ResponseText := Answer.AsJSON;
    finally
      Answer.Free;
    end;
  if (RunMode = rmDebug) and Vapp.JSONMonitor then
    SendCapped('JSON~$!@$^' + FMethodName + '@@@@' + RequestText + '@@@@' + ResponseText);
  Response.WriteText(ResponseText);
end;

{ The error object goes out with the status of what failed: the caller's
  mistake (400, 404, 413) or the method's failure (500). }
procedure TJSONServer.HandleError(E: Exception);
begin
  Log('  |_JSON METHOD: ' + FMethodName);
  Response.Clear;
  Response.SetStatus(ErrorStatus(E));
  Response.WriteText(Format('{"__jsonerror__":"%s"}', [JSONEscape(E.Message)]));
end;

function TJSONMethods.Find(const Name: string): TJSONWebMethodEntry;
var
  I: Integer;
begin
  I := FNames.IndexOf(Name);
  if I < 0 then
    Result := nil
  else
    Result := TJSONWebMethodEntry(Pointer(FNames.Objects[I]));
end;

constructor WebMethod.Create(AServer: THttpServer);
begin
  Create;
  FHTTPServer := AServer;
end;

procedure WebMethod.Execute;
begin
end;

procedure WebMethod.DoExecute;
begin
  Execute;
end;

procedure RegisterWebMethod(const Name: string; AClass: WebMethodClass);
begin
  if WebMethods = nil then
  begin
    WebMethods := TStringList.Create;
    WebMethods.CaseSensitive := False;
  end;
  WebMethods.AddObject(Name, TObject(AClass));
end;

function FindWebMethod(const Name: string): WebMethodClass;
var
  I: Integer;
begin
  Result := nil;
  if WebMethods = nil then
    Exit;
  I := WebMethods.IndexOf(Name);
  if I >= 0 then
    Result := WebMethodClass(WebMethods.Objects[I]);
end;

function _AutoConstruct(AClass: TClass): Pointer;
begin
  if AClass = nil then
    Result := nil
  else
    Result := CreateInstance(AClass);
end;

function IsNull(J: TJSONData): Boolean;
begin
  Result := (J = nil) or (J.JSONType = jtNull);
end;

function JSONField(J: TJSONObject; const Name: string): TJSONData;
begin
  if J = nil then
    Exit(nil);
  Result := J.Find(Name);
  if (Result <> nil) and (Result.JSONType = jtNull) then
    Result := nil;
end;

function JSONObjectToInteger(J: TJSONData): Integer;
begin
  if IsNull(J) then Result := 0 else Result := J.AsInteger;
end;

function JSONObjectToString(J: TJSONData): string;
begin
  if IsNull(J) then Result := '' else Result := J.AsString;
end;

function JSONObjectToChar(J: TJSONData): Char;
var
  S: string;
begin
  S := JSONObjectToString(J);
  if S = '' then Result := #0 else Result := S[1];
end;

function JSONObjectToBoolean(J: TJSONData): Boolean;
begin
  if IsNull(J) then Result := False else Result := J.AsBoolean;
end;

function JSONObjectToDouble(J: TJSONData): Double;
begin
  if IsNull(J) then Result := 0 else Result := J.AsFloat;
end;

function JSONObjectToDateTime(J: TJSONData): TDateTime;
var
  S: string;
begin
  S := JSONObjectToString(J);
  if S = '' then
    Result := 0
  else
    Result := ScanDateTime('yyyy"-"mm"-"dd"T"hh":"nn":"ss', S);
end;

function JSONObjectToDate(J: TJSONData): TDateTime;
var
  S: string;
begin
  S := JSONObjectToString(J);
  if S = '' then Result := 0 else Result := ScanDateTime('yyyy"-"mm"-"dd', S);
end;

function JSONObjectToTime(J: TJSONData): TDateTime;
var
  S: string;
begin
  S := JSONObjectToString(J);
  if S = '' then Result := 0 else Result := ScanDateTime('hh":"nn":"ss', S);
end;

function DateTimeToJSONString(Value: TDateTime): string;
begin
  Result := FormatDateTime('yyyy"-"mm"-"dd"T"hh":"nn":"ss', Value);
end;

function DateToJSONString(Value: TDateTime): string;
begin
  Result := FormatDateTime('yyyy"-"mm"-"dd', Value);
end;

function TimeToJSONString(Value: TDateTime): string;
begin
  Result := FormatDateTime('hh":"nn":"ss', Value);
end;

function CreateJSONObject(Obj: TObject): TJSONData;
var
  J: TJSONObject;
begin
  if not (Obj is TSerializable) then
    Exit(TJSONNull.Create);
  J := TJSONObject.Create;
  TSerializable(Obj).SerializeJSON(J);
  Result := J;
end;

function CreateJSONStrings(Strings: TStrings): TJSONData;
var
  A: TJSONArray;
  I: Integer;
begin
  if Strings = nil then
    Exit(TJSONNull.Create);
  A := TJSONArray.Create;
  for I := 0 to Strings.Count - 1 do
    A.Add(Strings[I]);
  Result := A;
end;

function CreateJSONList(List: TAbstractList): TJSONData;
var
  A: TJSONArray;
  I: Integer;
begin
  if List = nil then
    Exit(TJSONNull.Create);
  A := TJSONArray.Create;
  for I := 0 to List.Count - 1 do
    List.SerializeItemJSON(I, A);
  Result := A;
end;

procedure ReadJSONObject(J: TJSONObject; Obj: TObject);
begin
  if (J <> nil) and (Obj is TSerializable) then
    TSerializable(Obj).DeSerializeJSON(J);
end;

procedure ReadJSONStrings(J: TJSONArray; Strings: TStrings);
var
  I: Integer;
begin
  if (J = nil) or (Strings = nil) then
    Exit;
  Strings.Clear;
  for I := 0 to J.Count - 1 do
    Strings.Add(J.Strings[I]);
end;

procedure ReadJSONList(J: TJSONArray; List: TAbstractList);
var
  I, Index: Integer;
begin
  if (J = nil) or (List = nil) then
    Exit;
  List.Clear;
  for I := 0 to J.Count - 1 do
  begin
    Index := List.AddNewItem;
    { The element itself is handed over; the typed list reads it through
      TJSONData's own value operations, whatever its JSON type. }
    List.DeSerializeItemJSON(Index, TJSONObject(J.Items[I]));
  end;
end;

initialization
  RegisterKindServer(rkJson, TJSONServer);
  RegisterKindServer(rkSoap, TSoapServer);
  RegisterKindServer(rkSoapProxy, TSoapProxyServer);
  RegisterKindServer(rkJsonProxy, TJSONProxyServer);

finalization
  WebMethods.Free;
  GStubManager.Free;
  GJSONMethods.Free;
end.
