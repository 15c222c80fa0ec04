{ The HTML the environment asks of the run time without a server, catalog
  file or database: a form rendered from its control description and the
  body of the application's start page, for a given browser and theme.
  Each call builds its own document and canvas; the theme values given
  replace that theme's for the process. Any thread; the theme table is
  locked. }
unit rtinplace;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, rtsupport, rtcontrols, rtcontrolsstd, rtbackground, rtpage, rtxml;

type
  { The start page without a server: writes onto its own canvas. }
  TInplacePage = class(TPage)
  public
    constructor Create(AServer: TPageServer); override;
    destructor Destroy; override;
    function Text: string;
  end;

{ The form's HTML: the description rendered for the browser with the theme
  (ThemeData: lines alternating value name and value) and, when Bundle is
  not empty, the image bundle described by that XML. Lines end with CR LF.
  Raises what reading or rendering raises. }
function GenerateFormHtml(const BrowserName: string; BrowserVersion: Integer; const FormText, Bundle, ThemeName,
  ThemeData: string): string;
{ The start page's body for the browser and theme. Background, when not
  nil, is the page background as the catalog's global record stores it
  (ReadSerialisedBackground); BackgroundImage, when not empty, is shown
  instead of the generated background image. }
function GenerateRootPageHtml(const BrowserName: string; BrowserVersion: Integer; const ThemeName,
  ThemeData: string; Background: Pointer; const BackgroundImage: string; PageAlignment: Integer): string;
{ Reads the background part of the catalog's global record: the colour,
  the image effect height, then the custom, texture and glare images (file
  name, repeat style, x and y position; the last two with a transparency).
  Numbers are 32-bit little-endian, texts a number and that many bytes. The
  data has no length of its own: a text longer than MaxBackgroundText
  raises EBackgroundData and the background stays as it was. }
procedure ReadSerialisedBackground(Data: Pointer; Background: TBackground);

type
  EBackgroundData = class(Exception);

const
  MaxBackgroundText = 65536;

implementation

function CanvasText(Canvas: THTMLCanvas): string;
var
  I: Integer;
begin
  Result := '';
  for I := 0 to Canvas.Lines.Count - 1 do
    Result := Result + Canvas.Lines[I] + #13#10;
end;

constructor TInplacePage.Create(AServer: TPageServer);
begin
  inherited Create(nil);
  FOutputCanvas := THTMLCanvas.Create;
end;

destructor TInplacePage.Destroy;
begin
  FOutputCanvas.Free;
  inherited Destroy;
end;

function TInplacePage.Text: string;
begin
  Result := CanvasText(FOutputCanvas);
end;

function GenerateFormHtml(const BrowserName: string; BrowserVersion: Integer; const FormText, Bundle, ThemeName,
  ThemeData: string): string;
var
  Template, Form: TWebDocument;
  ImageBundle: TImageBundle;
  Canvas: THTMLCanvas;
begin
  DesignTimeMode := True;
  SetTheme(ThemeName, ThemeData);
  ImageBundle := nil;
  Template := nil;
  Form := nil;
  Canvas := nil;
  try
    if Bundle <> '' then
    begin
      ImageBundle := TImageBundle.Create;
      ReadObjectDescription(ImageBundle, Bundle);
    end;
    Template := TWebDocument.CreateDocument('', '', 'JavaScript');
    Template.ThemeName := ThemeName;
    Template.ImageBundle := ImageBundle;
    Template.BrowserName := BrowserName;
    Template.BrowserVersion := BrowserVersion;
    { A description that stops early renders what was read. }
    Template.LoadTemplate(FormText);
    Form := TWebDocumentClass(Template.ClassType).CreateDocument(Template.DocumentName, '', 'JavaScript');
    Form.ThemeName := ThemeName;
    Form.ImageBundle := ImageBundle;
    Form.BrowserName := BrowserName;
    Form.BrowserVersion := BrowserVersion;
    Form.LoadFromTemplate(Template, nil);
    { The form's own box has no colour of its own (a design never gives it
      one): as in the form the server sends, the page's background (the
      application's colour, gradient, texture and glare) shows through it
      wherever the form's bands and controls leave it uncovered. }
    Form.Color := clNone;
    Canvas := THTMLCanvas.Create;
    Form.Render(Canvas);
    Result := CanvasText(Canvas);
  finally
    Canvas.Free;
    Form.Free;
    Template.Free;
    ImageBundle.Free;
  end;
end;

procedure ReadSerialisedBackground(Data: Pointer; Background: TBackground);
var
  P: PByte;
  Texts: array[0..12] of string;
  Numbers: array[0..2] of Integer;

  function Number: Integer;
  begin
    Result := Integer(LEtoN(PLongInt(P)^));
    Inc(P, 4);
  end;

  function Text: string;
  var
    Count: Integer;
  begin
    Count := Number;
    if Count <= 0 then
      Exit('');
    if Count > MaxBackgroundText then
      raise EBackgroundData.CreateFmt('Background text too long: %d bytes', [Count]);
    SetString(Result, PChar(P), Count);
    Inc(P, Count);
  end;

  procedure Image(Target: TBackgroundImage; First: Integer);
  begin
    Target.FileName := Texts[First];
    Target.RepeatStyle := Texts[First + 1];
    Target.XPos := Texts[First + 2];
    Target.YPos := Texts[First + 3];
  end;

begin
  P := Data;
  { Everything is read before anything changes. }
  Texts[0] := Text;
  Numbers[0] := Number;
  Texts[1] := Text; Texts[2] := Text; Texts[3] := Text; Texts[4] := Text;
  Texts[5] := Text; Texts[6] := Text; Texts[7] := Text; Texts[8] := Text;
  Numbers[1] := Number;
  Texts[9] := Text; Texts[10] := Text; Texts[11] := Text; Texts[12] := Text;
  Numbers[2] := Number;
  Background.Color := Texts[0];
  Background.ImageEffectHeight := Numbers[0];
  Image(Background.CustomImage, 1);
  Image(Background.TextureImage, 5);
  Background.TextureImage.Transparency := Numbers[1];
  Image(Background.GlareImage, 9);
  Background.GlareImage.Transparency := Numbers[2];
end;

function GenerateRootPageHtml(const BrowserName: string; BrowserVersion: Integer; const ThemeName,
  ThemeData: string; Background: Pointer; const BackgroundImage: string; PageAlignment: Integer): string;
var
  Page: TInplacePage;
begin
  DesignTimeMode := True;
  SetTheme(ThemeName, ThemeData);
  PageAlignmentOverride := PageAlignment and $FF;
  if Background <> nil then
    ReadSerialisedBackground(Background, CatalogBackground);
  CatalogBackground.ImageOverride := BackgroundImage;
  Page := TInplacePage.Create(nil);
  try
    Page.BrowserCode := BrowserName;
    Page.BrowserVersion := BrowserVersion;
    Page.ThemeName := ThemeName;
    Page.WriteBody;
    Result := Page.Text;
  finally
    Page.Free;
  end;
end;

end.
