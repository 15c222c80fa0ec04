program MethodArguments1;

type
  TGreeter = class
  public
    procedure Greet(const Name: String);
  end;

procedure TGreeter.Greet(const Name: String);
begin
  WriteLn('hello ', Name);
end;

var
  Greeter: TGreeter;
begin
  Greeter := TGreeter.Create;
  Greeter.Greet;  { error: argument count }
  Greeter.Free;
end.
