Unit HostileClient;

Interface

Uses
    SystemClasses,
    SystemSerialiser,
    SystemSoapClient;

Type
    TMode =
        (
        it_s
        );

    THostileServiceSoapIntf = Class(TSoapHttpClient)
        Function    Ping(m : TMode): boolean; Virtual;
    End;

Implementation

Const
    TMode_EnumValues = 
        'it''s';

{.................... HostileServiceSoapIntf ....................}

Function  THostileServiceSoapIntf.Ping(m : TMode): boolean;
Begin
    BeginInvoke('http://127.0.0.1:1/x'');Halt;//',
        'ns1:Ping xmlns:ns1="urn:n''#13"',
        'ns1:PingResponse xmlns:ns1="urn:a''b'');Halt;//"',
        'x'');Halt;//',ssRPC);
    Try
        Try
            RequestBody.WriteEnum('m xsi:type="ns1:Mode"',Ord(m),TMode_EnumValues);

            Invoke();

            ReplyBody.ReadBoolean('ok xsi:type="xsd:boolean"',result);
        Except
            Raise;
        End
    Finally
        EndInvoke();
    End
End;

Begin
End.
