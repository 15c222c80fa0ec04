unit Tools;

interface

type
  Tools = class(TObject)
  public
    function Twice(Value: Integer): Integer;
  end;

implementation

function Tools.Twice(Value: Integer): Integer;
begin
  Result := Value * 2;
end;

end.
