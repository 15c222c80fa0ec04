program ClassMethods1;

type
  TRegistry = class
  public
    class function Version: Integer;
    class function Describe(const Prefix: String): String;
  end;

  TAnimal = class
  public
    function Sound: String; virtual; abstract;
    function Speak: String;
  end;

  TDog = class(TAnimal)
  public
    function Sound: String; override;
  end;

function IntText(N: Integer): String;
begin
  Str(N, Result);
end;

class function TRegistry.Version: Integer;
begin
  Result := 3;
end;

class function TRegistry.Describe(const Prefix: String): String;
begin
  Result := Prefix + IntText(Version);
end;

function TAnimal.Speak: String;
begin
  Result := ClassName + ' says ' + Sound;
end;

function TDog.Sound: String;
begin
  Result := 'woof';
end;

var
  Animal: TAnimal;
begin
  WriteLn(TRegistry.Describe('v'));
  Animal := TDog.Create;
  WriteLn(Animal.Speak);
  if Animal is TDog then
    WriteLn((Animal as TDog).Sound);
  (Animal as TDog).Speak;
  Animal.Free;
end.
