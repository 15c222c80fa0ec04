Unit ShopClient;

Interface

Uses
    SystemUtilities,
    SystemClasses,
    SystemCatalog,
    SystemWebMethod;

Type
    TRegion =
        (
        _1,
        en_US,
        _begin,
        _int
        );

    TCode = string;

    TAddress            = Class;
    TOrder              = Class;
    TCustomer           = Class;
    Tcustomer_1         = Class;
    TGold               = Class;
    TFindResponse_Found = Class;
    TArrayOf__string    = Class(TArray)
        Property default_[i : Metatype] : string; default;
    End;['External='];
    TArrayOf__Order     = Class(TArray)
        Property default_[i : Metatype] : TOrder; default;
    End;['External='];
    TArrayOf__Customer  = Class(TArray)
        Property default_[i : Metatype] : TCustomer; default;
    End;['External='];
    TCodes              = Class(TArray)
        Property default_[i : Metatype] : string; default;
    End;['External='];
    TOrders             = Class(TArray)
        Property default_[i : Metatype] : TOrder; default;
    End;['External='];
    TTags               = Class(TArray)
        Property default_[i : Metatype] : string; default;
    End;['External='];

    TAddress = Class(TJObject)
        Street: string;
        fOrder: TOrder;
    End;

    TOrder = Class(TJObject)
        Total : double{decimal};
        When_1: tdatetime;      
    End;

    TCustomer = Class(TJObject)
        Id     : longint;             
        Big    : int64;               
        Photo  : String{base64Binary};
        Nick   : string;               // optional
        Phones : TArrayOf__string;     // list
        Orders : TArrayOf__Order;      // list (1+)
        Few    : longint;              // minoccurs:2 maxoccurs:5
        Home   : TAddress;            
        Note   : string;               // nillable
        Active : boolean;             
        Region : TRegion;             
        type_1 : string;              
        version: longint;             
    End;

    Tcustomer_1 = Class(TJObject)
        Other: string;
    End;

    TFindResponse_Found = Class End;

    TGold = Class(TCustomer)
        Level: longint;
    End;

    TShopServiceMethod = Class(WebMethod)
        SessionValue: string;
        Function  CreateRequestObject : TObject;     Override;
        Procedure ParseResponse(Response : TObject); Override;
    End;

    TFind = Class(TShopServiceMethod)
        Name  : string;
        Limit : longint;
        Found : TArray;
        Constructor Create;
        Function  CreateRequestObject : TObject;     Override;
        Procedure ParseResponse(Response : TObject); Override;
    End;

    TAdd = Class(TShopServiceMethod)
        a   : longint;
        b   : longint;
        sum : longint;
        Constructor Create;
        Function  CreateRequestObject : TObject;     Override;
        Procedure ParseResponse(Response : TObject); Override;
    End;

    T_Create = Class(TShopServiceMethod)
        item : TCustomer;
        Constructor Create;
        Function  CreateRequestObject : TObject;     Override;
        Procedure ParseResponse(Response : TObject); Override;
    End;

Implementation

{.................... ShopServiceSoapIntf ....................}
Function  TShopServiceMethod.CreateRequestObject : TObject;
Begin
Result := Inherited CreateRequestObject;
TArray(Result)['Session'] := SessionValue;
End;

Procedure TShopServiceMethod.ParseResponse(Response : TObject);
Begin
    Inherited ParseResponse(Response);
End;

Constructor TFind.Create;
Begin
Inherited Create('Find');
Found := TArray.Create;
End;

Function  TFind.CreateRequestObject : TObject;
Begin
Result := Inherited CreateRequestObject;
TArray(Result)['Name'] := Name;
TArray(Result)['Limit'] := Limit;
End;

Procedure TFind.ParseResponse(Response : TObject);
Begin
    Inherited ParseResponse(Response);
    Found := TArray(TArray(Response)['Found']);
End;

Constructor TAdd.Create;
Begin
Inherited Create('Add');
End;

Function  TAdd.CreateRequestObject : TObject;
Begin
Result := Inherited CreateRequestObject;
TArray(Result)['a'] := a;
TArray(Result)['b'] := b;
End;

Procedure TAdd.ParseResponse(Response : TObject);
Begin
    Inherited ParseResponse(Response);
    b := longint(TArray(Response)['b']);
    sum := longint(TArray(Response)['sum']);
End;

Constructor T_Create.Create;
Begin
Inherited Create('');
item := TCustomer.Create;
End;

Function  T_Create.CreateRequestObject : TObject;
Begin
Result := Inherited CreateRequestObject;
TArray(Result)['item'] := Variant(item);
End;

Procedure T_Create.ParseResponse(Response : TObject);
Begin
    Inherited ParseResponse(Response);
End;

End.
