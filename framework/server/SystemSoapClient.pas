{ The SOAP client of imported web services: the base class of the client
  classes that the import generates.

  Declarations only: the hand-written Free Pascal unit that the External
  attributes name implements them. }
unit SystemSoapClient; ['External=rtsoapclient'];

interface

uses
  SystemClasses;

type
  TSoapStyle = (ssUnspecified, ssDocument, ssDocumentWrapped, ssRPC); ['External=rtsoapclient'];

  { A list of strings sent and received as one element per string. }
  TSerializableStrings = class(TStringList)
  end; ['External=rtsoapclient'];

  ESoapFault = class(Exception)
  public
    FaultCode: String;
  end; ['External=rtsoapclient'];

  TSoapHttpClient = class(TSerializable)
  public
    RequestHeader: TSerializer;
    RequestBody: TSerializer;
    ReplyHeader: TSerializer;
    ReplyBody: TSerializer;
    Endpoint: String;
    procedure BeginInvoke(const AEndpoint, RequestWrapper, ResponseWrapper, SoapAction: String;
      Style: TSoapStyle);
    procedure Invoke;
    procedure EndInvoke;
    procedure RegisterObject(Obj: TObject);
    procedure UnregisterObject(Obj: TObject);
  end; ['External=rtsoapclient'];

implementation

end.
