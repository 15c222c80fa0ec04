program Overloads1;

function IntText(N: Integer): String;
begin
  Str(N, Result);
end;

function Describe(Value: Integer): String; overload;
begin
  Result := 'integer ' + IntText(Value);
end;

function Describe(const Value: String): String; overload;
begin
  Result := 'string ' + Value;
end;

function Describe(A, B: Integer): String; overload;
begin
  Result := 'pair ' + IntText(A) + ',' + IntText(B);
end;

type
  TCalculator = class
  public
    function Add(A, B: Integer): Integer; overload;
    function Add(A, B, C: Integer): Integer; overload;
  end;

function TCalculator.Add(A, B: Integer): Integer;
begin
  Result := A + B;
end;

function TCalculator.Add(A, B, C: Integer): Integer;
begin
  Result := Add(A, B) + C;
end;

var
  Calculator: TCalculator;
begin
  WriteLn(Describe(1));
  WriteLn(Describe('one'));
  WriteLn(Describe(1, 2));
  Calculator := TCalculator.Create;
  WriteLn(Calculator.Add(1, 2), ' ', Calculator.Add(1, 2, 3), '.');
  Calculator.Free;
end.
