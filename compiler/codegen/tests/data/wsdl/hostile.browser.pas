Unit HostileClient;

Interface

Uses
    SystemUtilities,
    SystemClasses,
    SystemCatalog,
    SystemWebMethod;

Type
    TMode =
        (
        it_s
        );

    THostileServiceMethod = Class(WebMethod)
        Function  CreateRequestObject : TObject;     Override;
        Procedure ParseResponse(Response : TObject); Override;
    End;

    TPing = Class(THostileServiceMethod)
        m  : TMode;
        ok : boolean;
        Constructor Create;
        Function  CreateRequestObject : TObject;     Override;
        Procedure ParseResponse(Response : TObject); Override;
    End;

Implementation

{.................... HostileServiceSoapIntf ....................}
Function  THostileServiceMethod.CreateRequestObject : TObject;
Begin
Result := Inherited CreateRequestObject;
End;

Procedure THostileServiceMethod.ParseResponse(Response : TObject);
Begin
    Inherited ParseResponse(Response);
End;

Constructor TPing.Create;
Begin
Inherited Create('Ping');
End;

Function  TPing.CreateRequestObject : TObject;
Begin
Result := Inherited CreateRequestObject;
TArray(Result)['m'] := Variant(m);
End;

Procedure TPing.ParseResponse(Response : TObject);
Begin
    Inherited ParseResponse(Response);
    ok := boolean(TArray(Response)['ok']);
End;

End.
