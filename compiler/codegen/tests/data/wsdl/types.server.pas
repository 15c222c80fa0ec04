Unit ShopClient;

Interface

Uses
    SystemClasses,
    SystemSerialiser,
    SystemSoapClient;

Type
    TArrayOf__Order    = List Of TOrder;
    TArrayOf__Customer = List Of TCustomer;
    TOrders            = List Of TOrder;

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
    TFindResponse_Found = Class;
    TGold               = Class;

    TAddress = Class(TSerializable)
        Street: string;
        fOrder: TOrder;
        Procedure AutoInitialize; Override;
        Procedure AutoFinalize; Override;
        Procedure Serialize  (Serializer: TSerializer); Override;
        Procedure DeSerialize(Serializer: TSerializer); Override;
    End;

    TOrder = Class(TSerializable)
        Total : double{decimal};
        When_1: tdatetime;      
        Procedure Serialize  (Serializer: TSerializer); Override;
        Procedure DeSerialize(Serializer: TSerializer); Override;
    End;

    // A customer of the shop.
    TCustomer = Class(TSerializable)
        Id     : longint;             
        Big    : int64;               
        Photo  : String{base64Binary};
        Nick   : string;               // optional
        Phones : TSerializableStrings; // list
        Orders : TArrayOf__Order;      // list (1+)
        Few    : longint;              // minoccurs:2 maxoccurs:5
        Home   : TAddress;            
        Note   : string;               // nillable
        Active : boolean;             
        Region : TRegion;             
        type_1 : string;              
        version: longint;             
        Procedure AutoInitialize; Override;
        Procedure AutoFinalize; Override;
        Procedure Serialize  (Serializer: TSerializer); Override;
        Procedure DeSerialize(Serializer: TSerializer); Override;
    End;

    Tcustomer_1 = Class(TSerializable)
        Other: string;
        Procedure Serialize  (Serializer: TSerializer); Override;
        Procedure DeSerialize(Serializer: TSerializer); Override;
    End;

    TFindResponse_Found = Class(TSerializable);

    TGold = Class(TCustomer)
        Level: longint;
        Procedure Serialize  (Serializer: TSerializer); Override;
        Procedure DeSerialize(Serializer: TSerializer); Override;
    End;

    TShopServiceSoapIntf = Class(TSoapHttpClient)
        SessionValue: string;
        Function    Find   (Name : string; Limit : longint): TArrayOf__Customer; Virtual;
        Procedure   Add    (a : longint; Var b : longint; Var sum : longint);    Virtual;
        Procedure   _Create(item : TCustomer);                                   Virtual;
    End;

Implementation

Const
    TRegion_EnumValues = 
        '1|'+
        'en-US|'+
        'begin|'+
        'int';

{.................... TAddress ....................}

Procedure TAddress.AutoFinalize;
Begin
    If fOrder <> Nil Then fOrder.Free;
    Inherited AutoFinalize;
End;

Procedure TAddress.AutoInitialize;
Begin
    Inherited AutoInitialize;
    fOrder := TOrder.Create;
End;

Procedure TAddress.Serialize(Serializer: TSerializer);
Begin
    Inherited Serialize(Serializer);
    Serializer.WriteString('Street xsi:type="xsd:string"',Street);
    Serializer.WriteObject(' xsi:type="Order"',fOrder);
End;

Procedure TAddress.DeSerialize(Serializer: TSerializer);
Begin
    Inherited DeSerialize(Serializer);
    Serializer.ReadString('Street xsi:type="xsd:string"',Street);
    Serializer.ReadObject(' xsi:type="Order"',fOrder);
End;

{.................... TOrder ....................}

Procedure TOrder.Serialize(Serializer: TSerializer);
Begin
    Inherited Serialize(Serializer);
    Serializer.WriteDouble('Total xsi:type="xsd:decimal"',Total);
    Serializer.WriteDateTime('When xsi:type="xsd:dateTime"',When_1);
End;

Procedure TOrder.DeSerialize(Serializer: TSerializer);
Begin
    Inherited DeSerialize(Serializer);
    Serializer.ReadDouble('Total xsi:type="xsd:decimal"',Total);
    Serializer.ReadDateTime('When xsi:type="xsd:dateTime"',When_1);
End;

{.................... TCustomer ....................}

Procedure TCustomer.AutoFinalize;
Begin
    If Phones  <> Nil Then Phones .Free;
    If Orders  <> Nil Then Orders .Free;
    If Home    <> Nil Then Home   .Free;
    Inherited AutoFinalize;
End;

Procedure TCustomer.AutoInitialize;
Begin
    Inherited AutoInitialize;
    Phones  := TSerializableStrings.Create;
    Orders  := TArrayOf__Order.Create(TOrder,True);
    Home    := TAddress.Create;
    Nick    := NilString;
End;

Procedure TCustomer.Serialize(Serializer: TSerializer);
Begin
    Inherited Serialize(Serializer);
    Serializer.WriteInteger('Id xsi:type="xsd:int"',Id);
    Serializer.WriteInt64('Big xsi:type="xsd:unsignedLong"',Big);
    Serializer.WriteString('Photo xsi:type="xsd:base64Binary"',Photo);
    Serializer.WriteString('Nick xsi:type="xsd:string"',Nick);
    Serializer.WriteStrings('Phones xsi:type="xsd:string"',Phones);
    Serializer.WriteList('Orders xsi:type="Order"',Orders);
    Serializer.WriteInteger('Few xsi:type="xsd:int"',Few);
    Serializer.WriteObject('Home xsi:type="Address"',Home);
    Serializer.WriteString('Note xsi:type="xsd:string"',Note);
    Serializer.WriteBoolean('Active xsi:type="xsd:boolean"',Active);
    Serializer.WriteEnum('Region xsi:type="Region"',Ord(Region),TRegion_EnumValues);
    Serializer.WriteString('type xsi:type="xsd:string"',type_1);
    Serializer.WriteInteger('version xsi:type="xsd:int"',version);
End;

Procedure TCustomer.DeSerialize(Serializer: TSerializer);
Var
    _Ordinal : Integer;
Begin
    Inherited DeSerialize(Serializer);
    Serializer.ReadInteger('Id xsi:type="xsd:int"',Id);
    Serializer.ReadInt64('Big xsi:type="xsd:unsignedLong"',Big);
    Serializer.ReadString('Photo xsi:type="xsd:base64Binary"',Photo);
    Serializer.ReadString('Nick xsi:type="xsd:string"',Nick);
    Serializer.ReadStrings('Phones xsi:type="xsd:string"',Phones);
    Serializer.ReadList('Orders xsi:type="Order"',Orders);
    Serializer.ReadInteger('Few xsi:type="xsd:int"',Few);
    Serializer.ReadObject('Home xsi:type="Address"',Home);
    Serializer.ReadString('Note xsi:type="xsd:string"',Note);
    Serializer.ReadBoolean('Active xsi:type="xsd:boolean"',Active);
    _Ordinal := Ord(Region);
    Serializer.ReadEnum('Region xsi:type="Region"',_Ordinal,TRegion_EnumValues);
    Region := TRegion(_Ordinal);
    Serializer.ReadString('type xsi:type="xsd:string"',type_1);
    Serializer.ReadInteger('version xsi:type="xsd:int"',version);
End;

{.................... Tcustomer_1 ....................}

Procedure Tcustomer_1.Serialize(Serializer: TSerializer);
Begin
    Inherited Serialize(Serializer);
    Serializer.WriteString('Other xsi:type="xsd:string"',Other);
End;

Procedure Tcustomer_1.DeSerialize(Serializer: TSerializer);
Begin
    Inherited DeSerialize(Serializer);
    Serializer.ReadString('Other xsi:type="xsd:string"',Other);
End;

{.................... TGold ....................}

Procedure TGold.Serialize(Serializer: TSerializer);
Begin
    Inherited Serialize(Serializer);
    Serializer.WriteInteger('Level xsi:type="xsd:int"',Level);
End;

Procedure TGold.DeSerialize(Serializer: TSerializer);
Begin
    Inherited DeSerialize(Serializer);
    Serializer.ReadInteger('Level xsi:type="xsd:int"',Level);
End;

{.................... ShopServiceSoapIntf ....................}

Function  TShopServiceSoapIntf.Find(Name : string; Limit : longint): TArrayOf__Customer;
Begin
    BeginInvoke('http://127.0.0.1:1/shop?cls=soap',
        'Find xmlns="urn:example:shop"',
        'FindResponse xmlns="urn:example:shop"',
        'urn:example:shop#Find',ssDocumentWrapped);
    Try
        result := TArrayOf__Customer.Create(TCustomer,True);
        Try
            RegisterObject(result);
            RequestHeader.WriteString('Session xsi:type="xsd:string" xmlns="urn:example:shop"',SessionValue);
            RequestBody.WriteString('Name xsi:type="xsd:string"',Name);
            RequestBody.WriteInteger('Limit xsi:type="xsd:int"',Limit);

            Invoke();

            ReplyBody.ReadPolyList('Found xsi:type="Customer"',result);
        Except
            result.Free;
            result := Nil;
            Raise;
        End
    Finally
        EndInvoke();
    End
End;


Procedure TShopServiceSoapIntf.Add(a : longint; Var b : longint; Var sum : longint);
Begin
    BeginInvoke('http://127.0.0.1:1/shop?cls=soap',
        'Add xmlns="urn:example:shop"',
        'AddResponse xmlns="urn:example:shop"',
        'urn:example:shop#Add',ssRPC);
    Try
        Try
            RequestBody.Encoded := True;
            RequestBody.WriteInteger('a xsi:type="xsd:int"',a);
            RequestBody.WriteInteger('b xsi:type="xsd:int"',b);

            Invoke();

            ReplyBody.Encoded := True;
            ReplyBody.ReadInteger('b xsi:type="xsd:int"',b);
            ReplyBody.ReadInteger('sum xsi:type="xsd:int"',sum);
        Except
            Raise;
        End
    Finally
        EndInvoke();
    End
End;


Procedure TShopServiceSoapIntf._Create(item : TCustomer);
Begin
    BeginInvoke('http://127.0.0.1:1/shop?cls=soap',
        '',
        '',
        'urn:example:shop#Create',ssDocument);
    Try
        RequestBody.WritePolyObject('item xsi:type="Customer" xmlns="urn:example:shop"', item);

        Invoke();

    Finally
        EndInvoke();
    End
End;

Begin
    RegisterSerializable('Gold', TGold);
End.
