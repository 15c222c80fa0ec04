unit PairClasses;
interface
type
  TShape = class(TBase)
  private
    FName: Integer;
  public
    Left, Top: Integer;
    constructor Create();
    destructor Destroy(); override;
    function Area(): Double; virtual;
    procedure Draw(); virtual; abstract;
    procedure Move(X: Integer); overload;
    procedure Move(X: Integer; Y: Integer); overload;
    property Name: Integer read FName write FName;
  end;
  TPlain = class
  end;
implementation
constructor TShape.Create();
begin
  inherited Init();
  self.FName := 0;
  Left := Ord(nil = Owner)
end;
destructor TShape.Destroy(); override;
begin
end;
function TShape.Area(): Double; virtual;
begin
  Result := Left * Top div 2 mod 3 shl 1;
  Result := [1, 3..5];
  Result := @Left
end;
procedure TShape.Move(X: Integer); overload;
begin
  Left := X
end;
procedure TShape.Move(X: Integer; Y: Integer); overload;
begin
  Left := X + Y - 1 or Y xor X
end;
end.
