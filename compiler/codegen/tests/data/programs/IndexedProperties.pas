program IndexedProperties;

uses
  SysUtils;

type
  { A grid of numbers with a row caption per row }
  TGrid = class
  private
    FCells: array[0..2, 0..2] of Integer;
    FCaptions: array[0..2] of String;
    FWrites: Integer;
    function GetCell(X, Y: Integer): Integer;
    procedure SetCell(X, Y: Integer; Value: Integer);
    function GetCaption(Row: Integer): String;
    procedure SetCaption(Row: Integer; const Value: String);
    function GetSum: Integer;
    procedure SetAll(Value: Integer);
  public
    property Cells[X, Y: Integer]: Integer read GetCell write SetCell; default;
    property Captions[Row: Integer]: String read GetCaption write SetCaption;
    property Sum: Integer read GetSum write SetAll;
    property Writes: Integer read FWrites;
  end;

function TGrid.GetCell(X, Y: Integer): Integer;
begin
  Result := FCells[X, Y];
end;

procedure TGrid.SetCell(X, Y: Integer; Value: Integer);
begin
  FCells[X, Y] := Value;
  Inc(FWrites);
end;

function TGrid.GetCaption(Row: Integer): String;
begin
  Result := FCaptions[Row];
end;

procedure TGrid.SetCaption(Row: Integer; const Value: String);
begin
  FCaptions[Row] := UpperCase(Value);
end;

function TGrid.GetSum: Integer;
var
  X, Y: Integer;
begin
  Result := 0;
  for X := 0 to 2 do
    for Y := 0 to 2 do
      Result := Result + Self[X, Y];
end;

procedure TGrid.SetAll(Value: Integer);
var
  X, Y: Integer;
begin
  for X := 0 to 2 do
    for Y := 0 to 2 do
      Cells[X, Y] := Value;
end;

function Total(const Values: array of Integer): Integer;
var
  I: Integer;
begin
  Result := 0;
  for I := Low(Values) to High(Values) do
    Result := Result * 10 + Values[I];
end;

function Shifted(Values: array of Integer): Integer;
begin
  Values[0] := 9;
  Result := Values[0] + Length(Values);
end;

procedure Mark(var Grid: TGrid; const Caption: String);
begin
  Grid[0, 0] := Grid[0, 0] + 100;
  Grid.Captions[2] := Caption;
end;

var
  G: TGrid;
  A: array[0..1] of Integer;
  N: Integer;
begin
  G := TGrid.Create;
  G.Sum := 1;
  G[1, 2] := 5;
  G.Cells[2, 0] := G[1, 2] * 2;
  WriteLn(G.Sum, ' ', G.Cells[2, 0], ' ', G[0, 0], ' ', G.Writes);
  G.Captions[0] := 'first';
  G.Captions[1] := G.Captions[0] + '-' + G.Captions[0][2];
  WriteLn(G.Captions[1], ' ', Length(G.Captions[2]), ' ', G.Captions[1][3]);
  Mark(G, 'last');
  WriteLn(G[0, 0], ' ', G.Captions[2]);
  N := 4;
  WriteLn(Total([3, 1, 3]), ' ', Total([N, N + 1]), ' ', Total([]), ' ', Shifted([1, 2, 3]));
  A[0] := 7;
  A[1] := 8;
  WriteLn(Shifted(A), ' ', A[0], ' ', Total(A));
  WriteLn(Format('%d|%s|%d|%s', [N, 'x', N, 'x']), ' ', Format('%2d%%', [N * 2]));
  try
    raise EConvertError.CreateFmt('bad %s at %d,%d', ['cell', N, N]);
  except
    on E: Exception do
      WriteLn(E.ClassName, ': ', E.Message);
  end;
  WriteLn(Frac(Date) = 0, ' ', Date <= Now, ' ', Time < 1);
  G.Free;
end.
