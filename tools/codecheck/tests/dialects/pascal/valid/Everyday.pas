program Everyday;

uses
  SysUtils, Classes, Math, Types, Variants;

type
  TGrid = array of array of Integer;

  TAccount = class
  private
    FOwner: String;
    FBalance: Double;
  public
    constructor Create(const AOwner: String; ABalance: Double);
    procedure Deposit(Amount: Double);
    property Owner: String read FOwner;
    property Balance: Double read FBalance;
  end;

constructor TAccount.Create(const AOwner: String; ABalance: Double);
begin
  inherited Create;
  FOwner := AOwner;
  FBalance := ABalance;
end;

procedure TAccount.Deposit(Amount: Double);
begin
  if Amount <= 0 then
    raise EConvertError.Create('Amount must be positive');
  FBalance := FBalance + Amount;
end;

var
  Grid: TGrid;
  Names: TStringList;
  Items: TList;
  Account: TAccount;
  I, J, Total: Integer;
  Text: String;
begin
  SetLength(Grid, 3, 4);
  Total := 0;
  for I := 0 to 2 do
    for J := 0 to 3 do
    begin
      Grid[I, J] := I * J;
      Total := Total + Grid[I][J];
    end;
  WriteLn('Total', ' ', Total, ' of ', Length(Grid), ' rows');
  Names := TStringList.Create;
  try
    Names.Add('beta');
    Names.Add('alpha');
    Names.Sort;
    for I := 0 to Names.Count - 1 do
      WriteLn(I, ': ', Names[I], ' (', Length(Names[I]), ')');
    Text := Names.CommaText;
  finally
    Names.Free;
  end;
  Items := TList.Create;
  Items.Free;
  Account := TAccount.Create('Ann', 10);
  try
    Account.Deposit(5.5);
    try
      Account.Deposit(-1);
    except
      on E: EConvertError do
        WriteLn('Refused: ', E.Message);
    end;
    WriteLn(Format('%s has %.2f', [Account.Owner, Account.Balance]));
  finally
    Account.Free;
  end;
  Text := UpperCase(Trim('  ' + Text + '  '));
  WriteLn(Text, ' ', IntToStr(Max(3, 7)), ' ', StrToInt('42') + 1, ' ', Pos('ALPHA', Text));
  WriteLn(StringReplace(Text, ',', ';', [rfReplaceAll]), ' ', Round(Sqrt(16.0)), ' ', Abs(-3), ' ', FloatToStr(2.5));
  WriteLn(Copy(Text, 1, 3), LowerCase(Text), DateToStr(EncodeDate(2024, 1, 31)) <> '', Min(1, 2));
end.
