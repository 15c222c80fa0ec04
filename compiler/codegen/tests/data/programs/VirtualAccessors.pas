program VirtualAccessors;

type
  TBase = class
  protected
    function GetValue: Integer; virtual;
    procedure SetValue(V: Integer); virtual;
  public
    property Value: Integer read GetValue write SetValue;
  end;

  TDerived = class(TBase)
  private
    FStored: Integer;
  protected
    function GetValue: Integer; override;
    procedure SetValue(V: Integer); override;
  public
    property Value: Integer read GetValue write SetValue;
  end;

function TBase.GetValue: Integer;
begin
  Result := 1;
end;

procedure TBase.SetValue(V: Integer);
begin
end;

function TDerived.GetValue: Integer;
begin
  Result := FStored * 2;
end;

procedure TDerived.SetValue(V: Integer);
begin
  FStored := V;
end;

var
  D: TDerived;
  B: TBase;
begin
  D := TDerived.Create;
  D.Value := 4;
  B := D;
  WriteLn(D.Value, ' ', B.Value);
  B.Value := 5;
  WriteLn(D.Value, ' ', B.Value);
  D.Free;
end.
