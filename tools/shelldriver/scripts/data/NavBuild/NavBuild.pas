program NavBuild;

begin
end.
