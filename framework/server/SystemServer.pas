{ The application object, the HTTP request and response, and the server
  classes that answer requests.

  Declarations only: the hand-written Free Pascal units that the External
  attributes name implement them. }
unit SystemServer; ['External=rthttp'];

interface

uses
  SystemClasses;

type
  THttpRequest = class(TObject)
  public
    function GetParameter(const Name: String): String;
    function Path: String;
    function DocumentName: String;
    { Sets a parameter of the request's URL, as a document's output
      parameter does. }
    procedure SetURLParameterValue(const Name, Value: String);
  end; ['External=rthttp'];

  THttpResponse = class(TObject)
  public
    ContentType: String;
    StatusCode: Integer;
    procedure Write(const Text: String);
    procedure AddHeader(const Line: String);
  end; ['External=rthttp'];

  THttpServer = class(TObject)
  public
    Request: THttpRequest;
    Response: THttpResponse;
    procedure Execute; virtual;
  end; ['External=rtserver'];
  THttpServerClass = class of THttpServer; ['External=rtserver'];

  TCustomObjectServer = class(THttpServer); ['External=rtserver'];

  TVapp = class(TComponent)
  public
    Name: String;
    RootFolder: String;
    IsRunning: Boolean;
    { The application object of the start-up, owned by nobody. }
    constructor Create; overload;
    procedure RegisterServerClass(const Name: String; AClass: THttpServerClass);
    { Starts the application: a program serves until it is told to stop, a
      library runs its start handlers and returns. }
    procedure Run;
    { Shuts the application down: its shut-down handlers run once. }
    procedure OnTerminate;
    { Connects the application event of that name (OnStart, OnShutdown,
      OnBeforeUploadFinalize) to the published method of that name. }
    procedure SetEventHandler(const EventName, HandlerName: String);
  end; ['External=rtvapp'];

var
  Vapp: TVapp; ['External=rtvapp'];

{ A line of the application's log. }
procedure WriteToVappLog(const Text: String); ['External=rtlog'];
function URLEncode(const S: String): String; ['External=rthttp'];
function URLDecode(const S: String): String; ['External=rthttp'];
{ Serves the application on its ports until it is told to stop (the
  command line's modes and ports). }
procedure RunStandAloneServer; ['External=rthost'];

implementation

end.
