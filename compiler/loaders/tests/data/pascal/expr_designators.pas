unit expr_designators;

interface

uses
  Helpers;

type
  TChild = class(TParent)
    constructor Create;
    procedure Paint;
  end;

implementation

constructor TChild.Create;
begin
  inherited Create;
  inherited;
  Helpers.Value := 1;
  Helpers.Run(1, 2);
  Items[1, 2].Next^.Data := Self.Owner.Lines[0];
  Writeln(X:10:2, Y:3);
  Buffer^ := 0;
  Call()();
  Point.X := Rec[I].Items(3).Y;
end;

procedure TChild.Paint;
begin
  inherited Paint(Canvas);
end;

end.
