{ Free Pascal's Contnrs under its own name, for sources that name it in
  their uses: the names of the framework's SystemClasses unit. }
unit Contnrs; ['External=Contnrs'];

interface

uses SystemClasses;

type
  TObjectList = SystemClasses.TObjectList; ['External=Contnrs'];

implementation

end.
