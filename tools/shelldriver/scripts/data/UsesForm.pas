unit Billing;

interface

uses
  SystemClasses, Form1;

function IsOrderForm(Value: TObject): Boolean;

implementation

var
  Last: Form1; // the last Form1 seen
  Note: String;

function IsOrderForm(Value: TObject): Boolean;
begin
  Result := (Value is Form1) and (Last = nil);
  if Result then
    Last := Form1(Value);
  Note := 'Form1';
end;

end.
