{ The application's start page: the XHTML document that loads the browser
  program (head with the global script variables and the browser modules,
  an empty root container) followed by a no-script block with the page's
  main form rendered on the server. TPageServer answers page requests on
  the web server's worker threads, one server and page per request; the
  no-script cache of the default page is shared under its own lock. TPage
  also writes the body alone onto an HTML canvas without a server (the
  design-time root page). }
unit rtpage;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, SyncObjs, rtcatalog, rthttp, rtserver, rtcontrols, rtbackground;

type
  { A page event: Print starts true; a handler that clears it tells the
    page that it wrote the part itself. }
  TPagePrintEvent = procedure(Response: THttpResponse; var Print: Boolean);
  { Writes lines into the head of every page (after the event above). }
  TPageHeadWriter = procedure(Response: THttpResponse);

  TPageServer = class;

  TPage = class(TObject)
  private
    FServer: TPageServer;
    FNoScriptCanvas: THTMLCanvas;
    FNoScriptText: string;
    FHasNoScriptText: Boolean;
    procedure WriteHead;
    procedure WriteNoScript;
    procedure RenderMainForm;
    function Alignment: string;
  protected
    FOutputCanvas: THTMLCanvas;
    procedure WriteLine(const Text: string);
  public
    Title, Description: string;
    { The form the page shows, not owned; nil for none. }
    MainFormRecord: TFormData;
    { Without a server: the browser, its major version and the theme. }
    BrowserCode: string;
    BrowserVersion: Integer;
    ThemeName: string;
    constructor Create(AServer: TPageServer); virtual;
    destructor Destroy; override;
    { The whole document of one request. }
    procedure WriteDocument;
    { The body element (also the design-time root page). }
    procedure WriteBody;
    property Server: TPageServer read FServer;
    property NoScriptCanvas: THTMLCanvas read FNoScriptCanvas;
  end;

  TPageServer = class(THttpServer)
  private
    FPageRecord: TPageData;
    FPage: TPage;
  public
    constructor Create(ARequest: THttpRequest; AResponse: THttpResponse); override;
    destructor Destroy; override;
    function PreCheck: Boolean; override;
    function GetCacheKind: Integer; override;
    function GetCacheDuration: Double; override;
    function GetLastModified: TDateTime; override;
    procedure Generate; override;
    property PageRecord: TPageData read FPageRecord;
    property Page: TPage read FPage;
  end;

  { The no-script HTML of the default page, kept for 30 minutes. }
  TNoScriptCache = class(TObject)
  private
    FLock: TCriticalSection;
    FText: string;
    FStored: TDateTime;
    FHasText: Boolean;
  public
    constructor Create;
    destructor Destroy; override;
    procedure Store(const Text: string);
    function Fetch(out Text: string): Boolean;
    { Forgets the text (tests start from an empty cache). }
    procedure Clear;
  end;

const
  RobotsWords: array[0..3] of string = ('noindex', 'nofollow', 'noarchive', 'noodp');
  NoScriptLifetime = 1 / 48;

var
  { The application's page events; nil for none. Set at start-up. }
  OnPrintHTML, OnPrintHTMLHeader, OnPrintHTMLBodyStart, OnPrintLoadingMessage, OnPrintHTMLBodyEnd: TPagePrintEvent;
  { The page alignment written instead of the catalog's (0 left, 1 right,
    2 centre, 3 and 4 none); -1 takes the catalog's. }
  PageAlignmentOverride: Integer = -1;
  { How many times a page rendered its main form (a count for tests). }
  MainFormRenderCount: Integer = 0;

procedure RegisterPageHeadWriter(Writer: TPageHeadWriter);
function NoScriptCache: TNoScriptCache;
{ A title or meta text: "&", quotes and angle brackets escaped, line breaks
  one space each. }
function EscapePageText(const Text: string): string;
{ A text inside a double-quoted script string of an XHTML page: nothing
  in it ends the string, the script element or the XML markup. }
function ScriptStringText(const Text: string): string;
{ The request's parameters but tzo, thm, sid, xid, cbf and cls as
  "name=value" items joined by ",", percent-encoded as UTF-8. }
function StartingParameters(Request: THttpRequest): string;
{ The template of a catalog document: its description resource (named by
  the record's description name, else the name with ".xml") read once and
  kept for the process; nil when there is none. }
function CatalogDocumentTemplate(const DocumentName: string): TWebDocument;

implementation

uses
  rtos, rtvapp, rtdocument, rtdocform, rtdocreport, rtcontrolsstd, rtformgen;

var
  GNoScriptCache: TNoScriptCache = nil;
  GHeadWriters: array of TPageHeadWriter;
  GTemplates: TStringList = nil;
  GTemplateLock: TCriticalSection = nil;

procedure RegisterPageHeadWriter(Writer: TPageHeadWriter);
begin
  SetLength(GHeadWriters, Length(GHeadWriters) + 1);
  GHeadWriters[High(GHeadWriters)] := Writer;
end;

function NoScriptCache: TNoScriptCache;
begin
  Result := GNoScriptCache;
end;

function EscapePageText(const Text: string): string;
begin
  Result := StringReplace(Text, '&', '&amp;', [rfReplaceAll]);
  Result := StringReplace(Result, '"', '&quot;', [rfReplaceAll]);
  Result := StringReplace(Result, '<', '&lt;', [rfReplaceAll]);
  Result := StringReplace(Result, '>', '&gt;', [rfReplaceAll]);
  Result := StringReplace(Result, #13#10, ' ', [rfReplaceAll]);
  Result := StringReplace(Result, #10, ' ', [rfReplaceAll]);
  Result := StringReplace(Result, #13, ' ', [rfReplaceAll]);
end;

function ScriptStringText(const Text: string): string;
const
  Hex: array[0..15] of Char = '0123456789abcdef';
var
  I: Integer;
  C: Char;
begin
  Result := '';
  for I := 1 to Length(Text) do
  begin
    C := Text[I];
    if (C in ['A'..'Z', 'a'..'z', '0'..'9', ' ', '-', '_', '.', ',', ':', '/', '?', '=', '{', '}', '(', ')', '!',
      '~', '*', '+', '@', '#', '$', '%', '[', ']', ';', '|', '^']) or (Ord(C) >= $80) then
      Result := Result + C
    else
      Result := Result + '\u00' + Hex[Ord(C) shr 4] + Hex[Ord(C) and 15];
  end;
end;

function StartingParameters(Request: THttpRequest): string;
var
  I: Integer;
  Name: string;
begin
  Result := '';
  for I := 0 to Request.ParamCount - 1 do
  begin
    Name := Request.Params[I].Name;
    if SameText(Name, 'tzo') or SameText(Name, 'thm') or SameText(Name, 'sid') or SameText(Name, 'xid') or
      SameText(Name, 'cbf') or SameText(Name, 'cls') then
      Continue;
    if Result <> '' then
      Result := Result + ',';
    Result := Result + '"' + Name + '=' + Request.Params[I].Value + '"';
  end;
  Result := URLEncode(Result);
end;

function CatalogDocumentTemplate(const DocumentName: string): TWebDocument;
var
  Data: TWebDocumentData;
  Resource: TResourceData;
  Index: Integer;
  Name: string;
begin
  Result := nil;
  GTemplateLock.Enter;
  try
    Index := GTemplates.IndexOf(DocumentName);
    if Index >= 0 then
      Exit(TWebDocument(GTemplates.Objects[Index]));
    Data := Catalog.FindDocument(DocumentName);
    if Data = nil then
      Exit;
    Name := Data.DescriptionName;
    Resource := nil;
    if Name <> '' then
      Resource := Catalog.FindResource(Name);
    if Resource = nil then
    begin
      Name := Data.Name + '.xml';
      Resource := Catalog.FindResource(Name);
    end;
    if Resource = nil then
      Exit;
    if Data is TReportData then
      Result := Report.Create(nil, Data.Name, Name, '')
    else
      Result := Form.Create(nil, Data.Name, Name, 'JavaScript');
    { The controls choose their bundle images while the description loads;
      the request's copies share the bundle. }
    Result.ImageBundle := CatalogImageBundle(Data.Name);
    { A description that stops early keeps what was read. }
    Result.LoadTemplate(Resource.AsString);
    GTemplates.AddObject(DocumentName, Result);
  finally
    GTemplateLock.Leave;
  end;
end;

function ColorText(Background: TBackground; const Theme: string): string;
const
  NoColor = $1FFFFFFF;
var
  Color: Integer;
begin
  if (Copy(Background.Color, 1, 1) = '#') and (Length(Background.Color) = 7) and
    (Copy(UpperCase(Background.Color), 1, 7) <> '#THEME#') then
    Exit(UpperCase(Background.Color));
  Color := Background.GetColor(Theme);
  if Color = NoColor then
    Exit('');
  { Colours are stored blue first. }
  Result := '#' + IntToHex(Color and $FF, 2) + IntToHex((Color shr 8) and $FF, 2) + IntToHex((Color shr 16) and $FF, 2);
end;

{ TNoScriptCache }

constructor TNoScriptCache.Create;
begin
  inherited Create;
  FLock := TCriticalSection.Create;
end;

destructor TNoScriptCache.Destroy;
begin
  FLock.Free;
  inherited Destroy;
end;

procedure TNoScriptCache.Store(const Text: string);
begin
  FLock.Enter;
  try
    FText := Text;
    FStored := Now;
    FHasText := True;
  finally
    FLock.Leave;
  end;
end;

function TNoScriptCache.Fetch(out Text: string): Boolean;
begin
  FLock.Enter;
  try
    Result := FHasText and (Now - FStored < NoScriptLifetime);
    if Result then
      Text := FText
    else
      Text := '';
  finally
    FLock.Leave;
  end;
end;

procedure TNoScriptCache.Clear;
begin
  FLock.Enter;
  try
    FText := '';
    FHasText := False;
  finally
    FLock.Leave;
  end;
end;

{ TPage }

constructor TPage.Create(AServer: TPageServer);
var
  Name: string;
begin
  inherited Create;
  FServer := AServer;
  if FServer = nil then
    Exit;
  FServer.FPage := Self;
  if FServer.PageRecord <> nil then
    MainFormRecord := Catalog.FindForm(FServer.PageRecord.WebDocName)
  else if Vapp.DirectForm then
  begin
    Name := FServer.Request.DocumentName;
    MainFormRecord := Catalog.FindForm(Name);
    if MainFormRecord = nil then
      MainFormRecord := Catalog.FindForm(FServer.Request.GetDefaultPage);
  end;
end;

destructor TPage.Destroy;
begin
  FNoScriptCanvas.Free;
  inherited Destroy;
end;

procedure TPage.WriteLine(const Text: string);
begin
  if FServer <> nil then
    FServer.Response.WriteLine(Text)
  else if FOutputCanvas <> nil then
    FOutputCanvas.WritelnString(Text);
end;

function PageAlignment: Integer;
begin
  if PageAlignmentOverride >= 0 then
    Result := PageAlignmentOverride
  else
    Result := StrToIntDef(Catalog.Setting('WebPageAlignment'), 0);
end;

function TPage.Alignment: string;
begin
  case PageAlignment of
    0: Result := ' align="left" ';
    1: Result := ' align="right" ';
    2: Result := ' align="center" ';
  else
    Result := '';
  end;
end;

procedure TPage.WriteHead;
var
  Request: THttpRequest;
  Text, Version, Words, Theme, Language, Base, GUID, LanguagePart: string;
  Print: Boolean;
  Lines: TStringList;
  I: Integer;
  Flags: string;
begin
  Request := FServer.Request;
  WriteLine('<head>');
  Text := Title;
  if (Text = '') and (FServer.PageRecord <> nil) then
    Text := FServer.PageRecord.Title;
  if Text = '' then
    Text := Catalog.Title;
  if Text <> '' then
    WriteLine('<title>' + EscapePageText(Text) + '</title>');
  Version := '';
  if Catalog.Setting('IncludeVersionInfo') = '1' then
    Version := Format('Build: %d.%d.%d.%d, ', [StrToIntDef(Catalog.Setting('VersionMajor'), 0),
      StrToIntDef(Catalog.Setting('VersionMinor'), 0), StrToIntDef(Catalog.Setting('VersionRelease'), 0),
      StrToIntDef(Catalog.Setting('VersionBuild'), 0)]);
  WriteLine('<meta name="generator" content="' + Version + EscapePageText(Catalog.Setting('ProductVersion')) +
    '" />');
  Text := Description;
  if (Text = '') and (FServer.PageRecord <> nil) then
    Text := FServer.PageRecord.Description;
  if Text <> '' then
    WriteLine('<meta name="description" content="' + EscapePageText(Text) + '" />');
  if FServer.PageRecord <> nil then
  begin
    Flags := Catalog.Setting('PageSEO:' + FServer.PageRecord.Name);
    Words := '';
    for I := 0 to 3 do
      if (I >= Length(Flags)) or (Flags[I + 1] <> '1') then
      begin
        if Words <> '' then
          Words := Words + ',';
        Words := Words + RobotsWords[I];
      end;
    if Words <> '' then
      WriteLine('<meta name="robots" content="' + Words + '" />');
    if FServer.PageRecord.ContentWidth <> 0 then
      WriteLine(Format('<meta name = "viewport" content = "width = %d" />', [FServer.PageRecord.ContentWidth]));
  end;
  Print := True;
  if Assigned(OnPrintHTMLHeader) then
    OnPrintHTMLHeader(FServer.Response, Print);
  if Print then
  begin
    for I := 0 to High(GHeadWriters) do
      GHeadWriters[I](FServer.Response);
    Lines := TStringList.Create;
    try
      Lines.Text := Catalog.Setting('HTMLHeaders');
      for I := 0 to Lines.Count - 1 do
        WriteLine(Lines[I]);
    finally
      Lines.Free;
    end;
  end;
  Theme := Request.GetThemeParam;
  if Theme = '' then
    Theme := Catalog.ThemeName;
  Language := Request.GetLanguage;
  Base := Catalog.BasePath;
  GUID := Catalog.VappGUID;
  WriteLine('<style>a:link {text-decoration:none} </style>');
  WriteLine('<style>a .HijaxLink{} </style>');
  WriteLine('<style>input[type="button"]::-moz-focus-inner { border: 0px;} </style>');
  WriteLine('<script type="text/javascript">');
  WriteLine('var gvsiteloadstart=new Date();');
  WriteLine('var gvmainformid="' + ScriptStringText(Request.DocumentName) + '";');
  WriteLine('var securityid="";');
  WriteLine('var vappguid="' + ScriptStringText(GUID) + '";');
  WriteLine('var vappname="SysVapp";');
  WriteLine('var gvStartingParameters="' + StartingParameters(Request) + '";');
  WriteLine('var currenttheme="' + ScriptStringText(Theme) + '";');
  WriteLine('var currentlanguage="' + ScriptStringText(Language) + '";');
  WriteLine('var gvCharset="' + ScriptStringText(Catalog.VappBrowserCharSet) + '";');
  WriteLine('var gvBaseURL="' + ScriptStringText(Base) + '";');
  WriteLine('</script>');
  LanguagePart := '';
  if gvCurrentLanguage <> '' then
    LanguagePart := '&amp;lng=' + URLEncode(gvCurrentLanguage);
  Lines := TStringList.Create;
  try
    Lines.Text := Catalog.Setting('BrowserModules');
    for I := 0 to Lines.Count - 1 do
      if DesignTimeMode then
        WriteLine('<script src="scripts/system/' + EscapePageText(Lines[I]) + '.js?sid=&amp;xid=' +
          EscapePageText(GUID) + '" id="' + EscapePageText(Lines[I]) + '_ID" type="text/javascript" ' +
          'defer="defer"></script>')
      else
        WriteLine('<script src="' + EscapePageText(Base + Lines[I]) + '.js?cls=code' + LanguagePart +
          '&amp;sid=&amp;xid=' + EscapePageText(GUID) + '" id="' + EscapePageText(Lines[I]) +
          '_ID" type="text/javascript" defer="defer"></script>');
  finally
    Lines.Free;
  end;
  { The theme's script: its values and the control styles of the forms,
    which the controls read for the looks of their states. }
  if not DesignTimeMode and (Theme <> '') and (Catalog.FindResource(Theme + '.js') <> nil) then
    WriteLine('<script src="' + EscapePageText(Base + URLEncode(Theme)) + '.js?cls=code&amp;sid=&amp;xid=' +
      EscapePageText(GUID) + '" type="text/javascript" defer="defer"></script>');
  WriteLine('</head>');
end;

procedure TPage.WriteBody;
var
  Theme, Code, Color, Back, CSS: string;
  Major, Align: Integer;
  Background: TBackground;
  Layers: TStringList;
  Print: Boolean;
  I: Integer;

  { A layer lies behind the page's content (which would otherwise be
    covered and unreachable); a texture or glare is drawn with its
    transparency, 0 to 100 percent. }
  procedure AddLayer(Fixed: Boolean; const LayerCSS: string; Transparency: Integer = 0);
  const
    Positions: array[Boolean] of string = ('absolute', 'fixed');
  var
    Opacity: string;
  begin
    Opacity := '';
    if Transparency > 100 then
      Transparency := 100;
    if Transparency > 0 then
      Opacity := 'opacity:' + IntToStr((100 - Transparency) div 100) + '.' +
        Format('%.2d', [(100 - Transparency) mod 100]) + ';';
    Layers.Add('<div id="" style="position:' + Positions[Fixed] + '; left:0px;top:0px;right:0px;bottom:0px;' +
      'z-index:-1;' + Opacity + 'background:' + EscapePageText(LayerCSS) + '"></div>');
  end;

begin
  if FServer <> nil then
  begin
    Theme := FServer.Request.GetThemeParam;
    Code := FServer.Request.Browser.Code;
    Major := FServer.Request.Browser.Major;
  end
  else
  begin
    Theme := ThemeName;
    Code := BrowserCode;
    Major := BrowserVersion;
  end;
  if Theme = '' then
    Theme := Catalog.ThemeName;
  Background := CatalogBackground;
  Color := ColorText(Background, Theme);
  Layers := TStringList.Create;
  try
    if (Code = 'MS') and (Major = 6) then
    begin
      Back := Color;
      if (Background.CustomImage.FileName <> '') and not Background.CustomImage.IsPNG then
        Back := Back + ' ' + Background.CustomImage.GetCSS;
    end
    else
    begin
      if Background.HasImage then
      begin
        CSS := Background.GetCSS;
        if Background.ImageEffectHeight < 1 then
        begin
          Back := Color;
          AddLayer(True, CSS);
        end
        else
          Back := Color + ' ' + CSS;
        if Background.CustomImage.FileName <> '' then
          AddLayer(Background.CustomImage.NeedsLayer, Background.CustomImage.GetCSS);
      end
      else
        Back := Color + ' ' + Background.CustomImage.GetCSS;
      if Background.TextureImage.FileName <> '' then
        AddLayer(Background.TextureImage.NeedsLayer, Background.TextureImage.GetCSS,
          Background.TextureImage.Transparency);
      if Background.GlareImage.FileName <> '' then
        AddLayer(Background.GlareImage.NeedsLayer, Background.GlareImage.GetCSS, Background.GlareImage.Transparency);
    end;
    Align := PageAlignment;
    if Align = 3 then
      Back := Back + ';overflow:hidden;'
    else if (Code = 'MS') and (Major <= 7) then
      Back := Back + ';overflow:hidden;'
    else
      Back := Back + ';overflow:auto;';
    WriteLine('<body style="margin:0;padding:0;background:' + EscapePageText(Back) + '" onload="JMain()">');
    for I := 0 to Layers.Count - 1 do
      WriteLine(Layers[I]);
  finally
    Layers.Free;
  end;
  Print := True;
  if (FServer <> nil) and Assigned(OnPrintHTMLBodyStart) then
    OnPrintHTMLBodyStart(FServer.Response, Print);
  WriteLine('<table id="__RootTable" ' + Alignment + ' border="0" cellspacing="0" cellpadding="0">');
  WriteLine('<tr><td id="__RootTD"><div id="__Root" style="height:100%;width:99.9%">');
  Print := True;
  if (FServer <> nil) and Assigned(OnPrintLoadingMessage) then
    OnPrintLoadingMessage(FServer.Response, Print);
  if Print then
    WriteLine('<script type="text/javascript">document.write(''<div id="__LoadingText">Loading...</div>'')</script>');
  WriteLine('</div></td></tr>');
  WriteLine('</table>');
  Print := True;
  if (FServer <> nil) and Assigned(OnPrintHTMLBodyEnd) then
    OnPrintHTMLBodyEnd(FServer.Response, Print);
  WriteLine('</body>');
end;

procedure TPage.RenderMainForm;
var
  Template, Doc: TWebDocument;
begin
  Template := nil;
  if Assigned(DocumentTemplateResolver) then
    Template := DocumentTemplateResolver(MainFormRecord.Name);
  if Template = nil then
    Template := CatalogDocumentTemplate(MainFormRecord.Name);
  if Template = nil then
    Exit;
  FNoScriptCanvas := THTMLCanvas.Create;
  { Without script support: the bands are written with the records' values. }
  Doc := CreateServedForm(FServer, MainFormRecord.Name, Template.TemplateFile, '');
  try
    GenerateForm(Doc, FNoScriptCanvas);
    InterLockedIncrement(MainFormRenderCount);
  finally
    Doc.Free;
  end;
end;

procedure TPage.WriteNoScript;
var
  Cacheable: Boolean;
begin
  { Mobile Safari gets an empty block. }
  if (MainFormRecord <> nil) and not FServer.Request.Browser.Mobile then
  begin
    Cacheable := (FServer.PageRecord <> nil) and (FServer.Request.ParamCount = 0) and
      SameText(FServer.PageRecord.Name, Catalog.Setting('DefaultPage'));
    if not (Cacheable and NoScriptCache.Fetch(FNoScriptText)) then
    begin
      RenderMainForm;
      if Cacheable and (FNoScriptCanvas <> nil) then
        NoScriptCache.Store(FNoScriptCanvas.Text);
    end
    else
      FHasNoScriptText := True;
  end;
  if FServer.PageRecord = nil then
    Exit;
  WriteLine('<noscript>');
  WriteLine('<table ' + Alignment + ' border="0" cellspacing="0" cellpadding="0">');
  WriteLine('<tr><td><div style="height:100%;width:99.9%">');
  if FNoScriptCanvas <> nil then
    FServer.Response.WriteText(FNoScriptCanvas.Text)
  else if FHasNoScriptText then
    FServer.Response.WriteText(FNoScriptText);
  WriteLine('</div></td></tr>');
  WriteLine('</table>');
  WriteLine('</noscript>');
end;

procedure TPage.WriteDocument;
var
  Browser: TBrowser;
begin
  Browser := FServer.Request.Browser;
  if Vapp.HTMLDocType <> '' then
    WriteLine(Vapp.HTMLDocType)
  else
  begin
    if not ((Browser.Code = 'MS') and (Browser.Major <= 6)) then
      WriteLine('<?xml version="1.0" encoding="UTF-8"?>');
    WriteLine('<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN"');
    WriteLine('  "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">');
  end;
  WriteLine('<html xmlns="http://www.w3.org/1999/xhtml" xml:lang="en" lang="en">');
  WriteHead;
  WriteBody;
  { The browser starts on the modules while the no-script form renders. }
  FServer.WriteCacheHeaders;
  FServer.Response.Flush(FServer.Request);
  WriteNoScript;
  WriteLine('</html>');
end;

{ TPageServer }

constructor TPageServer.Create(ARequest: THttpRequest; AResponse: THttpResponse);
var
  Name: string;
begin
  inherited Create(ARequest, AResponse);
  Name := ARequest.PageName;
  if Copy(Name, 1, 1) = '\' then
    Delete(Name, 1, 1);
  FPageRecord := Catalog.FindPage(Name);
  TPage.Create(Self);
end;

destructor TPageServer.Destroy;
begin
  FPage.Free;
  inherited Destroy;
end;

function TPageServer.PreCheck: Boolean;
var
  URL: string;
  At: Integer;
begin
  { "_blank" has neither and is answered by Generate. }
  if (FPageRecord <> nil) or (FPage.MainFormRecord <> nil) or SameText(Request.PageName, '_blank') or
    SameText(Request.PageName, Catalog.Setting('MainFormName')) then
    Exit(True);
  URL := Request.GetURL;
  At := Pos(Request.PageName, URL);
  if (Request.PageName <> '') and (At > 0) then
    URL := Copy(URL, 1, At - 1);
  Response.SetHeader('location', URL);
  Response.SetStatus(303);
  Result := False;
end;

function TPageServer.GetCacheKind: Integer;
begin
  Result := ckNone;
end;

function TPageServer.GetCacheDuration: Double;
begin
  Result := 0;
end;

function TPageServer.GetLastModified: TDateTime;
begin
  Result := NowUTC;
end;

procedure TPageServer.Generate;
var
  Print: Boolean;
begin
  if SameText(Request.PageName, '_blank') then
  begin
    Response.ContentType := 'text/html';
    Response.WriteLine('<html>');
    Response.WriteLine('<title>Blank Form</title>');
    Response.WriteLine('<head></head>');
    Response.WriteLine('<body></body>');
    Response.WriteLine('</html>');
    Exit;
  end;
  Print := True;
  if Assigned(OnPrintHTML) then
    OnPrintHTML(Response, Print);
  if not Print then
    Exit;
  Response.ContentType := 'text/html; charset=' + Catalog.VappBrowserCharSet;
  FPage.WriteDocument;
end;

initialization
  RegisterKindServer(rkPage, TPageServer);
  GNoScriptCache := TNoScriptCache.Create;
  GTemplates := TStringList.Create;
  GTemplates.OwnsObjects := True;
  GTemplates.CaseSensitive := False;
  GTemplateLock := TCriticalSection.Create;
  { Sub-documents of served forms come from the catalog too. }
  if not Assigned(DocumentTemplateResolver) then
    DocumentTemplateResolver := @CatalogDocumentTemplate;

finalization
  FreeAndNil(GNoScriptCache);
  FreeAndNil(GTemplates);
  FreeAndNil(GTemplateLock);

end.
