program Lists;

{ String lists read and written through their properties, a class of the
  program with indexed properties of its own, open-array arguments and the
  clock. }

uses
  SysUtils, SystemClasses;

type
  { Named numbers: the names by position, the numbers by name }
  TTable = class
  private
    FNames: array[0..2] of String;
    FNumbers: array[0..2] of Integer;
    FTitle: String;
    function GetName(Index: Integer): String;
    procedure SetName(Index: Integer; const Value: String);
    function GetNumber(const Name: String): Integer;
    procedure SetNumber(const Name: String; Value: Integer);
    procedure SetTitle(const Value: String);
  public
    property Names[Index: Integer]: String read GetName write SetName;
    property Numbers[const Name: String]: Integer read GetNumber write SetNumber; default;
    property Title: String read FTitle write SetTitle;
  end;

  { A piece that reports its end }
  TPiece = class
  public
    Name: String;
    constructor Create(const AName: String);
    destructor Destroy; override;
  end;

  { A string list that fills itself through its own properties }
  TNoisyList = class(TStringList)
  public
    procedure Fill;
  end;

constructor TPiece.Create(const AName: String);
begin
  inherited Create;
  Name := AName;
end;

destructor TPiece.Destroy;
begin
  WriteLn('freed ', Name);
  inherited Destroy;
end;

function TTable.GetName(Index: Integer): String;
begin
  Result := FNames[Index];
end;

procedure TTable.SetName(Index: Integer; const Value: String);
begin
  FNames[Index] := Value;
end;

function TTable.GetNumber(const Name: String): Integer;
var
  I: Integer;
begin
  Result := -1;
  for I := 0 to 2 do
    if FNames[I] = Name then
      Result := FNumbers[I];
end;

procedure TTable.SetNumber(const Name: String; Value: Integer);
var
  I: Integer;
begin
  for I := 0 to 2 do
    if FNames[I] = Name then
      FNumbers[I] := Value;
end;

procedure TTable.SetTitle(const Value: String);
begin
  FTitle := '<' + Value + '>';
end;

procedure TNoisyList.Fill;
begin
  Text := 'x=1' + #10 + 'y=2';
  Strings[1] := Strings[1] + '0';
  Values['x'] := Values['y'];
  WriteLn(CommaText, ' ', Names[1]);
end;

function Joined(const Parts: array of String): String;
var
  I: Integer;
begin
  Result := '';
  for I := Low(Parts) to High(Parts) do
    Result := Result + Parts[I] + ';';
end;

var
  L: TStringList;
  N: TNoisyList;
  T: TTable;
  Pieces: TObjectList;
  X: Integer;
  S: String;
begin
  L := TStringList.Create;
  L.Text := 'one' + #10 + 'two=2' + #10 + 'three=3';
  Write(L.Count, ' ', L.Strings[1], ' ');
  WriteLn(L.Names[1], ' ', L.Values['three'], ' ', L.Strings[2][2]);
  L.Strings[0] := 'zero=0';
  L.Values['two'] := 'II';
  L.Values['four'] := '4';
  L.Text := L.Text + 'five';
  WriteLn(L.CommaText, ' ', L.Count, ' ', Length(L.Names[3]));
  T := TTable.Create;
  L.Objects[1] := T;
  WriteLn(L.Objects[1] = T, ' ', L.Objects[0] = nil);
  T.Names[0] := 'a';
  T.Names[1] := 'b';
  T.Names[2] := T.Names[0] + T.Names[1];
  T['b'] := 7;
  T['ab'] := T['b'] * 6;
  T.Title := 'table';
  Write(T.Names[2], ' ', T['ab'], ' ', T['a'], ' ');
  WriteLn(T['zz'], ' ', T.Title, ' ', T.Names[2][2]);
  N := TNoisyList.Create;
  N.Fill;
  L[0] := L[0] + '!';
  try
    L[9] := 'x';
  except
    on E: EStringListError do
      WriteLn(E.ClassName, ': ', E.Message);
  end;
  WriteLn(L[0], ' ', L.Count);
  Pieces := TObjectList.Create;
  Pieces.Add(TPiece.Create('a'));
  Pieces[0] := TPiece.Create('b');
  WriteLn(TPiece(Pieces[0]).Name, ' ', Pieces.Count);
  Pieces.Free;
  X := 3;
  S := 'b';
  WriteLn(Format('%d %d %d|%s%s|%.2f', [X, 1, X, S, 'a', 2.5]));
  WriteLn(Format('%s', ['only']), ' ', Joined(['z', 'y', 'z']), ' ', Joined([]));
  WriteLn(Frac(Date) = 0, ' ', Date <= Now, ' ', (Time >= 0) and (Time < 1), ' ', Trunc(Now) >= Trunc(Date));
  N.Free;
  T.Free;
  L.Free;
end.
