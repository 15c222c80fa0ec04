unit Greeting;

interface

uses
  SystemWebMethod;

type
  TGreet = class(WebMethod)
  public
    Name: String; ['WSPublished=true'];
    Text: String; ['WSPublished=true', 'WSFieldKind=OUT'];
    procedure Execute; override;
  end; ['WSPublished=true'];

implementation

procedure TGreet.Execute;
begin
  Text := 'Hello ' + Name;
end;

end.
