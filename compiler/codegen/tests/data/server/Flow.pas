program Flow;

uses SysUtils;

type
  EStop = class(Exception)
  end;
  TCounter = class
  public
    Value: Integer;
    Name: string;
    class function Make(const AName: string): TCounter;
    procedure Bump(var Total: Integer; Step: Integer = 1);
  end;
  TPair = record
    Left, Right: Integer;
  end;

class function TCounter.Make(const AName: string): TCounter;
begin
  Result := TCounter.Create;
  Result.Name := AName;
end;

procedure TCounter.Bump(var Total: Integer; Step: Integer);
begin
  Inc(Value, Step);
  Total := Total + Step;
end;

function Grade(N: Integer): string;
begin
  if N < 0 then
    Result := 'negative'
  else if N = 0 then
    Result := 'zero'
  else if N < 10 then
    Result := 'small'
  else
    Result := 'large';
end;

function Classify(C: Char): string;
begin
  case C of
    'a'..'z': Result := 'lower';
    'A'..'Z', '_': Result := 'upper';
    '0', '1', '2': Result := 'low digit';
  else
    Result := 'other';
  end;
end;

procedure Risky(N: Integer);
begin
  if N = 1 then
    raise EStop.Create('stop ' + IntToStr(N));
  if N = 2 then
    raise Exception.Create('plain');
  WriteLn('fine ', N);
end;

var
  C: TCounter;
  P: TPair;
  I, Total: Integer;
begin
  Total := 0;
  C := TCounter.Make('c');
  with C do
  begin
    Bump(Total);
    Bump(Total, 5);
    WriteLn(Name, ' ', Value, ' ', Total);
  end;
  with P, C do
  begin
    Left := Value;
    Right := Left * 2;
  end;
  WriteLn(P.Left, ' ', P.Right);
  for I := -1 to 11 do
    if I mod 4 = 3 then
      WriteLn(I, ' ', Grade(I));
  WriteLn(Classify('q'), ' ', Classify('Q'), ' ', Classify('_'), ' ', Classify('1'), ' ', Classify('#'));
  for I := 0 to 3 do
    try
      try
        Risky(I);
      except
        on E: EStop do
          WriteLn('stopped: ', E.Message);
        on Exception do
          WriteLn('other');
      end;
    finally
      WriteLn('done ', I);
    end;
  try
    Risky(2);
  except
    WriteLn('caught');
  end;
  I := 0;
  repeat
    Inc(I, 3);
  until I > 10;
  while I > 0 do
  begin
    Dec(I, 4);
    if I = 4 then
      Continue;
    if I < 0 then
      Break;
  end;
  WriteLn(I);
  C.Free;
end.
