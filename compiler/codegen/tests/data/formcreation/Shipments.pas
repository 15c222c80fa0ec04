unit Shipments;

interface

uses
  SystemClasses, SystemControls, SystemForm;

type
  Shipments = class(TWebForm)
  end;

implementation

end.
