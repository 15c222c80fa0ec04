{ A compute kernel of the shapes scripts find hard: a 2-D stencil over a
  dynamic array of arrays summed into an Int64, a static 2-D matrix of
  doubles, an array of records updated through "with", and an Int64 loop. }
program jsgridkernel;

type
  TParticle = record
    X, Y, VX, VY: Double;
    Hits: Integer;
  end;

const
  N = 300;
  Steps = 2000;

var
  Grid: array of array of Integer;
  Mat: array[0..99, 0..99] of Double;
  Parts: array of TParticle;
  I, J, K, Step: Integer;
  Sum: Int64;
  Acc: Double;

begin
  SetLength(Grid, N, N);
  for I := 0 to N - 1 do
    for J := 0 to N - 1 do
      Grid[I, J] := (I * 31 + J * 17) mod 101;
  Sum := 0;
  for Step := 1 to 600 do
    for I := 1 to N - 2 do
      for J := 1 to N - 2 do
      begin
        Grid[I, J] := (Grid[I - 1, J] + Grid[I + 1, J] + Grid[I, J - 1] + Grid[I, J + 1] + Step) mod 1000;
        Sum := Sum + Grid[I, J];
      end;
  WriteLn(Sum);
  for I := 0 to 99 do
    for J := 0 to 99 do
      Mat[I, J] := (I + 1) / (J + 1);
  Acc := 0;
  for K := 1 to 300 do
    for I := 0 to 99 do
      for J := 0 to 99 do
        Acc := Acc + Mat[I, J] * Mat[J, I] / K;
  WriteLn(Trunc(Acc));
  SetLength(Parts, 2000);
  for I := 0 to High(Parts) do
  begin
    Parts[I].X := I mod 100;
    Parts[I].Y := I div 100;
    Parts[I].VX := (I mod 7) - 3;
    Parts[I].VY := (I mod 5) - 2;
    Parts[I].Hits := 0;
  end;
  for Step := 1 to Steps do
    for I := 0 to High(Parts) do
      with Parts[I] do
      begin
        X := X + VX * 0.5;
        Y := Y + VY * 0.5;
        if (X < 0) or (X > 100) then begin VX := -VX; Inc(Hits); end;
        if (Y < 0) or (Y > 100) then begin VY := -VY; Inc(Hits); end;
      end;
  Sum := 0;
  for I := 0 to High(Parts) do
    Sum := Sum + Parts[I].Hits;
  WriteLn(Sum);
  Sum := 0;
  for I := 1 to 300000000 do
    Sum := Sum + (I mod 13) * (I and 7);
  WriteLn(Sum);
end.
