unit AllKinds;

interface

uses
  SystemClasses, SystemDatabase, SystemWebMethod, SystemCatalog, SystemUtilities;

type
  AllKindsProvider = class(TDBProvider)
  end;

implementation

end.
