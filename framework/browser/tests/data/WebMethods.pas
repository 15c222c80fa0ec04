program WebMethods;

{ A web method class as generated code declares one: its request object
  and the reading of its response. }

uses
  SystemWebMethod;

type
  TSum = class(WebMethod)
  public
    A: Integer;
    Sum: Integer;
    constructor Create; reintroduce;
    function CreateRequestObject: TObject; override;
    procedure ParseResponse(Response: TObject); override;
  end;

constructor TSum.Create;
begin
  inherited Create('SumRequest');
  A := 2;
end;

function TSum.CreateRequestObject: TObject;
begin
  Result := inherited CreateRequestObject;
  TArray(Result)['a'] := A;
end;

procedure TSum.ParseResponse(Response: TObject);
begin
  inherited ParseResponse(Response);
  Sum := TArray(Response)['a'];
end;

var
  M: TSum;
begin
  M := TSum.Create;
  M.ParseResponse(M.CreateRequestObject);
  WriteLn(M.Sum, ' ', M.RequestName);
  try
    M.Execute;
  except
    on E: Exception do
      WriteLn(E.Message);
  end;
end.
