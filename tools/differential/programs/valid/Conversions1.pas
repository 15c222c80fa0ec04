program Conversions1;

uses
  SysUtils, Math, StrUtils;

var
  Count: Integer;
  Price: Double;
  Name, Line: String;
  Ok: Boolean;
begin
  Count := StrToInt('12');
  Price := StrToFloat('2.5');
  Name := Trim('  widget  ');
  Line := Format('%s x%d at %.2f = %8.3f', [Name, Count, Price, Count * Price]) + Format(' (no arguments)', []);
  WriteLn(Line, ' ', IntToStr(Count), ' ', FloatToStr(Price), ' ', Round(Price * 3), ' ', Trunc(Price), ' ', Abs(-Count));
  WriteLn(Max(Count, 20), ' ', Min(Price, 1.5):0:2, ' ', Power(2, 10):0:0, ' ', Ceil(Price), ' ', Floor(Price), ' ', Sqrt(16.0):0:0);
  WriteLn(UpperCase(Name), LowerCase('ABC'), Copy(Name, 2, 3), Pos('dg', Name), StringReplace(Name, 'g', 'G', [rfReplaceAll]));
  WriteLn(StrToIntDef('x', -1), ' ', IntToHex(255, 4), ' ', BoolToStr(Count > 10, True), ' ', LeftStr(Name, 3), ' ', ReverseString(Name));
  Ok := TryStrToInt('abc', Count);
  try
    Count := StrToInt('abc');
  except
    on E: EConvertError do
      WriteLn('Not a number: ', E.Message, ' ', Ok, ' ', Count, ' ', QuotedStr(Name), ' ', Length(Name));
  end;
  WriteLn(DateToStr(EncodeDate(2020, 2, 29)) <> '', ' ', DayOfWeek(EncodeDate(2020, 2, 29)), ' ', FormatDateTime('yyyy', Date) <> '');
end.
