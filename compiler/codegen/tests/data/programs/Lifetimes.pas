program Lifetimes;

type
  TNode = class
  private
    FName: String;
    FNext: TNode;
  public
    constructor Create(const AName: String; ANext: TNode);
    destructor Destroy; override;
    class function Kind: String;
    function Count: Integer;
  end;

  TCounter = class
  public
    class function Describe(N: Integer): String;
  end;

constructor TNode.Create(const AName: String; ANext: TNode);
begin
  inherited Create;
  FName := AName;
  FNext := ANext;
end;

destructor TNode.Destroy;
begin
  WriteLn('destroy ', FName);
  FNext.Free;
  inherited Destroy;
end;

class function TNode.Kind: String;
begin
  Result := 'node';
end;

function TNode.Count: Integer;
begin
  if FNext = nil then
    Result := 1
  else
    Result := 1 + FNext.Count;
end;

class function TCounter.Describe(N: Integer): String;
begin
  if N = 1 then
    Result := 'one'
  else
    Result := 'many';
end;

var
  List: TNode;
begin
  List := TNode.Create('a', TNode.Create('b', TNode.Create('c', nil)));
  WriteLn(List.Count, ' ', TNode.Kind, ' ', TCounter.Describe(List.Count));
  List.Free;
  List := nil;
  List.Free;
  WriteLn('end');
end.
