unit Shapes;
interface
type
  TColor = (clRed, clGreen);
  (** A shape on the page. *)
  TShape = class(TObject)
  private
    FName: String;
  protected
    procedure Paint;
  published
    property Caption: String read FName;
  public
    Color: TColor;
    function Area: Real;
  end;

(** Adds one to a value.
  @param Value the value to raise *)
function Sum(Value: Integer): Integer;
(** Multiplies &lt;b&gt; by a factor: a &lt; b <b>always</b>.
  @summary Scaling
  @param Value the value
  @param Factor
  @remarks Rounds half to even *)
function Scale(Value: Integer; Factor: Real; var Total: Int64): Real;
function MakeShape(Index: Integer): TShape;
function Pick(A: Integer): Integer; overload;
function Pick(A: String; B: Integer): String; overload;

var
  _Hidden: Integer;
  Counter: Integer;

implementation

procedure TShape.Paint;
begin
  FName := 'x';
end;

function TShape.Area: Real;
begin
  Result := 0;
end;

function Sum(Value: Integer): Integer;
begin
  Result := Value + 1;
end;

function Scale(Value: Integer; Factor: Real; var Total: Int64): Real;
begin
  Result := Value * Factor;
end;

function MakeShape(Index: Integer): TShape;
begin
  Result := nil;
end;

function Pick(A: Integer): Integer;
begin
  Result := A;
end;

function Pick(A: String; B: Integer): String;
begin
  Result := A;
end;

end.
