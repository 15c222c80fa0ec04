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

Var
  PriceList: TPriceList;

Procedure Lookup.Execute;
Var
  Price: Integer;
Begin
  PriceList := TPriceList.Create(7);
  Price := Discounted(200, 10);
  Price := Price + 1;
End;

End.
