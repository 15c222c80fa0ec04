unit Declarations;

{ Declarations never used, virtual methods hidden or narrowed, object
  methods called through their class. }

interface

type
  TBase = class(TObject)
  protected
    procedure Hidden; virtual;
  public
    procedure Narrowed; virtual;
    procedure Kept; virtual;
    class function Make: TBase;
  end;

  TChild = class(TBase)
  private
    FUsed: Integer;
    FUnused: Integer; {!Private field "FUnused" declared but not used}
    procedure Helper; {!Private method "Helper" declared but not used}
    procedure Kept2; ['Optimize=False'];
    procedure Called;
  protected
    procedure Narrowed; override; {!Overriding method "TChild.Narrowed" has lower visibility than base class "TBase"}
  public
    procedure Hidden; {!Method "TChild.Hidden" hides virtual method in the base class "TBase"}
    procedure Kept; override;
    procedure Run;
    property Used: Integer read FUsed;
  end;

  TOther = class(TBase)
  public
    procedure Hidden; reintroduce;
  end;

procedure Exported;

implementation

var
  Unread: Integer; {!Variable "Unread" declared but not used}

procedure TBase.Hidden;
begin
end;

procedure TBase.Narrowed;
begin
end;

procedure TBase.Kept;
begin
end;

class function TBase.Make: TBase;
begin
  Result := nil;
end;

procedure TChild.Helper;
begin
end;

procedure TChild.Kept2;
begin
end;

procedure TChild.Called;
begin
end;

procedure TChild.Narrowed;
begin
end;

procedure TChild.Hidden;
begin
end;

procedure TChild.Kept;
begin
end;

procedure TChild.Run;
var
  Spare: Integer; {!Variable "Spare" declared but not used}
  Item: TBase;
begin
  Called;
  TChild.Create;
  Item := TBase.Make;
  Item.Kept;
  TChild.Run; {!Object method "Run" found, class method expected}
end;

procedure LocalHelper; {!Procedure "LocalHelper" declared but not used}
begin
end;

function LocalFunction: Integer; {!Function "LocalFunction" declared but not used}
begin
  Result := 0;
end;

procedure UsedHelper;
begin
end;

procedure KeptHelper; ['Optimize=False'];
begin
end;

procedure TOther.Hidden;
begin
end;

procedure Exported;
begin
  try
    UsedHelper;
  except
    on E: TObject do
      UsedHelper;
  end;
end;

end.
