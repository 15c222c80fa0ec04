unit Started;

interface

uses
  SystemWebMethod, startappVapp;

type
  Started = class(WebMethod)
  public
    Text: String; ['WSPublished=true', 'WSFieldKind=OUT'];
    procedure Execute; override;
  end; ['WSPublished=true'];

implementation

procedure Started.Execute;
begin
  Text := StartedText;
end;

end.
