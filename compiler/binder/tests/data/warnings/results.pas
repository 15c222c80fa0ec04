unit Results;

{ Functions whose result may be left unset. }

interface

type
  TPair = record
    A, B: Integer;
  end;
  TShape = class
    function Area: Integer; virtual;
  end;
  TSquare = class(TShape)
    function Area: Integer; override;
  end;

function AssignedDirectly(C: Boolean): Integer;
function NeverAssigned(C: Boolean): Integer;
function OnlyInExcept: Integer;
function InBothParts: Integer;
function InFinally: Integer;
function ByExitValue(C: Boolean): Integer;
function ByOwnName: Integer;
function OneBranch(C: Boolean): Integer;
function OneBranchOtherExits(C: Boolean): Integer;
function RecordResult: TPair;
function Outer: Integer;
function ThroughNestedProcedure: Integer;
function ThroughOutParameter: Integer;
function NestedFunctionsOwnResult: Integer;

implementation

function TShape.Area: Integer;
begin
  Result := 0;
end;

{ A bare inherited call gives the function the inherited method's result. }
function TSquare.Area: Integer;
begin
  inherited;
end;

function AssignedDirectly(C: Boolean): Integer;
begin
  Result := 1;
end;

function NeverAssigned(C: Boolean): Integer; {!Result of function "NeverAssigned" might not be initialized}
begin
end;

function OnlyInExcept: Integer; {!Result of function "OnlyInExcept" might not be initialized}
begin
  try
    Outer;
  except
    Result := 0;
  end;
end;

function InBothParts: Integer;
begin
  try
    Result := Outer;
  except
    Result := 0;
  end;
end;

function InFinally: Integer;
begin
  try
    Outer;
  finally
    Result := 0;
  end;
end;

function ByExitValue(C: Boolean): Integer;
begin
  if C then
    Exit(1)
  else
    Exit(2);
end;

function ByOwnName: Integer;
begin
  ByOwnName := 5;
end;

function OneBranch(C: Boolean): Integer; {!Result of function "OneBranch" might not be initialized}
begin
  if C then
    Result := 1;
end;

function OneBranchOtherExits(C: Boolean): Integer;
begin
  if not C then
    Exit;
  Result := 1;
end;

function RecordResult: TPair;
begin
end;

function Outer: Integer;
  function Inner: Integer; {!Result of function "Inner" might not be initialized}
  begin
  end;
begin
  Result := Inner;
end;

function ThroughNestedProcedure: Integer;
  procedure Fill;
  begin
    Result := 7;
  end;
begin
  Fill;
end;

procedure Give(out Value: Integer);
begin
  Value := 1;
end;

function ThroughOutParameter: Integer;
begin
  Give(Result);
end;

function NestedFunctionsOwnResult: Integer; {!Result of function "NestedFunctionsOwnResult" might not be initialized}
  function Part: Integer;
  begin
    Result := 1;
  end;
begin
  Part;
end;

end.
