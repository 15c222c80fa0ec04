unit unit_minimal;
implementation
end.
