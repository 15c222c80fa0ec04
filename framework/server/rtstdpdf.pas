{ How the standard controls draw themselves in reports: each class's box on
  a PDF canvas (text, fill, alignment, wrapping and clipping), the check
  box's picture, images, and the controls that draw nothing (option
  buttons, movies, bands and check boxes of height 0). The report generator
  calls DrawControlPdf for each control of a band. }
unit rtstdpdf;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, rtsupport, rtcontrols, rtcontrolsstd, rtpdfcanvas;

type
  { The bytes and kind of a resource by name; False when there is none. }
  TPdfResourceReader = function(const Name: string; out Bytes: RawByteString; out Kind: string): Boolean;
  { The bytes of a bound picture field; False when there are none. }
  TPdfBlobReader = function(Control: TWebControl; out Bytes: RawByteString): Boolean;

var
  { Reads the catalog's resources unless replaced. }
  PdfResourceReader: TPdfResourceReader = nil;
  PdfBlobReader: TPdfBlobReader = nil;

{ Draws one control (not its children) at its place plus the offsets, in
  micrometres. False when the control drew nothing. }
function DrawControlPdf(C: TWebControl; Canvas: TPDFCanvas; OffsetX, OffsetY: Integer): Boolean;

implementation

uses
  rtcatalog, rtdocument;

{ A control's text measured on the PDF canvas its report is drawn on, in
  the control's font, width, border and wrapping. }
function MeasureOnReportCanvas(Control: TWebControl; const Text: string; Width: Integer; Wrap: Boolean;
  out Height: Integer): Boolean;
var
  Document: TWebDocument;
  Canvas: TWebCanvas;
  PDF: TPDFCanvas;
begin
  Height := 0;
  Result := False;
  Document := Control.Document;
  if (Document = nil) or not (Document.Generator is TContentGenerator) then
    Exit;
  Canvas := TContentGenerator(Document.Generator).Canvas;
  if not (Canvas is TPDFCanvas) then
    Exit;
  PDF := TPDFCanvas(Canvas);
  PDF.SetFontFromControl(Control);
  Height := PDF.MeasureText(Width, Control.BorderStyle <> bsNone, Control.BorderSides, Control.BorderWidth, Text,
    Wrap);
  Result := True;
end;

function CatalogResource(const Name: string; out Bytes: RawByteString; out Kind: string): Boolean;
var
  R: TResourceData;
begin
  R := Catalog.FindResource(Name);
  Result := R <> nil;
  Bytes := '';
  Kind := '';
  if not Result then
    Exit;
  SetString(Bytes, R.Data, R.Size);
  Kind := LowerCase(ExtractFileExt(Name));
  if (Kind <> '') and (Kind[1] = '.') then
    Delete(Kind, 1, 1);
end;

function ReadResource(const Name: string; out Bytes: RawByteString; out Kind: string): Boolean;
begin
  if Assigned(PdfResourceReader) then
    Result := PdfResourceReader(Name, Bytes, Kind)
  else
    Result := CatalogResource(Name, Bytes, Kind);
end;

function HorizontalOf(A: TAlignment): Integer;
begin
  case A of
    taRightJustify: Result := 1;
    taCenter: Result := 2;
  else
    Result := 0;
  end;
end;

const
  VTop = 0;
  VCentre = 1;
  VBottom = 2;

procedure DrawPicture(Canvas: TPDFCanvas; const Bytes: RawByteString; const Kind: string;
  Left, Top, Right, Bottom: Integer);
var
  G: TPdfGraphic;
begin
  G := TPdfGraphic.Create;
  try
    if G.LoadFromBytes(Bytes, Kind) then
      Canvas.DrawImage(Left, Top, Right, Bottom, G);
  finally
    G.Free;
  end;
end;

function DrawControlPdf(C: TWebControl; Canvas: TPDFCanvas; OffsetX, OffsetY: Integer): Boolean;
var
  P: TPDFPainter;
  L, T, W, H, Mid: Integer;
  Bytes: RawByteString;
  Kind, Name: string;
begin
  Result := False;
  if not C.Visible or (C is OptionButton) or (C is Flash) or (C is PageBreak) then
    Exit;
  L := OffsetX + C.Left;
  T := OffsetY + C.Top;
  W := C.GetEffectiveWidth;
  H := C.GetEffectiveHeight;
  { No test against the canvas's clip here: an embedded report draws its
    rows in its own coordinates inside its host band's clip, and the
    writer clips what lies outside anyway. }
  if ((C is CheckBox) or (C is TAbstractWebBand) or (C is Image)) and (H = 0) then
    Exit;
  if C is Image then
  begin
    if (C.DataField <> '') and Assigned(PdfBlobReader) and PdfBlobReader(C, Bytes) then
      Kind := ''
    else if (Image(C).Picture = '') or not ReadResource(Image(C).Picture, Bytes, Kind) then
      Exit;
    DrawPicture(Canvas, Bytes, Kind, L, T, L + W, T + H);
    Exit(True);
  end;
  if C is CheckBox then
  begin
    if CheckBox(C).Checked then
      Name := 'CheckBoxChecked.bmp'
    else
      Name := 'CheckBoxUnchecked.bmp';
    Mid := H - 1600;
    if ReadResource(Name, Bytes, Kind) then
      DrawPicture(Canvas, Bytes, 'bmp', L - 3500, T + Mid div 2, L - 1900, T + (H + 1600) div 2);
  end;
  Canvas.SetFontFromControl(C);
  P := Canvas.Painter;
  P.Left := L;
  P.Top := T;
  P.Width := W;
  P.Height := H;
  P.BorderStyle := C.BorderStyle;
  P.BorderSides := C.BorderSides;
  P.BorderWidth := C.BorderWidth;
  P.BorderColor := C.BorderColor;
  P.BackgroundColor := C.Color;
  P.HorizontalAlignment := HorizontalOf(C.Alignment);
  P.VerticalAlignment := VTop;
  P.Wrap := False;
  P.Clip := True;
  P.Text := C.GetDisplayText;
  if (C is TAbstractWebBand) or (C is SubReport) then
    P.Text := ''
  else if C is CheckBox then
  begin
    P.Text := C.Caption;
    P.VerticalAlignment := VCentre;
    P.Wrap := C.WordWrap;
    if C.Transparent then
      P.BackgroundColor := clNone;
  end
  else if C is TextLabel then
  begin
    if C.Transparent then
      P.BackgroundColor := clNone;
    case C.VerticalPlacement of
      vpCentre, vpJustify: P.VerticalAlignment := VCentre;
      vpBottomJustify: P.VerticalAlignment := VBottom;
    else
      P.VerticalAlignment := VTop;
    end;
    P.Wrap := C.WordWrap;
    P.Clip := not TextLabel(C).AutoSize;
  end
  else if C is TextEdit then
    P.Wrap := C.WordWrap
  else if C is PaintBox then
  begin
    if Assigned(PaintBox(C).OnPaint) then
      PaintBox(C).OnPaint(C, Canvas);
  end;
  Canvas.DrawBox(P);
  Result := True;
end;

initialization
  TextMeasureHook := @MeasureOnReportCanvas;
end.
