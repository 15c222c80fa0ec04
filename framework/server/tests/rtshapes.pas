{ A small object graph in the form the code generator emits: serialisable
  classes holding the shapes of rtshape, one by one and in their generated
  typed list. Shared by the framework test program and the serialiser
  benchmark. }
unit rtshapes;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, rtserial, rtshape, _tshapelistunit;

type
  TColour = (coRed, coGreen, coBlue);

  TAddress = class(TSerializable)
  public
    Street, City: string;
    procedure Serialize(S: TSerializer); override;
    procedure DeSerialize(S: TSerializer); override;
  end;

  TPerson = class(TSerializable)
  public
    Name: string;
    Age, Missing: Integer;
    Active, Unknown: Boolean;
    Ratio: Single;
    Weight, NilWeight: Double;
    Born, Wedding, Alarm: TDateTime;
    Colour: Integer;
    Big: Int64;
    Salary: Currency;
    Address: TAddress;
    Pet: TShape;
    Shapes: _TShapeList;
    Extra: _TShapeList;
    Tags, Codes: TStringList;
    procedure AutoInitialize; override;
    procedure AutoFinalize; override;
    procedure Serialize(S: TSerializer); override;
    procedure DeSerialize(S: TSerializer); override;
  end;

const
  ColourNames = 'Red|Green|Blue';

{ Empty text when equal, else what differs. }
function ComparePeople(A, B: TPerson): string;

implementation

{ TAddress }

procedure TAddress.Serialize(S: TSerializer);
begin
  S.WriteString('Street', Street);
  S.WriteString('City', City);
end;

procedure TAddress.DeSerialize(S: TSerializer);
begin
  S.ReadString('Street', Street);
  S.ReadString('City', City);
end;

{ TPerson }

procedure TPerson.AutoInitialize;
begin
  Missing := NilInteger;
  PByte(@Unknown)^ := NilBoolean;
  NilWeight := NilReal;
  Address := TAddress.Create;
  Shapes := _TShapeList.Create(TShape, True);
  Extra := _TShapeList.Create(TShape, True);
  Tags := TStringList.Create;
  Codes := TStringList.Create;
end;

procedure TPerson.AutoFinalize;
begin
  Address.Free;
  Pet.Free;
  Shapes.FreeOnClear := True;
  Shapes.Free;
  Extra.FreeOnClear := True;
  Extra.Free;
  Tags.Free;
  Codes.Free;
end;

procedure TPerson.Serialize(S: TSerializer);
begin
  S.WriteString('Name xsi:type="xsd:string"', Name);
  S.WriteInteger('Age', Age);
  S.WriteInteger('Missing', Missing);
  S.WriteBoolean('Active', Active);
  S.WriteBoolean('Unknown', Unknown);
  S.WriteFloat('Ratio', Ratio);
  S.WriteDouble('Weight', Weight);
  S.WriteDouble('NilWeight', NilWeight);
  S.WriteDateTime('Born', Born);
  S.WriteDate('Wedding', Wedding);
  S.WriteTime('Alarm', Alarm);
  S.WriteEnum('Colour', Colour, ColourNames);
  S.WriteInt64('Big', Big);
  S.WriteCurrency('Salary', Salary);
  S.WriteObject('Address', Address);
  S.WritePolyObject('Pet', Pet);
  S.WritePolyList('Shape', Shapes);
  S.WriteEncodedArray('Extra', Extra);
  S.WriteStrings('Tag', Tags);
  S.WriteEncodedStrings('Codes', Codes);
end;

procedure TPerson.DeSerialize(S: TSerializer);
begin
  S.ReadString('Name', Name);
  S.ReadInteger('Age', Age);
  S.ReadInteger('Missing', Missing);
  S.ReadBoolean('Active', Active);
  S.ReadBoolean('Unknown', Unknown);
  S.ReadFloat('Ratio', Ratio);
  S.ReadDouble('Weight', Weight);
  S.ReadDouble('NilWeight', NilWeight);
  S.ReadDateTime('Born', Born);
  S.ReadDate('Wedding', Wedding);
  S.ReadTime('Alarm', Alarm);
  S.ReadEnum('Colour', Colour, ColourNames);
  S.ReadInt64('Big', Big);
  S.ReadCurrency('Salary', Salary);
  S.ReadObject('Address', Address);
  FreeAndNil(Pet);
  Pet := TShape(S.ReadPolyObject('Pet', TShape));
  S.ReadPolyList('Shape', Shapes);
  S.ReadEncodedArray('Extra', Extra);
  S.ReadStrings('Tag', Tags);
  S.ReadEncodedStrings('Codes', Codes);
end;

function DescribeShape(S: TShape): string;
begin
  if S = nil then
    Exit('nil');
  Result := S.ClassName + '(' + S.Name;
  if S is TCircle then
    Result := Result + ',' + FloatToStr(TCircle(S).Radius);
  if S is TSquare then
    Result := Result + ',' + IntToStr(TSquare(S).Side);
  Result := Result + ')';
end;

function DescribeList(L: _TShapeList): string;
var
  I: Integer;
begin
  Result := '';
  for I := 0 to L.Count - 1 do
    Result := Result + DescribeShape(L[I]) + ';';
end;

function ComparePeople(A, B: TPerson): string;

  procedure Check(Same: Boolean; const What: string);
  begin
    if not Same then
      Result := Result + What + ' ';
  end;

begin
  Result := '';
  Check(A.Name = B.Name, 'Name');
  Check(A.Age = B.Age, 'Age');
  Check(A.Missing = B.Missing, 'Missing');
  Check(A.Active = B.Active, 'Active');
  Check(Byte(A.Unknown) = Byte(B.Unknown), 'Unknown');
  Check(A.Ratio = B.Ratio, 'Ratio');
  Check(A.Weight = B.Weight, 'Weight');
  Check(A.NilWeight = B.NilWeight, 'NilWeight');
  Check(Abs(A.Born - B.Born) < 1 / 86400000 / 2, 'Born');
  Check(A.Wedding = B.Wedding, 'Wedding');
  Check(Abs(A.Alarm - B.Alarm) < 1 / 86400000 / 2, 'Alarm');
  Check(A.Colour = B.Colour, 'Colour');
  Check(A.Big = B.Big, 'Big');
  Check(A.Salary = B.Salary, 'Salary');
  Check((A.Address.Street = B.Address.Street) and (A.Address.City = B.Address.City), 'Address');
  Check(DescribeShape(A.Pet) = DescribeShape(B.Pet), 'Pet');
  Check(DescribeList(A.Shapes) = DescribeList(B.Shapes), 'Shapes');
  Check(DescribeList(A.Extra) = DescribeList(B.Extra), 'Extra');
  Check(A.Tags.Text = B.Tags.Text, 'Tags');
  Check(A.Codes.Text = B.Codes.Text, 'Codes');
end;

end.
