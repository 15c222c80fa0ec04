unit EchoApi;

interface

uses
  SystemWebMethod;

type
  { Text repeated Times times; a negative count fails with a long message. }
  TEcho = class(WebMethod)
  public
    Text: String; ['WSPublished=true'];
    Times: Integer; ['WSPublished=true'];
    Answer: String; ['WSPublished=true', 'WSFieldKind=OUT'];
    Size: Integer; ['WSPublished=true', 'WSFieldKind=OUT'];
    procedure Execute; override;
  end; ['WSPublished=true'];

  { Not published: absent from the document, still served. }
  TInternal = class(WebMethod)
  public
    Value: Integer; ['WSPublished=true', 'WSFieldKind=IN/OUT'];
    procedure Execute; override;
  end;

implementation

procedure TEcho.Execute;
var
  I: Integer;
  Reason: String;
begin
  if Times < 0 then
  begin
    Reason := '';
    for I := 1 to 30 do
      Reason := Reason + 'negative!';
    raise Exception.Create('Times is ' + IntToStr(Times) + ': ' + Reason + Reason + Reason);
  end;
  Answer := '';
  for I := 1 to Times do
    Answer := Answer + Text;
  Size := Length(Answer);
end;

procedure TInternal.Execute;
begin
  Value := Value + 1;
end;

end.
