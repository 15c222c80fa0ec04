{ Forms written as HTML: the generator that walks a form's bands over its
  data (group headers and footers, one page of details from the starting
  offset, the editable band) and the server of form requests ("cls=form").
  A generator, its form and canvas belong to one request's thread. }
unit rtformgen;

{$mode objfpc}{$H+}
{ On the path of every served page: compiled optimised. }
{$OPTIMIZATION ON}

interface

uses
  Classes, SysUtils, rtcatalog, rthttp, rtserver, rtcontrols, rtconnectors, rtdocquery, rtdocument, rtdocform;

type
  { Where the current occurrence of each group level started (its first
    detail line) and how many details it holds. A level takes part when the
    document has its header or its footer band. }
  TGroupTracker = class(TObject)
  private
    FGenerator: TWebDocumentGenerator;
    FStartLine, FCount: array[0..9] of Integer;
    FLastID: array[0..9] of string;
    { The levels taking part, found by Reset (the bands stay while a
      document runs). }
    FLevels: array[0..9] of Boolean;
    FAnyLevel: Boolean;
    FStarted: Boolean;
    function FindStartingLevel(DetailLine: Integer): Integer;
    function GroupBand(Level: Integer): TAbstractWebBand;
    function CurrentCount(Level: Integer): Integer;
    function CurrentID(Level: Integer): string;
  public
    constructor Create(AGenerator: TWebDocumentGenerator);
    procedure Reset;
    function HasLevel(Level: Integer): Boolean;
    { The outermost level whose group starts at this detail line (that
      level and every inner one start anew and are recorded), -1 for none. }
    function StartingLevel(DetailLine: Integer): Integer;
    { The outermost level whose group ends at this detail line, -1 for
      none. A level whose count is unknown never reports its end. }
    function EndingLevel(DetailLine: Integer): Integer;
    { Moves the count rows of the levels up to Level to their next group. }
    procedure NextCounts(Level: Integer);
    function StartLine(Level: Integer): Integer;
    function GroupCount(Level: Integer): Integer;
  end;

  { The walk forms and reports share: a group's headers before its first
    detail and its footers after its last, and the main records from the
    document's starting offset, at most its page size of them. }
  TBandedGenerator = class(TWebDocumentGenerator)
  private
    FTracker: TGroupTracker;
  protected
    procedure PrintBand(Kind: TBandType); virtual; abstract;
    procedure CountAndPrint(Kind: TBandType);
    procedure GroupHeaders(Print: Boolean);
    procedure GroupFooters(Print: Boolean);
    { Whether the records end after the detail just printed, however many
      the record set still has. }
    function DetailsEnd: Boolean; virtual;
    { The details of the main records, each between its groups' headers
      and footers; the records before the starting offset are passed over
      but counted. }
    procedure PrintDetails;
  public
    constructor Create(ADocument: TWebDocument); override;
    destructor Destroy; override;
    property Tracker: TGroupTracker read FTracker;
  end;

  TFormGenerator = class(TBandedGenerator)
  private
    FColumnOpen: Boolean;
    { Whether the form's band hook does anything, found once a run. }
    FBandHook: Boolean;
    FRowHeight, FRowTop: Integer;
    FHTML: THTMLCanvas;
    function Arranged: Boolean;
    procedure OpenContainers;
    procedure CloseContainers;
    procedure PrintBlankDetail;
    procedure NewRow(Kind: TBandType);
    procedure NewColumn;
  protected
    procedure PrintBand(Kind: TBandType); override;
  public
    procedure Execute(ACanvas: TWebCanvas); override;
    procedure Run(Mode: Byte); override;
  end;

  { Answers "cls=form": the form named by the request, rendered with
    script support. }
  TFormServer = class(TWebDocumentServer)
  public
    constructor Create(ARequest: THttpRequest; AResponse: THttpResponse); override;
    procedure Generate; override;
    procedure HandleError(E: Exception); override;
  end;

const
  { What the client is told when the database refused a form's statement. }
  FormDataFailedText = 'The data of the form could not be read';

{ A form made for a request: the class registered under its name, else
  Form over the document's template. Raises when there is no template. }
function CreateServedForm(Server: THttpServer; const Name, TemplateFile, Capabilities: string): TWebDocument;
{ Renders a form (any banded document) on an HTML canvas with its
  generator, made on first use and kept by the document. }
procedure GenerateForm(Document: TWebDocument; Canvas: THTMLCanvas);
{ A text written into HTML: markup characters escaped, control characters
  (a decoded "%00" ...) written as the replacement character. }
function ErrorText(const Text: string): string;

implementation

uses
  rtvapp,
  { The standard controls' lookups, repeater rows and record fields. }
  rtstddata;

function ErrorText(const Text: string): string;
var
  I: Integer;
  S: string;
begin
  S := Text;
  for I := 1 to Length(S) do
    if (S[I] < ' ') and (S[I] <> #9) then
      S[I] := #1;
  Result := StringReplace(HtmlEscape(S), #1, '&#xFFFD;', [rfReplaceAll]);
end;

{ TGroupTracker }

constructor TGroupTracker.Create(AGenerator: TWebDocumentGenerator);
begin
  inherited Create;
  FGenerator := AGenerator;
end;

procedure TGroupTracker.Reset;
var
  L: Integer;
begin
  FStarted := False;
  FAnyLevel := False;
  for L := 0 to 9 do
  begin
    FStartLine[L] := 0;
    FCount[L] := -1;
    FLastID[L] := '';
    FLevels[L] := (FGenerator.Document.Bands[11 - L] <> nil) or (FGenerator.Document.Bands[14 + L] <> nil);
    FAnyLevel := FAnyLevel or FLevels[L];
  end;
end;

function TGroupTracker.HasLevel(Level: Integer): Boolean;
begin
  Result := FLevels[Level];
end;

function TGroupTracker.GroupBand(Level: Integer): TAbstractWebBand;
begin
  Result := FGenerator.Document.Bands[11 - Level];
  if Result = nil then
    Result := FGenerator.Document.Bands[14 + Level];
end;

function TGroupTracker.CurrentCount(Level: Integer): Integer;
var
  B: TAbstractWebBand;
  R: TAnyDBRecordset;
begin
  Result := -1;
  B := GroupBand(Level);
  R := FGenerator.Recordset(14 + Level);
  if (B = nil) or (B.GroupCountField = nil) or (R = nil) or not R.Active or R.Eof then
    Exit;
  if TAnyDBField(B.GroupCountField).IsNull then
    Exit;
  Result := TAnyDBField(B.GroupCountField).AsInteger;
end;

function TGroupTracker.CurrentID(Level: Integer): string;
var
  B: TAbstractWebBand;
  R: TAnyDBRecordset;
begin
  Result := '';
  B := GroupBand(Level);
  R := FGenerator.Recordset(MainLevel);
  if (B = nil) or (B.GroupIDField = nil) or (R = nil) or not R.Active or R.Eof then
    Exit;
  if TAnyDBField(B.GroupIDField).IsNull then
    Exit(#0);
  Result := TAnyDBField(B.GroupIDField).AsString;
end;

function TGroupTracker.StartingLevel(DetailLine: Integer): Integer;
begin
  if FAnyLevel then
    Result := FindStartingLevel(DetailLine)
  else
    Result := -1;
  FStarted := True;
end;

function TGroupTracker.FindStartingLevel(DetailLine: Integer): Integer;
var
  L, Inner: Integer;
  Changes: Boolean;
begin
  Result := -1;
  for L := 9 downto 0 do
  begin
    if not HasLevel(L) then
      Continue;
    if not FStarted then
      Changes := True
    else if FCount[L] >= 0 then
      Changes := FStartLine[L] + FCount[L] = DetailLine
    else
      { Without a count the group's value tells where it changes. }
      Changes := CurrentID(L) <> FLastID[L];
    if Changes then
    begin
      Result := L;
      for Inner := L downto 0 do
        if HasLevel(Inner) then
        begin
          FStartLine[Inner] := DetailLine;
          FCount[Inner] := CurrentCount(Inner);
          FLastID[Inner] := CurrentID(Inner);
        end;
      Break;
    end;
  end;
end;

function TGroupTracker.EndingLevel(DetailLine: Integer): Integer;
var
  L: Integer;
begin
  Result := -1;
  if not FAnyLevel then
    Exit;
  for L := 9 downto 0 do
    if FLevels[L] and (FCount[L] > 0) and (FStartLine[L] + FCount[L] - 1 = DetailLine) then
      Exit(L);
end;

procedure TGroupTracker.NextCounts(Level: Integer);
var
  L: Integer;
  R: TAnyDBRecordset;
begin
  for L := 0 to Level do
  begin
    R := FGenerator.Recordset(14 + L);
    if (R <> nil) and R.Active and not R.Eof then
      R.Next;
  end;
end;

function TGroupTracker.StartLine(Level: Integer): Integer;
begin
  Result := FStartLine[Level];
end;

function TGroupTracker.GroupCount(Level: Integer): Integer;
begin
  Result := FCount[Level];
end;

{ TFormGenerator }

{ TBandedGenerator }

constructor TBandedGenerator.Create(ADocument: TWebDocument);
begin
  inherited Create(ADocument);
  FTracker := TGroupTracker.Create(Self);
end;

{ Also runs when the inherited constructor raised (a level's record set
  that cannot be opened): the tracker may not be there. }
destructor TBandedGenerator.Destroy;
begin
  FTracker.Free;
  inherited Destroy;
end;

procedure TBandedGenerator.CountAndPrint(Kind: TBandType);
begin
  Inc(Document.BandsReached[Kind]);
  PrintBand(Kind);
end;

procedure TBandedGenerator.GroupHeaders(Print: Boolean);
var
  Level, L: Integer;
begin
  Level := FTracker.StartingLevel(Document.BandsReached[btDetail]);
  if Level < 0 then
    Exit;
  for L := Level downto 0 do
    if Document.Bands[11 - L] <> nil then
    begin
      Inc(Document.BandsReached[11 - L]);
      if Print then
        PrintBand(11 - L);
    end;
end;

procedure TBandedGenerator.GroupFooters(Print: Boolean);
var
  Level, L: Integer;
begin
  Level := FTracker.EndingLevel(Document.BandsReached[btDetail]);
  if Level < 0 then
    Exit;
  for L := 0 to Level do
    if Document.Bands[14 + L] <> nil then
    begin
      Inc(Document.BandsReached[14 + L]);
      if Print then
        PrintBand(14 + L);
    end;
  FTracker.NextCounts(Level);
end;

function TBandedGenerator.DetailsEnd: Boolean;
begin
  Result := False;
end;

procedure TBandedGenerator.PrintDetails;
var
  R: TAnyDBRecordset;
  I, Limit: Integer;
begin
  R := Recordset(MainLevel);
  if (Document.DataSource <> '') and EndOfData then
    Exit;
  if (R <> nil) and (Document.StartingOffset > 0) then
  begin
    for I := 1 to Document.StartingOffset do
      if not R.Eof then
        R.Next;
    EndOfData := R.Eof;
  end;
  { The counts catch up with the record set's position. }
  while not EndOfData and (Document.BandsReached[btDetail] < Document.StartingOffset) do
  begin
    Inc(Document.BandsReached[btDetail]);
    GroupHeaders(False);
    GroupFooters(False);
  end;
  { The records-per-page limit of the document (a report's published
    PageSize is its paper). }
  Limit := Document.PageSize;
  if EndOfData and (R <> nil) then
    Exit;
  repeat
    Inc(Document.BandsReached[btDetail]);
    GroupHeaders(True);
    if (Limit < 0) or (Document.BandsPrinted[btDetail] < Limit) then
      PrintBand(btDetail);
    if (Limit >= 0) and (Document.BandsPrinted[btDetail] >= Limit) then
      EndOfData := True;
    GroupFooters(True);
    NextRecord;
    if DetailsEnd then
      EndOfData := True;
  until EndOfData;
end;

{ TFormGenerator }

function TFormGenerator.Arranged: Boolean;
begin
  Result := Document.IsMultiColumn and (Document.ContentLayout <> clFlow);
end;

procedure TFormGenerator.OpenContainers;
var
  Style: string;
begin
  if Arranged then
  begin
    case Document.ContentLayout of
      clHorizontalFixed, clVerticalFixed:
        FHTML.WriteString('<div style="overflow-x:auto;overflow-y:hidden;height:100%">');
      clHorizontal, clVertical:
        FHTML.WriteString('<div style="overflow-x:visible">');
      clFlow: ;
    end;
  end;
  Style := '';
  if Document.HasScriptSupport then
    Style := 'visibility:hidden;';
  if Arranged and (Document.Bands[btDetail] <> nil) then
    Style := Style + 'width:' + IntToStr(MicronsToPixels(Document.Bands[btDetail].GetEffectiveWidth) *
      Document.ColumnCount) + 'px;';
  if Document.HasScriptSupport then
    FHTML.WritelnString('<div id="' + HtmlEscape(Document.InstanceName) + '" style="' + Style + '">')
  else
    FHTML.WriteString('<div style="' + Style + '">');
end;

procedure TFormGenerator.CloseContainers;
begin
  if Arranged then
    FHTML.WritelnString('</div>');
  FHTML.WritelnString('</div>');
end;

procedure TFormGenerator.Execute(ACanvas: TWebCanvas);
begin
  Canvas := ACanvas;
  FHTML := ACanvas as THTMLCanvas;
  if not Document.FireBeforeExecute then
    Exit;
  if not Document.IsHosted then
    FHTML.Buffer.Clear;
  OpenContainers;
  Run(2);
  CloseContainers;
  if not Document.IsHosted and Document.HasScriptSupport and (Document is Form) then
    Form(Document).InsertOutParametersIntoHTML(FHTML);
  Document.FireAfterExecute;
end;

procedure TFormGenerator.NewColumn;
begin
  Inc(Document.CurrentColumn);
  Document.CurrentRow := 1;
end;

procedure TFormGenerator.NewRow(Kind: TBandType);
begin
  if Kind = btDetail then
    Inc(Document.CurrentRow);
  if Document.ContentLayout in [clHorizontal, clHorizontalFixed, clFlow] then
    Document.CurrentColumn := 1;
  Inc(FRowTop, FRowHeight);
  if Document.IsMultiColumn and (Kind in [2..23]) then
    Inc(FRowTop, Document.RowSpacing);
  FRowHeight := 0;
end;

procedure TFormGenerator.PrintBand(Kind: TBandType);
var
  B: TAbstractWebBand;
  Multi: Boolean;
  H: Integer;
begin
  B := Document.Bands[Kind];
  if B = nil then
    Exit;
  Multi := Document.IsMultiColumn;
  if (Kind = btDetail) and (CurrentBandKind <> btDetail) then
  begin
    Document.CurrentRow := 1;
    if Multi and (Document.ContentLayout in [clVertical, clVerticalFixed]) then
    begin
      FHTML.WritelnString('<div style="float:left">');
      FColumnOpen := True;
    end;
  end
  else if (Kind <> btDetail) and FColumnOpen then
  begin
    FHTML.WritelnString('</div>');
    FColumnOpen := False;
  end;
  CurrentBandKind := Kind;
  if FBandHook then
    try
      Form(Document).BeforePrintBand(Kind);
    except
      { A failing hook leaves the band as it is. }
    end;
  if Multi and (Document.ContentLayout in [clHorizontal, clHorizontalFixed]) and
    not ((Kind = btDetail) and (Document.CurrentColumn <= Document.ColumnCount)) then
    NewRow(Kind);
  { Where the band goes when it is laid out here (without script support):
    bands one below the other, details of a row side by side. }
  Document.CurrentY := FRowTop;
  if Multi and (Kind = btDetail) then
    Document.CurrentX := (Document.CurrentColumn - 1) * (Document.ColumnWidth + Document.ColumnSpacing)
  else
    Document.CurrentX := 0;
  Inc(Document.BandsPrinted[Kind]);
  B.Render(FHTML);
  H := B.GetEffectiveHeight;
  if H > FRowHeight then
    FRowHeight := H;
  if Multi and (Kind = btDetail) and (Document.ContentLayout in [clHorizontal, clHorizontalFixed, clFlow]) then
    NewColumn
  else
    NewRow(Kind);
end;

procedure TFormGenerator.PrintBlankDetail;
var
  Saved: TFPList;
  SavedValues: TFieldValues;

  procedure Unbind(C: TWebControl);
  var
    I: Integer;
  begin
    Saved.Add(C.BoundField);
    C.BoundField := nil;
    for I := 0 to C.ChildCount - 1 do
      Unbind(C.Children[I]);
  end;

  procedure Rebind(C: TWebControl; var At: Integer);
  var
    I: Integer;
  begin
    C.BoundField := TObject(Saved[At]);
    Inc(At);
    for I := 0 to C.ChildCount - 1 do
      Rebind(C.Children[I], At);
  end;

var
  At: Integer;
begin
  { The blank record: bound controls show no record's values. }
  Saved := TFPList.Create;
  SavedValues := Document.MainValues;
  try
    Unbind(Document.Bands[btDetail]);
    Document.MainValues := nil;
    try
      PrintBand(btDetail);
    finally
      Document.MainValues := SavedValues;
      At := 0;
      Rebind(Document.Bands[btDetail], At);
    end;
  finally
    Saved.Free;
  end;
end;

procedure TFormGenerator.Run(Mode: Byte);
var
  K: TBandType;
  I: Integer;
  HasBands: Boolean;
begin
  inherited Run(Mode);
  EndOfData := False;
  for K := Low(TBandType) to High(TBandType) do
  begin
    Document.BandsReached[K] := 0;
    Document.BandsPrinted[K] := 0;
  end;
  Document.CurrentColumn := 1;
  Document.CurrentRow := 1;
  FRowHeight := 0;
  FRowTop := 0;
  FColumnOpen := False;
  FBandHook := (Document is Form) and Form(Document).HasBandHook;
  CurrentBandKind := btDocumentHeader;
  FTracker.Reset;
  HasBands := False;
  for K := Low(TBandType) to High(TBandType) do
    HasBands := HasBands or (Document.Bands[K] <> nil);
  if not HasBands then
  begin
    { A form without bands is one body of controls. }
    for I := 0 to Document.ChildCount - 1 do
      Document.Children[I].Render(FHTML);
    Exit;
  end;
  if Document.ViewMode = vmSingle then
  begin
    { Every band once, in kind order, without records. }
    for K := Low(TBandType) to High(TBandType) do
      CountAndPrint(K);
    Exit;
  end;
  ActivateRecordsets(True);
  BindControlFields;
  CountAndPrint(btDocumentHeader);
  PrintDetails;
  if FColumnOpen then
  begin
    FHTML.WritelnString('</div>');
    FColumnOpen := False;
  end;
  if Document.ViewMode = vmContinuousEditable then
  begin
    if (Recordset(MainLevel) <> nil) and (Document.BandsPrinted[btDetail] = 0) and (Document.Bands[btDetail] <> nil) then
      PrintBlankDetail;
    CountAndPrint(btDetailEditable);
  end;
  CountAndPrint(btDocumentFooter);
end;

{ Forms }

function CreateServedForm(Server: THttpServer; const Name, TemplateFile, Capabilities: string): TWebDocument;
begin
  Result := CreateServedDocument(Server, Name, TemplateFile, Capabilities, Form, False);
end;

procedure GenerateForm(Document: TWebDocument; Canvas: THTMLCanvas);
begin
  RunDocumentGenerator(Document, TFormGenerator, Canvas);
end;

procedure RenderSubDocument(Document: TWebDocument; Canvas: TWebCanvas);
var
  Host: TWebDocument;
begin
  Host := Document.HostControl.Document;
  { Inside a form's rendering the sub-form runs over its own records;
    elsewhere (a plain rendering, a design-time one) its controls are
    written once. }
  if (Canvas is THTMLCanvas) and (Host <> nil) and (Host.Generator is TFormGenerator) then
    GenerateForm(Document, THTMLCanvas(Canvas))
  else
    Document.Render(Canvas);
end;

{ TFormServer }

constructor TFormServer.Create(ARequest: THttpRequest; AResponse: THttpResponse);
begin
  inherited Create(ARequest, AResponse);
  ItemRecord := Catalog.FindForm(ARequest.DocumentName);
end;

procedure TFormServer.Generate;
var
  Doc: TWebDocument;
  Canvas: THTMLCanvas;
  TemplateFile: string;
begin
  TemplateFile := CatalogTemplate('Form');
  Canvas := nil;
  Doc := CreateServedForm(Self, ItemRecord.Name, TemplateFile, 'JavaScript');
  try
    Canvas := THTMLCanvas.Create;
    GenerateForm(Doc, Canvas);
    Response.ContentType := 'text/html; charset=' + Catalog.VappBrowserCharSet;
    { The canvas's buffer becomes the answer: the page is not copied. }
    Canvas.Buffer.MoveInto(Response);
  finally
    Canvas.Free;
    Doc.Free;
  end;
end;

procedure TFormServer.HandleError(E: Exception);
begin
  Response.Clear;
  Response.WriteLine('####');
  Response.WriteLine('<div style="width:500px;font-family:arial;color:silver">');
  Response.WriteLine('  <h3>');
  Response.WriteLine('     Server Error in Opening Form ''' + ErrorText(Request.DocumentName) + '''!');
  Response.WriteLine('     <hr width=100% size=1 color=silver>');
  Response.WriteLine('  </h3>');
  Response.WriteLine('  <span>');
  { The engine's own text names tables and columns: it goes to the log
    (Execute wrote it there), the client gets a plain message. }
  if E is EDBEngineError then
    Response.WriteLine('    ' + FormDataFailedText + '<br>')
  else
    Response.WriteLine('    ' + ErrorText(E.Message) + '<br>');
  Response.WriteLine('    Requested URL: ' + ErrorText(Request.GetURL) + '<br>');
  Response.WriteLine('  </span>');
  Response.WriteLine('</div>');
  { The browser program reads the block after "####"; the status tells
    everyone else that the form failed. }
  if E is EDocumentNotFound then
    Response.SetStatus(404)
  else
    Response.SetStatus(500);
  Response.ContentType := 'text/html';
end;

initialization
  RegisterKindServer(rkForm, TFormServer);
  SubDocumentRenderHook := @RenderSubDocument;

end.
