{ The extension entry points an application's main program exports for an
  outside web server that loads it as an extension. This platform has no
  such server: the application's program is its own web server (TVapp.Run
  starts the run time's HTTP host), so no host ever passes a control block
  and a request that reaches EntryProc is declined. The version record,
  the directory block and the shut-down are answered as such a host
  expects. }
unit rtisapi;

{$mode objfpc}{$H+}

interface

{ Declines: no control block this platform's hosts understand. }
function EntryProc(ECB: Pointer): LongInt; cdecl;
function HttpExtensionProc(ECB: Pointer): LongInt; cdecl;
{ Version 0 and the description "SysVapp". }
function GetExtensionVersion(Ver: Pointer): LongBool; cdecl;
{ Ends the application; true. }
function TerminateExtension(Flags: LongInt): LongBool; cdecl;
{ The application's directory block, at most PluginConfCapacity - 1
  characters and a closing zero: the host gives no buffer size. }
procedure PluginConfProc(Buffer: PChar); cdecl;

const
  PluginConfCapacity = 1024;
  { The error status of the extension interface. }
  ExtensionStatusError = 4;

implementation

uses
  Classes, SysUtils, rtcatalog, rtconf, rtvapp;

type
  { The version record: the version, then a 256-character description. }
  TExtensionVersion = packed record
    Version: LongWord;
    Description: array[0..255] of Char;
  end;
  PExtensionVersion = ^TExtensionVersion;

function EntryProc(ECB: Pointer): LongInt; cdecl;
begin
  Result := ExtensionStatusError;
end;

function HttpExtensionProc(ECB: Pointer): LongInt; cdecl;
begin
  Result := EntryProc(ECB);
end;

function GetExtensionVersion(Ver: Pointer): LongBool; cdecl;
const
  Description = 'SysVapp';
begin
  Result := False;
  if Ver = nil then
    Exit;
  try
    PExtensionVersion(Ver)^.Version := 0;
    FillChar(PExtensionVersion(Ver)^.Description, SizeOf(PExtensionVersion(Ver)^.Description), 0);
    Move(Description[1], PExtensionVersion(Ver)^.Description[0], Length(Description));
    Result := True;
  except
    Result := False;
  end;
end;

function TerminateExtension(Flags: LongInt): LongBool; cdecl;
begin
  Vapp.OnTerminate;
  Result := True;
end;

procedure PluginConfProc(Buffer: PChar); cdecl;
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
