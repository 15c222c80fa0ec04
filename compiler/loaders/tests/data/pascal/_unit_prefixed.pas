servermodule unit_prefixed;
interface
implementation
end.
