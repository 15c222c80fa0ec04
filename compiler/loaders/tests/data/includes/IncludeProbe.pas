unit IncludeProbe;
{$I ../../../../../../../../etc/os-release}
{$I ../../../../etc/os-release}
interface
implementation
end.
