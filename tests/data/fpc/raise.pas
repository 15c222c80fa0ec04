program raise;
{$mode objfpc}{$H+}
uses SysUtils;
type
  EBad = class(Exception);
begin
  try
    raise EBad.Create('bad');
  except
    on E: EBad do
      WriteLn(E.Message);
  end;
end.
