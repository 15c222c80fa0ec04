unit WsApi;

interface

uses
  SystemWebMethod;

type
  TShade = (shLight, shDark);

  TTag = class(TSerializable)
  public
    Name: String;
    Weight: Currency; ['DBFieldDefaultValue=1.5'];
    Note: String; ['DBFieldDefaultValue=a & b <c>'];
    Quote: String; ['DBFieldDefaultValue=say "hi"'];
    Shade: TShade;
  end;

  { The sum of two numbers. }
  Add = class(WebMethod)
  public
    A: Integer; ['WSPublished=true'];
    B: Integer; ['WSPublished=true'];
    Sum: Integer; ['WSPublished=true', 'WSFieldKind=OUT'];
    procedure Execute; override;
  end; ['WSPublished=true'];

  { A record with an enumeration and a list, sent back as it came. }
  echoTag = class(WebMethod)
  public
    Session: String; ['WSPublished=true', 'WSHeader=true'];
    Tag: TTag; ['WSPublished=true', 'WSFieldKind=IN/OUT'];
    Shade: TShade; ['WSPublished=true', 'WSFieldKind=IN/OUT'];
    Names: List of String; ['WSPublished=true', 'WSFieldKind=IN/OUT'];
    Count: Integer; ['WSPublished=true', 'WSFieldKind=OUT'];
    procedure Execute; override;
  end; ['WSPublished=true'];

  Price = class(WebMethod)
  public
    Amount: Currency; ['WSPublished=true', 'WSFieldKind=IN/OUT'];
    procedure Execute; override;
  end; ['WSPublished=true'];

implementation

procedure Add.Execute;
begin
  Sum := A + B;
end;

procedure echoTag.Execute;
begin
  Count := Names.Count;
end;

procedure Price.Execute;
begin
  Amount := Amount * 2;
end;

end.
