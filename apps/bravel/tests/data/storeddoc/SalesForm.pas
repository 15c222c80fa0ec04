unit SalesForm;

interface

uses
  SystemClasses, SystemControls, SystemControlsSTD, SystemServerDocForm;

type
  SalesForm = class(Form)
  public
    procedure SalesFormBeforePrint(Sender: TObject; Canvas: TWebCanvas; var Print: Boolean);
  end;

implementation

procedure SalesForm.SalesFormBeforePrint(Sender: TObject; Canvas: TWebCanvas; var Print: Boolean);
begin
  Print := Client <> '';
  Shown := 'yes';
end;

end.
