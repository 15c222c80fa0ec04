program Casts;

uses
  SysUtils;

type
  TBase = class
  public
    function Name: String; virtual;
  end;
  TDerived = class(TBase)
  public
    Extra: Integer;
    function Name: String; override;
  end;
  TBaseClass = class of TBase;

function TBase.Name: String;
begin
  Result := 'base';
end;

function TDerived.Name: String;
begin
  Result := 'derived';
end;

function Make(Kind: TBaseClass): TBase;
begin
  Result := Kind.Create;
end;

var
  B: TBase;
  D: TDerived;
  Kind: TBaseClass;
begin
  Kind := TDerived;
  B := Make(Kind);
  WriteLn('made ', B.Name, ' ', Make(TBase).Name);
  B.Free;
  B := TDerived.Create;
  WriteLn(B.Name, ' ', B is TDerived, ' ', B is TBase, ' ', B.ClassName);
  D := B as TDerived;
  D.Extra := 3;
  WriteLn(TDerived(B).Extra, ' ', (B as TDerived).Extra);
  B.Free;
  B := TBase.Create;
  try
    D := B as TDerived;
    WriteLn('no error');
  except
    on E: Exception do
      WriteLn('cast failed');
  end;
  B.Free;
end.
