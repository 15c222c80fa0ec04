program Conversions;

uses
  SysUtils;

procedure Parse(const S: String);
begin
  try
    WriteLn(S, ' -> ', StrToInt(S));
  except
    on E: EConvertError do
      WriteLn(E.ClassName, ': ', E.Message);
  end;
end;

var
  N: Integer;
begin
  Parse('42');
  Parse(' -7 ');
  Parse('abc');
  WriteLn(StrToIntDef('x', -1), ' ', StrToIntDef('12', -1));
  WriteLn(IntToStr(-15), ' ', IntToHex(255, 4), ' ', UpperCase('MiXed'), ' ', LowerCase('MiXed'));
  WriteLn('[', Trim('  pad  '), '] [', TrimLeft('  l'), '] [', TrimRight('r  '), ']');
  WriteLn(CompareText('abc', 'ABC'), ' ', SameText('x', 'X'), ' ', QuotedStr('it''s'));
  WriteLn(StringReplace('a-b-c', '-', '+', [rfReplaceAll]), ' ', StringReplace('a-b-c', '-', '+', []));
  if TryStrToInt('99', N) then
    WriteLn('try ', N);
  WriteLn(BoolToStr(True, True), ' ', Pos('c', 'abc'));
end.
