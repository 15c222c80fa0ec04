unit Notes;

interface

uses
  SystemClasses, SystemDatabase, SystemWebMethod, SystemCatalog, SystemUtilities;

type
  NotesProvider = class(TDBProvider)
  end;

implementation

end.
