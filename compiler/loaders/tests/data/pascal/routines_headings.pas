unit routines_headings;

interface

procedure Plain;
procedure Params(var A, B; const C: Integer = 0; out D: string; E, F: Double);
procedure Open(Items: array of Integer; Values: array of const; Names: list of string);
function Result(X: Integer): Boolean;
function NoResult;
procedure Convention; stdcall
procedure NextAfterStdcall; cdecl; overload;
procedure Attributed; ['External=libc', 'CallingConvention=cDecl'];
function Message(var Msg): Integer; message WM_PAINT;
procedure Dispatch; dispid 12;
procedure Twice(A: Integer; A: string);
class procedure ClassLevel;

implementation

constructor Create;
begin
end;

end.
