{ Web methods: the browser side's call of a server web method and the
  reading of its response. A web method's class derives from WebMethod: its
  request object holds the parameters by name, and its ParseResponse reads
  the results from the response object.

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
  end; ['External=systemwebmethod'];

implementation

end.
