unit System;
interface
type
  Integer = primitive;
  Real = primitive;
  Char = primitive;
  "String" = primitive;
  Pointer = primitive;
  Boolean = (False, True);
  TObject = class
    constructor Create;
    destructor Destroy; virtual;
    procedure Free;
    function ClassName: String;
  end;
procedure Writeln(const S: String);
implementation
constructor TObject.Create; begin end;
destructor TObject.Destroy; begin end;
procedure TObject.Free; begin end;
function TObject.ClassName: String; begin Result := ''; end;
procedure Writeln(const S: String); begin end;
end.
