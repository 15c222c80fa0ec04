unit types_classes;

interface

type
  TFoo = class;
  IFoo = interface;
  TBar = class
  end;
  TObject = class end;
  TRec = object
    X: Integer;
    procedure Show;
  end;
  TFoo = class(TBar, IFoo)
    FCount: Integer;
    FItems, FOthers: array of string;
    FTags: string; ['Hint=Tag', 'Stored'];
  private
    FOnChange: procedure(Sender: TObject) of object;
    function GetItem(I: Integer): string;
    procedure SetItem(I: Integer; const Value: string);
  protected
    class function Make: TFoo; virtual;
    constructor Create(AOwner: TObject); overload;
    destructor Destroy; override;
  public
    property Count: Integer read FCount write FCount stored False default 0;
    property Items[I: Integer]: string read GetItem write SetItem; default;
    property Matrix[const X, Y: Integer; Z: Byte]: Double read GetCell;
    property Indexed: Integer index 3 read GetIndexed nodefault;
    property Intf: IFoo read FIntf implements IFoo, IBar;
  published
    property OnChange: TNotifyEvent read FOnChange;
  end;
  TFooClass = class of TFoo;
  TFooChild = class(TFoo)
  published
    property Count;
  end;
  TQualifiedAncestor = class(System.TObject);
  TBad = class
    FValue: Integer;
    const Limit = 3;
  end;

implementation

end.
