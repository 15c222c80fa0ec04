program Lists1;

uses
  SysUtils, Classes, Contnrs;

type
  TPoint3 = class
  public
    X, Y, Z: Integer;
    constructor Create(AX, AY, AZ: Integer);
    function Text: String;
  end;

constructor TPoint3.Create(AX, AY, AZ: Integer);
begin
  inherited Create;
  X := AX;
  Y := AY;
  Z := AZ;
end;

function TPoint3.Text: String;
begin
  Result := Format('(%d, %d, %d)', [X, Y, Z]);
end;

var
  Words: TStringList;
  Points: TObjectList;
  Plain: TList;
  I, Index: Integer;
begin
  Words := TStringList.Create;
  Points := TObjectList.Create;
  Plain := TList.Create;
  try
    Words.CommaText := 'pear,apple,fig';
    Words.Add('kiwi');
    Words.Insert(0, 'lime');
    Words.Sort;
    Words.Values['colour'] := 'green';
    if Words.Find('fig', Index) then
      WriteLn('fig at ', Index);
    for I := 0 to Words.Count - 1 do
      WriteLn(I, ' ', Words[I], ' ', Length(Words.Strings[I]), ' ', UpperCase(Words[I]));
    WriteLn(Words.IndexOf('kiwi'), ' ', Words.Values['colour'], ' ', Words.Text <> '');
    for I := 1 to 3 do
      Points.Add(TPoint3.Create(I, I * I, I * I * I));
    WriteLn(Points.Count, ' ', TPoint3(Points[2]).Text, ' ', TPoint3(Points.Items[0]).X);
    Plain.Add(Points[0]);
    Plain.Delete(0);
    WriteLn(Plain.Count, ' ', Points.IndexOf(Points[1]));
  finally
    Plain.Free;
    Points.Free;
    Words.Free;
  end;
end.
