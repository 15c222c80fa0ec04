program hello;
{$mode objfpc}{$H+}
type
  TCounter = class
    FCount: Integer;
    procedure Add(ADelta: Integer);
  end;

procedure TCounter.Add(ADelta: Integer);
var
  Note: string;
begin
  Note := 'it''s';
  FCount := FCount + ADelta;
  if Length(Note) > 100 then
    WriteLn(Note);
end;

type
  TWide = record
    F01, F02, F03, F04, F05, F06, F07, F08, F09, F10: Integer;
    F11, F12, F13, F14, F15, F16, F17, F18, F19, F20: Integer;
  end;

var
  Counter: TCounter;
  Wide: TWide;
  Total: Integer;
begin
  FillChar(Wide, SizeOf(Wide), 0);
  Wide.F01 := 1;
  Counter := TCounter.Create;
  Counter.Add(5);
  Total := Counter.FCount + Wide.F01;
  WriteLn('total ', Total);
  Counter.Free;
end.
