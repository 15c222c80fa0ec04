unit _front;

interface

procedure RegisterFront;

implementation

procedure RegisterFront;
begin
end;

end.
