unit SystemServerImpApache2;

interface

procedure StartupProc;

implementation

procedure StartupProc;
begin
end;

end.
