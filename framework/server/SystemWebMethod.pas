{ Web methods: serialisable requests that the browser side calls and the
  server side executes.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemWebMethod; ['External=rtwebmethod'];

interface

uses
  SystemSerialiser, SystemServer;

type
  WebMethod = class(TSerializable)
  private
    FHTTPServer: THttpServer;
  public
    procedure Execute; virtual;
    property HTTPServer: THttpServer read FHTTPServer;
  end; ['External=rtwebmethod'];
  WebMethodClass = class of WebMethod; ['External=rtwebmethod'];

procedure RegisterWebMethod(const Name: String; AClass: WebMethodClass); ['External=rtwebmethod'];

implementation

end.
