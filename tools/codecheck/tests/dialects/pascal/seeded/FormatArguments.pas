program FormatArguments;

uses
  SysUtils;

var
  Count: Integer;
begin
  Count := 3;
  WriteLn(Format('%d items', [Count]), ' ', IntToStr(Count), ' ', Count * 2, ' ', Count > 1, ' ', Trim(' x '));
  WriteLn(Format('%d items', Count)); { error: the values go in brackets }
end.
