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

  { ?cls=file: a file of the application's root folder. }
  THTTPFileServer = class(THttpServer)
  public
    procedure Generate; override;
    procedure HandleError(E: Exception); override;
  end;

{ The file of Folder that RelativePath names, or '' when the path is
  absolute, has a "..", "." or empty segment, or a NUL byte, so that it
  could lead outside the folder. Backslashes count as separators. }
function FileInFolder(const Folder, RelativePath: string): string;

implementation

uses
  rtvapp;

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
begin
  if FResource.Size > 0 then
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

{ THTTPFileServer }

procedure THTTPFileServer.Generate;
var
  FileName: string;
  Bytes: TMemoryStream;
begin
  FileName := FileInFolder(Catalog.GetRootDirectory, Request.Path);
  if (FileName = '') or not FileExists(FileName) or DirectoryExists(FileName) then
    raise EUnavailableResource.Create('File not found!');
  Bytes := TMemoryStream.Create;
  try
    Bytes.LoadFromFile(FileName);
    if Bytes.Size > 0 then
      Response.Write(Bytes.Memory^, Bytes.Size);
  finally
    Bytes.Free;
  end;
  Response.ContentType := Catalog.GetMIMEType(Copy(ExtractFileExt(FileName), 2, MaxInt));
end;

procedure THTTPFileServer.HandleError(E: Exception);
begin
  Response.SetStatus(404);
end;

initialization
  RegisterKindServer(rkResource, TResourceServer);
  RegisterKindServer(rkFile, THTTPFileServer);

end.
