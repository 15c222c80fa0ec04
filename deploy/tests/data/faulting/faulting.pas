unit Faulting;
{$mode objfpc}

interface

uses SysUtils;

type
  TCounter = class
    procedure Fail(n: Integer);
  end;

procedure Deeper(n: Integer);

implementation

procedure Deeper(n: Integer);
begin
  if n > 0 then
    raise Exception.Create('boom');
end;

procedure TCounter.Fail(n: Integer);
begin
  Deeper(n);
  WriteLn('not reached');
end;

end.
