{ Locales of a built application and formatting with them: names,
  patterns and symbols for dates, times and numbers in the pattern letters
  of the Unicode locale data conventions. Locale texts are UTF-8; results
  are converted to the application's character set. }
unit rtlocale;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, rtapi, rtos;

type
  TDateTimePattern = record
    Text: string;
    Count: Int32;
    IsField: Boolean;
  end;

  TDateTimeLocale = class(TPersistent)
  private
    FTexts: array[0..10] of string;
    FTodayName: string;
    FFirstDayOfTheWeek: Int32;
    function GetText(Index: Integer): string;
    procedure SetText(Index: Integer; const Value: string);
  public
    Eras, ShortEras: array[0..1] of string;
    Days, ShortDays, AbbreviatedDays: array[0..6] of string;
    Months, ShortMonths, AbbreviatedMonths: array[0..11] of string;
    Designators: array[0..1] of string;
    DatePatterns, TimePatterns: array[0..3] of string;
    constructor Create;
    procedure Assign(Source: TPersistent); override;
  published
    property EraNames: string index 0 read GetText write SetText;
    property ShortEraNames: string index 1 read GetText write SetText;
    property DayNames: string index 2 read GetText write SetText;
    property ShortDayNames: string index 3 read GetText write SetText;
    property AbbreviatedDayNames: string index 4 read GetText write SetText;
    property MonthNames: string index 5 read GetText write SetText;
    property ShortMonthNames: string index 6 read GetText write SetText;
    property AbbreviatedMonthNames: string index 7 read GetText write SetText;
    property AMPMDesignators: string index 8 read GetText write SetText;
    property DateFormats: string index 9 read GetText write SetText;
    property TimeFormats: string index 10 read GetText write SetText;
    property TodayName: string read FTodayName write FTodayName;
    property FirstDayOfTheWeek: Int32 read FFirstDayOfTheWeek write FFirstDayOfTheWeek;
  end;

  TNumericLocale = class(TPersistent)
  private
    FPercent, FPerMill, FPlusSign, FMinusSign, FZeroDigit, FExponentialSymbol, FCurrencyCode,
      FDecimalSeparator, FGroupingSeparator, FMonetarySeparator, FMonetaryGroupingSeparator,
      FDecimalFormat, FScientificFormat, FPercentFormat, FCurrencyFormat, FGeneralFormat: string;
  public
    Digits: array[0..9] of string;
    constructor Create;
    procedure Assign(Source: TPersistent); override;
    procedure RebuildDigits;
  published
    property Percent: string read FPercent write FPercent;
    property PerMill: string read FPerMill write FPerMill;
    property PlusSign: string read FPlusSign write FPlusSign;
    property MinusSign: string read FMinusSign write FMinusSign;
    property ZeroDigit: string read FZeroDigit write FZeroDigit;
    property ExponentialSymbol: string read FExponentialSymbol write FExponentialSymbol;
    property CurrencyCode: string read FCurrencyCode write FCurrencyCode;
    property DecimalSeparator: string read FDecimalSeparator write FDecimalSeparator;
    property GroupingSeparator: string read FGroupingSeparator write FGroupingSeparator;
    property MonetarySeparator: string read FMonetarySeparator write FMonetarySeparator;
    property MonetaryGroupingSeparator: string read FMonetaryGroupingSeparator write FMonetaryGroupingSeparator;
    property DecimalFormat: string read FDecimalFormat write FDecimalFormat;
    property ScientificFormat: string read FScientificFormat write FScientificFormat;
    property PercentFormat: string read FPercentFormat write FPercentFormat;
    property CurrencyFormat: string read FCurrencyFormat write FCurrencyFormat;
    property GeneralFormat: string read FGeneralFormat write FGeneralFormat;
  end;

  TLocaleInfo = class(TPersistent)
  private
    FDateTimeLocale: TDateTimeLocale;
    FNumericLocale: TNumericLocale;
    FName: string;
    procedure SetDateTimeLocale(Value: TDateTimeLocale);
    procedure SetNumericLocale(Value: TNumericLocale);
  public
    constructor Create; virtual;
    destructor Destroy; override;
    procedure Loaded; virtual;
  published
    property DateTimeLocale: TDateTimeLocale read FDateTimeLocale write SetDateTimeLocale;
    property NumericLocale: TNumericLocale read FNumericLocale write SetNumericLocale;
    property Name: string read FName write FName;
  end;

var
  { The application's character set (web name); set from the catalog. }
  ApplicationCharset: string = 'utf-8';

function CurrencySymbol(const Code: string): string;
function FormatDateTimeLocale(const Pattern: string; Offset, Part: Integer; Locale: TLocaleInfo;
  Value: TDateTime): string;
function FormatNumberLocale(const Pattern: string; Locale: TLocaleInfo; const CurrencyCode: string;
  Value: Double): string;
function FormatCurrencyLocale(const Pattern: string; Locale: TLocaleInfo; const CurrencyCode: string;
  Value: Currency): string;

implementation

const
  DefaultTexts: array[0..10] of string = (
    'Before Christ, Anno Domini',
    'BC, AD',
    'Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday',
    'Sun, Mon, Tue, Wed, Thu, Fri, Sat',
    'S, M, T, W, T, F, S',
    'January, February, March, April, May, June, July, August, September, October, November, December',
    'Jan, Feb, Mar, Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, Dec',
    'J, F, M, A, M, J, J, A, S, O, N, D',
    'AM, PM',
    'dddd\\, MMMM dd\\, yyyy, MMMM dd\\, yyyy, MMM d\\, yyyy, M/d/yyyy',
    'h:mm:ss a zz, h:mm:ss a z, h:mm:ss a, h:mm a');

function ToApplicationCharset(const Text: string): string;
begin
  Result := UTF8ToCharset(Text, DatabaseCharsetName(ApplicationCharset));
end;

{ Items of a list property: split at commas not directly after a
  backslash; "\\," inside an item is a comma; items trimmed. Nothing is
  stored for a text without a separating comma. }
procedure ParseList(const Text: string; var Items: array of string);
var
  Parts: TStringList;
  I, Start: Integer;
  Item: string;
begin
  Parts := TStringList.Create;
  try
    Start := 1;
    for I := 1 to Length(Text) do
      if (Text[I] = ',') and ((I = 1) or (Text[I - 1] <> '\')) then
      begin
        Parts.Add(Copy(Text, Start, I - Start));
        Start := I + 1;
      end;
    if Parts.Count = 0 then
      Exit;
    Parts.Add(Copy(Text, Start, MaxInt));
    for I := 0 to Parts.Count - 1 do
    begin
      if I > High(Items) then
        Break;
      Item := StringReplace(Parts[I], '\\,', ',', [rfReplaceAll]);
      Items[I] := Trim(Item);
    end;
  finally
    Parts.Free;
  end;
end;

{ TDateTimeLocale }

constructor TDateTimeLocale.Create;
var
  I: Integer;
begin
  inherited Create;
  for I := 0 to High(DefaultTexts) do
    SetText(I, DefaultTexts[I]);
  FTodayName := 'Today';
  FFirstDayOfTheWeek := 1;
end;

function TDateTimeLocale.GetText(Index: Integer): string;
begin
  Result := FTexts[Index];
end;

procedure TDateTimeLocale.SetText(Index: Integer; const Value: string);
begin
  if (FTexts[Index] = Value) and (Value <> '') then
    Exit;
  FTexts[Index] := Value;
  case Index of
    0: ParseList(Value, Eras);
    1: ParseList(Value, ShortEras);
    2: ParseList(Value, Days);
    3: ParseList(Value, ShortDays);
    4: ParseList(Value, AbbreviatedDays);
    5: ParseList(Value, Months);
    6: ParseList(Value, ShortMonths);
    7: ParseList(Value, AbbreviatedMonths);
    8: ParseList(Value, Designators);
    9: ParseList(Value, DatePatterns);
    10: ParseList(Value, TimePatterns);
  end;
end;

procedure TDateTimeLocale.Assign(Source: TPersistent);
var
  I: Integer;
begin
  if Source is TDateTimeLocale then
  begin
    for I := 0 to High(FTexts) do
      SetText(I, TDateTimeLocale(Source).FTexts[I]);
    FTodayName := TDateTimeLocale(Source).FTodayName;
    FFirstDayOfTheWeek := TDateTimeLocale(Source).FFirstDayOfTheWeek;
  end
  else
    inherited Assign(Source);
end;

{ TNumericLocale }

constructor TNumericLocale.Create;
begin
  inherited Create;
  FPercent := '%';
  FPerMill := #$E2#$80#$B0;
  FPlusSign := '+';
  FMinusSign := '-';
  FZeroDigit := '0';
  FExponentialSymbol := 'E';
  FCurrencyCode := 'USD';
  FDecimalSeparator := '.';
  FGroupingSeparator := ',';
  FMonetarySeparator := '.';
  FMonetaryGroupingSeparator := ',';
  FDecimalFormat := '#,##0.###';
  FScientificFormat := '0.000E0';
  FPercentFormat := '#,##0%';
  FCurrencyFormat := #$C2#$A4'#,##0.00;('#$C2#$A4'#,##0.00)';
  FGeneralFormat := '0.#######';
  RebuildDigits;
end;

procedure TNumericLocale.Assign(Source: TPersistent);
var
  S: TNumericLocale;
  I: Integer;
begin
  if not (Source is TNumericLocale) then
  begin
    inherited Assign(Source);
    Exit;
  end;
  S := TNumericLocale(Source);
  FPercent := S.FPercent;
  FPerMill := S.FPerMill;
  FPlusSign := S.FPlusSign;
  FMinusSign := S.FMinusSign;
  FZeroDigit := S.FZeroDigit;
  FExponentialSymbol := S.FExponentialSymbol;
  FCurrencyCode := S.FCurrencyCode;
  FDecimalSeparator := S.FDecimalSeparator;
  FGroupingSeparator := S.FGroupingSeparator;
  FMonetarySeparator := S.FMonetarySeparator;
  FMonetaryGroupingSeparator := S.FMonetaryGroupingSeparator;
  FDecimalFormat := S.FDecimalFormat;
  FScientificFormat := S.FScientificFormat;
  FPercentFormat := S.FPercentFormat;
  FCurrencyFormat := S.FCurrencyFormat;
  FGeneralFormat := S.FGeneralFormat;
  for I := 0 to 9 do
    Digits[I] := S.Digits[I];
end;

procedure TNumericLocale.RebuildDigits;
var
  I: Integer;
  Zero: UnicodeString;
begin
  if FZeroDigit <> '0' then
  begin
    Zero := UTF8Decode(FZeroDigit);
    if Zero <> '' then
    begin
      for I := 0 to 9 do
        Digits[I] := UTF8Encode(UnicodeString(WideChar(Ord(Zero[1]) + I)));
      Exit;
    end;
  end;
  for I := 0 to 9 do
    Digits[I] := Chr(Ord('0') + I);
end;

{ TLocaleInfo }

constructor TLocaleInfo.Create;
begin
  inherited Create;
  FDateTimeLocale := TDateTimeLocale.Create;
  FNumericLocale := TNumericLocale.Create;
end;

destructor TLocaleInfo.Destroy;
begin
  FDateTimeLocale.Free;
  FNumericLocale.Free;
  inherited Destroy;
end;

procedure TLocaleInfo.SetDateTimeLocale(Value: TDateTimeLocale);
begin
  FDateTimeLocale.Assign(Value);
end;

procedure TLocaleInfo.SetNumericLocale(Value: TNumericLocale);
begin
  FNumericLocale.Assign(Value);
end;

procedure TLocaleInfo.Loaded;
begin
  FNumericLocale.RebuildDigits;
end;

{ Formatting }

function CurrencySymbol(const Code: string): string;
var
  P: PChar;
  Len: SizeUInt;
begin
  if brv_currency_symbol(PChar(Code), Length(Code), @P, @Len) <> BRV_OK then
    Exit('');
  Result := TakeText(P, Len);
end;

function JoinParts(const DatePattern, TimePattern: string; Part: Integer): string;
begin
  case Part of
    1: Result := DatePattern;
    2: Result := TimePattern;
  else
    Result := DatePattern + ' ' + TimePattern;
  end;
end;

function FormatDateTimeLocale(const Pattern: string; Offset, Part: Integer; Locale: TLocaleInfo;
  Value: TDateTime): string;
var
  Names: array[0..BRV_DTL_COUNT - 1] of PChar;
  Resolved: string;
  L: TDateTimeLocale;
  I, Index: Integer;
  P: PChar;
  Len: SizeUInt;
begin
  if Locale = nil then
  begin
    if Pattern = 'D' then
      Resolved := JoinParts('dddd, d mmm yyyy', 'hh":"nn":"ss AM/PM', Part)
    else if Pattern = 'G' then
      Resolved := JoinParts('d mmm yyyy', 'hh":"nn AM/PM', Part)
    else if Pattern = 'd' then
      Resolved := JoinParts('d"/"m"/"yyyy', 'hh":"nn', Part)
    else if Pattern = 'g' then
      Resolved := JoinParts('m"/"d"/"yyyy', 'hh":"nn', Part)
    else
      Resolved := Pattern;
    Exit(FormatDateTime(Resolved, Offset, Value));
  end;
  L := Locale.DateTimeLocale;
  Index := -1;
  if (Pattern = 'D') then
    Index := 0
  else if (Pattern = 'G') or (Pattern = '') then
    Index := 1
  else if Pattern = 'd' then
    Index := 2
  else if Pattern = 'g' then
    Index := 3;
  if Index >= 0 then
    Resolved := JoinParts(L.DatePatterns[Index], L.TimePatterns[Index], Part)
  else
    Resolved := Pattern;
  for I := 0 to 6 do
  begin
    Names[I] := PChar(L.ShortDays[I]);
    Names[7 + I] := PChar(L.Days[I]);
  end;
  for I := 0 to 11 do
  begin
    Names[14 + I] := PChar(L.ShortMonths[I]);
    Names[26 + I] := PChar(L.Months[I]);
  end;
  Names[38] := PChar(L.Designators[0]);
  Names[39] := PChar(L.Designators[1]);
  Names[40] := PChar(L.ShortEras[0]);
  Names[41] := PChar(L.ShortEras[1]);
  Names[42] := PChar(L.Eras[0]);
  Names[43] := PChar(L.Eras[1]);
  if brv_format_date_time(PChar(Resolved), Length(Resolved), @Names[0], Offset, Value, @P, @Len) <> BRV_OK then
    Exit('');
  Result := ToApplicationCharset(TakeText(P, Len));
end;

function FormatNumberLocale(const Pattern: string; Locale: TLocaleInfo; const CurrencyCode: string;
  Value: Double): string;
var
  Fields: array[0..BRV_NL_COUNT - 1] of PChar;
  N: TNumericLocale;
  Resolved, Code: string;
  I: Integer;
  P: PChar;
  Len: SizeUInt;
begin
  if Locale = nil then
    Exit(FormatFloat(Pattern, Value, DefaultFormatSettings));
  N := Locale.NumericLocale;
  if (Pattern = 'c') or (Pattern = 'C') then
    Resolved := N.CurrencyFormat
  else if (Pattern = 'd') or (Pattern = 'D') then
    Resolved := N.DecimalFormat
  else if (Pattern = 'e') or (Pattern = 'E') then
    Resolved := N.ScientificFormat
  else if (Pattern = 'g') or (Pattern = 'G') or (Pattern = '') then
    Resolved := N.GeneralFormat
  else
    Resolved := Pattern;
  Code := CurrencyCode;
  if Code = '' then
    Code := N.CurrencyCode;
  Fields[BRV_NL_PERCENT] := PChar(N.Percent);
  Fields[BRV_NL_PERMILL] := PChar(N.PerMill);
  Fields[BRV_NL_PLUS_SIGN] := PChar(N.PlusSign);
  Fields[BRV_NL_MINUS_SIGN] := PChar(N.MinusSign);
  Fields[BRV_NL_EXPONENTIAL_SYMBOL] := PChar(N.ExponentialSymbol);
  Fields[BRV_NL_CURRENCY_CODE] := PChar(N.CurrencyCode);
  Fields[BRV_NL_DECIMAL_SEPARATOR] := PChar(N.DecimalSeparator);
  Fields[BRV_NL_GROUPING_SEPARATOR] := PChar(N.GroupingSeparator);
  Fields[BRV_NL_MONETARY_SEPARATOR] := PChar(N.MonetarySeparator);
  Fields[BRV_NL_MONETARY_GROUPING_SEPARATOR] := PChar(N.MonetaryGroupingSeparator);
  for I := 0 to 9 do
    Fields[BRV_NL_DIGIT_0 + I] := PChar(N.Digits[I]);
  if brv_format_number(PChar(Resolved), Length(Resolved), @Fields[0], PChar(Code), Length(Code), Value, @P,
    @Len) <> BRV_OK then
    Exit('');
  Result := ToApplicationCharset(TakeText(P, Len));
end;

function FormatCurrencyLocale(const Pattern: string; Locale: TLocaleInfo; const CurrencyCode: string;
  Value: Currency): string;
begin
  if Locale = nil then
    Exit(FormatCurr(Pattern, Value, DefaultFormatSettings));
  if Pattern = '' then
    Result := FormatNumberLocale('c', Locale, CurrencyCode, Value)
  else
    Result := FormatNumberLocale(Pattern, Locale, CurrencyCode, Value);
end;

end.
