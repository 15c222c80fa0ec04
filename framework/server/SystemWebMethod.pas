{ Web methods: serialisable requests that the browser side calls and the
  server side executes, and the bases of the providers whose records table
  and query items publish through their web methods.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemWebMethod; ['External=rtwebmethod'];

interface

uses
  SystemSerialiser, SystemServer, SystemDatabase;

type
  WebMethod = class(TSerializable)
  private
    FHTTPServer: THttpServer;
  public
    procedure Execute; virtual;
    property HTTPServer: THttpServer read FHTTPServer;
  end; ['External=rtwebmethod'];
  WebMethodClass = class of WebMethod; ['External=rtwebmethod'];

  { The providers of a table item and of a query item: a table's or query's
    unit declares its provider class (named after the item, with "Provider")
    as a descendant of one of them; its attributes WSRead and WSWrite say
    which of the item's web methods (Get and Update) are published. }
  TableProvider = class(TDBProvider)
  end; ['External=rtdatabase'];
  QueryProvider = class(TDBProvider)
  end; ['External=rtdatabase'];

procedure RegisterWebMethod(const Name: String; AClass: WebMethodClass); ['External=rtwebmethod'];

implementation

end.
