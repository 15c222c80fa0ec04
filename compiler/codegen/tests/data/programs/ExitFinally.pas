program ExitFinally;

function Bang: String;
begin
  Result := 'a';
  try
    Exit;
  finally
    Result := Result + '!';
  end;
end;

function Nested(N: Integer): Integer;
begin
  Result := N;
  try
    try
      if N > 0 then
        Exit(N * 10);
      Result := -1;
    finally
      Result := Result + 1;
    end;
  finally
    Result := Result * 2;
  end;
end;

function InLoop: Integer;
var
  I: Integer;
begin
  Result := 0;
  for I := 1 to 5 do
    try
      if I = 3 then
        Exit;
    finally
      Inc(Result, I);
    end;
end;

procedure Proc;
begin
  try
    WriteLn('in proc');
    Exit;
  finally
    WriteLn('proc finally');
  end;
end;

function Plain: Integer;
begin
  Result := 5;
  try
    Result := 6;
  finally
    Result := Result + 1;
  end;
end;

begin
  WriteLn(Bang);
  WriteLn(Nested(4));
  WriteLn(Nested(0));
  WriteLn(InLoop);
  Proc;
  WriteLn(Plain);
end.
