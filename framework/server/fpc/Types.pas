{ Free Pascal's Types under its own name, for sources that name it in their
  uses: its dynamic array types are declared in the System unit. }
unit Types; ['External=Types'];

interface

implementation

end.
