unit SystemHelperMethods;
interface
implementation
end.
