unit ScopeBase;
interface
type
  TKind = (kdOne, kdTwo);
  TBase = class(TObject)
  private
    FSecret: Integer;
  protected
    FShared: Integer;
    procedure Step;
  public
    Size: Integer;
    function Twice(Value: Integer): Integer;
  end;
const
  Limit = 10;
var
  BaseCount: Integer;
function Helper(Value: Integer): Integer;
implementation
var
  HiddenCount: Integer;
procedure TBase.Step;
begin
  FSecret := 1;
end;
function TBase.Twice(Value: Integer): Integer;
begin
  Result := Value * 2;
end;
function Helper(Value: Integer): Integer;
begin
  HiddenCount := Value;
  Result := HiddenCount;
end;
end.
