{ The entry points that a plug-in host calls, exported by every application
  program that is not a web-server module: EntryProc (HttpExtensionProc
  under the ISAPI name) answers one request given as the host's control
  block through a TControlBlockBinding and the application object's
  HandleRequest; GetExtensionVersion, TerminateExtension and PluginConfProc
  complete the set. The control block is the environment's application
  host's (debug/VappHostApi.h), laid out as its C declaration. A
  stand-alone program exports them too and serves through its own HTTP host
  (TVapp.Run); no host calls them then. }
unit rtisapi;

{$mode objfpc}{$H+}
{$packrecords C}

interface

uses
  Classes, SysUtils, rthttp, rtvapp;

const
  { The control block's server-support request that sends the status line
    (its buffer) and the header lines (its data type). }
  ControlBlockSendResponseHeader = 3;
  { The room PluginConfProc assumes in the host's buffer. }
  PluginConfCapacity = 1024;

type
  TGetServerVariableCall = function(ConnID: Pointer; Name: PAnsiChar; Buffer: Pointer; Size: PQWord): LongInt; cdecl;
  TWriteClientCall = function(ConnID: Pointer; Buffer: Pointer; Bytes: PQWord; Reserved: LongWord): LongInt; cdecl;
  TReadClientCall = function(ConnID: Pointer; Buffer: Pointer; Size: PQWord): LongInt; cdecl;
  TServerSupportCall = function(ConnID: Pointer; Request: LongWord; Buffer: Pointer; Size: PQWord;
    DataType: Pointer): LongInt; cdecl;

  { One request as the host hands it over; owned by the host. }
  TControlBlock = record
    cbSize: LongWord;
    dwVersion: LongWord;
    ConnID: Pointer;
    dwHttpStatusCode: LongWord;
    lpszLogData: array[0..79] of AnsiChar;
    lpszMethod: PAnsiChar;
    lpszQueryString: PAnsiChar;
    lpszPathInfo: PAnsiChar;
    lpszPathTranslated: PAnsiChar;
    cbTotalBytes: QWord;
    cbAvailable: QWord;
    lpbData: PByte;
    lpszContentType: PAnsiChar;
    GetServerVariable: TGetServerVariableCall;
    WriteClient: TWriteClientCall;
    ReadClient: TReadClientCall;
    ServerSupportFunction: TServerSupportCall;
  end;
  PControlBlock = ^TControlBlock;

  { The extension's version record: its version and description. }
  TExtensionVersion = record
    dwExtensionVersion: LongWord;
    lpszExtensionDesc: array[0..255] of AnsiChar;
  end;
  PExtensionVersion = ^TExtensionVersion;

  { A request of a plug-in host, read and answered through its control
    block. Lives for one call of EntryProc. }
  TControlBlockBinding = class(THostBinding)
  private
    FBlock: PControlBlock;
  public
    constructor Create(ABlock: PControlBlock);
    function GetServerVariable(const Name: string): string; override;
    function GetMethod: string; override;
    function GetURL: string; override;
    function GetQueryString: string; override;
    function GetPathInfo: string; override;
    procedure SetStatus(Code: Integer); override;
    procedure SendHeaders(Headers: TStrings); override;
    procedure WriteClient(Data: Pointer; Count: Int64); override;
    function GetContent: Pointer; override;
    function GetContentLength: Int64; override;
    function ReadClient(Buffer: Pointer; Count: SizeInt): SizeInt; override;
    procedure SetLogData(const Text: string); override;
    function GetLogData: string; override;
  end;

function EntryProc(Block: PControlBlock): LongWord; cdecl;
function HttpExtensionProc(Block: PControlBlock): LongWord; cdecl;
function GetExtensionVersion(Version: PExtensionVersion): LongBool; cdecl;
function TerminateExtension(Flags: LongWord): LongBool; cdecl;
procedure PluginConfProc(Buffer: PAnsiChar); cdecl;

implementation

uses
  rtcatalog, rtconf;

const
  ServerVariableSize = 4096;

constructor TControlBlockBinding.Create(ABlock: PControlBlock);
begin
  inherited Create;
  FBlock := ABlock;
end;

function TControlBlockBinding.GetServerVariable(const Name: string): string;
var
  Buffer: array[0..ServerVariableSize - 1] of AnsiChar;
  Size: QWord;
begin
  Result := '';
  if not Assigned(FBlock^.GetServerVariable) then
    Exit;
  Size := SizeOf(Buffer);
  if FBlock^.GetServerVariable(FBlock^.ConnID, PAnsiChar(Name), @Buffer[0], @Size) = 0 then
    Exit;
  if Size > SizeOf(Buffer) then
    Size := SizeOf(Buffer);
  SetString(Result, PAnsiChar(@Buffer[0]), Size);
  { A length that counts the closing zero drops it. }
  if (Result <> '') and (Result[Length(Result)] = #0) then
    SetLength(Result, Length(Result) - 1);
end;

function TControlBlockBinding.GetMethod: string;
begin
  Result := StrPas(FBlock^.lpszMethod);
end;

function TControlBlockBinding.GetURL: string;
begin
  Result := GetServerVariable('URL');
  if Result = '' then
    Result := GetPathInfo;
end;

function TControlBlockBinding.GetQueryString: string;
begin
  Result := StrPas(FBlock^.lpszQueryString);
end;

function TControlBlockBinding.GetPathInfo: string;
begin
  Result := StrPas(FBlock^.lpszPathInfo);
end;

procedure TControlBlockBinding.SetStatus(Code: Integer);
begin
  inherited SetStatus(Code);
  FBlock^.dwHttpStatusCode := LongWord(Code);
end;

procedure TControlBlockBinding.SendHeaders(Headers: TStrings);
var
  Text, Line, StatusLine: string;
  I: Integer;
begin
  Text := '';
  for I := 0 to Headers.Count - 1 do
  begin
    Line := Headers[I];
    if Line <> '' then
      Text := Text + Line + #13#10;
  end;
  StatusLine := GetStatusLine('');
  if Assigned(FBlock^.ServerSupportFunction) then
    FBlock^.ServerSupportFunction(FBlock^.ConnID, ControlBlockSendResponseHeader, PAnsiChar(StatusLine), nil,
      PAnsiChar(Text));
end;

procedure TControlBlockBinding.WriteClient(Data: Pointer; Count: Int64);
var
  Bytes: QWord;
begin
  if (Count <= 0) or not Assigned(FBlock^.WriteClient) then
    Exit;
  Bytes := QWord(Count);
  FBlock^.WriteClient(FBlock^.ConnID, Data, @Bytes, 0);
end;

function TControlBlockBinding.GetContent: Pointer;
begin
  Result := FBlock^.lpbData;
end;

function TControlBlockBinding.GetContentLength: Int64;
begin
  Result := Int64(FBlock^.cbAvailable);
end;

function TControlBlockBinding.ReadClient(Buffer: Pointer; Count: SizeInt): SizeInt;
var
  Size: QWord;
begin
  Result := 0;
  if (Count <= 0) or not Assigned(FBlock^.ReadClient) then
    Exit;
  Size := QWord(Count);
  if FBlock^.ReadClient(FBlock^.ConnID, Buffer, @Size) = 0 then
    Exit;
  if Size > QWord(Count) then
    Size := QWord(Count);
  Result := SizeInt(Size);
end;

procedure TControlBlockBinding.SetLogData(const Text: string);
var
  Count: Integer;
begin
  Count := Length(Text);
  if Count > High(FBlock^.lpszLogData) then
    Count := High(FBlock^.lpszLogData);
  if Count > 0 then
    Move(Text[1], FBlock^.lpszLogData[0], Count);
  FBlock^.lpszLogData[Count] := #0;
end;

function TControlBlockBinding.GetLogData: string;
begin
  Result := StrPas(PAnsiChar(@FBlock^.lpszLogData[0]));
end;

function EntryProc(Block: PControlBlock): LongWord; cdecl;
var
  Binding: TControlBlockBinding;
begin
  Result := 0;
  if Block = nil then
    Exit;
  try
    Binding := TControlBlockBinding.Create(Block);
    try
      Result := LongWord(Binding.GetResultCode(Vapp.HandleRequest(Binding)));
    finally
      Binding.Free;
    end;
  except
    Result := 0;
  end;
end;

function HttpExtensionProc(Block: PControlBlock): LongWord; cdecl;
begin
  Result := EntryProc(Block);
end;

function GetExtensionVersion(Version: PExtensionVersion): LongBool; cdecl;
const
  Description = 'SysVapp';
begin
  Result := False;
  if Version = nil then
    Exit;
  Version^.dwExtensionVersion := 0;
  FillChar(Version^.lpszExtensionDesc, SizeOf(Version^.lpszExtensionDesc), 0);
  Move(Description[1], Version^.lpszExtensionDesc[0], Length(Description));
  Result := True;
end;

function TerminateExtension(Flags: LongWord): LongBool; cdecl;
begin
  Vapp.OnTerminate;
  Result := True;
end;

{ The application's web-server directory block. The host gives no buffer
  size: at most PluginConfCapacity - 1 characters and a closing zero are
  written; an exception leaves what was written. }
procedure PluginConfProc(Buffer: PAnsiChar); cdecl;
var
  Entries, Lines: TStringList;
  Text: string;
begin
  if Buffer = nil then
    Exit;
  Buffer^ := #0;
  Entries := TStringList.Create;
  Lines := TStringList.Create;
  try
    try
      AddDirectoryBlock(Entries, Catalog.GetRootDirectory, CatalogApplicationName);
      FormatEntries(Entries, Lines);
      Text := Lines.Text;
      if Length(Text) > PluginConfCapacity - 1 then
        SetLength(Text, PluginConfCapacity - 1);
      if Text <> '' then
        Move(Text[1], Buffer^, Length(Text));
      Buffer[Length(Text)] := #0;
    except
      { The buffer holds what was written. }
    end;
  finally
    Lines.Free;
    Entries.Free;
  end;
end;

end.
