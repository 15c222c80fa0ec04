unit SystemForm;

interface

type
  TWebForm = class(TObject)
  end;

implementation

end.
