{ The run time's operating-system layer: fixed process format settings,
  forgiving number and date conversions, files, folders, processes,
  character sets, the deflate coder and the integer-constant maps of the
  control reader. Engines live behind the C interface (rtapi). }
unit rtos;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, SyncObjs, TypInfo, ctypes, rtapi;

const
  { 0 Windows, 1 this platform. }
  Platform = 1;
  NilInteger = Low(Int32);

type
  EInOutError = SysUtils.EInOutError;

  { A performance timer (not a window timer). Counts ticks of the
    monotonic clock in nanoseconds. One thread at a time. }
  TTimer = class(TObject)
  private
    FName: string;
    FStartCount: Integer;
    FNesting: Integer;
    FRunning: Boolean;
    FStartTicks: Int64;
    FTotalTicks: Int64;
  public
    constructor Create(const AName: string);
    procedure Start;
    procedure Stop;
    procedure Reset;
    function ElapsedText: string;
    property Name: string read FName;
    property StartCount: Integer read FStartCount;
    property Nesting: Integer read FNesting;
    property Running: Boolean read FRunning;
    property TotalTicks: Int64 read FTotalTicks;
  end;

  TIdentToIntFunction = function(const Ident: string; out Value: Longint): Boolean;
  TIntConst = class(TObject)
  public
    IntegerType: PTypeInfo;
    IdentToInt: TIdentToIntFunction;
  end;

{ Texts and numbers. }
function StartsText(const Text, Prefix: string): Boolean;
function EndsText(const Text, Suffix: string): Boolean;
function TextAt(const Text, Sub: string; Position: Integer): Boolean;
function SameUpperText(const A, B: string): Boolean;
function PosFrom(const Sub, Text: string; Offset: Integer): Integer;
function SplitAt(var Text: string; C: Char): string;
function SplitAtEither(var Text: string; C1, C2: Char): string;
function SafeIdentifier(const Text: string): string;
function NextPowerOfTwo(N: SizeUInt): SizeUInt;
function StrToIntSafe(const Text: string): Integer;
function StrToInt64Safe(const Text: string): Int64;
function StrToFloatSafe(const Text: string): Double;
{ The shortest decimal text that reads back as the value ("." separator). }
function FloatToText(Value: Double; Single: Boolean = False): string;
function BoolToStr(Value: Boolean): string;

{ Dates and times; Offset in minutes is subtracted before formatting and
  added after parsing. }
function NowUTC: TDateTime;
function FormatDateTime(const Pattern: string; Value: TDateTime): string; overload;
function FormatDateTime(const Pattern: string; Offset: Integer; Value: TDateTime): string; overload;
function DateTimeToStr(Offset: Integer; Value: TDateTime): string;
function TimeToStr(Offset: Integer; Value: TDateTime): string;
function DateToStr(Value: TDateTime): string;
function StrToTimeOffset(const Text: string; Offset: Integer): TDateTime;
{ An HTTP date in any of its three forms, else a date in the process's
  format, moved by Offset minutes; 0 when unreadable. }
function StrToDateTimeOffset(const Text: string; Offset: Integer): TDateTime;
function ParseHTTPDate(const Text: string): TDateTime;
function MonthFromName(const Text: string): Integer;
{ Date and time of a date part and a time of day, also before 1899-12-30. }
function ComposeDateTime(ADate, ATime: TDateTime): TDateTime;

{ Files and folders. Stored paths may use "\" or "/". }
function ExtractFileBaseName(const Path: string): string;
function IsRelativePath(const Path: string): Boolean;
function ExpandPath(const BaseFolder, Path: string): string;
procedure ForceDirectories(const Path: string);
function FileDateTime(const FileName: string): TDateTime;

{ Processes and the environment. }
function CurrentProcessId: Integer;
function ParentProcessId: Integer;
function ServiceSwitch: Integer;
{ Starts Program with Arguments (no shell). NoWait: returns the process id
  (wait with WaitForOne); else waits for the end and returns 0. -1 when the
  start fails. }
function RunProgram(const Program_: string; const Arguments: array of string; NoWait: Boolean): Integer;
{ Waits for a process of RunProgram; True when it ended. }
function WaitForOne(Pid: Integer; Milliseconds: Integer): Boolean;
procedure IdleHook;

{ Character sets. }
function CharsetToCodePage(const Name: string): Integer;
function ConvertCharset(const Text, FromCharset, ToCharset: string): string;
function UTF8ToCharset(const Text, Charset: string): string;
function CharsetToUTF8(const Text, Charset: string): string;
function DatabaseCharsetName(const WebCharset: string): string;
{ Text in a charset to UTF-16 and back. UTF-8 that is not valid gives
  nothing when Strict, else is widened byte by byte. }
function TextToWide(const Text, Charset: string; Strict: Boolean): UnicodeString;
function WideToText(const Wide: UnicodeString; const Charset: string): string;

{ A read-only view of a whole file; CloseFileView releases what is there. }
type
  TFileView = record
    Handle: cint;
    View: Pointer;
    Size: SizeUInt;
  end;
function OpenFileView(const FileName: string; out FileView: TFileView): Boolean;
procedure CloseFileView(var FileView: TFileView);
function TerminateProcess(Pid, ExitCode: Integer): Boolean;

{ The deflate coder: raw deflate data from process start; the zlib format
  (header and Adler-32 trailer) once switched. }
var
  DeflateZlibFormat: Boolean = False;

{ Compresses Data at the default level in the coder's current form; False
  when it fails. }
function DeflateData(const Data: RawByteString; out Compressed: RawByteString): Boolean;

{ Integer-constant maps of property types, used by the control reader. }
procedure RegisterIntegerConsts(IntegerType: PTypeInfo; IdentToInt: TIdentToIntFunction);
function IdentToIntByType(IntegerType: PTypeInfo; const Ident: string; out Value: Longint): Boolean;
procedure SetPropertyFromText(Instance: TObject; const PropName, Text: string);

{ Raises the last failure of the C interface as an exception. }
procedure RaiseRuntimeError(Code: Integer);

implementation

uses
  BaseUnix, Unix, Linux;

var
  IntConsts: TThreadList;

procedure RaiseRuntimeError(Code: Integer);
var
  E: EInOutError;
begin
  if Code = BRV_IO_ERROR then
  begin
    E := EInOutError.Create(LastRuntimeError);
    E.ErrorCode := brv_last_io_code;
    raise E;
  end;
  raise Exception.Create(LastRuntimeError);
end;

{ TTimer }

function MonotonicNanoseconds: Int64;
var
  T: TTimeSpec;
begin
  clock_gettime(CLOCK_MONOTONIC, @T);
  Result := Int64(T.tv_sec) * 1000000000 + T.tv_nsec;
end;

constructor TTimer.Create(const AName: string);
begin
  inherited Create;
  FName := AName;
end;

procedure TTimer.Start;
begin
  if not FRunning then
  begin
    FRunning := True;
    FStartTicks := MonotonicNanoseconds;
  end;
  Inc(FNesting);
  Inc(FStartCount);
end;

procedure TTimer.Stop;
var
  Now_: Int64;
begin
  Dec(FNesting);
  if FNesting = 0 then
  begin
    FRunning := False;
    Now_ := MonotonicNanoseconds;
    if Now_ > FStartTicks then
      Inc(FTotalTicks, Now_ - FStartTicks);
  end;
end;

procedure TTimer.Reset;
begin
  FStartCount := 0;
  FNesting := 0;
  FRunning := False;
  FStartTicks := 0;
  FTotalTicks := 0;
end;

function TTimer.ElapsedText: string;
begin
  Result := FloatToStrF(FTotalTicks / 1e9, ffGeneral, 3, 0);
end;

{ Texts and numbers }

function StartsText(const Text, Prefix: string): Boolean;
begin
  Result := (Length(Text) >= Length(Prefix)) and SameText(Copy(Text, 1, Length(Prefix)), Prefix);
end;

function EndsText(const Text, Suffix: string): Boolean;
begin
  Result := (Length(Text) >= Length(Suffix)) and
    SameText(Copy(Text, Length(Text) - Length(Suffix) + 1, Length(Suffix)), Suffix);
end;

function TextAt(const Text, Sub: string; Position: Integer): Boolean;
begin
  Result := (Position >= 1) and (Length(Text) - Position + 1 >= Length(Sub)) and
    SameText(Copy(Text, Position, Length(Sub)), Sub);
end;

function SameUpperText(const A, B: string): Boolean;
begin
  Result := (Length(A) = Length(B)) and (UpperCase(A) = UpperCase(B));
end;

function PosFrom(const Sub, Text: string; Offset: Integer): Integer;
begin
  if Offset < 0 then
    Offset := 0;
  Result := Pos(Sub, Copy(Text, Offset + 1, MaxInt));
  if Result > 0 then
    Inc(Result, Offset);
end;

function SplitAt(var Text: string; C: Char): string;
var
  P: Integer;
begin
  P := Pos(C, Text);
  if P = 0 then
  begin
    Result := Text;
    Text := '';
  end
  else
  begin
    Result := Copy(Text, 1, P - 1);
    Delete(Text, 1, P);
  end;
end;

function SplitAtEither(var Text: string; C1, C2: Char): string;
var
  I: Integer;
begin
  for I := 1 to Length(Text) do
    if (Text[I] = C1) or (Text[I] = C2) then
    begin
      Result := Copy(Text, 1, I - 1);
      Delete(Text, 1, I);
      Exit;
    end;
  Result := Text;
  Text := '';
end;

function SafeIdentifier(const Text: string): string;
var
  I: Integer;
begin
  Result := Text;
  for I := 1 to Length(Result) do
    if Result[I] in [' ', '$', '.', '~'] then
      Result[I] := '_';
end;

function NextPowerOfTwo(N: SizeUInt): SizeUInt;
begin
  Result := 1;
  while Result < N do
    Result := Result shl 1;
end;

function StrToIntSafe(const Text: string): Integer;
begin
  Result := brv_str_to_int_safe(PChar(Text), Length(Text));
end;

function StrToInt64Safe(const Text: string): Int64;
begin
  Result := brv_str_to_int64_safe(PChar(Text), Length(Text));
end;

function StrToFloatSafe(const Text: string): Double;
begin
  Result := brv_str_to_float_safe(PChar(Text), Length(Text));
end;

function FloatToText(Value: Double; Single: Boolean): string;
var
  Buffer: array[0..63] of Char;
  N: cint;
begin
  N := brv_float_to_text(Value, Ord(Single), @Buffer[0], SizeOf(Buffer));
  if N < 0 then
    RaiseRuntimeError(N);
  SetString(Result, PChar(@Buffer[0]), N);
end;

function BoolToStr(Value: Boolean): string;
begin
  if Value then
    Result := 'True'
  else
    Result := 'False';
end;

{ Dates and times }

function NowUTC: TDateTime;
begin
  Result := brv_now_utc;
end;

function ComposeDateTime(ADate, ATime: TDateTime): TDateTime;
begin
  if ADate < 0 then
    Result := ADate - Abs(Frac(ATime))
  else
    Result := ADate + Abs(Frac(ATime));
end;

function FormatDateTime(const Pattern: string; Value: TDateTime): string;
begin
  Result := SysUtils.FormatDateTime(Pattern, Value, DefaultFormatSettings);
end;

function FormatDateTime(const Pattern: string; Offset: Integer; Value: TDateTime): string;
begin
  Result := SysUtils.FormatDateTime(Pattern, Value - Offset / 1440, DefaultFormatSettings);
end;

function DateTimeToStr(Offset: Integer; Value: TDateTime): string;
var
  V: TDateTime;
begin
  V := Value - Offset / 1440;
  if Frac(V) = 0 then
    Result := SysUtils.FormatDateTime(DefaultFormatSettings.ShortDateFormat, V)
  else
    Result := SysUtils.FormatDateTime(DefaultFormatSettings.ShortDateFormat + ' ' +
      DefaultFormatSettings.LongTimeFormat, V);
end;

function TimeToStr(Offset: Integer; Value: TDateTime): string;
begin
  Result := SysUtils.FormatDateTime(DefaultFormatSettings.LongTimeFormat, Value - Offset / 1440);
end;

function DateToStr(Value: TDateTime): string;
begin
  Result := SysUtils.FormatDateTime(DefaultFormatSettings.ShortDateFormat, Value);
end;

function StrToTimeOffset(const Text: string; Offset: Integer): TDateTime;
begin
  if not TryStrToTime(Text, Result) then
    Result := 0;
  Result := Result + Offset / 1440;
end;

function StrToDateTimeOffset(const Text: string; Offset: Integer): TDateTime;
begin
  { The three HTTP date forms first (the asctime form has neither "GMT"
    nor a comma), then the process's own date format. }
  Result := ParseHTTPDate(Text);
  if (Result = 0) and not TryStrToDateTime(Text, Result) then
    Result := 0;
  Result := Result + Offset / 1440;
end;

function ParseHTTPDate(const Text: string): TDateTime;
begin
  Result := brv_parse_http_date(PChar(Text), Length(Text));
end;

function MonthFromName(const Text: string): Integer;
begin
  Result := brv_month_from_name(PChar(Text), Length(Text));
end;

{ Files and folders }

function Slashed(const Path: string): string;
begin
  Result := StringReplace(Path, '\', '/', [rfReplaceAll]);
end;

function ExtractFileBaseName(const Path: string): string;
var
  P: Integer;
begin
  Result := ExtractFileName(Slashed(Path));
  P := LastDelimiter('.', Result);
  if P > 0 then
    Result := Copy(Result, 1, P - 1);
end;

function IsRelativePath(const Path: string): Boolean;
var
  P: string;
begin
  P := Slashed(Path);
  Result := (Pos(':', P) = 0) and not ((P <> '') and (P[1] = '/'));
end;

function ExpandPath(const BaseFolder, Path: string): string;
var
  Base, Rest: string;
begin
  Base := ExcludeTrailingPathDelimiter(Slashed(BaseFolder));
  Rest := Slashed(Path);
  if Rest = '' then
    Exit(BaseFolder);
  if not IsRelativePath(Rest) then
    Exit(Rest);
  if Copy(Rest, 1, 2) = './' then
    Delete(Rest, 1, 2);
  while Copy(Rest, 1, 3) = '../' do
  begin
    Delete(Rest, 1, 3);
    Base := ExtractFileDir(Base);
  end;
  if (Base <> '') and (Base[Length(Base)] = '/') then
    Result := Base + Rest
  else
    Result := Base + '/' + Rest;
end;

procedure ForceDirectories(const Path: string);
var
  Code: cint;
  E: EInOutError;
begin
  if Path = '' then
  begin
    E := EInOutError.Create('Cannot create empty directory');
    E.ErrorCode := 3;
    raise E;
  end;
  Code := brv_force_directories(PChar(Path), Length(Path));
  if Code <> BRV_OK then
    RaiseRuntimeError(Code);
end;

function FileDateTime(const FileName: string): TDateTime;
begin
  Result := brv_file_date_time(PChar(FileName), Length(FileName));
end;

{ Processes }

function CurrentProcessId: Integer;
begin
  Result := fpGetPid;
end;

function ParentProcessId: Integer;
begin
  Result := brv_parent_process_id;
end;

function ServiceSwitch: Integer;
var
  I: Integer;
begin
  for I := 1 to ParamCount do
  begin
    if SameText(ParamStr(I), '-Z') then
      Exit(1);
    if SameText(ParamStr(I), '-x') then
      Exit(4);
    if SameText(ParamStr(I), '--ntservice') then
      Exit(2);
  end;
  Result := 0;
end;

function RunProgram(const Program_: string; const Arguments: array of string; NoWait: Boolean): Integer;
var
  Args: array of PChar;
  I: Integer;
  Pid, ExitCode: cint;
begin
  SetLength(Args, Length(Arguments) + 1);
  Args[0] := PChar(Program_);
  for I := 0 to High(Arguments) do
    Args[I + 1] := PChar(Arguments[I]);
  Pid := 0;
  ExitCode := 0;
  if brv_run_program(PChar(Program_), @Args[0], Length(Args), Ord(NoWait), @Pid, @ExitCode) <> BRV_OK then
    Exit(-1);
  if NoWait then
    Result := Pid
  else
    Result := 0;
end;

function WaitForOne(Pid: Integer; Milliseconds: Integer): Boolean;
var
  ExitCode: cint;
begin
  Result := brv_wait_process(Pid, Milliseconds, @ExitCode) = 1;
end;

procedure IdleHook;
begin
end;

{ Character sets }

function CharsetToCodePage(const Name: string): Integer;
begin
  Result := brv_charset_to_codepage(PChar(Name), Length(Name));
end;

function ConvertCharset(const Text, FromCharset, ToCharset: string): string;
var
  P: PChar;
  Len: SizeUInt;
begin
  if (Text = '') or SameText(FromCharset, ToCharset) then
    Exit(Text);
  if brv_convert_charset(PChar(Text), Length(Text), PChar(FromCharset), Length(FromCharset),
    PChar(ToCharset), Length(ToCharset), 0, @P, @Len) <> BRV_OK then
    Exit(Text);
  Result := TakeText(P, Len);
end;

function UTF8ToCharset(const Text, Charset: string): string;
begin
  Result := ConvertCharset(Text, 'utf-8', Charset);
end;

function CharsetToUTF8(const Text, Charset: string): string;
begin
  Result := ConvertCharset(Text, Charset, 'utf-8');
end;

function DatabaseCharsetName(const WebCharset: string): string;
begin
  if SameText(WebCharset, 'utf-8') then
    Result := 'UTF8'
  else if SameText(WebCharset, 'iso-8859-1') then
    Result := 'ISO8859_1'
  else if SameText(WebCharset, 'windows-1251') then
    Result := 'WIN1251'
  else if SameText(WebCharset, 'windows-1252') then
    Result := 'WIN1252'
  else
    Result := '';
end;

function TextToWide(const Text, Charset: string; Strict: Boolean): UnicodeString;
var
  P: PChar;
  Len: SizeUInt;
begin
  if Text = '' then
    Exit('');
  { The target named by its number, so that a UTF-8 source is checked too. }
  if brv_convert_charset(PChar(Text), Length(Text), PChar(Charset), Length(Charset), '65001', 5, Ord(Strict),
    @P, @Len) <> BRV_OK then
    Exit('');
  Result := UTF8Decode(TakeText(P, Len));
end;

function WideToText(const Wide: UnicodeString; const Charset: string): string;
begin
  Result := UTF8ToCharset(UTF8Encode(Wide), Charset);
end;

function OpenFileView(const FileName: string; out FileView: TFileView): Boolean;
var
  Info: Stat;
begin
  FileView.Handle := fpOpen(PChar(FileName), O_RDONLY);
  FileView.View := nil;
  FileView.Size := 0;
  if FileView.Handle < 0 then
    Exit(False);
  if (fpFStat(FileView.Handle, Info) <> 0) then
  begin
    CloseFileView(FileView);
    Exit(False);
  end;
  FileView.Size := Info.st_size;
  if FileView.Size > 0 then
  begin
    FileView.View := fpMMap(nil, FileView.Size, PROT_READ, MAP_PRIVATE, FileView.Handle, 0);
    if FileView.View = MAP_FAILED then
    begin
      FileView.View := nil;
      CloseFileView(FileView);
      Exit(False);
    end;
  end;
  Result := True;
end;

procedure CloseFileView(var FileView: TFileView);
begin
  if FileView.View <> nil then
    fpMUnMap(FileView.View, FileView.Size);
  if FileView.Handle >= 0 then
    fpClose(FileView.Handle);
  FileView.View := nil;
  FileView.Handle := -1;
  FileView.Size := 0;
end;

function TerminateProcess(Pid, ExitCode: Integer): Boolean;
begin
  Result := fpKill(Pid, SIGTERM) = 0;
end;

function DeflateData(const Data: RawByteString; out Compressed: RawByteString): Boolean;
var
  P: PChar;
  Len: SizeUInt;
begin
  Compressed := '';
  if Data = '' then
    Exit(False);
  Result := brv_deflate(PChar(Data), Length(Data), -1, Ord(DeflateZlibFormat), @P, @Len) = BRV_OK;
  if Result then
    Compressed := TakeText(P, Len);
end;

{ Integer constants }

procedure RegisterIntegerConsts(IntegerType: PTypeInfo; IdentToInt: TIdentToIntFunction);
var
  C: TIntConst;
begin
  C := TIntConst.Create;
  C.IntegerType := IntegerType;
  C.IdentToInt := IdentToInt;
  IntConsts.Add(C);
end;

function IdentToIntByType(IntegerType: PTypeInfo; const Ident: string; out Value: Longint): Boolean;
var
  L: TList;
  I: Integer;
  C: TIntConst;
begin
  Result := False;
  Value := 0;
  L := IntConsts.LockList;
  try
    for I := 0 to L.Count - 1 do
    begin
      C := TIntConst(L[I]);
      if (C.IntegerType = IntegerType) and C.IdentToInt(Ident, Value) then
        Exit(True);
    end;
  finally
    IntConsts.UnlockList;
  end;
end;

procedure SetPropertyFromText(Instance: TObject; const PropName, Text: string);
var
  Info: PPropInfo;
  Value: Longint;
begin
  Info := GetPropInfo(Instance, PropName);
  if Info = nil then
    raise EPropertyError.CreateFmt('Unknown property: "%s"', [PropName]);
  case Info^.PropType^.Kind of
    tkInteger:
      if IsValidIdent(Text) and IdentToIntByType(Info^.PropType, Text, Value) then
        SetOrdProp(Instance, Info, Value)
      else
        SetOrdProp(Instance, Info, StrToIntSafe(Text));
    tkEnumeration, tkBool:
      if IdentToIntByType(Info^.PropType, Text, Value) then
        SetOrdProp(Instance, Info, Value)
      else if TryStrToInt(Text, Value) then
        SetOrdProp(Instance, Info, Value)
      else
        SetEnumProp(Instance, Info, Text);
  else
    SetPropValue(Instance, PropName, Text);
  end;
end;

procedure FreeIntConsts;
var
  L: TList;
  I: Integer;
begin
  L := IntConsts.LockList;
  try
    for I := 0 to L.Count - 1 do
      TObject(L[I]).Free;
    L.Clear;
  finally
    IntConsts.UnlockList;
  end;
  FreeAndNil(IntConsts);
end;

{ The process format settings, whatever the machine's regional settings. }
procedure FixFormatSettings;
const
  ShortMonths: array[1..12] of string = ('Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct',
    'Nov', 'Dec');
  LongMonths: array[1..12] of string = ('January', 'February', 'March', 'April', 'May', 'June', 'July',
    'August', 'September', 'October', 'November', 'December');
  ShortDays: array[1..7] of string = ('Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat');
  LongDays: array[1..7] of string = ('Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday',
    'Saturday');
var
  I: Integer;
begin
  with DefaultFormatSettings do
  begin
    CurrencyString := '$';
    CurrencyFormat := 0;
    NegCurrFormat := 0;
    ThousandSeparator := ',';
    DecimalSeparator := '.';
    CurrencyDecimals := 0;
    DateSeparator := '/';
    ShortDateFormat := 'dd/mm/yyyy';
    LongDateFormat := 'ddd, dd mmm yyyy';
    TimeSeparator := ':';
    TimeAMString := 'AM';
    TimePMString := 'PM';
    ShortTimeFormat := 'hh:nn';
    LongTimeFormat := 'hh:nn:ss AMPM';
    for I := 1 to 12 do
    begin
      ShortMonthNames[I] := ShortMonths[I];
      LongMonthNames[I] := LongMonths[I];
    end;
    for I := 1 to 7 do
    begin
      ShortDayNames[I] := ShortDays[I];
      LongDayNames[I] := LongDays[I];
    end;
  end;
end;

initialization
  IsMultiThread := True;
  FixFormatSettings;
  IntConsts := TThreadList.Create;

finalization
  FreeIntConsts;

end.
