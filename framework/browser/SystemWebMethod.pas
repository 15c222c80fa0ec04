{ Web methods: the browser side's call of a server web method and the
  reading of its response. A web method's class derives from WebMethod: its
  request object holds the parameters by name, its ParseResponse reads
  the results from the response object, and HandleResponse runs after it.

  Declarations only: the JavaScript run-time library's file systemwebmethod.js
  implements them under these names. }
unit SystemWebMethod; ['External=systemwebmethod'];

interface

type
  WebMethod = class(TObject)
  public
    URL: String;
    Async: Boolean;
    RequestName: String;
    constructor Create(const ARequestName: String); virtual;
    function CreateRequestObject: TObject; virtual;
    procedure Execute; virtual;
    procedure ParseResponse(Response: TObject); virtual;
    { The parameters' default values, before a call sets them. }
    procedure SetDefaultValues; virtual;
    { A parameter's value by its name (case ignored), from its text. }
    procedure SetParamValue(Name, Value: String); virtual;
    { Runs once the response is read: the web method item's browser code. }
    procedure HandleResponse; virtual;
  end; ['External=systemwebmethod'];

implementation

end.
