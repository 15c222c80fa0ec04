unit SystemConnectorsIBO;
interface
implementation
end.
