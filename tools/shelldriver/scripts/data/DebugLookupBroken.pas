Unit Lookup;

Interface

Type
Lookup = Class(WebMethod)
  Private
    { Private declarations }
  Public
    { Public declarations }
    Procedure Execute; override;
End;

Implementation

Uses Pricing;

Procedure Lookup.Execute;
Var
  Price: Integer;
Begin
  Price := Discounted(200, 10);
  Price := Price + ;
End;

End.
