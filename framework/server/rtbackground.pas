{ The background of the application's page (a colour and three layered
  images) as the catalog holds it, and its CSS texts. The catalog's
  background is made on first use and only read afterwards. }
unit rtbackground;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, SyncObjs, rtcatalog;

const
  WhiteColor = 16777215;

type
  TBackgroundImage = class(TObject)
  public
    FileName: string;
    RepeatStyle: string;
    XPos: string;
    YPos: string;
    constructor Create; virtual;
    function GetImageName(const Name: string): string; virtual;
    function GetCSS: string; virtual;
    function IsPNG: Boolean;
    { The image needs a layer of its own: it is not at the top, or it
      repeats downwards. }
    function NeedsLayer: Boolean;
  end;

  TCustomImage = class(TBackgroundImage);

  TPNGBackgroundImage = class(TBackgroundImage)
  public
    Transparency: Integer;
    constructor Create; override;
    { The name with ".png" when it has no extension. }
    function GetImageName(const Name: string): string; override;
  end;

  TTextureImage = class(TPNGBackgroundImage);

  TGlareImage = class(TPNGBackgroundImage)
  public
    function GetCSS: string; override;
  end;

  TBackground = class(TObject)
  public
    Color: string;
    ImageEffectHeight: Integer;
    CustomImage: TCustomImage;
    TextureImage: TTextureImage;
    GlareImage: TGlareImage;
    { An image shown instead of the generated background image. }
    ImageOverride: string;
    constructor Create;
    destructor Destroy; override;
    { Reads the catalog's global background settings. }
    procedure LoadFromCatalog;
    { The colour as an integer: a theme reference resolved in the named
      theme; white when it does not resolve or is not a number. }
    function GetColor(const ThemeName: string): Integer;
    function HasImage: Boolean;
    { The CSS background-image value of the page; callers test HasImage. }
    function GetCSS: string;
  end;

{ The address of a resource image of the application: the base path, the
  name and "?cls=res&xid=" with the application's identifier. }
function GetImageAddress(const Name: string): string;
function GetCssUrl(const Name: string): string;
{ A theme's value for a reference such as "#THEME#Colors.Color1"; False
  when the text is no theme reference or the theme lacks the value. }
function ResolveThemeReference(const Reference, ThemeName: string; out Value: string): Boolean;
{ Replaces or adds a theme's values (lines alternating value name and
  value) for this process; they are found before the catalog's. The
  design-time exports render with themes given this way. }
procedure SetTheme(const ThemeName, ThemeData: string);

{ The catalog's page background, made on first use. }
function CatalogBackground: TBackground;

implementation

var
  GBackground: TBackground = nil;
  GLock: TCriticalSection;
  GThemes: TStringList = nil; { theme name -> its value lines, set by SetTheme }
  GThemeLock: TCriticalSection;

procedure SetTheme(const ThemeName, ThemeData: string);
var
  I: Integer;
begin
  GThemeLock.Enter;
  try
    if GThemes = nil then
    begin
      GThemes := TStringList.Create;
      GThemes.CaseSensitive := False;
    end;
    I := GThemes.IndexOfName(ThemeName);
    if I >= 0 then
      GThemes.Delete(I);
    GThemes.Add(ThemeName + '=' + StringReplace(StringReplace(ThemeData, #13#10, #10, [rfReplaceAll]), #10, #1,
      [rfReplaceAll]));
  finally
    GThemeLock.Leave;
  end;
end;

{ The value lines of a theme: those set for the process, else the catalog's. }
function ThemeLines(const ThemeName: string): string;
var
  I: Integer;
begin
  GThemeLock.Enter;
  try
    if GThemes <> nil then
    begin
      I := GThemes.IndexOfName(ThemeName);
      if I >= 0 then
        Exit(StringReplace(GThemes.ValueFromIndex[I], #1, LineEnding, [rfReplaceAll]));
    end;
  finally
    GThemeLock.Leave;
  end;
  Result := Catalog.Setting('Theme:' + ThemeName);
end;

function GetImageAddress(const Name: string): string;
begin
  Result := Catalog.BasePath + Name + '?cls=res&xid=' + Catalog.VappGUID;
end;

function GetCssUrl(const Name: string): string;
begin
  Result := 'url(''' + GetImageAddress(Name) + ''')';
end;

function ResolveThemeReference(const Reference, ThemeName: string; out Value: string): Boolean;
var
  Lines: TStringList;
  Key: string;
  I: Integer;
begin
  Value := '';
  if Copy(UpperCase(Reference), 1, 7) <> '#THEME#' then
    Exit(False);
  Key := Copy(Reference, 8, MaxInt);
  Lines := TStringList.Create;
  try
    Lines.Text := ThemeLines(ThemeName);
    I := 0;
    while I + 1 < Lines.Count do
    begin
      if SameText(Lines[I], Key) then
      begin
        Value := Lines[I + 1];
        Exit(True);
      end;
      Inc(I, 2);
    end;
  finally
    Lines.Free;
  end;
  Result := False;
end;

{ TBackgroundImage }

constructor TBackgroundImage.Create;
begin
  inherited Create;
  RepeatStyle := 'repeat';
  XPos := 'Left';
  YPos := 'Top';
end;

function TBackgroundImage.GetImageName(const Name: string): string;
begin
  Result := Name;
end;

function TBackgroundImage.GetCSS: string;
begin
  if FileName = '' then
    Exit('');
  Result := GetCssUrl(GetImageName(FileName)) + ' ' + RepeatStyle + ' ' + XPos + ' ' + YPos;
end;

function TBackgroundImage.IsPNG: Boolean;
begin
  Result := SameText(ExtractFileExt(FileName), '.png');
end;

function TBackgroundImage.NeedsLayer: Boolean;
begin
  Result := not SameText(YPos, 'top') or SameText(RepeatStyle, 'repeat-y') or SameText(RepeatStyle, 'repeat');
end;

{ TPNGBackgroundImage }

constructor TPNGBackgroundImage.Create;
begin
  inherited Create;
  Transparency := 50;
end;

function TPNGBackgroundImage.GetImageName(const Name: string): string;
begin
  Result := Name;
  if ExtractFileExt(Result) = '' then
    Result := Result + '.png';
end;

{ TGlareImage }

function TGlareImage.GetCSS: string;
begin
  if FileName = '' then
    Exit('');
  Result := GetCssUrl(GetImageName(FileName)) + ' no-repeat 0% 0%';
end;

{ TBackground }

constructor TBackground.Create;
begin
  inherited Create;
  Color := '#THEME#Colors.Color1';
  ImageEffectHeight := 300;
  CustomImage := TCustomImage.Create;
  TextureImage := TTextureImage.Create;
  GlareImage := TGlareImage.Create;
end;

destructor TBackground.Destroy;
begin
  CustomImage.Free;
  TextureImage.Free;
  GlareImage.Free;
  inherited Destroy;
end;

procedure TBackground.LoadFromCatalog;

  procedure Read(Image: TBackgroundImage; const Prefix: string);
  begin
    Image.FileName := Catalog.Setting(Prefix + '.FileName');
    Image.RepeatStyle := Catalog.Setting(Prefix + '.RepeatStyle');
    Image.XPos := Catalog.Setting(Prefix + '.XPos');
    Image.YPos := Catalog.Setting(Prefix + '.YPos');
    if Image is TPNGBackgroundImage then
      TPNGBackgroundImage(Image).Transparency := StrToIntDef(Catalog.Setting(Prefix + '.Transparency'), 50);
  end;

begin
  Color := Catalog.Setting('Background.Color');
  ImageEffectHeight := StrToIntDef(Catalog.Setting('Background.ImageEffectHeight'), 300);
  Read(CustomImage, 'Background.CustomImage');
  Read(TextureImage, 'Background.TextureImage');
  Read(GlareImage, 'Background.GlareImage');
end;

function TBackground.GetColor(const ThemeName: string): Integer;
var
  Value: string;
begin
  if Copy(UpperCase(Color), 1, 7) = '#THEME#' then
  begin
    if not ResolveThemeReference(Color, ThemeName, Value) then
      Exit(WhiteColor);
  end
  else
    Value := Color;
  Result := StrToIntDef(Trim(Value), WhiteColor);
end;

function TBackground.HasImage: Boolean;
begin
  Result := (ImageOverride <> '') or Catalog.HasBackgroundImage;
end;

function TBackground.GetCSS: string;
var
  Name: string;
begin
  Name := ImageOverride;
  if Name = '' then
    Name := Catalog.GetBackgroundImageName;
  if Name = '' then
    Exit('');
  Result := GetCssUrl(Name);
  if ImageEffectHeight <= 0 then
    Result := Result + ' repeat-x 0% 100%'
  else
    Result := Result + ' repeat-x 0% 0%';
end;

function CatalogBackground: TBackground;
begin
  GLock.Enter;
  try
    if GBackground = nil then
    begin
      GBackground := TBackground.Create;
      GBackground.LoadFromCatalog;
    end;
    Result := GBackground;
  finally
    GLock.Leave;
  end;
end;

initialization
  GLock := TCriticalSection.Create;
  GThemeLock := TCriticalSection.Create;

finalization
  FreeAndNil(GBackground);
  FreeAndNil(GLock);
  FreeAndNil(GThemes);
  FreeAndNil(GThemeLock);

end.
