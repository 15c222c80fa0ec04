program Strings1;

function IntText(N: Integer): String;
begin
  Str(N, Result);
end;

function Reverse(const S: String): String;
var
  I: Integer;
begin
  Result := '';
  for I := Length(S) downto 1 do
    Result := Result + S[I];
end;

function CountChar(const S: String; C: Char): Integer;
var
  I: Integer;
begin
  Result := 0;
  for I := 1 to Length(S) do
    if S[I] = C then
      Result := Result + 1;
end;

function Upper(const S: String): String;
var
  I: Integer;
begin
  Result := S;
  for I := 1 to Length(Result) do
    Result[I] := UpCase(Result[I]);
end;

var
  Text, Part: String;
  At: Integer;
begin
  Text := 'Hello, world';
  At := Pos(',', Text);
  Part := Copy(Text, 1, At - 1);
  WriteLn(Part, ' ', Reverse(Part));
  WriteLn(Upper(Text));
  WriteLn(CountChar(Text, 'o'));
  Delete(Text, 1, At + 1);
  Insert('big ', Text, 1);
  if Text <> '' then
    WriteLn(Text + '!', ' ', IntText(Length(Text)));
  WriteLn(StringOfChar('-', 10), UpCase('x'));
end.
