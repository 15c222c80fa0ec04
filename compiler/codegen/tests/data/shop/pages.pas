unit pages;

interface

uses ShopRuntime;

type
  TPageServer = class(THttpServer)
  public
    procedure Generate; override;
  end;

implementation

procedure TPageServer.Generate;
begin
  Response.ContentType := 'text/plain';
  Response.WriteText('Page: ' + Request.PageName);
end;

end.
