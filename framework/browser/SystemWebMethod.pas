{ Web methods: the browser side's call of a server web method and the
  reading of its response.

  Declarations only: the JavaScript run-time library's file systemwebmethod.js
  implements them under these names. }
unit SystemWebMethod; ['External=systemwebmethod'];

interface

type
  WebMethod = class(TJObject)
  public
    URL: String;
    Async: Boolean;
    procedure Execute; virtual;
    procedure ParseResponse(Response: TObject); virtual;
  end; ['External=systemwebmethod'];

implementation

end.
