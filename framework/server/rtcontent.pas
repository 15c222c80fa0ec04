{ Servers of stored content: the application's resources (the resource
  file, else the resources folder) and files of the application's folder.
  A name that leads outside its folder counts as missing; missing content
  is answered with 404 and no page. }
unit rtcontent;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, DateUtils, rtos, rtlog, rtcatalog, rthttp, rtserver;

type
  EUnavailableResource = class(Exception);

  { A resource read from a file of the resources folder. }
  TResourceFileData = class(TResourceData)
  private
    FBytes: TMemoryStream;
  public
    constructor Create(const AName, FileName: string);
    destructor Destroy; override;
  end;

  TAbstractResourceServer = class(THttpServer)
  protected
    FResource: TResourceData;
    FExtension: string;
    FResourceName: string;
    FContentType: string;
  public
    constructor Create(ARequest: THttpRequest; AResponse: THttpResponse); override;
    procedure Generate; override;
    procedure HandleError(E: Exception); override;
    function GetMaxAge: Integer; override;
    function GetLastModified: TDateTime; override;
    function GetCacheKind: Integer; override;
    procedure WriteContent; virtual;
    property Resource: TResourceData read FResource;
  end;

  { ?cls=res: the resource named by the request's path (or its "rn"
    parameter when the path is empty). }
  TResourceServer = class(TAbstractResourceServer)
  private
    FOwned: TResourceFileData;
  public
    constructor Create(ARequest: THttpRequest; AResponse: THttpResponse); override;
    destructor Destroy; override;
  end;

  { ?cls=code: a generated script module of the browser side, with the
    current language's texts of its constants, ending with the call of the
    request's "cbf" function; a failure is reported to that script in
    gvServerException (status 200). }
  TModuleServer = class(TAbstractResourceServer)
  public
    constructor Create(ARequest: THttpRequest; AResponse: THttpResponse); override;
    procedure Generate; override;
    procedure HandleError(E: Exception); override;
    procedure WriteContent; override;
  end;

  { ?cls=blob&ds=Table&cn=Column&kn=KeyColumn&kv=Value: the value of one
    blob column of one record. The table must be a table of the catalog and
    both columns its fields; the key value is a parameter. A name the
    catalog does not know and a record that is not there answer 404. }
  TBlobServer = class(THttpServer)
  private
    FCreated: TDateTime;
    FDataSource, FColumn, FKeyName, FKeyValue: string;
    FTable: TObject;
    FField, FKeyField: TObject;
    FValue: TMemoryStream;
  public
    constructor Create(ARequest: THttpRequest; AResponse: THttpResponse); override;
    destructor Destroy; override;
    procedure Generate; override;
    procedure HandleError(E: Exception); override;
    function GetLastModified: TDateTime; override;
    procedure BeforeCacheHit(const DocumentName: string); override;
    { A hash of the data source, column and key value: request values never
      make up a file name. }
    function GetCacheFileName: string; override;
    function GetCacheKind: Integer; override;
    function GetCacheDuration: Double; override;
    { The extension that the data's first bytes identify; '' when none. }
    function DetectFileType(Stream: TStream): string; virtual;
  end;

  { ?cls=file: a file of the application's root folder whose extension
    has a MIME type in the catalog; others count as missing. }
  THTTPFileServer = class(THttpServer)
  public
    procedure Generate; override;
    procedure HandleError(E: Exception); override;
  end;

{ A web-service description as served: the address of each
  "soap:address" element names the scheme, host and port the request came
  to (its Host field when that is a plain host and port, else the local
  port), keeping the path and query the build wrote. }
function ServedWSDL(Request: THttpRequest; const Text: string): string;

{ The file of Folder that RelativePath names, or '' when the path is
  absolute, has a "..", "." or empty segment, or a NUL byte, so that it
  could lead outside the folder. Backslashes count as separators. }
function FileInFolder(const Folder, RelativePath: string): string;

implementation

uses
  md5, rtvapp, rtconnectors, rtdatabase, rtlanguages;

function ServedWSDL(Request: THttpRequest; const Text: string): string;
const
  Marker = '<soap:address location="';
var
  Host, Scheme, Location: string;
  At, Stop, Slash, I: SizeInt;
begin
  Host := Request.GetHost;
  for I := 1 to Length(Host) do
    if not (Host[I] in ['A'..'Z', 'a'..'z', '0'..'9', '.', '-', ':', '[', ']']) then
    begin
      Host := '';
      Break;
    end;
  if (Host = '') or (Length(Host) > 255) then
    Host := '127.0.0.1:' + Request.GetServerPort;
  if SameText(Request.GetServerVariable('HTTPS'), 'on') then
    Scheme := 'https://'
  else
    Scheme := 'http://';
  Result := '';
  At := 1;
  repeat
    Stop := Pos(Marker, Text, At);
    if Stop = 0 then
      Break;
    Stop := Stop + Length(Marker);
    Result := Result + Copy(Text, At, Stop - At);
    At := Pos('"', Text, Stop);
    if At = 0 then
    begin
      At := Stop;
      Break;
    end;
    Location := Copy(Text, Stop, At - Stop);
    { The path and query after the written authority. }
    Slash := Pos('://', Location);
    if Slash > 0 then
    begin
      Location := Copy(Location, Slash + 3, MaxInt);
      Slash := Pos('/', Location);
      if Slash = 0 then
        Location := '/'
      else
        Location := Copy(Location, Slash, MaxInt);
    end;
    Result := Result + Scheme + Host + Location;
  until False;
  Result := Result + Copy(Text, At, MaxInt);
end;

function FileInFolder(const Folder, RelativePath: string): string;
var
  Path, Segment: string;
  Parts: TStringList;
  I: Integer;
begin
  Result := '';
  Path := StringReplace(RelativePath, '\', '/', [rfReplaceAll]);
  if (Path = '') or (Path[1] = '/') or (Pos(#0, Path) > 0) or (Folder = '') then
    Exit;
  Parts := TStringList.Create;
  try
    Parts.Delimiter := '/';
    Parts.StrictDelimiter := True;
    Parts.DelimitedText := Path;
    for I := 0 to Parts.Count - 1 do
    begin
      Segment := Parts[I];
      if (Segment = '') or (Segment = '.') or (Segment = '..') then
        Exit;
    end;
  finally
    Parts.Free;
  end;
  Result := IncludeTrailingPathDelimiter(Folder) + Path;
end;

{ TResourceFileData }

constructor TResourceFileData.Create(const AName, FileName: string);
begin
  inherited Create;
  FBytes := TMemoryStream.Create;
  FBytes.LoadFromFile(FileName);
  Name := AName;
  ResourceType := Copy(ExtractFileExt(FileName), 2, MaxInt);
  Data := FBytes.Memory;
  Size := FBytes.Size;
  LoadTime := LocalTimeToUniversal(FileDateToDateTime(FileAge(FileName)));
end;

destructor TResourceFileData.Destroy;
begin
  FBytes.Free;
  inherited Destroy;
end;

{ TAbstractResourceServer }

constructor TAbstractResourceServer.Create(ARequest: THttpRequest; AResponse: THttpResponse);
var
  Dot: Integer;
begin
  inherited Create(ARequest, AResponse);
  FResourceName := ARequest.Path;
  if FResourceName = '' then
    FResourceName := ARequest.GetParam('rn');
  Dot := Pos('.', FResourceName);
  if Dot > 0 then
    FExtension := Copy(FResourceName, Dot + 1, MaxInt)
  else
    FExtension := '';
  FResource := Catalog.FindResource(FResourceName);
  if (FResource = nil) and (FExtension = '') then
  begin
    FResource := Catalog.FindResource(FResourceName + '.gif');
    if FResource = nil then
      FResource := Catalog.FindResource(FResourceName + '.jpg');
  end;
  FContentType := Catalog.GetMIMEType(FExtension);
  { Compressed images gain nothing from deflate. }
  if SameText(FExtension, 'png') or SameText(FExtension, 'jpg') or SameText(FExtension, 'gif') then
    AResponse.NoCompression := True;
end;

procedure TAbstractResourceServer.Generate;
begin
  if FResource = nil then
    raise EUnavailableResource.Create('Resource File "' + FResourceName + '" does not exist!');
  Response.ContentType := FContentType;
  WriteContent;
end;

procedure TAbstractResourceServer.HandleError(E: Exception);
begin
  Response.SetStatus(404);
end;

function TAbstractResourceServer.GetMaxAge: Integer;
begin
  Result := 31536000;
end;

function TAbstractResourceServer.GetLastModified: TDateTime;
begin
  if FResource = nil then
    Result := NowUTC
  else
    Result := FResource.LoadTime;
end;

{ The catalog keeps no module records of the browser side here, so every
  resource is private to the browser that asked for it. }
function TAbstractResourceServer.GetCacheKind: Integer;
begin
  Result := ckPrivate;
end;

procedure TAbstractResourceServer.WriteContent;
var
  Text: string;
begin
  if SameText(FExtension, 'wsdl') then
  begin
    SetString(Text, PChar(FResource.Data), FResource.Size);
    Response.WriteText(ServedWSDL(Request, Text));
  end
  else if FResource.Size > 0 then
    Response.Write(FResource.Data^, FResource.Size);
end;

{ TResourceServer }

constructor TResourceServer.Create(ARequest: THttpRequest; AResponse: THttpResponse);
var
  FileName: string;
begin
  inherited Create(ARequest, AResponse);
  if FResource <> nil then
    Exit;
  FileName := FileInFolder(Vapp.GetResourcesFolder, FResourceName);
  if (FileName <> '') and FileExists(FileName) and not DirectoryExists(FileName) then
  begin
    FOwned := TResourceFileData.Create(FResourceName, FileName);
    FResource := FOwned;
  end;
end;

destructor TResourceServer.Destroy;
begin
  FOwned.Free;
  inherited Destroy;
end;

{ TModuleServer }

{ The callback name goes into script text: only a script name (letters,
  digits, "_", "$" and "." between them) is taken. }
function ScriptCallback(const Name: string): string;
var
  I: Integer;
begin
  Result := '';
  if (Name = '') or (Length(Name) > 256) or (Name[1] in ['0'..'9', '.']) or (Name[Length(Name)] = '.') then
    Exit;
  for I := 1 to Length(Name) do
    if not (Name[I] in ['A'..'Z', 'a'..'z', '0'..'9', '_', '$', '.']) then
      Exit;
  Result := Name;
end;

{ A text inside a double-quoted script string. }
function ScriptString(const Text: string): string;
var
  I: Integer;
begin
  Result := '';
  for I := 1 to Length(Text) do
    case Text[I] of
      '"': Result := Result + '\"';
      '\': Result := Result + '\\';
      '<': Result := Result + '\x3c';
    else
      if Ord(Text[I]) < 32 then
        Result := Result + '\x' + LowerCase(IntToHex(Ord(Text[I]), 2))
      else
        Result := Result + Text[I];
    end;
end;

function ModuleCharSet: string;
begin
  Result := Catalog.Setting('VappBrowserCharSet');
  if Result = '' then
    Result := 'utf-8';
end;

procedure WriteCallback(Response: THttpResponse; const Callback: string);
begin
  if Callback <> '' then
    Response.WriteText('window.setTimeout("' + Callback + '",1);');
end;

constructor TModuleServer.Create(ARequest: THttpRequest; AResponse: THttpResponse);
begin
  inherited Create(ARequest, AResponse);
  FResource := nil;
  if RunMode = rmDebug then
    FResource := Catalog.FindDebugModule(FResourceName);
  if FResource = nil then
    FResource := Catalog.FindResource(FResourceName);
end;

procedure TModuleServer.Generate;
begin
  inherited Generate;
  Response.ContentType := 'application/x-javascript; charset="' + ModuleCharSet + '"';
end;

procedure TModuleServer.WriteContent;
var
  Kind, I: Integer;
  Start, Stop: Int64;
  Info: TBrowserConstsModuleInfo;
  Language: TLanguageData;
  Declaration, Value: string;
begin
  if Catalog.FindModuleKind(Request.DocumentName, Kind) and (Kind = 1) then
    Response.NoCompression := Request.IsSecurePort;
  Info := nil;
  Language := nil;
  if (gvCurrentLanguage <> '') and Catalog.Languages.HasLanguage(gvCurrentLanguage) then
  begin
    Info := Catalog.Languages.FindConstsModule(Request.DocumentName);
    Language := Catalog.Languages.GetLanguageData(gvCurrentLanguage, False);
  end;
  Start := 0;
  Stop := 0;
  if Info <> nil then
  begin
    Start := Info.DeclarationOffset;
    Stop := Int64(Info.DeclarationOffset) + Info.DeclarationLength;
  end;
  { A declaration the module's bytes do not hold leaves the module as it is. }
  if (Info = nil) or (Language = nil) or (Start < 0) or (Info.DeclarationLength < 0) or (Stop < Start) or
    (Stop > FResource.Size) then
    inherited WriteContent
  else
  begin
    if Start > 0 then
      Response.Write(FResource.Data^, Start);
    Declaration := '';
    for I := 0 to Info.ConstantNames.Count - 1 do
      if (I < Info.VariableNames.Count) and
        Language.GetBrowserConstant(Info.ModuleName, Info.ConstantNames[I], Value) then
      begin
        if Declaration <> '' then
          Declaration := Declaration + ',';
        { The language file's text is kept escaped for a script string. }
        Declaration := Declaration + Info.VariableNames[I] + '="' + Value + '"';
      end;
    Response.WriteText('var ' + Declaration);
    Response.WriteLine(';');
    if Stop < FResource.Size then
      Response.Write((PChar(FResource.Data) + Stop)^, FResource.Size - Stop);
  end;
  WriteCallback(Response, ScriptCallback(Request.GetParam('cbf')));
  Response.WriteText('gvServerException="";');
end;

procedure TModuleServer.HandleError(E: Exception);
begin
  Response.SetStatus(200);
  Response.ContentType := 'application/x-javascript; charset="' + ModuleCharSet + '"';
  Response.WriteText('gvServerException="' + ScriptString(StringReplace(E.Message, '"', '''', [rfReplaceAll])) + '";');
  WriteCallback(Response, ScriptCallback(Request.GetParam('cbf')));
end;

{ TBlobServer }

constructor TBlobServer.Create(ARequest: THttpRequest; AResponse: THttpResponse);
var
  Table: TDBTableInfo;

begin
  inherited Create(ARequest, AResponse);
  FCreated := NowUTC;
  FValue := TMemoryStream.Create;
  FDataSource := ARequest.GetParam('ds');
  FColumn := ARequest.GetParam('cn');
  FKeyName := ARequest.GetParam('kn');
  FKeyValue := ARequest.GetParam('kv');
  Table := nil;
  if FDataSource <> '' then
  begin
    Table := Catalog.FindTable(FDataSource);
    if Table = nil then
      Table := Catalog.FindTable(FDataSource, True);
  end;
  FTable := Table;
  if Table <> nil then
  begin
    FField := Table.FindFieldByAnyName(FColumn);
    FKeyField := Table.FindFieldByAnyName(FKeyName);
  end;
end;

destructor TBlobServer.Destroy;
begin
  FValue.Free;
  inherited Destroy;
end;

procedure TBlobServer.Generate;
var
  Connector: TDatabaseServiceConnector;
  Connection: TDatabaseServiceConnection;
  Rows: TAnyDBRecordset;
  Table: TDBTableInfo;
  Field, KeyField: TDBFieldInfo;
  SQL, Extension: string;
  FileBlob: TDBFileBlob;
begin
  Table := TDBTableInfo(FTable);
  Field := TDBFieldInfo(FField);
  KeyField := TDBFieldInfo(FKeyField);
  if (Table = nil) or (Field = nil) or (KeyField = nil) then
    raise EUnavailableResource.Create('Unknown blob "' + FDataSource + '.' + FColumn + '" by "' + FKeyName + '"');
  if not (Catalog.DefaultConnector is TDatabaseServiceConnector) then
    raise EUnavailableResource.Create('No database for "' + FDataSource + '"');
  Connector := TDatabaseServiceConnector(Catalog.DefaultConnector);
  SQL := 'SELECT ' + Connector.QuoteIdentifier(KeyField.SQLName) + ', ' + Connector.QuoteIdentifier(Field.SQLName) +
    ' FROM ' + Connector.QuoteIdentifier(Table.SQLName) + ' WHERE ' + Connector.QuoteIdentifier(KeyField.SQLName) +
    ' = :KV';
  Connection := Connector.CreateConnection as TDatabaseServiceConnection;
  try
    Connection.Connected := True;
    Rows := Connection.CreateRecordset(SQL, 'blob', False, 0);
    try
      Rows.ParamByName('KV').AsString := FKeyValue;
      Rows.Open;
      if Rows.Eof or Rows.Fields[1].IsNull then
        raise EUnavailableResource.Create('No blob of "' + FDataSource + '" with ' + FKeyName + ' "' + FKeyValue + '"');
      Rows.Fields[1].SaveToStream(FValue);
    finally
      Rows.Free;
    end;
  finally
    Connection.Free;
  end;
  FValue.Position := 0;
  if IsFileBlobType(Field.DataType) then
  begin
    { A file blob's record names its file (or holds its bytes); the type
      is that of its extension. }
    FileBlob := TDBFileBlob.Create(FValue, False, True, Field);
    try
      if FileBlob.IsEmpty then
        raise EUnavailableResource.Create('No file of "' + FDataSource + '" with ' + FKeyName + ' "' + FKeyValue + '"');
      Extension := LowerCase(FileBlob.Extension);
      Response.ContentType := FileBlob.GetMIMEType;
      FValue.Clear;
      FValue.CopyFrom(FileBlob.Contents, 0);
    finally
      FileBlob.Free;
    end;
  end
  else
  begin
    Extension := DetectFileType(FValue);
    Response.ContentType := Catalog.GetMIMEType(Extension);
  end;
  if Response.ContentType = '' then
    Response.ContentType := 'application/octet-stream';
  if (Extension = 'png') or (Extension = 'jpg') or (Extension = 'gif') then
    Response.NoCompression := True;
  if FValue.Size > 0 then
    Response.Write(FValue.Memory^, FValue.Size);
  if SameText(Request.GetParam('download'), 'true') then
    Response.SetAttachment(ExtractFileName(Request.Path), FValue.Size);
end;

procedure TBlobServer.HandleError(E: Exception);
begin
  if E is EUnavailableResource then
    Response.SetStatus(404)
  else
    Response.SetStatus(500);
end;

function TBlobServer.GetLastModified: TDateTime;
begin
  Result := FCreated;
end;

procedure TBlobServer.BeforeCacheHit(const DocumentName: string);
begin
end;

function TBlobServer.GetCacheFileName: string;
begin
  Result := MD5Print(MD5String(FDataSource + #0 + FColumn + #0 + FKeyValue)) + '.blob';
end;

{ The column's caching settings: none when browsers may not keep it,
  public when shared caches may, else private. }
function TBlobServer.GetCacheKind: Integer;
begin
  if (FTable = nil) or (FField = nil) or (TDBFieldInfo(FField).BrowserCacheStyle = 2) then
    Result := ckNone
  else if TDBFieldInfo(FField).AllowServerCaching then
    Result := ckPublic
  else
    Result := ckPrivate;
end;

{ The server keeps a value for the column's cache time. }
function TBlobServer.GetCacheDuration: Double;
begin
  if FField = nil then
    Result := 0
  else
    Result := TDBFieldInfo(FField).ServerCacheFreq / 86400;
end;

function TBlobServer.DetectFileType(Stream: TStream): string;
var
  Head: array[0..11] of Byte;
  Got: Integer;
  Text: string;
begin
  Result := '';
  FillChar(Head, SizeOf(Head), 0);
  Stream.Position := 0;
  Got := Stream.Read(Head, SizeOf(Head));
  Stream.Position := 0;
  if Got < 4 then
    Exit;
  SetString(Text, PChar(@Head[0]), Got);
  if Copy(Text, 1, 8) = #$89'PNG'#13#10#$1A#10 then
    Result := 'png'
  else if (Head[0] = $FF) and (Head[1] = $D8) and (Head[2] = $FF) then
    Result := 'jpg'
  else if (Copy(Text, 1, 6) = 'GIF87a') or (Copy(Text, 1, 6) = 'GIF89a') then
    Result := 'gif'
  else if Copy(Text, 1, 2) = 'BM' then
    Result := 'bmp'
  else if Copy(Text, 1, 5) = '%PDF-' then
    Result := 'pdf'
  else if (Copy(Text, 1, 4) = 'RIFF') and (Got >= 12) and (Copy(Text, 9, 4) = 'WEBP') then
    Result := 'webp';
end;

{ THTTPFileServer }

{ True for a file inside the application's upload folder. }
function IsUploadedFile(const FileName: string): Boolean;
var
  Folder: string;
begin
  Folder := IncludeTrailingPathDelimiter(Catalog.GetRootDirectory) + '_' + CatalogApplicationName + 'Uploads' +
    PathDelim;
  Result := SameText(Copy(FileName, 1, Length(Folder)), Folder);
end;

procedure THTTPFileServer.Generate;
var
  FileName, ContentType, Text: string;
  Bytes: TMemoryStream;
begin
  FileName := FileInFolder(Catalog.GetRootDirectory, Request.Path);
  ContentType := Catalog.GetMIMEType(Copy(ExtractFileExt(FileName), 2, MaxInt));
  { The root folder also holds the application's settings, catalog, keys,
    logs and program: only files of a type the catalog names are content. }
  if (FileName = '') or (ContentType = '') or not FileExists(FileName) or DirectoryExists(FileName) then
    raise EUnavailableResource.Create('File not found!');
  Bytes := TMemoryStream.Create;
  try
    Bytes.LoadFromFile(FileName);
    if SameText(ExtractFileExt(FileName), '.wsdl') then
    begin
      SetString(Text, PChar(Bytes.Memory), Bytes.Size);
      Response.WriteText(ServedWSDL(Request, Text));
    end
    else if Bytes.Size > 0 then
      Response.Write(Bytes.Memory^, Bytes.Size);
  finally
    Bytes.Free;
  end;
  Response.ContentType := ContentType;
  { Uploads are the clients' files: they go out only as downloads, never
    as pages or scripts of the application. }
  if IsUploadedFile(FileName) then
  begin
    Response.SetHeader('Content-Disposition', 'attachment');
    Response.SetHeader('X-Content-Type-Options', 'nosniff');
    Response.ContentType := 'application/octet-stream';
  end;
end;

procedure THTTPFileServer.HandleError(E: Exception);
begin
  Response.SetStatus(404);
end;

initialization
  RegisterKindServer(rkResource, TResourceServer);
  RegisterKindServer(rkFile, THTTPFileServer);
  RegisterKindServer(rkBlob, TBlobServer);
  RegisterKindServer(rkCode, TModuleServer);

end.
