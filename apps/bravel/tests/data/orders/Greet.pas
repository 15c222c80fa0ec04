unit Greet;

interface

uses
  SystemWebMethod;

type
  Greet = class(WebMethod)
  public
    Name: String; ['WSPublished=true'];
    Times: Integer; ['WSPublished=true'];
    Text: String; ['WSPublished=true', 'WSFieldKind=OUT'];
    procedure Execute; override;
  end; ['WSPublished=true'];

implementation

procedure Greet.Execute;
var
  I: Integer;
begin
  Text := '';
  for I := 1 to Times do
    Text := Text + 'Hello ' + Name + '. ';
end;

end.
