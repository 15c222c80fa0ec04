{ The exports of the run time's library for the environment: SOAP calls,
  file uploads and downloads over the run time's HTTP client, file
  compression, and the HTML of forms and of the start page's body rendered
  as a served application renders them. Texts are zero-terminated; texts the library hands out are
  freed with SysVapp_ReleaseMemory; error texts go into the caller's
  buffers, cut to fit. No exception leaves an export. The TLS method
  arguments are accepted and ignored: the client keeps its own TLS
  settings. }
library SysVapp;

{$mode objfpc}{$H+}

uses
  cthreads, Classes, SysUtils, ctypes, rtapi, rtos, rtinplace;

const
  ErrorMarker = '####';

{ Text into a caller's buffer of Size bytes: at most Size - 1 bytes and a
  terminating zero. }
procedure PutText(Buffer: PChar; Size: Integer; const Text: string);
var
  Count: Integer;
begin
  if (Buffer = nil) or (Size <= 0) then
    Exit;
  Count := Length(Text);
  if Count > Size - 1 then
    Count := Size - 1;
  if Count > 0 then
    Move(Text[1], Buffer^, Count);
  Buffer[Count] := #0;
end;

function Exchange(Post: Boolean; const URL, Headers, Body: string; out Reason, Answer: string): Integer;
var
  Status: cint;
  R, A: PChar;
  RLen, ALen: SizeUInt;
  Code: cint;
begin
  Status := 0;
  R := nil;
  A := nil;
  RLen := 0;
  ALen := 0;
  if Post then
    Code := brv_http_client_post(PChar(URL), Length(URL), PChar(Headers), Length(Headers), PChar(Body),
      Length(Body), 60000, @Status, @R, @RLen, @A, @ALen)
  else
    Code := brv_http_client_get(PChar(URL), Length(URL), PChar(Headers), Length(Headers), 60000, @Status, @R,
      @RLen, @A, @ALen);
  if Code <> BRV_OK then
    raise Exception.Create(LastRuntimeError);
  Reason := TakeText(R, RLen);
  Answer := TakeText(A, ALen);
  Result := Status;
end;

function SysVapp_SendSoapHTTPRequest_(URL, SoapAction, RequestBody: PChar; ResponseText: PPChar;
  ErrorBuffer: PChar; SSLMethod: cint; ResponseLength: pcint): cint; cdecl;
var
  Reason, Answer: string;
  Status: Integer;
  Memory: PChar;
begin
  try
    if ResponseLength <> nil then
      ResponseLength^ := 0;
    Status := Exchange(True, StrPas(URL), 'Content-Type: text/xml; charset=utf-8'#10'SOAPAction: "' +
      StrPas(SoapAction) + '"', StrPas(RequestBody), Reason, Answer);
    Memory := GetMem(Length(Answer) + 1);
    if Answer <> '' then
      Move(Answer[1], Memory^, Length(Answer));
    Memory[Length(Answer)] := #0;
    if ResponseText <> nil then
      ResponseText^ := Memory
    else
      FreeMem(Memory);
    if ResponseLength <> nil then
      ResponseLength^ := Length(Answer) + 1;
    PutText(ErrorBuffer, 4096, Reason);
    Result := Status;
  except
    Result := -1;
  end;
end;

procedure SysVapp_UploadFileViaHttpPost(URL, FileName, ErrorBuffer: PChar; SSLMethod: Byte;
  WorkCode, WorkData, WorkEndCode, WorkEndData, WorkBeginCode, WorkBeginData: Pointer); cdecl;
var
  Bytes: TStringStream;
  Reason, Answer: string;
  Status: Integer;
begin
  try
    Bytes := TStringStream.Create('');
    try
      Bytes.LoadFromFile(StrPas(FileName));
      Status := Exchange(True, StrPas(URL), 'Content-Type: application/octet-stream', Bytes.DataString, Reason,
        Answer);
    finally
      Bytes.Free;
    end;
    if Copy(Answer, 1, Length(ErrorMarker)) = ErrorMarker then
      PutText(ErrorBuffer, 256, Copy(Answer, Length(ErrorMarker) + 1, MaxInt))
    else if Status div 100 <> 2 then
      PutText(ErrorBuffer, 256, IntToStr(Status) + ' ' + Reason)
    else
      PutText(ErrorBuffer, 256, '');
  except
    on E: Exception do
      PutText(ErrorBuffer, 256, E.Message);
  end;
end;

procedure SysVapp_DownloadFileViaHttpGet(URL, FileName, ErrorBuffer: PChar; SSLMethod: Byte); cdecl;
var
  Reason, Answer: string;
  Status: Integer;
  Bytes: TStringStream;
begin
  try
    PutText(ErrorBuffer, 256, '');
    Status := Exchange(False, StrPas(URL), '', '', Reason, Answer);
    if Copy(Answer, 1, Length(ErrorMarker)) = ErrorMarker then
    begin
      PutText(ErrorBuffer, 256, Copy(Answer, Length(ErrorMarker) + 1, MaxInt));
      Exit;
    end;
    if Status div 100 <> 2 then
    begin
      PutText(ErrorBuffer, 256, IntToStr(Status) + ' ' + Reason);
      Exit;
    end;
    Bytes := TStringStream.Create(Answer);
    try
      Bytes.SaveToFile(StrPas(FileName));
    finally
      Bytes.Free;
    end;
  except
    on E: Exception do
      PutText(ErrorBuffer, 256, E.Message);
  end;
end;

function SysVapp_CompressFile(Source, Destination: PChar): cint; cdecl;
var
  Bytes: TStringStream;
  Compressed: RawByteString;
begin
  Result := 0;
  try
    Bytes := TStringStream.Create('');
    try
      Bytes.LoadFromFile(StrPas(Source));
      if (Bytes.DataString = '') or not DeflateData(Bytes.DataString, Compressed) then
        Exit;
    finally
      Bytes.Free;
    end;
    Bytes := TStringStream.Create(Compressed);
    try
      Bytes.SaveToFile(StrPas(Destination));
    finally
      Bytes.Free;
    end;
    Result := 1;
  except
    Result := 0;
  end;
end;

{ A result block: the text and a zero byte; its length counts the zero. }
procedure GiveBlock(const Text: string; Html: PPChar; HtmlLen: pcint);
var
  Block: PChar;
begin
  Block := AllocMem(Length(Text) + 1);
  if Text <> '' then
    Move(Text[1], Block^, Length(Text));
  if Html <> nil then
    Html^ := Block
  else
    FreeMem(Block);
  if HtmlLen <> nil then
    HtmlLen^ := Length(Text) + 1;
end;

{ A failed call leaves no block: the caller's "nothing" value. }
procedure NoBlock(Html: PPChar; HtmlLen: pcint);
begin
  if (Html <> nil) and (Html^ <> nil) then
  begin
    FreeMem(Html^);
    Html^ := nil;
  end;
  if HtmlLen <> nil then
    HtmlLen^ := 0;
end;

function BytesOf(P: PChar; Count: cint): string;
begin
  if (P = nil) or (Count <= 0) then
    Exit('');
  SetString(Result, P, Count);
end;

{ 1 with the form's HTML in Html; 0 when reading or rendering failed, with
  Html nil and HtmlLen 0 (the environment's binding then has no HTML).
  Release the block with SysVapp_ReleaseMemory. }
function SysVapp_GenerateFormHtml(BrowserName: PChar; BrowserVersion: cint; FormText: PChar; FormTextLen: cint;
  ImageBundle: PChar; ImageBundleLen: cint; ThemeName, ThemeData: PChar; Html: PPChar; HtmlLen: pcint): cint; cdecl;
begin
  try
    if Html <> nil then
      Html^ := nil;
    if HtmlLen <> nil then
      HtmlLen^ := 0;
    GiveBlock(GenerateFormHtml(StrPas(BrowserName), BrowserVersion, BytesOf(FormText, FormTextLen),
      BytesOf(ImageBundle, ImageBundleLen), StrPas(ThemeName), StrPas(ThemeData)), Html, HtmlLen);
    Result := 1;
  except
    on E: Exception do
    begin
      Result := 0;
      NoBlock(Html, HtmlLen);
    end;
  end;
end;

{ The start page's body; results as SysVapp_GenerateFormHtml. Background,
  when not nil, is the page background as the catalog's global record
  stores it. }
function SysVapp_GenerateRootPageHtml(BrowserName: PChar; BrowserVersion: cint; ThemeName, ThemeData: PChar;
  Background: Pointer; BackgroundImage: PChar; PageAlignment: cint; Html: PPChar; HtmlLen: pcint): cint; cdecl;
begin
  try
    if Html <> nil then
      Html^ := nil;
    if HtmlLen <> nil then
      HtmlLen^ := 0;
    GiveBlock(GenerateRootPageHtml(StrPas(BrowserName), BrowserVersion, StrPas(ThemeName), StrPas(ThemeData),
      Background, StrPas(BackgroundImage), PageAlignment), Html, HtmlLen);
    Result := 1;
  except
    on E: Exception do
    begin
      Result := 0;
      NoBlock(Html, HtmlLen);
    end;
  end;
end;

procedure SysVapp_ReleaseMemory(P: Pointer; Length: cint); cdecl;
begin
  try
    FreeMem(P);
  except
  end;
end;

exports
  SysVapp_SendSoapHTTPRequest_,
  SysVapp_UploadFileViaHttpPost,
  SysVapp_DownloadFileViaHttpGet,
  SysVapp_CompressFile,
  SysVapp_GenerateFormHtml,
  SysVapp_GenerateRootPageHtml,
  SysVapp_ReleaseMemory;

begin
  { The library's deflate data carries the zlib wrapper. }
  DeflateZlibFormat := True;
end.
