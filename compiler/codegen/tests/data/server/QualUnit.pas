unit QualUnit;

interface

const
  Limit = 10;

type
  TSet = set of 0..31;

function Twice(X: Integer; Factor: Integer = 2): Integer;
procedure Split(N: Integer; var Tens: Integer; out Ones: Integer);

implementation

function Twice(X: Integer; Factor: Integer): Integer;
  function Inner(Y: Integer): Integer;
  begin
    Result := Y * Factor;
  end;
begin
  Result := Inner(X);
end;

procedure Split(N: Integer; var Tens: Integer; out Ones: Integer);
begin
  Tens := N div 10;
  Ones := N mod 10;
end;

end.
