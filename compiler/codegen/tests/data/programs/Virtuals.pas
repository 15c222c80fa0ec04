program Virtuals;

type
  TAnimal = class
  protected
    FName: String;
  public
    constructor Create(const AName: String);
    function Sound: String; virtual;
    function Speak: String;
    procedure Rename(const AName: String); virtual;
  end;

  TDog = class(TAnimal)
  public
    function Sound: String; override;
  end;

  TPuppy = class(TDog)
  public
    function Sound: String; override;
    procedure Rename(const AName: String); override;
  end;

constructor TAnimal.Create(const AName: String);
begin
  inherited Create;
  FName := AName;
end;

function TAnimal.Sound: String;
begin
  Result := '...';
end;

function TAnimal.Speak: String;
begin
  Result := FName + ' says ' + Sound;
end;

procedure TAnimal.Rename(const AName: String);
begin
  FName := AName;
end;

function TDog.Sound: String;
begin
  Result := 'woof';
end;

function TPuppy.Sound: String;
begin
  Result := inherited Sound + ' (small)';
end;

procedure TPuppy.Rename(const AName: String);
begin
  inherited Rename('little ' + AName);
end;

var
  Animals: array[0..2] of TAnimal;
  I: Integer;
begin
  Animals[0] := TAnimal.Create('cat');
  Animals[1] := TDog.Create('rex');
  Animals[2] := TPuppy.Create('bit');
  Animals[2].Rename('bob');
  for I := 0 to 2 do
    WriteLn(Animals[I].Speak);
  WriteLn(Animals[1] is TDog, ' ', Animals[0] is TDog, ' ', Animals[2] is TAnimal);
  for I := 0 to 2 do
    Animals[I].Free;
end.
