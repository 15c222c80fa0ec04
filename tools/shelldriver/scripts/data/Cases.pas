unit Cases;

interface

function Pick(N: Integer): Integer;
function Skip(N: Integer): Integer;

implementation

function Pick(N: Integer): Integer;
begin
  case N of
    1: Result := 2;
    1: Result := 3;
  else
    Result := N;
  end;
end;

function Skip(N: Integer): Integer;
begin
  Result := N;
  case N of
    1: ;
    1: ;
  end;
end;

end.
