program StringListArgument;

uses
  SysUtils, Classes;

var
  Names: TStringList;
  I: Integer;
begin
  Names := TStringList.Create;
  try
    for I := 1 to 5 do
      Names.Add(IntToStr(I));
    Names.Add(Now); { error: a date is not a string }
    WriteLn(Names.Count, ' ', Names[0], ' ', Names[1], ' ', Names.CommaText);
  finally
    Names.Free;
  end;
end.
