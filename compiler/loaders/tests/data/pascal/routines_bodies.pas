unit routines_bodies;

interface

type
  TFoo = class
    function GetCount: Integer;
    procedure SetCount(Value: Integer); virtual; abstract;
    constructor Create(Owner: TObject);
    procedure Shown(A: Integer); overload;
    procedure Shown(S: string); overload;
  end;

procedure Declared(A: Integer);
function Overloaded(A: Integer): Integer; overload;
function Overloaded(S: string): Integer; overload;
procedure Unmarked;

implementation

function TFoo.GetCount;
begin
  Result := 0;
end;

constructor TFoo.Create(Owner: TObject);
begin
  inherited Create;
end;

procedure TFoo.Shown(S: string);
begin
end;

procedure TFoo.Missing;
begin
end;

procedure Declared(A: Integer);
var
  Local: Integer;

  procedure Nested;
  begin
    Local := A;
  end;

begin
  Nested;
end;

function Overloaded(A: Integer): Integer;
begin
  Result := A;
end;

function Overloaded(S: string): Integer;
begin
  Result := Length(S);
end;

procedure Unmarked;
begin
end;

procedure Unmarked;
begin
end;

procedure Later; forward;

procedure Early;
begin
  Later;
end;

procedure Later;
begin
end;

procedure Imported; external;
procedure ImportedCall; stdcall; external

function NoSemicolonNeeded: Integer;
begin
  Result := 1;
end;

end.
