{ Reports drawn on PDF pages: the canvas operations (a clip stack, the
  output-suppression flag that measuring passes set, lines, rectangles,
  text boxes, pictures, boxes), the PDF canvas on the run time's PDF writer
  with micrometres converted into its tenths of a millimetre, the painter
  of a printing control's box and the report manager that picks the canvas
  class. A canvas belongs to one request's thread; the writer's font cache
  is shared and locked by the writer. }
unit rtpdfcanvas;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, ctypes, rtapi, rtsupport, rtcontrols, rtserver;

type
  TCanvasRect = record
    Left, Top, Right, Bottom: Integer;
  end;

  { A picture decoded by the run time; one that did not decode is empty and
    draws nothing. }
  TPdfGraphic = class(TObject)
  private
    FHandle: Pointer;
    FWidth, FHeight: Integer;
    FError: string;
  public
    destructor Destroy; override;
    { False (and the graphic empty, LoadError saying why) when the bytes do
      not decode. Type is the file kind ("png", "jpg", ...), empty to detect. }
    function LoadFromBytes(const Bytes: RawByteString; const ImageType: string): Boolean;
    function Empty: Boolean;
    property Handle: Pointer read FHandle;
    property Width: Integer read FWidth;
    property Height: Integer read FHeight;
    property LoadError: string read FError;
  end;

  TPDFCanvas = class;

  { The common box of a printing control, in micrometres. }
  TPDFPainter = class(TObject)
  public
    Canvas: TPDFCanvas;
    Left, Top, Width, Height: Integer;
    BorderStyle: TBorderStyle;
    BorderSides: THTMLBorderSides;
    BorderWidth, BorderColor, BackgroundColor: Integer;
    Text: string;
    HorizontalAlignment, VerticalAlignment: Integer;
    Wrap, Clip: Boolean;
    constructor Create(ACanvas: TPDFCanvas);
    procedure Paint;
  end;

  { The drawing interface of reports. Output suppression: text, pictures,
    boxes and the document's end are left out while it is set. }
  TPDFCanvas = class(TWebCanvas)
  private
    FClips: array of TCanvasRect;
    FClipCount: Integer;
    FPainter: TPDFPainter;
  protected
    FServer: THttpServer;
    FDocument: TWebDocument;
  public
    OutputSuppressed: Boolean;
    PageType, PageOrientation: Byte;
    PageWidth, PageHeight: Integer;
    constructor Create(AServer: THttpServer; ADocument: TWebDocument); virtual;
    destructor Destroy; override;
    procedure WriteTo(Stream: THttpStream); virtual;
    procedure ClearClip; virtual;
    function GetClipRect: TCanvasRect; virtual;
    procedure PopClip; virtual;
    procedure PushClip(const R: TCanvasRect); virtual;
    function ClipDepth: Integer;
    function MeasureText(Width: Integer; Bordered: Boolean; Sides: THTMLBorderSides; BorderWidth: Integer;
      const Text: string; Wrap: Boolean): Integer; virtual;
    procedure SetFontFromControl(Control: TWebControl); virtual;
    procedure TextRect(X1, Y1, X2, Y2, Horizontal, Vertical: Integer; const Text: string;
      Wrap, Clip: Boolean); virtual;
    procedure FillRect(Left, Top, Right, Bottom: Integer); virtual;
    procedure Bevel(Left, Top, Right, Bottom, TopLeftColor, BottomRightColor, Width: Integer); virtual;
    procedure HorizontalLine(X, Y, Length: Integer); virtual;
    procedure LineTo(X, Y: Integer); virtual;
    procedure MoveTo(X, Y: Integer); virtual;
    procedure Pixel(X, Y: Integer); virtual;
    procedure Rectangle(X1, Y1, X2, Y2: Integer); virtual;
    procedure SetBrush(Color, Style: Integer); virtual;
    procedure SetFont(const Name: string; Color, Size: Integer; Bold, Italic, Underline, StrikeOut: Boolean); virtual;
    procedure SetPen(Width, Color, Style: Integer); virtual;
    procedure DrawImage(Left, Top, Right, Bottom: Integer; Image: TPdfGraphic); virtual;
    procedure DrawBox(Box: TPDFPainter); virtual;
    procedure VerticalLine(X, Y, Length: Integer); virtual;
    procedure Write(const Text: string); virtual;
    procedure WriteLine(const Text: string); virtual;
    procedure BeginDocument(APageType, AOrientation: Byte; APageWidth, APageHeight: Integer); virtual;
    procedure NewPage; virtual;
    { Places the pages drawn so far in the document in this order: Order[I]
      is the drawing index (from 0) of the page that stands I-th. }
    procedure ArrangePages(const Order: array of Integer); virtual;
    procedure EndDocument; virtual;
    property Painter: TPDFPainter read FPainter;
    property Server: THttpServer read FServer;
    property Document: TWebDocument read FDocument;
  end;

  TPDFCanvasClass = class of TPDFCanvas;

  EPdfCanvasError = class(Exception);

  { Draws on the run time's PDF writer in tenths of a millimetre. }
  TDevicePDFCanvas = class(TPDFCanvas)
  private
    FDoc: Pointer;
    procedure Check(Code: cint);
  public
    destructor Destroy; override;
    procedure WriteTo(Stream: THttpStream); override;
    { The document's bytes (after EndDocument). }
    function Output: RawByteString;
    procedure ClearClip; override;
    procedure PopClip; override;
    procedure PushClip(const R: TCanvasRect); override;
    function MeasureText(Width: Integer; Bordered: Boolean; Sides: THTMLBorderSides; BorderWidth: Integer;
      const Text: string; Wrap: Boolean): Integer; override;
    procedure TextRect(X1, Y1, X2, Y2, Horizontal, Vertical: Integer; const Text: string;
      Wrap, Clip: Boolean); override;
    procedure FillRect(Left, Top, Right, Bottom: Integer); override;
    procedure Bevel(Left, Top, Right, Bottom, TopLeftColor, BottomRightColor, Width: Integer); override;
    procedure LineTo(X, Y: Integer); override;
    procedure MoveTo(X, Y: Integer); override;
    procedure Rectangle(X1, Y1, X2, Y2: Integer); override;
    procedure SetBrush(Color, Style: Integer); override;
    procedure SetFont(const Name: string; Color, Size: Integer; Bold, Italic, Underline, StrikeOut: Boolean); override;
    procedure SetPen(Width, Color, Style: Integer); override;
    procedure DrawImage(Left, Top, Right, Bottom: Integer; Image: TPdfGraphic); override;
    procedure DrawBox(Box: TPDFPainter); override;
    procedure BeginDocument(APageType, AOrientation: Byte; APageWidth, APageHeight: Integer); override;
    procedure NewPage; override;
    procedure ArrangePages(const Order: array of Integer); override;
    procedure EndDocument; override;
    property Handle: Pointer read FDoc;
  end;

  { Picks the canvas class of reports: the registered one, else the PDF
    writer's. }
  TWebReportManager = class(TObject)
  public
    CanvasClass: TPDFCanvasClass;
    function CreateCanvas(Server: THttpServer; Report: TWebDocument): TPDFCanvas;
  end;

const
  { Page codes of the vertical alignment. }
  PdfVerticalBottom = 1;
  PdfVerticalCentre = 2;
  { Pen styles of the box borders. }
  PenSolid = 0;
  PenDashed = 1;
  PenDotted = 2;
  BrushSolid = 0;
  BrushClear = 1;

{ Micrometres in tenths of a millimetre. }
function MicronsToTenths(Value: Integer): Integer;
{ True when the control's bounds lie wholly outside the canvas's clip. }
function IsOutsideClip(Canvas: TPDFCanvas; Control: TWebControl): Boolean;
function CanvasRect(Left, Top, Right, Bottom: Integer): TCanvasRect;
function WebReportManager: TWebReportManager;

implementation

uses
  SyncObjs, rtlog;

function brv_pdf_create: Pointer; cdecl; external RuntimeLibrary;
procedure brv_pdf_free(document: Pointer); cdecl; external RuntimeLibrary;
function brv_pdf_set_units(document: Pointer; units: cint): cint; cdecl; external RuntimeLibrary;
function brv_pdf_set_page_size(document: Pointer; width, height: Int32): cint; cdecl; external RuntimeLibrary;
function brv_pdf_set_memory_output(document: Pointer; memory: cint): cint; cdecl; external RuntimeLibrary;
function brv_pdf_set_info(document: Pointer; which: cint; text: PChar; length: SizeUInt): cint; cdecl;
  external RuntimeLibrary;
function brv_pdf_set_embed_fonts(document: Pointer; embed: cint): cint; cdecl; external RuntimeLibrary;
function brv_pdf_begin(document: Pointer): cint; cdecl; external RuntimeLibrary;
function brv_pdf_new_page(document: Pointer): cint; cdecl; external RuntimeLibrary;
function brv_pdf_set_page_order(document: Pointer; order: PInt32; count: cint): cint; cdecl;
  external RuntimeLibrary;
function brv_pdf_end(document: Pointer): cint; cdecl; external RuntimeLibrary;
function brv_pdf_output(document: Pointer; out_: PPChar; outLength: PSizeUInt): cint; cdecl;
  external RuntimeLibrary;
function brv_pdf_set_pen(document: Pointer; color, width, style: Int32): cint; cdecl; external RuntimeLibrary;
function brv_pdf_set_brush(document: Pointer; color, style: Int32): cint; cdecl; external RuntimeLibrary;
function brv_pdf_set_font(document: Pointer; name: PChar; length: SizeUInt; size, color, style: Int32): cint;
  cdecl; external RuntimeLibrary;
function brv_pdf_fill_rect(document: Pointer; left, top, right, bottom: Int32): cint; cdecl;
  external RuntimeLibrary;
function brv_pdf_rectangle(document: Pointer; x1, y1, x2, y2: Int32): cint; cdecl; external RuntimeLibrary;
function brv_pdf_clip_rect(document: Pointer; left, top, right, bottom: Int32): cint; cdecl;
  external RuntimeLibrary;
function brv_pdf_unclip(document: Pointer): cint; cdecl; external RuntimeLibrary;
function brv_pdf_move_to(document: Pointer; x, y: Int32): cint; cdecl; external RuntimeLibrary;
function brv_pdf_line_to(document: Pointer; x, y: Int32): cint; cdecl; external RuntimeLibrary;
function brv_pdf_polyline(document: Pointer; points: PInt32; count: cint): cint; cdecl; external RuntimeLibrary;
function brv_pdf_text_rect(document: Pointer; left, top, right, bottom: Int32; text: PChar; length: SizeUInt;
  horizontal, vertical, wrap, clip: cint): cint; cdecl; external RuntimeLibrary;
function brv_pdf_draw_image(document: Pointer; left, top, right, bottom: Int32; graphic: Pointer): cint; cdecl;
  external RuntimeLibrary;
function brv_pdf_measure(document: Pointer; what: cint; text: PChar; length: SizeUInt; width: Int32;
  value: PInt32): cint; cdecl; external RuntimeLibrary;
function brv_graphic_create: Pointer; cdecl; external RuntimeLibrary;
procedure brv_graphic_free(graphic: Pointer); cdecl; external RuntimeLibrary;
function brv_graphic_load(graphic: Pointer; data: Pointer; length: SizeUInt; imageType: PChar;
  typeLength: SizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_graphic_info(graphic: Pointer; width, height: PInt32; hasAlpha: pcint): cint; cdecl;
  external RuntimeLibrary;

var
  GReportManager: TWebReportManager = nil;

function MicronsToTenths(Value: Integer): Integer;
begin
  Result := Round(Int64(Value) / 100);
end;

function CanvasRect(Left, Top, Right, Bottom: Integer): TCanvasRect;
begin
  Result.Left := Left;
  Result.Top := Top;
  Result.Right := Right;
  Result.Bottom := Bottom;
end;

function IsOutsideClip(Canvas: TPDFCanvas; Control: TWebControl): Boolean;
var
  Clip: TCanvasRect;
  Left, Top, Right, Bottom: Integer;
begin
  Clip := Canvas.GetClipRect;
  Left := Control.GetAbsoluteLeft;
  Top := Control.GetAbsoluteTop;
  Right := Left + Control.GetEffectiveWidth;
  Bottom := Top + Control.GetEffectiveHeight;
  Result := (Clip.Right < Left) or (Clip.Bottom < Top) or (Right < Clip.Left) or (Bottom < Clip.Top);
end;

function WebReportManager: TWebReportManager;
begin
  Result := GReportManager;
end;

{ TPdfGraphic }

destructor TPdfGraphic.Destroy;
begin
  if FHandle <> nil then
    brv_graphic_free(FHandle);
  inherited Destroy;
end;

function TPdfGraphic.LoadFromBytes(const Bytes: RawByteString; const ImageType: string): Boolean;
var
  W, H: Int32;
  Alpha: cint;
begin
  if FHandle <> nil then
    brv_graphic_free(FHandle);
  FWidth := 0;
  FHeight := 0;
  FError := '';
  FHandle := brv_graphic_create;
  if FHandle = nil then
    Exit(False);
  if brv_graphic_load(FHandle, PChar(Bytes), Length(Bytes), PChar(ImageType), Length(ImageType)) <> BRV_OK then
  begin
    FError := LastRuntimeError;
    Exit(False);
  end;
  if brv_graphic_info(FHandle, @W, @H, @Alpha) = BRV_OK then
  begin
    FWidth := W;
    FHeight := H;
  end;
  Result := not Empty;
end;

function TPdfGraphic.Empty: Boolean;
begin
  Result := (FHandle = nil) or (FWidth <= 0) or (FHeight <= 0);
end;

{ TPDFPainter }

constructor TPDFPainter.Create(ACanvas: TPDFCanvas);
begin
  inherited Create;
  Canvas := ACanvas;
  BorderStyle := bsNone;
  BackgroundColor := clNone;
  BorderColor := 0;
end;

procedure TPDFPainter.Paint;
var
  Right, Bottom, H, TL, TR, TT, TB: Integer;
  Bordered: Boolean;
begin
  Right := Left + Width;
  Bottom := Top + Height;
  Bordered := (BorderWidth <> 0) and (BorderStyle <> bsNone);
  if Bordered then
  begin
    if bsRight in BorderSides then
      Dec(Right, BorderWidth);
    if bsBottom in BorderSides then
      Dec(Bottom, BorderWidth);
  end;
  if BackgroundColor <> clNone then
  begin
    Canvas.SetBrush(BackgroundColor, BrushSolid);
    Canvas.FillRect(Left, Top, Right, Bottom);
  end;
  if Text <> '' then
  begin
    TL := Left;
    TT := Top;
    TR := Right;
    TB := Bottom;
    if Bordered then
    begin
      if bsLeft in BorderSides then
        Inc(TL, BorderWidth + 4)
      else
        Inc(TL, 4);
      if bsTop in BorderSides then
        Inc(TT, BorderWidth + 4)
      else
        Inc(TT, 4);
      Dec(TR, 4);
      Dec(TB, 4);
    end;
    Canvas.TextRect(TL, TT, TR, TB, HorizontalAlignment, VerticalAlignment, Text, Wrap, Clip);
  end;
  if not Bordered then
    Exit;
  Canvas.SetBrush(BackgroundColor, BrushClear);
  case BorderStyle of
    bsSingle, bsDotted, bsDashed:
      begin
        case BorderStyle of
          bsDotted: Canvas.SetPen(BorderWidth, BorderColor, PenDotted);
          bsDashed: Canvas.SetPen(BorderWidth, BorderColor, PenDashed);
        else
          Canvas.SetPen(BorderWidth, BorderColor, PenSolid);
        end;
        if BorderSides = [bsLeft, bsTop, bsRight, bsBottom] then
          Canvas.Rectangle(Left, Top, Right, Bottom)
        else
        begin
          H := BorderWidth div 2;
          if bsLeft in BorderSides then
          begin
            Canvas.MoveTo(Left, Top);
            Canvas.LineTo(Left, Bottom + H);
          end;
          if bsTop in BorderSides then
          begin
            Canvas.MoveTo(Left, Top);
            Canvas.LineTo(Right + H, Top);
          end;
          if bsRight in BorderSides then
          begin
            Canvas.MoveTo(Right, Top);
            Canvas.LineTo(Right, Bottom + H);
          end;
          if bsBottom in BorderSides then
          begin
            Canvas.MoveTo(Left, Bottom);
            Canvas.LineTo(Right + H, Bottom);
          end;
        end;
      end;
    bsInSet:
      begin
        Canvas.SetPen(BorderWidth, BorderColor, PenSolid);
        Canvas.Bevel(Left, Top, Right, Bottom, AdjustLightness(BorderColor, -40), AdjustLightness(BorderColor, 40),
          BorderWidth);
      end;
    bsOutSet:
      begin
        Canvas.SetPen(BorderWidth, BorderColor, PenSolid);
        Canvas.Bevel(Left, Top, Right, Bottom, AdjustLightness(BorderColor, 40), AdjustLightness(BorderColor, -40),
          BorderWidth);
      end;
    bsNone, bsControlInset: ;
  end;
end;

{ TPDFCanvas }

constructor TPDFCanvas.Create(AServer: THttpServer; ADocument: TWebDocument);
begin
  inherited Create;
  FServer := AServer;
  FDocument := ADocument;
  FPainter := TPDFPainter.Create(Self);
end;

destructor TPDFCanvas.Destroy;
begin
  FPainter.Free;
  inherited Destroy;
end;

procedure TPDFCanvas.WriteTo(Stream: THttpStream);
begin
end;

procedure TPDFCanvas.ClearClip;
begin
  FClipCount := 0;
end;

function TPDFCanvas.GetClipRect: TCanvasRect;
begin
  if FClipCount = 0 then
    Result := CanvasRect(0, 0, PageWidth, PageHeight)
  else
    Result := FClips[FClipCount - 1];
end;

procedure TPDFCanvas.PopClip;
begin
  if FClipCount > 0 then
    Dec(FClipCount);
end;

procedure TPDFCanvas.PushClip(const R: TCanvasRect);
begin
  if FClipCount = Length(FClips) then
    SetLength(FClips, FClipCount * 2 + 4);
  FClips[FClipCount] := R;
  Inc(FClipCount);
end;

function TPDFCanvas.ClipDepth: Integer;
begin
  Result := FClipCount;
end;

function TPDFCanvas.MeasureText(Width: Integer; Bordered: Boolean; Sides: THTMLBorderSides; BorderWidth: Integer;
  const Text: string; Wrap: Boolean): Integer;
begin
  Result := 0;
end;

procedure TPDFCanvas.SetFontFromControl(Control: TWebControl);
var
  F: TFont;
begin
  F := Control.Font;
  SetFont(F.Name, F.Color, F.Size, fsBold in F.Style, fsItalic in F.Style, fsUnderline in F.Style,
    fsStrikeOut in F.Style);
end;

procedure TPDFCanvas.TextRect(X1, Y1, X2, Y2, Horizontal, Vertical: Integer; const Text: string; Wrap, Clip: Boolean);
begin
end;

procedure TPDFCanvas.FillRect(Left, Top, Right, Bottom: Integer);
begin
end;

procedure TPDFCanvas.Bevel(Left, Top, Right, Bottom, TopLeftColor, BottomRightColor, Width: Integer);
begin
end;

procedure TPDFCanvas.HorizontalLine(X, Y, Length: Integer);
begin
end;

procedure TPDFCanvas.LineTo(X, Y: Integer);
begin
end;

procedure TPDFCanvas.MoveTo(X, Y: Integer);
begin
end;

procedure TPDFCanvas.Pixel(X, Y: Integer);
begin
end;

procedure TPDFCanvas.Rectangle(X1, Y1, X2, Y2: Integer);
begin
end;

procedure TPDFCanvas.SetBrush(Color, Style: Integer);
begin
end;

procedure TPDFCanvas.SetFont(const Name: string; Color, Size: Integer; Bold, Italic, Underline, StrikeOut: Boolean);
begin
end;

procedure TPDFCanvas.SetPen(Width, Color, Style: Integer);
begin
end;

procedure TPDFCanvas.DrawImage(Left, Top, Right, Bottom: Integer; Image: TPdfGraphic);
begin
end;

procedure TPDFCanvas.DrawBox(Box: TPDFPainter);
begin
end;

procedure TPDFCanvas.VerticalLine(X, Y, Length: Integer);
begin
end;

procedure TPDFCanvas.Write(const Text: string);
begin
end;

procedure TPDFCanvas.WriteLine(const Text: string);
begin
end;

procedure TPDFCanvas.BeginDocument(APageType, AOrientation: Byte; APageWidth, APageHeight: Integer);
begin
end;

procedure TPDFCanvas.NewPage;
begin
end;

procedure TPDFCanvas.ArrangePages(const Order: array of Integer);
begin
end;

procedure TPDFCanvas.EndDocument;
begin
end;

{ TDevicePDFCanvas }

destructor TDevicePDFCanvas.Destroy;
begin
  if FDoc <> nil then
    brv_pdf_free(FDoc);
  inherited Destroy;
end;

procedure TDevicePDFCanvas.Check(Code: cint);
begin
  if Code <> BRV_OK then
    raise EPdfCanvasError.Create(LastRuntimeError);
end;

function TDevicePDFCanvas.Output: RawByteString;
var
  P: PChar;
  Len: SizeUInt;
begin
  Result := '';
  if FDoc = nil then
    Exit;
  P := nil;
  Len := 0;
  Check(brv_pdf_output(FDoc, @P, @Len));
  Result := TakeText(P, Len);
end;

procedure TDevicePDFCanvas.WriteTo(Stream: THttpStream);
begin
  Stream.WriteText(Output);
end;

procedure TDevicePDFCanvas.ClearClip;
begin
  if ClipDepth > 0 then
    Check(brv_pdf_unclip(FDoc));
  inherited ClearClip;
end;

procedure TDevicePDFCanvas.PopClip;
begin
  Check(brv_pdf_unclip(FDoc));
  inherited PopClip;
end;

procedure TDevicePDFCanvas.PushClip(const R: TCanvasRect);
begin
  inherited PushClip(R);
  Check(brv_pdf_clip_rect(FDoc, MicronsToTenths(R.Left), MicronsToTenths(R.Top), MicronsToTenths(R.Right),
    MicronsToTenths(R.Bottom)));
end;

function TDevicePDFCanvas.MeasureText(Width: Integer; Bordered: Boolean; Sides: THTMLBorderSides;
  BorderWidth: Integer; const Text: string; Wrap: Boolean): Integer;
const
  WrappedHeight = 3;
  LineHeight = 4;
var
  W, B, F: Integer;
  H: Int32;
  What: cint;
begin
  W := MicronsToTenths(Width);
  B := MicronsToTenths(BorderWidth);
  F := B + 4;
  if (B <> 0) and Bordered then
  begin
    if bsLeft in Sides then
      Dec(W, F);
    if bsRight in Sides then
      Dec(W, F);
  end;
  if Wrap then
    What := WrappedHeight
  else
    What := LineHeight;
  H := 0;
  Check(brv_pdf_measure(FDoc, What, PChar(Text), Length(Text), W, @H));
  if (B <> 0) and Bordered then
  begin
    if bsTop in Sides then
      Inc(H, F);
    if bsBottom in Sides then
      Inc(H, F);
  end;
  Result := H * 100;
end;

procedure TDevicePDFCanvas.TextRect(X1, Y1, X2, Y2, Horizontal, Vertical: Integer; const Text: string;
  Wrap, Clip: Boolean);
var
  V: Integer;
begin
  if OutputSuppressed or (Text = '') then
    Exit;
  case Vertical of
    1: V := PdfVerticalCentre;
    2: V := PdfVerticalBottom;
  else
    V := 0;
  end;
  Check(brv_pdf_text_rect(FDoc, MicronsToTenths(X1), MicronsToTenths(Y1), MicronsToTenths(X2), MicronsToTenths(Y2),
    PChar(Text), Length(Text), Horizontal, V, Ord(Wrap), Ord(Clip)));
end;

procedure TDevicePDFCanvas.FillRect(Left, Top, Right, Bottom: Integer);
begin
  Check(brv_pdf_fill_rect(FDoc, MicronsToTenths(Left), MicronsToTenths(Top), MicronsToTenths(Right),
    MicronsToTenths(Bottom)));
end;

procedure TDevicePDFCanvas.Bevel(Left, Top, Right, Bottom, TopLeftColor, BottomRightColor, Width: Integer);
var
  L, T, R, B, I, Times: Integer;
  Points: array[0..5] of Int32;
begin
  L := MicronsToTenths(Left);
  T := MicronsToTenths(Top);
  R := MicronsToTenths(Right + 1);
  B := MicronsToTenths(Bottom + 1);
  Times := MicronsToTenths(Width);
  for I := 1 to Times do
  begin
    Check(brv_pdf_set_pen(FDoc, TopLeftColor, 1, PenSolid));
    Points[0] := L; Points[1] := B;
    Points[2] := L; Points[3] := T;
    Points[4] := R; Points[5] := T;
    Check(brv_pdf_polyline(FDoc, @Points[0], 3));
    Check(brv_pdf_set_pen(FDoc, BottomRightColor, 1, PenSolid));
    Points[0] := R; Points[1] := T;
    Points[2] := R; Points[3] := B;
    Points[4] := L; Points[5] := B;
    Check(brv_pdf_polyline(FDoc, @Points[0], 3));
    Inc(L);
    Inc(T);
    Dec(R);
    Dec(B);
  end;
end;

procedure TDevicePDFCanvas.LineTo(X, Y: Integer);
begin
  Check(brv_pdf_line_to(FDoc, MicronsToTenths(X), MicronsToTenths(Y)));
end;

procedure TDevicePDFCanvas.MoveTo(X, Y: Integer);
begin
  Check(brv_pdf_move_to(FDoc, MicronsToTenths(X), MicronsToTenths(Y)));
end;

procedure TDevicePDFCanvas.Rectangle(X1, Y1, X2, Y2: Integer);
begin
  Check(brv_pdf_rectangle(FDoc, MicronsToTenths(X1), MicronsToTenths(Y1), MicronsToTenths(X2), MicronsToTenths(Y2)));
end;

procedure TDevicePDFCanvas.SetBrush(Color, Style: Integer);
begin
  Check(brv_pdf_set_brush(FDoc, Color, Style));
end;

var
  GReportedFonts: TStringList = nil;
  GReportedLock: TCriticalSection = nil;

{ True when the face was reported before; the first call for a face
  records it. }
function FontReported(const Name: string): Boolean;
begin
  GReportedLock.Enter;
  try
    Result := GReportedFonts.IndexOf(Name) >= 0;
    if not Result then
      GReportedFonts.Add(Name);
  finally
    GReportedLock.Leave;
  end;
end;

procedure TDevicePDFCanvas.SetFont(const Name: string; Color, Size: Integer;
  Bold, Italic, Underline, StrikeOut: Boolean);
var
  Style: Integer;
begin
  Style := 0;
  if Bold then
    Style := Style or 1;
  if Italic then
    Style := Style or 2;
  if Underline then
    Style := Style or 4;
  if StrikeOut then
    Style := Style or 8;
  { A size of 0 or less keeps the previous font. A face that is not
    installed is drawn with the default face, said once a process. }
  if (brv_pdf_set_font(FDoc, PChar(Name), Length(Name), Size, Color, Style) = 1) and not FontReported(Name) then
    Log('PDF: the font "' + Name + '" is not installed; its text is drawn with Arial');
end;

procedure TDevicePDFCanvas.SetPen(Width, Color, Style: Integer);
begin
  Check(brv_pdf_set_pen(FDoc, Color, MicronsToTenths(Width), Style));
end;

procedure TDevicePDFCanvas.DrawImage(Left, Top, Right, Bottom: Integer; Image: TPdfGraphic);
begin
  if OutputSuppressed or (Image = nil) or Image.Empty then
    Exit;
  Check(brv_pdf_draw_image(FDoc, MicronsToTenths(Left), MicronsToTenths(Top), MicronsToTenths(Right),
    MicronsToTenths(Bottom), Image.Handle));
end;

procedure TDevicePDFCanvas.DrawBox(Box: TPDFPainter);
begin
  if OutputSuppressed then
    Exit;
  Box.Canvas := Self;
  Box.Paint;
end;

procedure TDevicePDFCanvas.BeginDocument(APageType, AOrientation: Byte; APageWidth, APageHeight: Integer);
begin
  PageType := APageType;
  PageOrientation := AOrientation;
  PageWidth := APageWidth;
  PageHeight := APageHeight;
  if FDoc <> nil then
    brv_pdf_free(FDoc);
  FDoc := brv_pdf_create;
  if FDoc = nil then
    raise EPdfCanvasError.Create(LastRuntimeError);
  Check(brv_pdf_set_info(FDoc, 0, '', 0));
  Check(brv_pdf_set_info(FDoc, 1, '', 0));
  Check(brv_pdf_set_info(FDoc, 2, '', 0));
  Check(brv_pdf_set_units(FDoc, 1));
  Check(brv_pdf_set_memory_output(FDoc, 1));
  Check(brv_pdf_set_embed_fonts(FDoc, 1));
  Check(brv_pdf_set_page_size(FDoc, MicronsToTenths(APageWidth), MicronsToTenths(APageHeight)));
  Check(brv_pdf_begin(FDoc));
end;

procedure TDevicePDFCanvas.NewPage;
begin
  Check(brv_pdf_new_page(FDoc));
end;

procedure TDevicePDFCanvas.ArrangePages(const Order: array of Integer);
var
  Indexes: array of Int32;
  I: Integer;
begin
  if Length(Order) = 0 then
    Exit;
  SetLength(Indexes, Length(Order));
  for I := 0 to High(Order) do
    Indexes[I] := Order[I];
  Check(brv_pdf_set_page_order(FDoc, @Indexes[0], Length(Indexes)));
end;

procedure TDevicePDFCanvas.EndDocument;
begin
  if OutputSuppressed then
    Exit;
  Check(brv_pdf_end(FDoc));
end;

{ TWebReportManager }

function TWebReportManager.CreateCanvas(Server: THttpServer; Report: TWebDocument): TPDFCanvas;
begin
  if CanvasClass <> nil then
    Result := CanvasClass.Create(Server, Report)
  else
    Result := TDevicePDFCanvas.Create(Server, Report);
end;

initialization
  GReportManager := TWebReportManager.Create;
  GReportedFonts := TStringList.Create;
  GReportedFonts.CaseSensitive := False;
  GReportedLock := TCriticalSection.Create;

finalization
  FreeAndNil(GReportManager);
  FreeAndNil(GReportedFonts);
  FreeAndNil(GReportedLock);

end.
