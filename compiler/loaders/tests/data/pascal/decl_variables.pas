unit decl_variables;

interface

var
  A, B: array of Integer;
  Grid: array[1..3, 1..3] of Double;
  Count, Total: Integer = 0;
  Attributed: string; ['Persist', 'Key = Name'];
  Place: record Left, Top: Integer; end;
  Link: ^Integer;
  Handler: procedure(Sender: TObject);
  Letters: set of Char;
  Log: file of Byte;
  Kind: (kOne, kTwo);
  Small: 1..9;
  Alias: Integer absolute Count;
  Start: Integer = (1 + 2) * 3;

threadvar
  PerThread: Pointer;

implementation

var
  A: Integer;

end.
