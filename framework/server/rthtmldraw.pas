{ Drawing on an HTML canvas: lines, rectangles, pixels and text boxes
  written as absolutely positioned div elements (one line each), the pen
  and brush colours and the font they use, and links that the browser
  program turns into in-page navigation. Coordinates are pixels. Belongs
  to the thread of the canvas it draws on. }
unit rthtmldraw;

{$mode objfpc}{$H+}
{ On the path of every served page: compiled optimised. }
{$OPTIMIZATION ON}

interface

uses
  Classes, SysUtils, rtsupport, rtcontrols;

type
  THTMLDrawing = class(TObject)
  private
    FCanvas: THTMLCanvas;
    FFont: TFont;
    function ColorText(Color: Integer): string;
  public
    PenX, PenY: Integer;
    PenColor, BrushColor: Integer;
    { Draws onto Canvas (not owned): pen black, brush white, pen at 0, 0. }
    constructor Create(ACanvas: THTMLCanvas);
    destructor Destroy; override;
    procedure SetPen(Width, Color, Style: Integer);
    procedure SetBrush(Color, Style: Integer);
    procedure SetFont(const Name: string; Color, Size: Integer; Bold, Italic, Underline, StrikeOut: Boolean);
    procedure SetFontFromControl(Control: TWebControl);
    procedure MoveTo(X, Y: Integer);
    { From the pen position, which stays where it was. }
    procedure LineTo(X, Y: Integer);
    procedure HorizontalLine(X, Y, Length: Integer);
    procedure VerticalLine(X, Y, Length: Integer);
    procedure Pixel(X, Y: Integer);
    procedure Rectangle(X1, Y1, X2, Y2: Integer);
    { Alignments: horizontal 0 left, 1 right, 2 centre, 3 justify; vertical
      0 top, 1 centre, 2 bottom. The text is escaped. }
    procedure TextRect(X1, Y1, X2, Y2, Horizontal, Vertical: Integer; const Text: string; Wrap, Clip: Boolean);
    { An outside address (http, https, ftp, mailto) or ForcePlain as it is;
      any other as the base path and the address, with the class
      "HijaxLink". }
    procedure WriteLinkOpen(const Address, Target, Title: string; ForcePlain: Boolean);
    procedure WriteLinkClose;
    property Canvas: THTMLCanvas read FCanvas;
    property Font: TFont read FFont;
  end;

{ The address of a link inside the application: one leading "/" dropped,
  the base path before it. }
function InternalAddress(const BasePath, Address: string): string;

var
  { The base path of internal links (the catalog's); set at start-up. }
  LinkBasePath: string = '/';

implementation

function InternalAddress(const BasePath, Address: string): string;
var
  A: string;
begin
  A := Trim(Address);
  if Copy(A, 1, 1) = '/' then
    Delete(A, 1, 1);
  Result := BasePath + A;
end;

constructor THTMLDrawing.Create(ACanvas: THTMLCanvas);
begin
  inherited Create;
  FCanvas := ACanvas;
  FFont := TFont.Create;
  SetPen(1, 0, 0);
  SetBrush($FFFFFF, 0);
end;

destructor THTMLDrawing.Destroy;
begin
  FFont.Free;
  inherited Destroy;
end;

function THTMLDrawing.ColorText(Color: Integer): string;
var
  B: TTextBuffer;
begin
  B := TTextBuffer.Create;
  try
    B.AddColor(Color);
    Result := B.Text;
  finally
    B.Free;
  end;
end;

procedure THTMLDrawing.SetPen(Width, Color, Style: Integer);
begin
  PenColor := Color;
end;

procedure THTMLDrawing.SetBrush(Color, Style: Integer);
begin
  BrushColor := Color;
end;

procedure THTMLDrawing.SetFont(const Name: string; Color, Size: Integer; Bold, Italic, Underline, StrikeOut: Boolean);
var
  Style: TFontStyles;
begin
  FFont.Name := Name;
  FFont.Color := Color;
  FFont.Size := Size;
  Style := [];
  if Bold then
    Include(Style, fsBold);
  if Italic then
    Include(Style, fsItalic);
  if Underline then
    Include(Style, fsUnderline);
  if StrikeOut then
    Include(Style, fsStrikeOut);
  FFont.Style := Style;
end;

procedure THTMLDrawing.SetFontFromControl(Control: TWebControl);
var
  F: TFont;
begin
  F := Control.Font;
  SetFont(F.Name, F.Color, F.Size, fsBold in F.Style, fsItalic in F.Style, fsUnderline in F.Style,
    fsStrikeOut in F.Style);
end;

procedure THTMLDrawing.MoveTo(X, Y: Integer);
begin
  PenX := X;
  PenY := Y;
end;

procedure THTMLDrawing.Rectangle(X1, Y1, X2, Y2: Integer);
var
  T: Integer;
begin
  if X1 > X2 then
  begin
    T := X1;
    X1 := X2;
    X2 := T;
  end;
  if Y1 > Y2 then
  begin
    T := Y1;
    Y1 := Y2;
    Y2 := T;
  end;
  if (X2 < 0) or (Y2 < 0) then
    Exit;
  if (X2 - X1 + 1 > 2) and (Y2 - Y1 + 1 > 2) then
    FCanvas.WritelnString('<div style="position:absolute;Top:' + IntToStr(Y1) + 'px;' + 'Left:' + IntToStr(X1) +
      'px;' + 'font-size:1px; line-height:1px;' + 'width:' + IntToStr(X2 - X1 - 1) + 'px;' + 'height:' +
      IntToStr(Y2 - Y1 - 1) + 'px;' + 'background-color:' + ColorText(BrushColor) + ';' + 'border:1px solid ' +
      ColorText(PenColor) + ';' + '">&nbsp</div>')
  else
    FCanvas.WritelnString('<div style="position:absolute;Top:' + IntToStr(Y1) + 'px;' + 'Left:' + IntToStr(X1) +
      'px;' + 'font-size:1px;line-height:1px;' + 'width:' + IntToStr(X2 - X1 + 1) + 'px;' + 'height:' +
      IntToStr(Y2 - Y1 + 1) + 'px;' + 'background-color:' + ColorText(PenColor) + ';' + '">&nbsp</div>');
end;

procedure THTMLDrawing.Pixel(X, Y: Integer);
begin
  Rectangle(X, Y, X, Y);
end;

procedure THTMLDrawing.HorizontalLine(X, Y, Length: Integer);
begin
  if Length >= 2 then
    Rectangle(X, Y, X + Length - 1, Y)
  else if Length <= -2 then
    Rectangle(X + Length + 1, Y, X, Y)
  else if Length <> 0 then
    Pixel(X, Y);
end;

procedure THTMLDrawing.VerticalLine(X, Y, Length: Integer);
begin
  if Length >= 1 then
    Rectangle(X, Y, X, Y + Length - 1)
  else if Length < 0 then
    Rectangle(X, Y + Length + 1, X, Y);
end;

procedure THTMLDrawing.LineTo(X, Y: Integer);
var
  X0, Y0, X1, Y1, N, F, A, B: Integer;
  E: Double;
begin
  if Abs(X - PenX) + 1 < Abs(Y - PenY) + 1 then
  begin
    { Steep: one vertical run a column. }
    if PenX <= X then
    begin
      X0 := PenX; Y0 := PenY; X1 := X; Y1 := Y;
    end
    else
    begin
      X0 := X; Y0 := Y; X1 := PenX; Y1 := PenY;
    end;
    N := X1 - X0 + 1;
    if Y1 < Y0 then
      E := (Y1 - Y0 - 1) / N
    else
      E := (Y1 - Y0 + 1) / N;
    for F := 1 to N do
    begin
      A := Round((F - 1) * E);
      B := Round(F * E);
      VerticalLine(X0 + F - 1, Y0 + A, B - A);
    end;
  end
  else
  begin
    { Flat: one horizontal run a row. }
    if PenY <= Y then
    begin
      X0 := PenX; Y0 := PenY; X1 := X; Y1 := Y;
    end
    else
    begin
      X0 := X; Y0 := Y; X1 := PenX; Y1 := PenY;
    end;
    N := Y1 - Y0 + 1;
    if X1 < X0 then
      E := (X1 - X0 - 1) / N
    else
      E := (X1 - X0 + 1) / N;
    for F := 1 to N do
    begin
      A := Round((F - 1) * E);
      B := Round(F * E);
      HorizontalLine(X0 + A, Y0 + F - 1, B - A);
    end;
  end;
end;

procedure THTMLDrawing.TextRect(X1, Y1, X2, Y2, Horizontal, Vertical: Integer; const Text: string;
  Wrap, Clip: Boolean);
const
  HNames: array[0..3] of string = ('Left', 'Right', 'Center', 'Justify');
  VNames: array[0..2] of string = ('Top', 'Center', 'Bottom');
var
  Left, Top, H, V: string;
begin
  if (Horizontal >= 0) and (Horizontal <= 3) then
    H := HNames[Horizontal]
  else
    H := HNames[0];
  if (Vertical >= 0) and (Vertical <= 2) then
    V := VNames[Vertical]
  else
    V := VNames[0];
  if X1 < X2 then
    Left := IntToStr(X1)
  else
    Left := IntToStr(X2);
  if Y1 < Y2 then
    Top := IntToStr(Y1)
  else
    Top := IntToStr(Y2);
  FCanvas.WritelnString('<div style="position:absolute;left:' + Left + 'px;' + 'top:' + Top + 'px;' + 'width:' +
    IntToStr(Abs(X2 - X1)) + 'px;' + 'height:' + IntToStr(Abs(Y2 - Y1)) + 'px;' + 'text-align:' + H + ';' +
    'vertical-align:' + V + ';' + 'font-size:' + '9' + 'pt' + ' ">  ' + HtmlEscape(Text) + '</div>');
end;

procedure THTMLDrawing.WriteLinkOpen(const Address, Target, Title: string; ForcePlain: Boolean);
var
  A, Lower, S: string;
begin
  A := Trim(Address);
  Lower := LowerCase(A);
  if ForcePlain or (Copy(Lower, 1, 7) = 'http://') or (Copy(Lower, 1, 8) = 'https://') or
    (Copy(Lower, 1, 6) = 'ftp://') or (Copy(Lower, 1, 7) = 'mailto:') then
    S := '<a href="' + HtmlEscape(SafeAddress(A)) + '"'
  else
    S := '<a href="' + HtmlEscape(SafeAddress(InternalAddress(LinkBasePath, A))) + '" class="HijaxLink"';
  if Target <> '' then
    S := S + ' target="' + HtmlEscape(Target) + '"';
  if Title <> '' then
    S := S + ' title="' + HtmlEscape(Title) + '"';
  FCanvas.WritelnString(S + '>');
end;

procedure THTMLDrawing.WriteLinkClose;
begin
  FCanvas.WritelnString('</a>');
end;

end.
