program Forward1;

type
  TNode = class;

  TList = class
  public
    Head: TNode;
    function Count: Integer;
  end;

  TNode = class
  public
    Value: Integer;
    Next: TNode;
    Owner: TList;
  end;

function IsEven(N: Integer): Boolean; forward;

function IsOdd(N: Integer): Boolean;
begin
  if N = 0 then
    Result := False
  else
    Result := IsEven(N - 1);
end;

function IsEven(N: Integer): Boolean;
begin
  if N = 0 then
    Result := True
  else
    Result := IsOdd(N - 1);
end;

function TList.Count: Integer;
var
  Node: TNode;
begin
  Result := 0;
  Node := Head;
  while Node <> nil do
  begin
    Inc(Result);
    Node := Node.Next;
  end;
end;

var
  List: TList;
  Node: TNode;
begin
  List := TList.Create;
  Node := TNode.Create;
  Node.Value := 7;
  Node.Owner := List;
  List.Head := Node;
  WriteLn(List.Count);
  WriteLn(IsEven(10), ' ', IsOdd(7));
  Node.Free;
  List.Free;
end.
