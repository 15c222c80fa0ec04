{ The shapes of the framework tests: a polymorphic family of serialisable
  classes, in the form the code generator emits. Their typed list is the one
  the generator writes from the list template (tests/shapelists). }
unit rtshape;

{$mode objfpc}{$H+}

interface

uses
  rtserial;

type
  TShape = class(TSerializable)
  public
    Name: string;
    procedure Serialize(S: TSerializer); override;
    procedure DeSerialize(S: TSerializer); override;
  end;

  TCircle = class(TShape)
  public
    Radius: Double;
    procedure Serialize(S: TSerializer); override;
    procedure DeSerialize(S: TSerializer); override;
  end;

  TSquare = class(TShape)
  public
    Side: Integer;
    procedure Serialize(S: TSerializer); override;
    procedure DeSerialize(S: TSerializer); override;
  end;

implementation

{ TShape family }

procedure TShape.Serialize(S: TSerializer);
begin
  S.WriteString('Name', Name);
end;

procedure TShape.DeSerialize(S: TSerializer);
begin
  S.ReadString('Name', Name);
end;

procedure TCircle.Serialize(S: TSerializer);
begin
  inherited Serialize(S);
  S.WriteDouble('Radius', Radius);
end;

procedure TCircle.DeSerialize(S: TSerializer);
begin
  inherited DeSerialize(S);
  S.ReadDouble('Radius', Radius);
end;

procedure TSquare.Serialize(S: TSerializer);
begin
  inherited Serialize(S);
  S.WriteInteger('Side', Side);
end;

procedure TSquare.DeSerialize(S: TSerializer);
begin
  inherited DeSerialize(S);
  S.ReadInteger('Side', Side);
end;

initialization
  RegisterSerializable('TShape', TShape);
  RegisterSerializable('TCircle', TCircle);
  RegisterSerializable('TSquare', TSquare);

end.
