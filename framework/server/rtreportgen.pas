{ Reports printed to PDF pages: the generator that paginates a report's
  bands over its data in three passes (counting, paginating, output) and
  the server of report requests ("cls=rep"). Lengths are micrometres. A
  generator, its report and canvas belong to one request's thread. }
unit rtreportgen;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, rtcatalog, rthttp, rtserver, rtcontrols, rtconnectors, rtdocquery, rtdocument, rtdocreport,
  rtsupport, rtpdfcanvas, rtformgen;

type
  { What a band print saves of the generator while a page header, footer
    or repeated group header is printed in its middle. }
  TPrinterBandState = class(TObject)
  public
    Kind: Byte;
    BandStart: Byte;
    PrintedHeight: Integer;
    RowHeight: Integer;
    constructor Create;
  end;

  TReportGenerator = class(TBandedGenerator)
  private
    FReport: Report;
    FPDF: TPDFCanvas;
    FStates: TFPList;
    FRepeating: Boolean;
    FBandStart: Boolean;
    FPrintedHeight: Integer;
    FRowHeight: Integer;
    FHeaderOnPage, FFooterOnPage: Boolean;
    FPageEnded: Boolean;
    FTotalDetails: Integer;
    { Per group level (header occurrence order) the height of the whole
      group and of the header with its first detail, from the counting
      pass. }
    FWholeHeights, FFirstHeights: array[0..9] of array of Integer;
    FFirstAdded: array[0..9] of Boolean;
    FPagesDrawn: Integer;
    FColumnAreaTop, FColumnAreaHeight: Integer;
    { Where the control of an embedded report lies on its host's page. }
    FHostLeft, FHostTop: Integer;
    { The last slice ended at a page-break control of its band. }
    FBreakControl: Boolean;
    { The band being printed and its height grown to hold its embedded
      reports. }
    FGrownBand: TAbstractWebBand;
    FGrownHeight: Integer;
    { An embedded report draws inside its host's slice: the canvas's clip
      is the innermost rectangle only. }
    FOuterClip: TCanvasRect;
    FHasOuterClip: Boolean;
    { A report wider than its paper prints each page on several pages side
      by side: the one being drawn (from 0) and their number. }
    FSlice, FSliceCount: Integer;
    function SliceWidth: Integer;
    function CountHorizontalPages: Integer;
    function DrawingClip: TCanvasRect;
    function EmbeddedHeight(R: Report): Integer;
    function GrownHeight(B: TAbstractWebBand): Integer;
    function PageBreakWithin(B: TAbstractWebBand; From, Upto: Integer): Integer;
    function ColumnsActive(Kind: TBandType): Boolean;
    function BreaksBefore(B: TAbstractWebBand): Boolean;
    function RowFull(B: TAbstractWebBand): Boolean;
    procedure NextColumn;
    procedure NextRow;
    procedure SetColumnArea;
    function BandHeight(B: TAbstractWebBand): Integer;
    function PageHeaderWanted: Boolean;
    function PageFooterWanted: Boolean;
    function PageBottom: Integer;
    function ContentRight: Integer;
    function DetailLine: Integer;
    procedure PushState;
    procedure PopState;
    procedure PaintControl(C: TWebControl; OffsetX, OffsetY: Integer);
    procedure PrintEmbedded(R: Report; Left, Top: Integer);
    procedure DrawBand(B: TAbstractWebBand; const Slice: TCanvasRect; BandTop: Integer);
    procedure DrawWhole(Kind: TBandType);
    procedure StartPage(Reason: Integer);
    procedure EndPage;
    procedure PageEndCheck(Kind: TBandType);
    function NeededHeight(B: TAbstractWebBand): Integer;
    function CheckBreak(B: TAbstractWebBand): Integer;
    function RepeatHeaders(Reason: Integer): Boolean;
    procedure CountHeights(B: TAbstractWebBand);
    procedure PrintSlices(B: TAbstractWebBand; Kind: TBandType);
  protected
    { The paginating and output passes of a report of its own end with the
      details the counting pass found. }
    function DetailsEnd: Boolean; override;
  public
    constructor Create(ADocument: TWebDocument); override;
    destructor Destroy; override;
    procedure Execute(ACanvas: TWebCanvas); override;
    procedure Run(Mode: Byte); override;
    procedure PrintBand(Kind: TBandType); override;
    { Pages the output pass drew. }
    property PagesDrawn: Integer read FPagesDrawn;
    { Pages side by side that each page of the report takes. }
    property HorizontalPageCount: Integer read FSliceCount;
  end;

  { Answers "cls=rep": the report named by the request as a PDF document. }
  TReportServer = class(TWebDocumentServer)
  public
    constructor Create(ARequest: THttpRequest; AResponse: THttpResponse); override;
    procedure Generate; override;
    procedure WriteCacheHeaders; override;
    procedure HandleError(E: Exception); override;
  end;

{ The paper of a page type in micrometres (portrait); A4 for psCustom. }
procedure PaperSize(PageType: TReportPageType; out Width, Height: Integer);
{ A report for a request: the class registered under its name, else
  Report over the document's template. }
function CreateServedReport(Server: THttpServer; const Name, TemplateFile: string): Report;
{ Prints a report on a PDF canvas with its generator (made on first use and
  kept by the report). }
procedure GenerateReport(R: Report; Canvas: TPDFCanvas);

implementation

uses
  rtvapp, rtstdpdf, rtcontrolsstd;

const
  { Paper sizes in tenths of a millimetre, portrait. }
  Papers: array[TReportPageType] of array[0..1] of Integer = ((4200, 5940), (2970, 4200), (2100, 2970),
    (1480, 2100), (2159, 2794), (2794, 4318), (2159, 3302), (1842, 2667), (2159, 3556), (5000, 7070),
    (3530, 5000), (2500, 3530), (1760, 2500), (4580, 6480), (3240, 4580), (2290, 3240), (1620, 2290),
    (2100, 2970));

  ReasonFirst = 0;
  ReasonNoRoom = 1;
  ReasonBefore = 2;
  ReasonAfter = 3;
  ReasonBreakControl = 4;
  { A band that goes on in the next column of the same page. }
  ReasonColumn = 5;
  NoBreak = -1;

procedure PaperSize(PageType: TReportPageType; out Width, Height: Integer);
begin
  Width := Papers[PageType][0] * 100;
  Height := Papers[PageType][1] * 100;
end;

{ TPrinterBandState }

constructor TPrinterBandState.Create;
begin
  inherited Create;
  Kind := btDetail;
  BandStart := 1;
end;

{ TReportGenerator }

constructor TReportGenerator.Create(ADocument: TWebDocument);
begin
  inherited Create(ADocument);
  FReport := ADocument as Report;
  FStates := TFPList.Create;
  FSliceCount := 1;
end;

{ Also runs when the inherited constructor raised (a level's record set
  that cannot be opened): the lists may not be there. }
destructor TReportGenerator.Destroy;
begin
  if FStates <> nil then
    while FStates.Count > 0 do
      PopState;
  FStates.Free;
  inherited Destroy;
end;

function TReportGenerator.BandHeight(B: TAbstractWebBand): Integer;
begin
  if B = nil then
    Exit(0);
  if B = FGrownBand then
    Exit(FGrownHeight);
  Result := B.GetEffectiveHeight;
  { In columns a detail band is as high as the column height, its own
    height when none is given. }
  if (Result = 0) and (B.Kind = btDetail) and Document.IsMultiColumn and (Document.ColumnHeight = 0) then
    Result := B.Height;
  if Result < 0 then
    Result := 0;
end;

function TReportGenerator.DetailLine: Integer;
begin
  Result := Document.BandsReached[btDetail];
end;

procedure TReportGenerator.PushState;
var
  S: TPrinterBandState;
begin
  S := TPrinterBandState.Create;
  S.Kind := CurrentBandKind;
  S.BandStart := Ord(FBandStart);
  S.PrintedHeight := FPrintedHeight;
  S.RowHeight := FRowHeight;
  FStates.Add(S);
end;

procedure TReportGenerator.PopState;
var
  S: TPrinterBandState;
begin
  S := TPrinterBandState(FStates[FStates.Count - 1]);
  FStates.Delete(FStates.Count - 1);
  CurrentBandKind := S.Kind;
  FBandStart := S.BandStart <> 0;
  FPrintedHeight := S.PrintedHeight;
  FRowHeight := S.RowHeight;
  S.Free;
end;

function TReportGenerator.PageHeaderWanted: Boolean;
begin
  Result := (Document.Bands[btPageHeader] <> nil) and not FHeaderOnPage and
    not (FFooterOnPage and (FReport.PageHeaderOption in [poNotWithReportFooter, poNotWithReportHeaderFooter]));
end;

function TReportGenerator.PageFooterWanted: Boolean;
begin
  Result := (Document.Bands[btPageFooter] <> nil) and
    not (FHeaderOnPage and (FReport.PageFooterOption in [poNotWithReportHeader, poNotWithReportHeaderFooter])) and
    not (FFooterOnPage and (FReport.PageFooterOption in [poNotWithReportFooter, poNotWithReportHeaderFooter]));
end;

function TReportGenerator.PageBottom: Integer;
begin
  { An embedded report is cut by its host's band, not by a page. }
  if Document.IsHosted then
    Exit(MaxInt div 2);
  Result := FReport.PageHeight - FReport.BottomMargin;
  if PageFooterWanted then
    Dec(Result, BandHeight(Document.Bands[btPageFooter]));
end;

{ The rectangle drawn into: the canvas's clip within the host's. }
function TReportGenerator.DrawingClip: TCanvasRect;
begin
  Result := FPDF.GetClipRect;
  if not FHasOuterClip then
    Exit;
  if FOuterClip.Left > Result.Left then
    Result.Left := FOuterClip.Left;
  if FOuterClip.Top > Result.Top then
    Result.Top := FOuterClip.Top;
  if FOuterClip.Right < Result.Right then
    Result.Right := FOuterClip.Right;
  if FOuterClip.Bottom < Result.Bottom then
    Result.Bottom := FOuterClip.Bottom;
end;

{ The right edge of the printing area: the page's margin, or for an
  embedded report its control's inner edge. }
function TReportGenerator.ContentRight: Integer;
begin
  if Document.IsHosted then
  begin
    Result := FHostLeft + Document.HostControl.Width;
    if Document.HostControl.BorderStyle <> bsNone then
      Dec(Result, Document.HostControl.BorderWidth);
  end
  else
    Result := FReport.PageWidth - FReport.RightMargin + (FSliceCount - 1) * SliceWidth;
end;

{ The width of the paper between its margins. }
function TReportGenerator.SliceWidth: Integer;
begin
  Result := FReport.PageWidth - FReport.LeftMargin - FReport.RightMargin;
end;

{ The pages side by side that the widest band needs: the right edge of its
  rightmost control over the width between the margins. }
function TReportGenerator.CountHorizontalPages: Integer;
var
  K: TBandType;
  B: TAbstractWebBand;
  I, Right, Width: Integer;
begin
  Result := 1;
  if Document.IsHosted or (SliceWidth <= 0) then
    Exit;
  Width := 0;
  for K := Low(TBandType) to High(TBandType) do
  begin
    B := Document.Bands[K];
    if B = nil then
      Continue;
    for I := 0 to B.ChildCount - 1 do
      if B.Children[I].Visible then
      begin
        Right := B.Children[I].Left + B.Children[I].GetEffectiveWidth;
        if Right > Width then
          Width := Right;
      end;
  end;
  if Width > SliceWidth then
    Result := (Width + SliceWidth - 1) div SliceWidth;
end;

procedure TReportGenerator.PaintControl(C: TWebControl; OffsetX, OffsetY: Integer);
var
  I: Integer;
  Clip: TCanvasRect;
begin
  if not C.Visible then
    Exit;
  { A control wholly outside the slice being drawn is left for the slice
    that shows it (an embedded report may reach below its control). }
  if not (C is TWebSubDocument) then
  begin
    Clip := DrawingClip;
    if (OffsetY + C.Top >= Clip.Bottom) or (OffsetY + C.Top + C.GetEffectiveHeight <= Clip.Top) or
      (OffsetX + C.Left >= Clip.Right) or (OffsetX + C.Left + C.GetEffectiveWidth <= Clip.Left) then
      Exit;
  end;
  if not C.FireBeforePrint(FPDF) then
    Exit;
  { Each class draws its own box: check boxes their picture, images their
    picture, labels their placement and wrapping. }
  DrawControlPdf(C, FPDF, OffsetX, OffsetY);
  if (C is TWebSubDocument) and (TWebSubDocument(C).SubDocument is Report) then
    PrintEmbedded(Report(TWebSubDocument(C).SubDocument), OffsetX + C.Left, OffsetY + C.Top);
  for I := 0 to C.ChildCount - 1 do
    PaintControl(C.Children[I], OffsetX + C.Left, OffsetY + C.Top);
  C.FireAfterPrint(FPDF);
end;

procedure TReportGenerator.PrintEmbedded(R: Report; Left, Top: Integer);
var
  G: TReportGenerator;
begin
  if not (R.Generator is TReportGenerator) then
  begin
    FreeAndNil(R.Generator);
    R.Generator := TReportGenerator.Create(R);
  end;
  G := TReportGenerator(R.Generator);
  G.FHostLeft := Left;
  G.FHostTop := Top;
  G.FOuterClip := DrawingClip;
  G.FHasOuterClip := True;
  G.Execute(FPDF);
  { The host's own passes keep their suppression. }
  FPDF.OutputSuppressed := PassMode < 2;
end;

{ The height an embedded report prints over its host's current row: a
  pass that lays it out without drawing. }
function TReportGenerator.EmbeddedHeight(R: Report): Integer;
var
  G: TReportGenerator;
begin
  if not (R.Generator is TReportGenerator) then
  begin
    FreeAndNil(R.Generator);
    R.Generator := TReportGenerator.Create(R);
  end;
  G := TReportGenerator(R.Generator);
  G.Canvas := Canvas;
  G.FPDF := FPDF;
  G.FHostLeft := 0;
  G.FHostTop := 0;
  try
    G.Run(1);
    Result := R.CurrentY - R.OriginY;
    if R.HostControl.BorderStyle <> bsNone then
      Inc(Result, 2 * R.HostControl.BorderWidth);
  finally
    FPDF.OutputSuppressed := PassMode < 2;
  end;
  if Result < 0 then
    Result := 0;
end;

{ A band holding embedded reports grows, for the current row, to the
  bottom of the tallest of them rather than cutting them off. }
function TReportGenerator.GrownHeight(B: TAbstractWebBand): Integer;

  procedure Visit(C: TWebControl; Top: Integer);
  var
    I, Bottom: Integer;
  begin
    if not C.Visible then
      Exit;
    if (C is TWebSubDocument) and (TWebSubDocument(C).SubDocument is Report) then
    begin
      Bottom := Top + C.Top + EmbeddedHeight(Report(TWebSubDocument(C).SubDocument));
      if Bottom > Result then
        Result := Bottom;
    end;
    for I := 0 to C.ChildCount - 1 do
      Visit(C.Children[I], Top + C.Top);
  end;

var
  I: Integer;
begin
  Result := BandHeight(B);
  for I := 0 to B.ChildCount - 1 do
    Visit(B.Children[I], 0);
end;

{ The top of the first page-break control placed directly in the band
  strictly between From and Upto (band coordinates), else -1. }
function TReportGenerator.PageBreakWithin(B: TAbstractWebBand; From, Upto: Integer): Integer;
var
  I: Integer;
  C: TWebControl;
begin
  Result := -1;
  for I := 0 to B.ChildCount - 1 do
  begin
    C := B.Children[I];
    if (C is PageBreak) and C.Visible and (C.Top > From) and (C.Top < Upto) and
      ((Result < 0) or (C.Top < Result)) then
      Result := C.Top;
  end;
end;

procedure TReportGenerator.DrawBand(B: TAbstractWebBand; const Slice: TCanvasRect; BandTop: Integer);
var
  I, Shift: Integer;
  Clip: TCanvasRect;
begin
  if B.FireBeforePrint(FPDF) and (PassMode = 2) then
  begin
    { Of a report wider than its paper, the part that lies on the page
      being drawn, moved onto the paper. }
    Clip := Slice;
    Shift := 0;
    if (FSliceCount > 1) and not Document.IsHosted then
    begin
      Shift := FSlice * SliceWidth;
      if Clip.Left < FReport.LeftMargin + Shift then
        Clip.Left := FReport.LeftMargin + Shift;
      if Clip.Right > FReport.PageWidth - FReport.RightMargin + Shift then
        Clip.Right := FReport.PageWidth - FReport.RightMargin + Shift;
      Dec(Clip.Left, Shift);
      Dec(Clip.Right, Shift);
      if Clip.Right < Clip.Left then
        Clip.Right := Clip.Left;
    end;
    FPDF.PushClip(Clip);
    try
      for I := 0 to B.ChildCount - 1 do
        PaintControl(B.Children[I], Document.CurrentX - Shift, BandTop);
    finally
      FPDF.PopClip;
    end;
    B.FireAfterPrint(FPDF);
  end;
end;

{ A page header or footer: drawn whole at the current position. }
procedure TReportGenerator.DrawWhole(Kind: TBandType);
var
  B: TAbstractWebBand;
  H, SavedX: Integer;
begin
  B := Document.Bands[Kind];
  H := BandHeight(B);
  try
    FReport.BeforePrintBand(Kind);
  except
    { A failing hook leaves the band as it is. }
  end;
  Inc(Document.BandsPrinted[Kind]);
  { Across the page, whichever column the page ends in. }
  SavedX := Document.CurrentX;
  Document.CurrentX := FReport.OriginX;
  try
    DrawBand(B, CanvasRect(Document.CurrentX, Document.CurrentY, ContentRight, Document.CurrentY + H),
      Document.CurrentY);
  finally
    Document.CurrentX := SavedX;
  end;
end;

procedure TReportGenerator.EndPage;
var
  SavedY: Integer;
begin
  if FPageEnded or Document.IsHosted then
    Exit;
  FPageEnded := True;
  if (PassMode = 1) and not FReport.PageFooterPrinted then
    FReport.PageEndLines.Add(Pointer(PtrInt(DetailLine)));
  if PageFooterWanted and not FReport.PageFooterPrinted then
  begin
    SavedY := Document.CurrentY;
    Document.CurrentY := FReport.PageHeight - FReport.BottomMargin - BandHeight(Document.Bands[btPageFooter]);
    PushState;
    try
      DrawWhole(btPageFooter);
    finally
      PopState;
    end;
    Document.CurrentY := SavedY;
  end;
  FReport.PageFooterPrinted := True;
end;

procedure TReportGenerator.StartPage(Reason: Integer);
begin
  if Document.IsHosted then
  begin
    { An embedded report prints once into its control's rectangle. }
    if Reason = ReasonFirst then
    begin
      Document.CurrentX := FReport.OriginX;
      Document.CurrentY := FReport.OriginY;
      FReport.AtPageTop := True;
      SetColumnArea;
    end;
    Exit;
  end;
  if Reason <> ReasonFirst then
  begin
    if (Document.Bands[btDocumentHeader] <> nil) and (CurrentBandKind = btDocumentHeader) then
      FHeaderOnPage := True;
    if Document.Bands[btDocumentFooter] <> nil then
      FFooterOnPage := (CurrentBandKind = btDocumentFooter) and ((Reason = ReasonAfter) or (not FBandStart));
    EndPage;
    if PassMode = 2 then
    begin
      FPDF.NewPage;
      Inc(FPagesDrawn);
    end;
    Inc(FReport.CurrentPage);
    FFooterOnPage := (Document.Bands[btDocumentFooter] <> nil) and (CurrentBandKind = btDocumentFooter);
    FHeaderOnPage := (Document.Bands[btDocumentHeader] <> nil) and (CurrentBandKind = btDocumentHeader) and
      (Reason <> ReasonAfter);
  end
  else
  begin
    FFooterOnPage := False;
    FHeaderOnPage := Document.Bands[btDocumentHeader] <> nil;
    if PassMode = 2 then
      Inc(FPagesDrawn);
  end;
  FPageEnded := False;
  FReport.AtPageTop := True;
  FReport.ColumnTop := True;
  FReport.PageHeaderPrinted := False;
  FReport.PageFooterPrinted := False;
  Document.CurrentColumn := 1;
  Document.CurrentX := FReport.OriginX;
  Document.CurrentY := FReport.OriginY;
  if PageHeaderWanted then
  begin
    Document.CurrentY := FReport.TopMargin;
    PushState;
    try
      DrawWhole(btPageHeader);
    finally
      PopState;
    end;
    FReport.PageHeaderPrinted := True;
    Document.CurrentY := FReport.OriginY + BandHeight(Document.Bands[btPageHeader]);
  end;
  SetColumnArea;
end;

function TReportGenerator.ColumnsActive(Kind: TBandType): Boolean;
begin
  Result := (Document.ColumnCount > 1) and ((Kind in [2..23]) or (Kind = btDocumentFooter));
end;

function TReportGenerator.BreaksBefore(B: TAbstractWebBand): Boolean;
begin
  Result := (B.NewRowOrColumn in [rcBefore, rcBeforeAndAfter]) and FBandStart and not FReport.ColumnTop;
end;

function TReportGenerator.RowFull(B: TAbstractWebBand): Boolean;
begin
  Result := Document.CurrentX >= FReport.PageWidth - FReport.RightMargin;
  if Document.ColumnLayout = clAcrossThenDown then
    Result := Result or ((B.Kind = btDocumentFooter) and (Document.CurrentColumn > 1)) or
      (not FBandStart and (Document.CurrentColumn > 1));
end;

procedure TReportGenerator.NextColumn;
begin
  if Document.ColumnLayout = clDownThenAcross then
  begin
    Document.CurrentY := FColumnAreaTop;
    FReport.ColumnTop := True;
  end;
  Inc(Document.CurrentColumn);
  Inc(Document.CurrentX, Document.ColumnWidth + Document.ColumnSpacing);
end;

procedure TReportGenerator.SetColumnArea;
begin
  FColumnAreaTop := Document.CurrentY;
  FColumnAreaHeight := PageBottom - FColumnAreaTop;
  FRowHeight := 0;
end;

procedure TReportGenerator.NextRow;
begin
  if Document.CurrentColumn > 1 then
    Inc(Document.CurrentY, FRowHeight + Document.RowSpacing);
  Document.CurrentX := FReport.OriginX;
  Document.CurrentColumn := 1;
  FRowHeight := 0;
end;

function TReportGenerator.NeededHeight(B: TAbstractWebBand): Integer;
var
  Level, Occurrence: Integer;
begin
  Result := 0;
  if not FBandStart or FReport.AtPageTop then
    Exit;
  if (B.Kind in [2..11]) and (B.GroupKeepTogether <> gktNone) then
  begin
    Level := 11 - B.Kind;
    Occurrence := Document.BandsReached[B.Kind] - 1;
    if B.GroupKeepTogether = gktWholeGroup then
    begin
      if (Occurrence >= 0) and (Occurrence < Length(FWholeHeights[Level])) then
        Exit(FWholeHeights[Level][Occurrence]);
    end
    else if (Occurrence >= 0) and (Occurrence < Length(FFirstHeights[Level])) then
      Exit(FFirstHeights[Level][Occurrence]);
    Exit(BandHeight(B));
  end;
  if B.KeepTogether then
    Result := BandHeight(B);
end;

{ Starts a page when the band cannot go on this one; the reason, or
  NoBreak. }
function TReportGenerator.CheckBreak(B: TAbstractWebBand): Integer;
var
  Fits, SavedFooter: Boolean;
  Room: Integer;
begin
  if FBreakControl then
  begin
    FBreakControl := False;
    if not Document.IsHosted then
    begin
      StartPage(ReasonBreakControl);
      Exit(ReasonBreakControl);
    end;
  end;
  if Document.IsHosted then
    Exit(NoBreak);
  if FBandStart and not FReport.AtPageTop and (B.ForceNewPage in [pbBefore, pbBeforeAndAfter]) then
  begin
    StartPage(ReasonBefore);
    Exit(ReasonBefore);
  end;
  if ColumnsActive(B.Kind) and (Document.ColumnLayout = clAcrossThenDown) then
  begin
    if (Document.CurrentColumn > Document.ColumnCount) or BreaksBefore(B) or RowFull(B) then
      NextRow;
  end
  else if ColumnsActive(B.Kind) then
  begin
    { Down, then across: a band that does not fit goes on in the next
      column while the page has one. }
    Room := PageBottom - Document.CurrentY;
    if (Room >= NeededHeight(B)) and ((Room > 0) or FReport.AtPageTop) and not BreaksBefore(B) and
      (Document.CurrentColumn <= Document.ColumnCount) then
      Exit(NoBreak);
    NextColumn;
    Room := PageBottom - Document.CurrentY;
    if (Document.CurrentColumn <= Document.ColumnCount) and
      (Document.CurrentX + Document.ColumnWidth <= FReport.PageWidth - FReport.RightMargin) and
      ((Room >= NeededHeight(B)) or (NeededHeight(B) > FColumnAreaHeight)) and (Room > 0) then
      Exit(ReasonColumn);
    StartPage(ReasonNoRoom);
    Exit(ReasonNoRoom);
  end;
  if B.Kind = btDocumentFooter then
  begin
    if FReport.PageHeaderPrinted and (FReport.PageHeaderOption in [poNotWithReportFooter,
      poNotWithReportHeaderFooter]) and not FReport.AtPageTop then
      Fits := False
    else
    begin
      SavedFooter := FFooterOnPage;
      FFooterOnPage := True;
      Room := PageBottom - Document.CurrentY;
      Fits := (Room >= NeededHeight(B)) and ((Room > 0) or FReport.AtPageTop);
      if not Fits then
        FFooterOnPage := SavedFooter;
    end;
  end
  else
  begin
    Room := PageBottom - Document.CurrentY;
    { Nothing of a band goes on a page without room; a page without room
      at its top takes what it can, so that no band waits for ever. }
    Fits := (Room >= NeededHeight(B)) and ((Room > 0) or FReport.AtPageTop);
  end;
  if Fits then
    Exit(NoBreak);
  StartPage(ReasonNoRoom);
  Result := ReasonNoRoom;
end;

function TReportGenerator.RepeatHeaders(Reason: Integer): Boolean;
var
  L, Outer, Line: Integer;
  H: TAbstractWebBand;
begin
  Result := False;
  if FRepeating or ((DetailLine = 1) and (Reason <> ReasonAfter)) or
    (CurrentBandKind in [btDocumentHeader, btPageHeader, btPageFooter, btDocumentFooter]) then
    Exit;
  if CurrentBandKind in [2..11] then
    Outer := 11 - CurrentBandKind + 1
  else
    Outer := 0;
  Line := DetailLine;
  if Reason = ReasonAfter then
    Inc(Line);
  for L := 9 downto Outer do
  begin
    H := Document.Bands[11 - L];
    if (H = nil) or not H.RepeatBand or (Tracker.GroupCount(L) < 0) then
      Continue;
    if (Tracker.StartLine(L) <= DetailLine) and (Line < Tracker.StartLine(L) + Tracker.GroupCount(L)) then
    begin
      PushState;
      FRepeating := True;
      try
        PrintBand(11 - L);
      finally
        FRepeating := False;
        PopState;
      end;
      Result := True;
    end;
  end;
end;

procedure TReportGenerator.CountHeights(B: TAbstractWebBand);
var
  H, L, First, Last: Integer;
begin
  H := BandHeight(B);
  Inc(Document.TotalHeight, H);
  if B.Kind in [2..11] then
  begin
    L := 11 - B.Kind;
    Insert(H, FWholeHeights[L], Length(FWholeHeights[L]));
    Insert(H, FFirstHeights[L], Length(FFirstHeights[L]));
    FFirstAdded[L] := False;
  end;
  { The group headers that enclose the band. }
  First := -1;
  Last := -1;
  if B.Kind in [btDetail, btDetailEditable, 14..23] then
  begin
    First := 0;
    Last := 9;
  end
  else if B.Kind in [2..11] then
  begin
    First := 11 - B.Kind + 1;
    Last := 9;
  end;
  if First < 0 then
    Exit;
  for L := First to Last do
  begin
    if (Document.Bands[11 - L] = nil) or (Length(FWholeHeights[L]) = 0) then
      Continue;
    Inc(FWholeHeights[L][High(FWholeHeights[L])], H);
    if not FFirstAdded[L] then
      Inc(FFirstHeights[L][High(FFirstHeights[L])], H);
    if B.Kind = btDetail then
      FFirstAdded[L] := True;
  end;
end;

procedure TReportGenerator.PrintBand(Kind: TBandType);
var
  B, SavedBand: TAbstractWebBand;
  SavedHeight: Integer;
begin
  B := Document.Bands[Kind];
  if B = nil then
    Exit;
  CurrentBandKind := Kind;
  try
    FReport.BeforePrintBand(Kind);
  except
    { A failing hook leaves the band as it is. }
  end;
  Inc(Document.BandsPrinted[Kind]);
  { A repeated group header prints in the middle of another band. }
  SavedBand := FGrownBand;
  SavedHeight := FGrownHeight;
  try
    FGrownBand := nil;
    FGrownHeight := GrownHeight(B);
    FGrownBand := B;
    if PassMode = 0 then
    begin
      if not (Kind in [btPageHeader, btPageFooter]) then
        CountHeights(B);
      Exit;
    end;
    PrintSlices(B, Kind);
  finally
    FGrownBand := SavedBand;
    FGrownHeight := SavedHeight;
  end;
end;

procedure TReportGenerator.PrintSlices(B: TAbstractWebBand; Kind: TBandType);
var
  Height, Top, Bottom, Right, SliceHeight, Reason, BreakAt: Integer;
begin
  Height := BandHeight(B);
  FPrintedHeight := 0;
  FBandStart := True;
  repeat
    Reason := CheckBreak(B);
    if (Reason <> NoBreak) and RepeatHeaders(Reason) then
    begin
      CurrentBandKind := Kind;
      CheckBreak(B);
    end;
    CurrentBandKind := Kind;
    { The slice: what is left of the band, as far as the page allows. }
    Top := Document.CurrentY;
    Bottom := PageBottom;
    SliceHeight := Height - FPrintedHeight;
    BreakAt := PageBreakWithin(B, FPrintedHeight, Height);
    if BreakAt >= 0 then
    begin
      SliceHeight := BreakAt - FPrintedHeight;
      FBreakControl := True;
    end;
    if Top + SliceHeight > Bottom then
      SliceHeight := Bottom - Top;
    if SliceHeight < 0 then
      SliceHeight := 0;
    Right := ContentRight;
    if ColumnsActive(Kind) then
      Right := Document.CurrentX + Document.ColumnWidth;
    DrawBand(B, CanvasRect(Document.CurrentX, Top, Right, Top + SliceHeight), Top - FPrintedHeight);
    if Kind in [2..23] then
      FReport.ColumnTop := False;
    FReport.AtPageTop := False;
    FFooterOnPage := Kind = btDocumentFooter;
    if ColumnsActive(Kind) and (Document.ColumnLayout = clAcrossThenDown) and (Kind in [2..23]) then
    begin
      { Across, then down: the band takes its place in the row. }
      if SliceHeight > FRowHeight then
        FRowHeight := SliceHeight;
      NextColumn;
    end
    else
      Inc(Document.CurrentY, SliceHeight);
    Inc(FPrintedHeight, SliceHeight);
    FBandStart := False;
    { A page whose top has no room ends the band rather than loop. }
  until (SliceHeight = 0) or (FPrintedHeight >= Height);
  if not (ColumnsActive(Kind) and (Document.ColumnLayout = clAcrossThenDown) and (Kind in [2..23])) then
    Inc(Document.CurrentY, Document.RowSpacing);
  if (Kind in [btDocumentHeader, btPageHeader]) then
    SetColumnArea;
  if (Kind = btDocumentHeader) and (Document.Bands[btPageHeader] <> nil) and not FReport.PageHeaderPrinted and
    not (FReport.PageHeaderOption in [poNotWithReportHeader, poNotWithReportHeaderFooter]) then
  begin
    PushState;
    try
      DrawWhole(btPageHeader);
    finally
      PopState;
    end;
    FReport.PageHeaderPrinted := True;
    Inc(Document.CurrentY, BandHeight(Document.Bands[btPageHeader]));
    SetColumnArea;
  end;
  if (B.ForceNewPage in [pbAfter, pbBeforeAndAfter]) and (DetailLine < FTotalDetails) and
    (Kind <> btDocumentFooter) then
  begin
    StartPage(ReasonAfter);
    RepeatHeaders(ReasonAfter);
  end;
  if ColumnsActive(Kind) and (B.NewRowOrColumn in [rcAfter, rcBeforeAndAfter]) then
  begin
    if Document.ColumnLayout = clDownThenAcross then
      NextColumn
    else
      NextRow;
  end;
  PageEndCheck(Kind);
end;

procedure TReportGenerator.PageEndCheck(Kind: TBandType);
var
  Last: Integer;
begin
  if Document.IsHosted then
    Exit;
  if Kind = btDocumentFooter then
  begin
    EndPage;
    Exit;
  end;
  { The output pass ends a page after the last detail the paginating pass
    put on it, so that the page footer shows that record's values. }
  if (PassMode <> 2) or (FReport.CurrentPage > FReport.PageEndLines.Count) then
    Exit;
  Last := PtrInt(FReport.PageEndLines[FReport.CurrentPage - 1]);
  if FReport.CurrentPage < FReport.PageEndLines.Count then
    Dec(Last);
  if (DetailLine = Last) and ((DetailLine < FTotalDetails) or (Document.Bands[btDocumentFooter] = nil) or
    (Document.Bands[btDocumentFooter].ForceNewPage in [pbBefore, pbBeforeAndAfter])) then
    EndPage;
end;

function TReportGenerator.DetailsEnd: Boolean;
begin
  Result := (PassMode > 0) and not Document.IsHosted and (DetailLine >= FTotalDetails);
end;

procedure TReportGenerator.Run(Mode: Byte);
var
  K: TBandType;
  L: Integer;
begin
  inherited Run(Mode);
  FPDF.OutputSuppressed := Mode < 2;
  if Mode = 0 then
  begin
    Document.TotalHeight := 0;
    for L := 0 to 9 do
    begin
      FWholeHeights[L] := nil;
      FFirstHeights[L] := nil;
      FFirstAdded[L] := False;
    end;
  end;
  if (Mode = 1) and not Document.IsHosted then
    FReport.PageEndLines.Clear;
  if Document.IsHosted then
  begin
    { Inside the rectangle of its control, within the control's border. }
    FReport.OriginX := FHostLeft;
    FReport.OriginY := FHostTop;
    if Document.HostControl.BorderStyle <> bsNone then
    begin
      Inc(FReport.OriginX, Document.HostControl.BorderWidth);
      Inc(FReport.OriginY, Document.HostControl.BorderWidth);
    end;
  end
  else
  begin
    FReport.OriginX := FReport.LeftMargin;
    FReport.OriginY := FReport.TopMargin;
  end;
  FReport.CurrentPage := 1;
  FBreakControl := False;
  EndOfData := False;
  for K := Low(TBandType) to High(TBandType) do
  begin
    Document.BandsReached[K] := 0;
    Document.BandsPrinted[K] := 0;
  end;
  Tracker.Reset;
  ActivateRecordsets(True);
  BindControlFields;
  Document.CurrentX := FReport.OriginX;
  Document.CurrentY := FReport.OriginY;
  Document.CurrentColumn := 1;
  CurrentBandKind := btDocumentHeader;
  FBandStart := True;
  if Mode > 0 then
    StartPage(ReasonFirst);
  CountAndPrint(btDocumentHeader);
  PrintDetails;
  CountAndPrint(btDocumentFooter);
  case Mode of
    0: FTotalDetails := DetailLine;
    1:
      begin
        EndPage;
        FReport.PageCount := FReport.CurrentPage * FSliceCount;
      end;
    2: EndPage;
  end;
end;

procedure TReportGenerator.Execute(ACanvas: TWebCanvas);
var
  W, H, S, Page, Most: Integer;
  Starts, Counts: array of Integer;
  Order: array of Integer;
begin
  Canvas := ACanvas;
  FPDF := ACanvas as TPDFCanvas;
  if not Document.FireBeforeExecute then
    Exit;
  if Document.IsHosted then
    Run(2)
  else
  begin
    PaperSize(FReport.PageSize, W, H);
    if FReport.PageWidth <= 0 then
      FReport.PageWidth := W;
    if FReport.PageHeight <= 0 then
      FReport.PageHeight := H;
    if (FReport.PageOrientation = poLandscape) and (FReport.PageWidth < FReport.PageHeight) then
    begin
      W := FReport.PageWidth;
      FReport.PageWidth := FReport.PageHeight;
      FReport.PageHeight := W;
    end;
    FPDF.BeginDocument(Ord(FReport.PageSize), Ord(FReport.PageOrientation), FReport.PageWidth,
      FReport.PageHeight);
    FSliceCount := CountHorizontalPages;
    Run(0);
    Run(1);
    { Each horizontal page is one output pass; the document then shows,
      for each page of the report, its horizontal pages from left to
      right. }
    FPagesDrawn := 0;
    SetLength(Starts, FSliceCount);
    SetLength(Counts, FSliceCount);
    Most := 0;
    try
      for S := 0 to FSliceCount - 1 do
      begin
        FSlice := S;
        if S > 0 then
          FPDF.NewPage;
        Starts[S] := FPagesDrawn;
        Run(2);
        Counts[S] := FPagesDrawn - Starts[S];
        if Counts[S] > Most then
          Most := Counts[S];
      end;
    finally
      FSlice := 0;
    end;
    if FSliceCount > 1 then
    begin
      SetLength(Order, 0);
      for Page := 0 to Most - 1 do
        for S := 0 to FSliceCount - 1 do
          if Page < Counts[S] then
          begin
            SetLength(Order, Length(Order) + 1);
            Order[High(Order)] := Starts[S] + Page;
          end;
      FPDF.ArrangePages(Order);
    end;
    FPDF.OutputSuppressed := False;
    FPDF.EndDocument;
  end;
  Document.FireAfterExecute;
end;

{ Reports }

function CreateServedReport(Server: THttpServer; const Name, TemplateFile: string): Report;
begin
  Result := Report(CreateServedDocument(Server, Name, TemplateFile, '', Report, True));
end;

procedure GenerateReport(R: Report; Canvas: TPDFCanvas);
begin
  RunDocumentGenerator(R, TReportGenerator, Canvas);
end;

{ TReportServer }

constructor TReportServer.Create(ARequest: THttpRequest; AResponse: THttpResponse);
begin
  inherited Create(ARequest, AResponse);
  ItemRecord := Catalog.FindReport(ARequest.DocumentName);
end;

procedure TReportServer.Generate;
var
  R: Report;
  PDF: TPDFCanvas;
  TemplateFile: string;
begin
  TemplateFile := CatalogTemplate('Report');
  PDF := nil;
  R := CreateServedReport(Self, ItemRecord.Name, TemplateFile);
  try
    PDF := WebReportManager.CreateCanvas(Self, R);
    GenerateReport(R, PDF);
    Response.ContentType := 'application/pdf';
    PDF.WriteTo(Response);
  finally
    PDF.Free;
    R.Free;
  end;
end;

procedure TReportServer.WriteCacheHeaders;
begin
  if GetCacheKind <> 0 then
    inherited WriteCacheHeaders
  else
    Response.SetHeader('Cache-Control', 'private, max-age=0');
end;

procedure TReportServer.HandleError(E: Exception);
begin
  Response.Clear;
  Response.SetStatus(500);
end;

initialization
  RegisterKindServer(rkReport, TReportServer);

end.
