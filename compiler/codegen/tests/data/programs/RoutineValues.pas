program RoutineValues;

type
  TIntFunc = function(X: Integer): Integer;
  TProc = procedure;
  TNotify = procedure(Value: Integer) of object;
  TEvent = procedure of object;

  TCounter = class
  public
    Total: Integer;
    OnStep: TNotify;
    OnBump: TEvent;
    procedure Add(Value: Integer);
    procedure Bump;
  end;

procedure TCounter.Bump;
begin
  Total := Total + 100;
end;

procedure TCounter.Add(Value: Integer);
begin
  Total := Total + Value;
end;

function Dbl(X: Integer): Integer;
begin
  Result := X * 2;
end;

function Sqr1(X: Integer): Integer;
begin
  Result := X * X;
end;

procedure Hello;
begin
  WriteLn('hello');
end;

function Ap(F: TIntFunc; X: Integer): Integer;
begin
  Result := F(X);
end;

procedure Run(P: TProc);
begin
  P;
end;

var
  F: TIntFunc;
  C: TCounter;
  N: TNotify;
  E: TEvent;
  P: TProc;
begin
  WriteLn(Ap(Dbl, 5));
  WriteLn(Ap(@Sqr1, 5));
  F := Dbl;
  WriteLn(F(7));
  F := @Sqr1;
  WriteLn(F(7));
  WriteLn(Assigned(F));
  Run(Hello);
  C := TCounter.Create;
  WriteLn(Assigned(C.OnStep));
  C.OnStep := C.Add;
  WriteLn(Assigned(C.OnStep));
  C.OnStep(3);
  N := C.OnStep;
  N(4);
  C.OnBump := C.Bump;
  C.OnBump;
  E := C.Bump;
  E;
  P := Hello;
  P;
  WriteLn(C.Total);
  C.OnStep := nil;
  WriteLn(Assigned(C.OnStep));
  F := nil;
  WriteLn(Assigned(F));
  C.Free;
end.
