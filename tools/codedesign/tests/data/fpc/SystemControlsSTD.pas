unit SystemControlsSTD;

interface

type
  TWebButton = class(TObject)
  end;

  TWebEdit = class(TObject)
  end;

implementation

end.
