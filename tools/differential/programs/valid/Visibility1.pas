program Visibility1;

type
  TAccount = class
  private
    FBalance: Integer;
  protected
    procedure Changed; virtual;
  public
    procedure Deposit(Amount: Integer);
    function Balance: Integer;
  end;

  TAudited = class(TAccount)
  private
    FChanges: Integer;
  protected
    procedure Changed; override;
  public
    function Changes: Integer;
  end;

procedure TAccount.Changed;
begin
end;

procedure TAccount.Deposit(Amount: Integer);
begin
  FBalance := FBalance + Amount;
  Changed;
end;

function TAccount.Balance: Integer;
begin
  Result := FBalance;
end;

procedure TAudited.Changed;
begin
  inherited Changed;
  Inc(FChanges);
end;

function TAudited.Changes: Integer;
begin
  Result := FChanges;
end;

var
  Account: TAudited;
begin
  Account := TAudited.Create;
  Account.Deposit(10);
  Account.Deposit(5);
  { private fields are visible within the unit that declares them }
  WriteLn(Account.Balance, ' ', Account.Changes);
  WriteLn(Account.FBalance);
  Account.Free;
end.
