program Greeter;
type
  TGreeter = class
  private
    FName: String;
  public
    constructor Create(const AName: String);
    function Greeting(Times: Integer): String; virtual;
  end;

resourcestring
  Closing = 'done </script> "quoted"';

constructor TGreeter.Create(const AName: String);
begin
  inherited Create;
  FName := AName;
end;

function TGreeter.Greeting(Times: Integer): String;
var
  I: Integer;
begin
  Result := '';
  for I := 1 to Times do
    Result := Result + 'hello ';
  Result := Result + FName;
end;

var
  G: TGreeter;
  N: Integer;
begin
  G := TGreeter.Create('page');
  WriteLn(G.Greeting(2));
  try
    N := 0;
    WriteLn(10 div N);
  except
    on E: Exception do
      WriteLn('caught ', E.Message);
  end;
  WriteLn(Closing);
end.
