unit WikiShapes;

interface

uses
  SystemClasses;

type
  (** The colours a shape is drawn in. *)
  TColour = (cRed, cGreen);

  (** A point of the plane. *)
  TPoint = record
    X: Integer;
    Y: Integer;
  end;

  (** @summary A shape of the drawing.
      Shapes know their place {x, y} and their colour.
      A path like C:\temp stays. @remarks Shapes are drawn in order. *)
  TShape = class(TObject)
  public
    (** Its colour. *)
    Colour: TColour;
    Hidden: Boolean;
    (** Moves the shape by the distances. *)
    procedure Move(DX, DY: Integer);
    (** The area it covers. *)
    function Area: Double;
    procedure Quiet;
    (** Whether it is drawn. *)
    property Shown: Boolean read Hidden write Hidden;
  end;

  (** A circle. *)
  TCircle = class(TShape)
  public
    Radius: Double;
  end;

  TSquare = class(TShape)
  end;

  (** A class whose members have no comment. *)
  TPlain = class(TObject)
  public
    Value: Integer;
  end;

const
  (** The largest size. *)
  MaxSize = 100;
  Unnamed = 'x';

(** The distance of two points given by their coordinates, with a parameter list past eighty characters. *)
function Distance(const FirstX, FirstY: Integer; var SecondX, SecondY: Integer; out Result2: Double): Double;

(** Nothing to give. *)
procedure Reset;

implementation

procedure TShape.Move(DX, DY: Integer);
begin
end;

function TShape.Area: Double;
begin
  Result := 0;
end;

procedure TShape.Quiet;
begin
end;

function Distance(const FirstX, FirstY: Integer; var SecondX, SecondY: Integer; out Result2: Double): Double;
begin
  Result2 := 0;
  Result := FirstX + FirstY + SecondX + SecondY;
end;

procedure Reset;
begin
end;

(** The number of strings. *)
function TStringList.Counted: Integer;
begin
  Result := Count;
end;

end.
