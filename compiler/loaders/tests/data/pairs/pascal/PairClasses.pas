unit PairClasses;
interface
type
  TCounter = class(TObject)
    Count: Integer;
    procedure Reset;
  end;
implementation
procedure TCounter.Reset;
begin
  Self.Count := 0
end;
end.
