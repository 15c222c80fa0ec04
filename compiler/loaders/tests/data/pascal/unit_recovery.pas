unit unit_recovery;

interface

type
  TAlias = Other.Name;
  TAfter = Integer;

const
  Kept = 1;

implementation

) stray tokens ) here;

procedure StillRead;
begin
end;

end.
