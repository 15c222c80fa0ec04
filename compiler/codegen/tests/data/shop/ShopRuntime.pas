{ What the shop's server code calls of the framework's server units:
  declarations only, the units the External attributes name implement them. }
unit ShopRuntime; ['External=rtserver'];

interface

type
  THttpRequest = class(TObject)
  public
    function GetParameter(const Name: String): String;
    function PageName: String;
  end; ['External=rthttp'];

  THttpResponse = class(TObject)
  public
    ContentType: String;
    procedure WriteText(const Text: String);
  end; ['External=rthttp'];

  THttpServer = class(TObject)
  public
    function Request: THttpRequest;
    function Response: THttpResponse;
    procedure Generate; virtual;
  end; ['External=rtserver'];
  THttpServerClass = class of THttpServer; ['External=rtserver'];

procedure RegisterKindServer(Kind: Byte; ServerClass: THttpServerClass); ['External=rtvapp'];
procedure RunStandAloneServer; ['External=rthost'];

implementation

end.
