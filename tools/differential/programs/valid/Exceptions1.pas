program Exceptions1;

type
  EParseError = class(TObject)
  private
    FMessage: String;
  public
    constructor Create(const AMessage: String);
    property Message: String read FMessage;
  end;

constructor EParseError.Create(const AMessage: String);
begin
  inherited Create;
  FMessage := AMessage;
end;

function ParseDigit(C: Char): Integer;
begin
  if (C < '0') or (C > '9') then
    raise EParseError.Create('not a digit: ' + C);
  Result := Ord(C) - Ord('0');
end;

function SumDigits(const S: String): Integer;
var
  I: Integer;
begin
  Result := 0;
  for I := 1 to Length(S) do
  begin
    try
      Result := Result + ParseDigit(S[I]);
    except
      on E: EParseError do
        WriteLn(E.Message);
    end;
  end;
end;

var
  Total: Integer;
begin
  Total := 0;
  try
    Total := SumDigits('12a3');
  finally
    WriteLn(Total);
  end;
  try
    ParseDigit('x');
  except
    WriteLn('failed');
  end;
end.
