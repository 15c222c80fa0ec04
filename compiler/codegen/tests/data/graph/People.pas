unit People;

interface

uses SystemWebMethod;

type
  TColour = (cRed, cGreen, cBlue);
  TAddress = class(TSerializable)
  public
    Street: string;
    Number: Integer;
  end;
  TAddresses = List of TAddress;
  TPerson = class(TSerializable)
  public
    Name: string;
    Age: Integer;
    Active: Boolean;
    Weight: Double;
    Colour: TColour;
    Home: TAddress;
    Work: TAddress;
    Others: TAddresses;
  private
    Secret: Integer;
  end;
  TFindPerson = class(WebMethod)
  public
    Who: TPerson; ['WSPublished=true'];
    Count: Integer; ['WSPublished=true', 'WSFieldKind=IN/OUT'];
    Colour: TColour; ['WSPublished=true', 'WSFieldKind=OUT'];
    procedure Execute; override;
  end;

implementation

procedure TFindPerson.Execute;
begin
  Count := Count + 1;
  Colour := cGreen;
end;

end.
