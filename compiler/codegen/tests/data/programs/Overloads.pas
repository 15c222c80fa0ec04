program Overloads;

function Twice(N: Integer): Integer; overload;
begin
  Result := N * 2;
end;

function Twice(const S: String): String; overload;
begin
  Result := S + S;
end;

function Twice(A, B: Integer): Integer; overload;
begin
  Result := (A + B) * 2;
end;

procedure Later(N: Integer); forward;

procedure Sooner(N: Integer);
begin
  if N > 0 then
    Later(N - 1)
  else
    WriteLn('done');
end;

procedure Later(N: Integer);
begin
  WriteLn('later ', N);
  Sooner(N);
end;

begin
  WriteLn(Twice(4), ' ', Twice('ab'), ' ', Twice(1, 2));
  Sooner(2);
end.
