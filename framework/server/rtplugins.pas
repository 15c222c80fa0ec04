{ Settings an administrator changes without a new build: the POST size
  limits per request kind and the plug-in applications that run inside this
  one. Both are filled at start-up from the application settings file; the
  limits are then only read, the plug-in list is read under a shared lock. }
unit rtplugins;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, SyncObjs, dynlibs;

type
  TPostSubmitLimits = class(TObject)
  private
    FLimits: TStringList;
  public
    constructor Create;
    destructor Destroy; override;
    procedure SetLimit(const Cls: string; Limit: Int32);
    { The limit of cls, else of "*"; without either every size passes. A
      size of -1 stands for an absent or unreadable content length. }
    function IsAllowed(const Cls: string; Size: Int64): Boolean;
    function Limit(const Cls: string; out Value: Int32): Boolean;
    { The classes that have a limit ("*" among them), sorted. }
    function Classes: TStringArray;
  end;

  TVappPlugIn = class(TObject)
  private
    FHandle: TLibHandle;
  public
    Name: string;
    VirtualFolder: string;
    Path: string;
    Host: string;
    EntryProc: Pointer;
    PluginConfProc: Pointer;
    ShutdownProc: Pointer;
    procedure Load;
    procedure Unload;
    function Loaded: Boolean;
    destructor Destroy; override;
  end;

  TVappPlugins = class(TObject)
  private
    FLock: TMultiReadExclusiveWriteSynchronizer;
    FItems: TList;
    FHosts: TStringList;
  public
    constructor Create;
    destructor Destroy; override;
    procedure Add(PlugIn: TVappPlugIn);
    procedure GetAll(List: TList);
    function Find(const Host, Path: string): TVappPlugIn;
    function Count: Integer;
  end;

{ True when folder (one leading "/" ignored) starts path (the same),
  ignoring case, and the path ends there or goes on with "/" or "?". }
function IsPathPrefix(const Folder, Path: string): Boolean;

implementation

type
  TStartupProc = procedure; cdecl;
  TShutdownProc = procedure; cdecl;

{ TPostSubmitLimits }

constructor TPostSubmitLimits.Create;
begin
  inherited Create;
  FLimits := TStringList.Create;
  FLimits.CaseSensitive := False;
  FLimits.Sorted := True;
  FLimits.Duplicates := dupIgnore;
  SetLimit('soap', 1048576);
  SetLimit('blob', 1048576);
  SetLimit('upl', 5242880);
  SetLimit('*', 1048576);
end;

destructor TPostSubmitLimits.Destroy;
begin
  FLimits.Free;
  inherited Destroy;
end;

procedure TPostSubmitLimits.SetLimit(const Cls: string; Limit: Int32);
var
  Index: Integer;
begin
  if FLimits.Find(Cls, Index) then
    FLimits.Objects[Index] := TObject(PtrInt(Limit))
  else
    FLimits.AddObject(Cls, TObject(PtrInt(Limit)));
end;

function TPostSubmitLimits.Limit(const Cls: string; out Value: Int32): Boolean;
var
  Index: Integer;
begin
  Result := FLimits.Find(Cls, Index);
  if Result then
    Value := Int32(PtrInt(FLimits.Objects[Index]))
  else
    Value := 0;
end;

function TPostSubmitLimits.Classes: TStringArray;
var
  I: Integer;
begin
  Result := nil;
  SetLength(Result, FLimits.Count);
  for I := 0 to FLimits.Count - 1 do
    Result[I] := FLimits[I];
end;

function TPostSubmitLimits.IsAllowed(const Cls: string; Size: Int64): Boolean;
var
  Value: Int32;
begin
  if not Limit(Cls, Value) and not Limit('*', Value) then
    Exit(True);
  Result := (Value >= 0) and (Size < Value);
end;

{ TVappPlugIn }

procedure TVappPlugIn.Load;
var
  Startup: TStartupProc;
begin
  if Loaded or (Length(Path) > 1023) or not FileExists(Path) then
    Exit;
  FHandle := LoadLibrary(Path);
  if FHandle = NilHandle then
    Exit;
  EntryProc := GetProcedureAddress(FHandle, 'EntryProc');
  PluginConfProc := GetProcedureAddress(FHandle, 'PluginConfProc');
  ShutdownProc := GetProcedureAddress(FHandle, 'ShutdownProc');
  Startup := TStartupProc(GetProcedureAddress(FHandle, 'StartupProc'));
  if Assigned(Startup) then
    Startup();
end;

procedure TVappPlugIn.Unload;
begin
  if not Loaded then
    Exit;
  if ShutdownProc <> nil then
    TShutdownProc(ShutdownProc)();
  UnloadLibrary(FHandle);
  FHandle := NilHandle;
  EntryProc := nil;
  PluginConfProc := nil;
end;

function TVappPlugIn.Loaded: Boolean;
begin
  Result := FHandle <> NilHandle;
end;

destructor TVappPlugIn.Destroy;
begin
  Unload;
  inherited Destroy;
end;

{ TVappPlugins }

constructor TVappPlugins.Create;
begin
  inherited Create;
  FLock := TMultiReadExclusiveWriteSynchronizer.Create;
  FItems := TList.Create;
  FHosts := TStringList.Create;
  FHosts.CaseSensitive := False;
  FHosts.Sorted := True;
  FHosts.Duplicates := dupIgnore;
end;

destructor TVappPlugins.Destroy;
var
  I: Integer;
begin
  for I := 0 to FItems.Count - 1 do
    TVappPlugIn(FItems[I]).Free;
  FItems.Free;
  FHosts.Free;
  FLock.Free;
  inherited Destroy;
end;

procedure TVappPlugins.Add(PlugIn: TVappPlugIn);
begin
  FLock.BeginWrite;
  try
    FItems.Add(PlugIn);
    if PlugIn.Host <> '' then
      FHosts.AddObject(PlugIn.Host, PlugIn);
  finally
    FLock.EndWrite;
  end;
end;

procedure TVappPlugins.GetAll(List: TList);
begin
  FLock.BeginRead;
  try
    List.Clear;
    List.Assign(FItems);
  finally
    FLock.EndRead;
  end;
end;

function TVappPlugins.Count: Integer;
begin
  FLock.BeginRead;
  try
    Result := FItems.Count;
  finally
    FLock.EndRead;
  end;
end;

function IsPathPrefix(const Folder, Path: string): Boolean;
var
  F, P: string;
begin
  F := Folder;
  P := Path;
  if (F <> '') and (F[1] = '/') then
    Delete(F, 1, 1);
  if (P <> '') and (P[1] = '/') then
    Delete(P, 1, 1);
  if (F = '') or (Length(P) < Length(F)) or not SameText(Copy(P, 1, Length(F)), F) then
    Exit(False);
  Result := (Length(P) = Length(F)) or (P[Length(F) + 1] in ['/', '?']);
end;

function TVappPlugins.Find(const Host, Path: string): TVappPlugIn;
var
  Index, I: Integer;
begin
  FLock.BeginRead;
  try
    if (Host <> '') and FHosts.Find(Host, Index) then
      Exit(TVappPlugIn(FHosts.Objects[Index]));
    for I := 0 to FItems.Count - 1 do
      if (TVappPlugIn(FItems[I]).VirtualFolder <> '') and IsPathPrefix(TVappPlugIn(FItems[I]).VirtualFolder, Path) then
        Exit(TVappPlugIn(FItems[I]));
    Result := nil;
  finally
    FLock.EndRead;
  end;
end;

end.
