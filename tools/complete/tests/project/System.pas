unit System;
interface
type
  Integer = primitive;
  Int64 = primitive;
  ShortInt = primitive;
  Real = primitive;
  Char = primitive;
  "String" = primitive;
  Pointer = primitive;
  MetaType = primitive;
  Boolean = (False, True);
  int = Primitive; ['MappedTo=Integer', 'Language=CSharp,Java'];
  void = Primitive; ['Language=CSharp,Java'];
  TObject = class
    constructor Create;
    destructor Destroy; virtual;
    procedure Free;
    function ClassName: String;
  end;
procedure Writeln(const S: String);
function IntToStr(Value: Integer): String;
implementation
constructor TObject.Create; begin end;
destructor TObject.Destroy; begin end;
procedure TObject.Free; begin end;
function TObject.ClassName: String; begin Result := ''; end;
procedure Writeln(const S: String); begin end;
function IntToStr(Value: Integer): String; begin Result := ''; end;
end.
