{ The application log file: one text file per day in the application's log
  folder, every line also sent to the environment. }
unit rtlog;

{$mode objfpc}{$H+}

interface

uses
  SysUtils, rtapi, rtos;

type
  { The process-wide log; request threads write concurrently, the engine's
    lock serialises whole lines. }
  TLogFile = class(TObject)
  private
    FFileName: string;
  public
    procedure WriteLine(const Text: string);
    property FileName: string read FFileName;
  end;

var
  { On at start; the library build that the environment loads switches it
    off so that design-time rendering writes no log. }
  LoggingEnabled: Boolean = True;

function LogFile: TLogFile;
{ Writes a line to the log; with Halt_ the message is fatal: it also goes to
  standard error and the process ends with exit code 1. }
procedure Log(const Text: string; Halt_: Boolean = False);
{ The application's own lines (generated start-up code): Log without the
  fatal switch. }
procedure WriteToVappLog(const Text: string);
{ Deletes "*.log" files of the log folder dated more than 30 days back. }
procedure PurgeOldLogs;
{ The log folder (ending with a path delimiter) and the application name
  that name the files; set by the catalog at start-up. Defaults: a folder
  "Log" beside the program, and the program's base name. }
function LogDirectory: string;
procedure SetLogDirectory(const Folder: string);
function LogApplicationName: string;
procedure SetLogApplicationName(const Name: string);

implementation

var
  TheLogFile: TLogFile;
  TheLogDirectory: string;
  TheApplicationName: string;

procedure WriteToVappLog(const Text: string);
begin
  Log(Text);
end;

function LogDirectory: string;
begin
  if TheLogDirectory = '' then
    Result := ExtractFilePath(ExpandFileName(ParamStr(0))) + 'Log/'
  else
    Result := IncludeTrailingPathDelimiter(TheLogDirectory);
end;

procedure SetLogDirectory(const Folder: string);
begin
  TheLogDirectory := Folder;
end;

function LogApplicationName: string;
begin
  if TheApplicationName = '' then
    Result := ExtractFileBaseName(ParamStr(0))
  else
    Result := TheApplicationName;
end;

procedure SetLogApplicationName(const Name: string);
begin
  TheApplicationName := Name;
end;

function LogFile: TLogFile;
var
  Made: TLogFile;
begin
  if TheLogFile = nil then
  begin
    { Request threads may ask first at the same time: one of them wins. }
    Made := TLogFile.Create;
    if InterlockedCompareExchange(Pointer(TheLogFile), Pointer(Made), nil) <> nil then
      Made.Free;
  end;
  Result := TheLogFile;
end;

procedure TLogFile.WriteLine(const Text: string);
var
  Folder, Name: string;
  P: PChar;
  Len: SizeUInt;
  Code: Integer;
begin
  if not LoggingEnabled then
    Exit;
  Folder := LogDirectory;
  Name := LogApplicationName;
  P := nil;
  Len := 0;
  Code := brv_log_write_line(PChar(Folder), Length(Folder), PChar(Name), Length(Name), PChar(Text),
    Length(Text), 1, @P, @Len);
  if Code <> BRV_OK then
    RaiseRuntimeError(Code);
  FFileName := TakeText(P, Len);
end;

procedure Log(const Text: string; Halt_: Boolean);
begin
  LogFile.WriteLine(Text);
  if Halt_ then
  begin
    WriteLn(StdErr, Text);
    Halt(1);
  end;
end;

procedure PurgeOldLogs;
var
  Search: TSearchRec;
  Folder: string;
  Limit: TDateTime;
begin
  Folder := LogDirectory;
  Limit := Now - 30;
  if FindFirst(Folder + '*.log', faAnyFile, Search) = 0 then
    try
      repeat
        if (Search.Attr and faDirectory) = 0 then
          if FileDateTime(Folder + Search.Name) < Limit then
            DeleteFile(Folder + Search.Name);
      until FindNext(Search) <> 0;
    finally
      FindClose(Search);
    end;
end;

finalization
  FreeAndNil(TheLogFile);

end.
