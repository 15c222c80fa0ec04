unit unit1;

interface

uses
  ShopRuntime;

type
  TShopServer = class(THttpServer)
  public
    procedure Generate; override;
  end;

function Greeting(const Name: String): String;

implementation

function Greeting(const Name: String): String;
begin
  Result := 'shop test ' + Name;
end;

procedure TShopServer.Generate;
begin
  Response.ContentType := 'text/plain';
  Response.WriteText(Greeting('ok'));
end;

end.
