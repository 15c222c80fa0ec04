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
  Classes, SysUtils, rtcontrols, rtcontrolsstd, rtbackground, rtpage, rtxml;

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
{ The start page's body for the browser and theme; BackgroundImage, when
  not empty, is shown instead of the generated background image. }
function GenerateRootPageHtml(const BrowserName: string; BrowserVersion: Integer; const ThemeName,
  ThemeData, BackgroundImage: string; PageAlignment: Integer): string;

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

function GenerateRootPageHtml(const BrowserName: string; BrowserVersion: Integer; const ThemeName,
  ThemeData, BackgroundImage: string; PageAlignment: Integer): string;
var
  Page: TInplacePage;
begin
  DesignTimeMode := True;
  SetTheme(ThemeName, ThemeData);
  PageAlignmentOverride := PageAlignment and $FF;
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
