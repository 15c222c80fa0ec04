program Zoo;

uses
  SysUtils, Contnrs, StrUtils, DateUtils;

type
  TAnimal = class
  private
    FName: String;
    FLegs: Integer;
  public
    constructor Create(const AName: String; ALegs: Integer);
    function Sound: String; virtual;
    function Describe: String;
    property Name: String read FName;
  end;

  TDog = class(TAnimal)
  public
    function Sound: String; override;
  end;

  EZooError = class(Exception);

constructor TAnimal.Create(const AName: String; ALegs: Integer);
begin
  inherited Create;
  FName := AName;
  FLegs := ALegs;
end;

function TAnimal.Sound: String;
begin
  Result := '...';
end;

function TAnimal.Describe: String;
begin
  Result := Format('%s has %d legs and says %s', [FName, FLegs, Sound]);
end;

function TDog.Sound: String;
begin
  Result := 'Woof';
end;

var
  Animals: TObjectList;
  Animal: TAnimal;
  I: Integer;
  Opened: TDateTime;
  Names: String;
begin
  Animals := TObjectList.Create(True);
  try
    Animals.Add(TAnimal.Create('Snake', 0));
    Animals.Add(TDog.Create('Rex', 4));
    Names := '';
    for I := 0 to Animals.Count - 1 do
    begin
      Animal := TAnimal(Animals[I]);
      WriteLn(I + 1, '. ', Animal.Describe);
      if Animal is TDog then
        Names := Names + UpperCase(Animal.Name)
      else
        Names := Names + LowerCase(Animal.Name);
    end;
    if not StartsText('REX', ReverseString(Names)) then
      WriteLn(LeftStr(Names, 3), ' ', RightStr(Names, 3), ' ', DupeString('-', 5));
    try
      raise EZooError.CreateFmt('Closed on day %d', [7]);
    except
      on E: EZooError do
        WriteLn(E.ClassName, ': ', E.Message);
    end;
  finally
    Animals.Free;
  end;
  Opened := EncodeDate(2024, 3, 1);
  WriteLn(YearOf(Opened), '-', MonthOf(Opened), '-', DayOf(Opened), ' ', DaysBetween(IncDay(Opened, 10), Opened));
  WriteLn(FormatDateTime('yyyy-mm-dd', Opened), ' ', IntToStr(Trunc(Sqrt(2.0) * 100)), ' ', Now > Opened);
end.
