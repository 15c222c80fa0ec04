unit OrdersForm;

interface

uses
  SystemClasses, SystemControls, SystemControlsSTD, SystemServerDocForm, OrdersBadge;

type
  OrdersForm = class(Form)
  public
    procedure OrdersFormBeforePrint(Sender: TObject; Canvas: TWebCanvas; var Print: Boolean);
    procedure OrdersFormAfterExecute(Sender: TObject);
    procedure DetailBeforePrint(Sender: TObject; Canvas: TWebCanvas; var Print: Boolean);
  end;

implementation

procedure OrdersForm.OrdersFormBeforePrint(Sender: TObject; Canvas: TWebCanvas; var Print: Boolean);
begin
end;

procedure OrdersForm.OrdersFormAfterExecute(Sender: TObject);
begin
end;

procedure OrdersForm.DetailBeforePrint(Sender: TObject; Canvas: TWebCanvas; var Print: Boolean);
begin
end;

end.
