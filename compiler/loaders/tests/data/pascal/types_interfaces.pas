unit types_interfaces;

interface

type
  IUnknown = interface
    function QueryInterface(const IID: TGUID; out Obj): Integer; stdcall;
  end;
  IFwd = interface;
  IBase = interface
  end;
  IFwd = interface(IBase)
    ['{6C8B3C80-2F4F-4A6B-9C6E-5E6E1E4B1A11}']
    function GetName: string;
    procedure SetName(const Value: string);
    property Name: string read GetName write SetName;
  end;
  INamedGuid = interface(IBase)
    [SomeGuid]
  end;
  IDisp = dispinterface
    ['{00000000-0000-0000-0000-000000000001}']
    property Count: Integer readonly dispid 1;
    property Value: Integer writeonly dispid 2;
    procedure Run; dispid 3;
  end;
  IDispFwd = dispinterface;

implementation

end.
