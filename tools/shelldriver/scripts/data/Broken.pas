unit Broken;

interface

procedure Touch;

implementation

procedure Touch;
begin
  x := 1;
end;

end.
