program Formatting;

{ Numbers, dates and texts formatted by the System unit's routines. }

uses
  SysUtils;

var
  Stamp: TDateTime;
  Year, Month, Day: Word;
  Flags: TReplaceFlags;
begin
  WriteLn(FloatToStr(0.1 + 0.2), ' ', FloatToStr(1E20), ' ', FloatToStr(1.5E-6), ' ', FloatToStr(0.00001));
  WriteLn(FloatToStr(-123.456), ' ', FloatToStr(100), ' ', FloatToStr(123456789012345), ' ', FloatToStr(1E15));
  WriteLn(FormatFloat('0.00', 3.14159), ' ', FormatFloat('#,##0.00', 1234567.891), ' ', FormatFloat('0.###', 2.5),
    ' ', FormatFloat('000', 7));
  WriteLn(FormatFloat('0.00E+00', 12345), ' [', FormatFloat('#.##', 0), '] ', FormatFloat('0.00;(0.00);zero', -2.5));
  WriteLn(FormatFloat('0.00;(0.00);zero', 0), ' ', FormatFloat('0.0', -0.01), ' ', FormatFloat('#,##0', -1234567));
  WriteLn(FloatToStrF(1234.5678, ffFixed, 15, 2), ' ', FloatToStrF(1234.5678, ffNumber, 15, 1), ' ',
    FloatToStrF(1234.5678, ffExponent, 4, 2), ' ', FloatToStrF(123456.0, ffGeneral, 3, 0));
  Stamp := EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
  WriteLn(FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', Stamp), ' | ', FormatDateTime('d mmm yy, dddd h:m am/pm', Stamp));
  WriteLn(FormatDateTime('"Date:" mmmm d', Stamp), ' | ', FormatDateTime('hh:nn a/p', Stamp - 0.5));
  DecodeDate(IncMonth(Stamp, -3), Year, Month, Day);
  WriteLn(Year, '-', Month, '-', Day, ' ', DayOfWeek(Stamp), IsLeapYear(2100));
  Flags := [rfReplaceAll, rfIgnoreCase];
  WriteLn(StringReplace('a-B-b', 'b', '+', Flags), ' ', StringReplace('a-b-b', 'b', '+', []), ' ', IntToHex(255, 4));
  WriteLn(QuotedStr('it''s'), ' ', LastDelimiter('/.', 'a/b.c'), ' ', CurrToStr(12.5));
end.
