{ The SOAP 1.1 client that the client units of imported web services
  derive from: a call's request envelope is written through RequestHeader
  and RequestBody, posted through the run time's HTTP client, and its
  answer read through ReplyHeader and ReplyBody. A fault answer raises
  ESoapFault with the service's fault string. }
unit rtsoapclient;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, rtserial, rtxml, rtwebmethod;

type
  TSoapStyle = (ssUnspecified, ssDocument, ssDocumentWrapped, ssRPC);

  { A list of strings sent and received as one element per string. }
  TSerializableStrings = class(TStringList);

  ESoapFault = class(Exception)
  public
    FaultCode: string;
  end;

  TSoapHttpClient = class(TSerializable)
  private
    FRequest, FReply: TXMLDocument;
    FAddress, FAction: string;
    FObjects: TList;
    procedure ReadAnswer(const Answer: string; Status: Integer; const Reason: string);
  public
    RequestHeader, RequestBody, ReplyHeader, ReplyBody: TXMLElement;
    { Calls go to this address instead of the one the service's document
      gave, when it is set. }
    Endpoint: string;
    constructor Create; override;
    destructor Destroy; override;
    procedure BeginInvoke(const AEndpoint, RequestWrapper, ResponseWrapper, SoapAction: string;
      Style: TSoapStyle);
    procedure Invoke;
    procedure EndInvoke;
    { Objects made for a call's answer, known to the client while they
      are being read; the caller owns them. }
    procedure RegisterObject(Obj: TObject);
    procedure UnregisterObject(Obj: TObject);
  end;

implementation

const
  SoapEnvelopeNamespace = 'http://schemas.xmlsoap.org/soap/envelope/';

{ The first child element of E whose local name is Name ('' for any). }
function ChildNamed(E: TXMLElement; const Name: string): TXMLElement;
var
  I: Integer;
begin
  Result := nil;
  if E = nil then
    Exit;
  for I := 0 to E.ChildCount - 1 do
    if (Name = '') or SameText(E.GetChild(I).LocalName, Name) then
      Exit(E.GetChild(I));
end;

constructor TSoapHttpClient.Create;
begin
  inherited Create;
  FObjects := TList.Create;
end;

destructor TSoapHttpClient.Destroy;
begin
  EndInvoke;
  FObjects.Free;
  inherited Destroy;
end;

procedure TSoapHttpClient.BeginInvoke(const AEndpoint, RequestWrapper, ResponseWrapper, SoapAction: string;
  Style: TSoapStyle);
var
  Body: TXMLElement;
begin
  EndInvoke;
  if Endpoint <> '' then
    FAddress := Endpoint
  else
    FAddress := AEndpoint;
  FAction := SoapAction;
  FRequest := TXMLDocument.Create('soap:Envelope');
  FRequest.SetAttribute('xmlns:soap', SoapEnvelopeNamespace);
  FRequest.SetAttribute('xmlns:xsi', XsiNamespace);
  FRequest.SetAttribute('xmlns:xsd', XsdNamespace);
  RequestHeader := FRequest.AddChild('soap:Header', '');
  Body := FRequest.AddChild('soap:Body', '');
  if RequestWrapper <> '' then
    RequestBody := Body.AddChild(RequestWrapper, '')
  else
    RequestBody := Body;
  FReply := TXMLDocument.Create;
end;

procedure TSoapHttpClient.ReadAnswer(const Answer: string; Status: Integer; const Reason: string);
var
  Body, Fault: TXMLElement;
  Failure: ESoapFault;
begin
  try
    FReply.LoadFromText(Answer);
  except
    on E: EXMLParseError do
      raise Exception.CreateFmt('The service answered %d %s without a SOAP envelope', [Status, Reason]);
  end;
  Body := ChildNamed(FReply, 'Body');
  Fault := ChildNamed(Body, 'Fault');
  if Fault <> nil then
  begin
    Failure := ESoapFault.Create(Fault.GetChildText('faultstring'));
    Failure.FaultCode := Fault.GetChildText('faultcode');
    raise Failure;
  end;
  if (Status < 200) or (Status > 299) or (Body = nil) then
    raise Exception.CreateFmt('The service answered %d %s', [Status, Reason]);
  ReplyHeader := ChildNamed(FReply, 'Header');
  if ReplyHeader = nil then
    ReplyHeader := FReply.AddChild('soap:Header', '');
  ReplyBody := ChildNamed(Body, '');
  if ReplyBody = nil then
    ReplyBody := Body;
end;

procedure TSoapHttpClient.Invoke;
var
  Status: Integer;
  Reason, Answer: string;
begin
  RequestHeader.EnsureChildren;
  RequestBody.EnsureChildren;
  Status := PostToService(FAddress, 'Content-Type: text/xml; charset=utf-8'#10'SOAPAction: "' +
    StringReplace(FAction, '"', '', [rfReplaceAll]) + '"', FRequest.AsText, Reason, Answer);
  ReadAnswer(Answer, Status, Reason);
end;

procedure TSoapHttpClient.EndInvoke;
begin
  FreeAndNil(FRequest);
  FreeAndNil(FReply);
  RequestHeader := nil;
  RequestBody := nil;
  ReplyHeader := nil;
  ReplyBody := nil;
end;

procedure TSoapHttpClient.RegisterObject(Obj: TObject);
begin
  if (Obj <> nil) and (FObjects.IndexOf(Obj) < 0) then
    FObjects.Add(Obj);
end;

procedure TSoapHttpClient.UnregisterObject(Obj: TObject);
begin
  FObjects.Remove(Obj);
end;

end.
