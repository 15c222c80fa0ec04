program Parameters1;

procedure Swap(var A, B: Integer);
var
  T: Integer;
begin
  T := A;
  A := B;
  B := T;
end;

procedure Split(const Text: String; out Head, Tail: String);
var
  At: Integer;
begin
  At := Pos(' ', Text);
  if At = 0 then
  begin
    Head := Text;
    Tail := '';
  end
  else
  begin
    Head := Copy(Text, 1, At - 1);
    Tail := Copy(Text, At + 1, Length(Text));
  end;
end;

function Outer(N: Integer): Integer;
var
  Calls: Integer;

  function Inner(M: Integer): Integer;
  begin
    Inc(Calls);
    Result := M * 2;
  end;

begin
  Calls := 0;
  Result := Inner(N) + Inner(N + 1) + Calls;
end;

var
  X, Y: Integer;
  Head, Tail: String;
begin
  X := 1;
  Y := 2;
  Swap(X, Y);
  Split('first second', Head, Tail);
  WriteLn(X, Y);
  WriteLn(Head, '/', Tail);
  WriteLn(Outer(3));
end.
