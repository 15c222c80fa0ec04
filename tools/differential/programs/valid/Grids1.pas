program Grids1;

uses
  SysUtils;

type
  TBoard = array[0..2, 0..2] of Char;
  TMatrix = array of array of Double;

function Identity(Size: Integer): TMatrix;
var
  I, J: Integer;
begin
  SetLength(Result, Size, Size);
  for I := 0 to Size - 1 do
    for J := 0 to Size - 1 do
      if I = J then
        Result[I, J] := 1
      else
        Result[I][J] := 0;
end;

function Trace(const M: TMatrix): Double;
var
  I: Integer;
begin
  Result := 0;
  for I := 0 to High(M) do
    Result := Result + M[I, I];
end;

var
  Board: TBoard;
  Cube: array of array of array of Integer;
  M: TMatrix;
  Row, Col: Integer;
begin
  for Row := 0 to 2 do
    for Col := 0 to 2 do
      Board[Row, Col] := '.';
  Board[1][1] := 'X';
  SetLength(Cube, 2, 3, 4);
  Cube[1, 2, 3] := 7;
  Cube[0][1][2] := Cube[1, 2, 3] * 2;
  M := Identity(4);
  WriteLn('Trace ', Trace(M):0:1, ' rows ', Length(M), ' cols ', Length(M[0]), ' centre ', Board[1, 1]);
  WriteLn(Cube[0, 1, 2], ' ', Length(Cube), ' ', Length(Cube[1]), ' ', Length(Cube[1][2]), ' ', High(Cube[0, 0]));
end.
