unit Flow;

{ Reads of local variables before any assignment. A line that should get a
  warning carries it as a brace comment opened with an exclamation mark. }

interface

procedure Give(out A: Integer);
procedure GiveVar(var A: Integer);
procedure Use(A: Integer);
function Check(C: Boolean): Boolean;
function GiveX(out A: Integer): Boolean;
function BothBranches(C: Boolean): Integer;
function OneBranch(C: Boolean): Integer;
function OtherBranchExits(C: Boolean): Integer;
function OtherBranchRaises(C: Boolean): Integer;
function InWhile(C: Boolean): Integer;
function InRepeat(C: Boolean): Integer;
function ThroughOut: Integer;
function ThroughVar: Integer;
function ThroughCallInCondition(C: Boolean): Integer;
function NestedCalledBefore: Integer;
function NestedCalledAfter: Integer;
function NestedNeverCalled: Integer;
procedure WrittenTwice;
function ReadInOwnAssignment: Integer;
function CaseWithElse(C: Integer): Integer;
function CaseWithoutElse(C: Integer): Integer;
function ForControl: Integer;
function InForBody(C: Integer): Integer;
function TryFinally: Integer;
function TryExcept: Integer;
function TryExceptLeaves: Integer;
function WithLocal(C: Boolean): Integer;
function ReadInLoop(C: Boolean): Integer;
function OrCondition(C: Boolean): Integer;
function RecordLocal: Integer;
function AddressTaken: Integer;
function DeeplyNested: Integer;
function ThroughWithObject(C: Boolean): Integer;
function RecursiveNested(N: Integer): Integer;

implementation

type
  TPair = record
    A, B: Integer;
  end;

procedure Fill(P: Pointer);
begin
end;

procedure Give(out A: Integer);
begin
  A := 1;
end;

procedure GiveVar(var A: Integer);
begin
  A := 2;
end;

procedure Use(A: Integer);
begin
end;

function Check(C: Boolean): Boolean;
begin
  Result := C;
end;

function GiveX(out A: Integer): Boolean;
begin
  A := 4;
  Result := True;
end;

function BothBranches(C: Boolean): Integer;
var X: Integer;
begin
  if C then X := 1 else X := 2;
  Result := X;
end;

function OneBranch(C: Boolean): Integer;
var X: Integer;
begin
  if C then X := 1;
  Result := X; {!Variable "X" might not be initialized}
end;

function OtherBranchExits(C: Boolean): Integer;
var X: Integer;
begin
  if C then
    X := 1
  else
  begin
    Result := 0;
    Exit;
  end;
  Result := X;
end;

function OtherBranchRaises(C: Boolean): Integer;
var X: Integer;
begin
  if C then
    raise TObject.Create
  else
    X := 1;
  Result := X;
end;

function InWhile(C: Boolean): Integer;
var X: Integer;
begin
  while C do
  begin
    X := 1;
    C := False;
  end;
  Result := X; {!Variable "X" might not be initialized}
end;

function InRepeat(C: Boolean): Integer;
var X: Integer;
begin
  repeat
    X := 1;
  until C;
  Result := X;
end;

function ThroughOut: Integer;
var X: Integer;
begin
  Give(X);
  Result := X;
end;

function ThroughVar: Integer;
var X: Integer;
begin
  GiveVar(X);
  Result := X;
end;

function ThroughCallInCondition(C: Boolean): Integer;
var X: Integer;
begin
  if Check(C) and Check(GiveX(X)) then
    Use(0);
  Result := X;
end;

function NestedCalledBefore: Integer;
var X: Integer;
  procedure Setup;
  begin
    X := 3;
  end;
  procedure Report;
  begin
    Use(X);
  end;
begin
  Setup;
  Report;
  Result := X;
end;

function NestedCalledAfter: Integer;
var X: Integer;
  procedure Report;
  begin
    Use(X); {!Variable "X" might not be initialized}
  end;
begin
  Report;
  X := 1;
  Report;
  Result := X;
end;

function NestedNeverCalled: Integer;
var X: Integer;
  procedure Report;
  begin
    Use(X);
  end;
begin
  X := 1;
  Result := X;
end;

procedure WrittenTwice;
var X: Integer;
begin
  X := 1; {!Value assigned to variable "X" never used}
  X := 2; {!Value assigned to variable "X" never used}
end;

function ReadInOwnAssignment: Integer;
var X: Integer;
begin
  X := X + 1; {!Variable "X" might not be initialized}
  Result := X;
end;

function CaseWithElse(C: Integer): Integer;
var X: Integer;
begin
  case C of
    1: X := 1;
    2: Exit;
  else
    X := 3;
  end;
  Result := X;
end;

function CaseWithoutElse(C: Integer): Integer;
var X: Integer;
begin
  case C of
    1: X := 1;
    2: X := 2;
  end;
  Result := X; {!Variable "X" might not be initialized}
end;

function ForControl: Integer;
var I, Sum: Integer;
begin
  Sum := 0;
  for I := 1 to 3 do
    Sum := Sum + I;
  Result := Sum;
end;

function InForBody(C: Integer): Integer;
var I, X: Integer;
begin
  for I := 1 to C do
    X := I;
  Result := X; {!Variable "X" might not be initialized}
end;

function TryFinally: Integer;
var X: Integer;
begin
  try
    X := 1;
  finally
    Use(0);
  end;
  Result := X;
end;

function TryExcept: Integer;
var X: Integer;
begin
  try
    X := 1;
  except
    Use(0);
  end;
  Result := X; {!Variable "X" might not be initialized}
end;

function TryExceptLeaves: Integer;
var X: Integer;
begin
  try
    X := 1;
  except
    raise;
  end;
  Result := X;
end;

function WithLocal(C: Boolean): Integer;
var X: Integer;
begin
  if C then
  begin
    X := 1;
    Result := X;
  end
  else
    Result := X; {!Variable "X" might not be initialized}
end;

function ReadInLoop(C: Boolean): Integer;
var X: Integer;
begin
  Result := 0;
  while C do
  begin
    Result := X; {!Variable "X" might not be initialized}
    X := 1;
  end;
end;

function OrCondition(C: Boolean): Integer;
var X: Integer;
begin
  if C or Check(GiveX(X)) then
    Use(0);
  Result := X; {!Variable "X" might not be initialized}
end;

function RecordLocal: Integer;
var Pair: TPair;
begin
  Result := Pair.A;
end;

function AddressTaken: Integer;
var X: Integer;
begin
  Fill(@X);
  Result := X;
end;

function DeeplyNested: Integer;
var X, Y: Integer;
  procedure Middle;
    procedure Inner;
    begin
      Use(X);
      Use(Y); {!Variable "Y" might not be initialized}
    end;
  begin
    Inner;
  end;
begin
  X := 1;
  Middle;
  Y := 2;
  Result := X + Y;
end;

function ThroughWithObject(C: Boolean): Integer;
var X: Integer;
begin
  with TObject.Create do
    if C then
      X := 1
    else
      X := 2;
  Result := X;
end;

function RecursiveNested(N: Integer): Integer;
var X: Integer;
  procedure Walk(Depth: Integer);
  begin
    Use(X);
    if Depth > 0 then
      Walk(Depth - 1);
  end;
begin
  X := N;
  Walk(3);
  Result := X;
end;

end.
