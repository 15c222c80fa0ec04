program Exceptions;

uses
  SysUtils;

type
  EMine = class(Exception)
  public
    Code: Integer;
  end;

procedure Fail(N: Integer);
var
  E: EMine;
begin
  if N > 2 then
  begin
    E := EMine.Create('too big');
    E.Code := N;
    raise E;
  end;
  if N < 0 then
    raise Exception.Create('negative');
  WriteLn('ok ', N);
end;

procedure Run(N: Integer);
begin
  try
    try
      Fail(N);
    finally
      WriteLn('finally ', N);
    end;
  except
    on E: EMine do
      WriteLn('mine ', E.Message, ' ', E.Code);
    on E: Exception do
      WriteLn('plain ', E.Message);
  end;
end;

function Safe(N: Integer): Integer;
begin
  Result := 0;
  try
    Fail(N);
    Result := 1;
  except
    Result := -1;
  end;
end;

function Divide(A, B: Integer): Integer;
begin
  try
    Result := A div B;
  except
    on E: EDivByZero do
    begin
      WriteLn('division by zero caught');
      Result := 0;
    end;
  end;
end;

procedure Loop;
var
  I, Count: Integer;
begin
  Count := 0;
  for I := 1 to 3 do
    try
      if I = 2 then
        raise Exception.Create('two');
      Count := Count + I;
    except
      on E: Exception do
        WriteLn(I, ' ', E.Message, ' ', Count);
    end;
  WriteLn('loop ', Count);
end;

begin
  Loop;
  WriteLn(Divide(7, 2), ' ', Divide(1, 0));
  Run(1);
  Run(5);
  Run(-1);
  WriteLn(Safe(1), ' ', Safe(3));
  try
    try
      raise Exception.Create('inner');
    except
      WriteLn('caught once');
      raise;
    end;
  except
    on E: Exception do
      WriteLn('again ', E.Message);
  end;
end.
