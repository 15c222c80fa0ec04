program MethodPointers;

type
  TNotify = procedure(Sender: TObject; Value: Integer) of object;

  TSource = class
  private
    FOnChange: TNotify;
    FValue: Integer;
  public
    procedure SetValue(Value: Integer);
    property OnChange: TNotify read FOnChange write FOnChange;
  end;

  TListener = class
  public
    Name: String;
    Total: Integer;
    procedure Changed(Sender: TObject; Value: Integer);
  end;

procedure TSource.SetValue(Value: Integer);
begin
  FValue := Value;
  if Assigned(FOnChange) then
    FOnChange(Self, Value);
end;

procedure TListener.Changed(Sender: TObject; Value: Integer);
begin
  Total := Total + Value;
  WriteLn(Name, ' got ', Value, ' total ', Total);
end;

var
  Source: TSource;
  A, B: TListener;
  Handler: TNotify;
begin
  Source := TSource.Create;
  A := TListener.Create;
  A.Name := 'a';
  B := TListener.Create;
  B.Name := 'b';
  Source.SetValue(1);
  Source.OnChange := A.Changed;
  Source.SetValue(2);
  Source.SetValue(3);
  Handler := B.Changed;
  Source.OnChange := Handler;
  Source.SetValue(4);
  Handler(nil, 10);
  Source.OnChange := nil;
  Source.SetValue(5);
  WriteLn(A.Total, ' ', B.Total);
end.
