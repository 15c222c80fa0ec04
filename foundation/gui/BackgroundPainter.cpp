// The background painter, shadows, shadowed panel and small drawing routines.
#include "foundation/gui/BackgroundPainter.h"

#include "foundation/gui/ColorSchemes.h"
#include "foundation/gui/GaussianBlur.h"

#include "foundation/Folders.h"
#include "foundation/GlobalDrawingState.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

namespace bravel::foundation::gui {

using windowing::TBitmap;
using windowing::TPoint;

namespace {

// One line of the extent table. Which of the two extents applies depends on whether the scheme is
// the default one, so a new shadow kind needs numbers for both cases.
struct TExtentRow {
  TShadowKind Kind;
  TShadowExtents Default; // "Bravel3"
  TShadowExtents Other;
};

constexpr TExtentRow ExtentTable[] = {
    {TShadowKind::Panel, {14, 4}, {20, 10}},    {TShadowKind::Plain, {4, 4}, {10, 6}},
    {TShadowKind::Table, {6, 4}, {10, 6}},      {TShadowKind::WebMethod, {6, 4}, {10, 6}},
    {TShadowKind::Design, {4, 4}, {6, 6}},
};

// Looks the scheme name up on each call, so the extents follow a scheme change without any cache
// to reset. Two calls on either side of a scheme switch can give different sizes for the same
// shadow.
TShadowExtents Current(TShadowKind kind) {
  return ShadowExtents(kind, ColorSchemeManager().GetCurrentSchemeName());
}

bool OffscreenPainting() { return GlobalDrawingState().IsOffscreenPainting(); }

int RoundInt(double value) { return int(rtl::Round(value)); }

// Holds clNone until InitPaintingDefaults has run.
TColor gMainWindowColor = windowing::clNone;

} // namespace

// Each scheme other than the default one shares the second set of extents. A kind without a row in
// the table falls through the loop and gets value-initialised extents.
TShadowExtents ShadowExtents(TShadowKind kind, const std::string &schemeName) {
  for (const TExtentRow &row : ExtentTable)
    if (row.Kind == kind)
      return schemeName == DefaultColorScheme ? row.Default : row.Other;
  return {};
}

int PanelShadowFarExtent() { return Current(TShadowKind::Panel).Far; }
int PanelShadowNearExtent() { return Current(TShadowKind::Panel).Near; }
int ShadowFarExtent() { return Current(TShadowKind::Plain).Far; }
int ShadowNearExtent() { return Current(TShadowKind::Plain).Near; }
int TableShadowFarExtent() { return Current(TShadowKind::Table).Far; }
int TableShadowNearExtent() { return Current(TShadowKind::Table).Near; }
int WebMethodShadowFarExtent() { return Current(TShadowKind::WebMethod).Far; }
int WebMethodShadowNearExtent() { return Current(TShadowKind::WebMethod).Near; }
int DesignShadowFarExtent() { return Current(TShadowKind::Design).Far; }
int DesignShadowNearExtent() { return Current(TShadowKind::Design).Near; }
int GlowMargin() { return 4; }

// Alpha of one shadow pixel: d counts away from the rectangle's edge, s runs along the strip from
// its near end. The base value falls off as a square, from just under 128 beside the edge to 0 at
// d = depth - 1, and then drops again towards both ends. Example: d 0, depth 4, s 2, length 100,
// extents 14 and 4 give 128 * 0.75 * 0.75 = 72, then * 0.16 * 0.6 = 6.9, so 7.
int ShadowAlpha(int d, int depth, int s, int length, int farExtent, int nearExtent) {
  if (depth <= 0)
    return 0;
  const double fade = 1.0 - double(d + 1) / depth;
  double alpha = 128.0 * fade * fade;
  // Counted from the far end, this is 1 at the last pixel and never 0 inside the strip, whereas s
  // starts at 0. That is why the far test below uses <= and the near test <: each then covers
  // exactly the pixels by which the strip overhangs the rectangle.
  const int e = length - s;
  const int farLimit = RoundInt(1.2 * farExtent);
  const int nearLimit = RoundInt(1.2 * nearExtent);
  // The far end is tested first, so in a strip too short for both fades a pixel within reach of
  // both ends takes the far one.
  if (e <= farLimit) {
    const double k = farLimit > 0 ? double(e) / farLimit : 0.0;
    alpha *= k * k;
    if (e <= farExtent)
      alpha *= 0.6;
  } else if (s <= nearLimit) {
    const double k = nearLimit > 0 ? double(s) / nearLimit : 0.0;
    alpha *= k * k;
    if (s < nearExtent)
      alpha *= 0.6;
  }
  return RoundInt(alpha);
}

// The order is below, right, above, left, and PaintRectShadow relies on it: the first two have the
// far depth, the even indexes are horizontal. Each strip overhangs the rectangle at both ends, so
// every corner lies in two strips and is painted twice.
std::array<TRect, 4> ShadowStrips(const TRect &r, int f, int n) {
  return {{{r.Left - n, r.Bottom, r.Right + f, r.Bottom + f},
           {r.Right, r.Top - n, r.Right + f, r.Bottom + f},
           {r.Left - n, r.Top - n, r.Right + f, r.Top},
           {r.Left - n, r.Top - n, r.Left, r.Bottom + f}}};
}

void PaintRectShadow(QPainter &painter, const TRect &rect, int farExtent, int nearExtent) {
  const std::array<TRect, 4> strips = ShadowStrips(rect, farExtent, nearExtent);
  for (size_t i = 0; i < strips.size(); ++i) {
    const TRect &strip = strips[i];
    // An extent of 0 makes strips without area on that side; they are skipped before an image is
    // made for them.
    if (strip.IsEmpty())
      continue;
    // Below and above fade vertically along a horizontal strip.
    const bool horizontal = i == 0 || i == 2;
    const int depth = i < 2 ? farExtent : nearExtent;
    QImage image(strip.Width(), strip.Height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < strip.Height(); ++y) {
      auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
      for (int x = 0; x < strip.Width(); ++x) {
        int d, s, length;
        if (horizontal) {
          // In the strips above and to the left the pixel nearest the rectangle is the last one,
          // so the count is reversed to keep d = 0 at the edge.
          d = i == 0 ? y : strip.Height() - 1 - y;
          s = x;
          length = strip.Width();
        } else {
          d = i == 1 ? x : strip.Width() - 1 - x;
          s = y;
          length = strip.Height();
        }
        const int alpha = std::clamp(ShadowAlpha(d, depth, s, length, farExtent, nearExtent), 0, 255);
        // Black needs no scaling by alpha, so the value is already valid in the premultiplied
        // format.
        row[x] = qRgba(0, 0, 0, alpha);
      }
    }
    painter.drawImage(strip.Left, strip.Top, image);
  }
}

TAppBkgndPainter::TAppBkgndPainter(std::string buttonsFolder) : FButtonsFolder(std::move(buttonsFolder)) {}

// Loads the watermark and scales its alpha for the current scheme, at most once per scheme in a
// row.
void TAppBkgndPainter::RefreshWatermark() {
  const std::string scheme = ColorSchemeManager().GetCurrentSchemeName();
  if (FWatermarkLoaded && scheme == FWatermarkScheme)
    return;
  // Set before the load is tried, so a missing picture is not looked for again until the scheme
  // changes. The old bitmap is dropped here too, and a failed load leaves no watermark from the
  // previous scheme.
  FWatermarkLoaded = true;
  FWatermarkScheme = scheme;
  FWatermark = TBitmap();
  QImage picture;
  const std::filesystem::path file = std::filesystem::path(FButtonsFolder) / "os_watermark.png";
  if (FButtonsFolder.empty() || !picture.load(QString::fromStdString(file.string())))
    return;
  // The loop below needs colours not yet multiplied by alpha, which this format guarantees
  // whatever the file held.
  picture.convertTo(QImage::Format_ARGB32);
  const TColorScheme *current = ColorSchemeManager().CurrentScheme();
  const int opacity = current ? WatermarkOpacity(*current) : 30;
  QImage result(picture.size(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < picture.height(); ++y) {
    const auto *in = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
    auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      // Opacity is a percentage. With 30 and a source alpha of 200, a is 60, and a red of 255 is
      // stored as 255 * 60 / 255 = 60.
      const int a = RoundInt(opacity * qAlpha(in[x]) / 100.0);
      out[x] = qRgba(qRed(in[x]) * a / 255, qGreen(in[x]) * a / 255, qBlue(in[x]) * a / 255, a);
    }
  }
  FWatermark = TBitmap(std::move(result));
}

// Keeps a single bitmap, keyed by size and the two gradient colours. The reference points at that
// cache, so a later call with another size or colour replaces its contents; use it before asking
// again. Callers that alternate between sizes rebuild it each time.
const TBitmap &TAppBkgndPainter::Background(int width, int height) {
  const TColor top = SchemeColor(SlotDocumentClientTop, vsNormal);
  const TColor bottom = SchemeColor(SlotDocumentClientBottom, vsNormal);
  if (!FCache.Empty() && FCache.Width() == width && FCache.Height() == height && top == FCacheTop &&
      bottom == FCacheBottom)
    return FCache;
  RefreshWatermark();
  FCache = TBitmap(std::max(width, 1), std::max(height, 1), windowing::TPixelFormat::pf24bit);
  {
    // The inner block ends the canvas's life before the bitmap is handed out.
    windowing::TCanvas canvas(FCache);
    canvas.FillVerticalGradient({0, 0, width, height}, top, bottom);
    // The watermark keeps 16 pixels free above and below, sits flush right and keeps its
    // proportions. For a height of 232 and a 100 by 50 picture, h is 200 and w is 400. A height of
    // 32 or less leaves no room for it.
    if (!FWatermark.Empty() && height > 32) {
      const int h = height - 32;
      const int w = RoundInt(double(FWatermark.Width()) * h / FWatermark.Height());
      canvas.Painter().setRenderHint(QPainter::SmoothPixmapTransform);
      canvas.StretchDraw(windowing::Bounds(width - w, 16, w, h), FWatermark);
    }
  }
  FCacheTop = top;
  FCacheBottom = bottom;
  ++FCacheBuilds;
  return FCache;
}

// During offscreen painting the area becomes plain black and the cached background is neither used
// nor rebuilt.
void TAppBkgndPainter::PaintRect(QPainter &painter, const TRect &rect) {
  if (OffscreenPainting()) {
    painter.fillRect(windowing::ToQRect(rect), Qt::black);
    return;
  }
  painter.drawImage(rect.Left, rect.Top, Background(rect.Width(), rect.Height()).Image());
}

// Paints a section of a larger background: size is that of the whole surface and source the place
// of the target within it. Adjoining parts that pass the same size therefore show one continuous
// gradient and share the cached bitmap.
void TAppBkgndPainter::PaintRectAt(QPainter &painter, const TRect &target, TPoint size, TPoint source) {
  const TBitmap &background = Background(size.X, size.Y);
  painter.drawImage(QPoint(target.Left, target.Top), background.Image(),
                    QRect(source.X, source.Y, target.Width(), target.Height()));
}

// The geometry of a widget is in its parent's coordinates, so the painter has to work in those of
// the parent.
void TAppBkgndPainter::PaintControlShadow(QPainter &painter, const QWidget *control, int farExtent, int nearExtent) {
  PaintShadow(painter, windowing::FromQRect(control->geometry()), farExtent, nearExtent);
}

// A negative extent selects the panel's value for the current scheme, while 0 is kept and means no
// shadow on that side.
void TAppBkgndPainter::PaintShadow(QPainter &painter, const TRect &rect, int farExtent, int nearExtent) {
  if (OffscreenPainting())
    return;
  PaintRectShadow(painter, rect, farExtent < 0 ? PanelShadowFarExtent() : farExtent,
                  nearExtent < 0 ? PanelShadowNearExtent() : nearExtent);
}

TAppBkgndPainter &AppBkgndPainter() {
  // Created on first use and never deleted, so it stays usable during program exit. The buttons
  // folder is read at that first call only.
  static TAppBkgndPainter *painter = new TAppBkgndPainter(ButtonsFolder());
  return *painter;
}

// A frame of width e around b, on all four sides. The left piece overlaps the top and bottom ones
// at the corners, which does not matter to a caller that joins them into a region.
std::array<TRect, 4> ShadowArea(const TRect &b, int e) {
  const int x = b.Left, y = b.Top, w = b.Width(), h = b.Height();
  return {{{x - e, y - e, x + w + e, y},
           {x - e, y - e, x, y + h + e},
           {x, y + h, x + w + e, y + h + e},
           {x + w, y, x + w + e, y + h}}};
}

TShadowedPanel::TShadowedPanel(QWidget *parent) : QWidget(parent) {
  // The panel paints every pixel itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

// Moves the panel and repaints the parent where the shadow was and where it is now, since the
// shadow lies outside the panel and is the parent's to paint.
void TShadowedPanel::SetBounds(int left, int top, int width, int height) {
  const QRect bounds(left, top, width, height);
  if (bounds == geometry())
    return;
  QWidget *parent = parentWidget();
  const bool parentHasWindow = parent && parent->testAttribute(Qt::WA_WState_Created);
  QRegion area;
  auto invalidate = [&] {
    if (!parentHasWindow)
      return;
    // Reads the geometry at the time of the call, so it has to run once before setGeometry for the
    // old place and once after it for the new one. The far extent is used on all sides.
    for (const TRect &r : ShadowArea(windowing::FromQRect(geometry()), PanelShadowFarExtent()))
      area += windowing::ToQRect(r);
  };
  invalidate();
  setGeometry(bounds);
  invalidate();
  if (isVisible())
    repaint();
  if (parentHasWindow && parent->isVisible())
    parent->repaint(area);
}

TTransSelectForm::TTransSelectForm() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setEnabled(false);
  // About 39 percent opaque, so what lies beneath the selection stays visible.
  setWindowOpacity(100.0 / 255.0);
}

void TTransSelectForm::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setPen(windowing::ToQColor(FBorderColor));
  painter.setBrush(windowing::ToQColor(FillColor));
  // With a one-pixel pen drawRect reaches one pixel past the width and height given, so without
  // the adjustment the right and bottom borders would fall outside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Fills target with the halo alone, not the text. White text on black is blurred, and the
// brightness of each pixel then serves as the alpha of a single shade. The target must already
// have its size, with room for the margin around the text; its former pixels are overwritten.
void GlowTextBitmap(TBitmap &target, const windowing::TFontSpec &font, const std::string &text, bool premultiplied) {
  const int m = GlowMargin();
  TBitmap work(target.Width(), target.Height(), windowing::TPixelFormat::pf24bit);
  {
    windowing::TCanvas canvas(work);
    canvas.FillRect({0, 0, work.Width(), work.Height()}, 0);
    canvas.SetFont(font);
    canvas.SetPenColor(0xFFFFFF);
    canvas.TextOut(m + 1, m + 1, text);
  }
  const TColorScheme *scheme = ColorSchemeManager().CurrentScheme();
  const int radius = scheme ? GlowRadius(*scheme) : 4;
  const int strength = scheme ? GlowStrength(*scheme) : 5;
  // The glow shade: white on dark schemes, black on light ones.
  const int shade = scheme && !IsLightColorScheme(*scheme) ? 255 : 0;
  GaussianBlur(work, radius);
  // The rows are written below as 32-bit pixels, so the format has to change before ScanLine is
  // called.
  target.SetPixelFormat(windowing::TPixelFormat::pf32bit);
  for (int y = 0; y < target.Height(); ++y) {
    const uint8_t *in = work.ScanLine(y);
    auto *out = reinterpret_cast<QRgb *>(target.ScanLine(y));
    for (int x = 0; x < target.Width(); ++x) {
      // The text is grey after blurring, so one byte of the three is enough. With a brightness of
      // 60 and a strength of 5, a is 150; higher products stop at 255.
      const int a = std::min(in[3 * x + 2] * strength / 2, 255);
      const int c = premultiplied ? shade * a / 255 : shade;
      out[x] = qRgba(c, c, c, a);
    }
  }
}

// Draws only the halo; the caller draws the text itself. The bitmap is larger than the text by the
// margin on each side and is placed that much further left and up to make up for it.
void DrawGlowText(QPainter &painter, int x, int y, const windowing::TFontSpec &font, const std::string &text) {
  const int m = GlowMargin();
  const TPoint extent = TextExtent(font, text);
  TBitmap halo(extent.X + 2 * m, extent.Y + 2 * m, windowing::TPixelFormat::pf32bit);
  GlowTextBitmap(halo, font, text, true);
  painter.drawImage(x - m, y - m, halo.Image());
}

void FillCheckerboard(QPainter &painter, const TRect &rect) {
  static const QImage tile = [] {
    QImage image(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        image.setPixel(x, y, (x < 4) == (y < 4) ? qRgb(235, 235, 235) : qRgb(255, 255, 255));
    return image;
  }();
  QBrush brush(tile);
  // Brush patterns start at the painter's origin; the shift makes the squares start at the corner
  // of the rectangle instead, wherever it lies.
  brush.setTransform(QTransform::fromTranslate(rect.Left, rect.Top));
  painter.fillRect(windowing::ToQRect(rect), brush);
}

void RedrawForm(QWidget *form) {
  // Without a created window there is nothing to repaint, and null is accepted.
  if (form && form->testAttribute(Qt::WA_WState_Created))
    form->repaint();
}

TRect NormalizeRect(const TRect &r) {
  return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
}

// Mixes each channel on its own: t = 0 gives a, t = 1 gives b, and 100 to 200 at 0.25 gives 125. A
// t outside 0 to 1 runs past the two colours, as nothing is clamped here.
TColor BlendColors(TColor a, TColor b, double t) {
  auto mix = [t](int x, int y) { return int(rtl::Round((y - x) * t + x)); };
  return windowing::RGBColor(mix(windowing::RedOf(a), windowing::RedOf(b)),
                             mix(windowing::GreenOf(a), windowing::GreenOf(b)),
                             mix(windowing::BlueOf(a), windowing::BlueOf(b)));
}

// Alignment 1 is right, 2 is centred and any other value is left. The text is neither wrapped nor
// clipped to the rectangle.
void DrawSpacedText(QPainter &painter, const std::string &text, const TRect &rect, int alignment, int spacing) {
  const QString q = QString::fromStdString(text);
  const QFontMetrics metrics(painter.font());
  int width = 0;
  // Must add up the same steps as the drawing loop below. The spacing after the last character
  // counts too, so right-aligned text ends that far before the edge.
  for (const QChar ch : q)
    width += metrics.horizontalAdvance(ch) + spacing;
  int x = rect.Left;
  if (alignment == 1)
    x = rect.Right - width;
  else if (alignment == 2)
    x = rect.Left + (rect.Width() - width) / 2;
  for (const QChar ch : q) {
    // drawText takes the baseline, so the ascent is added to bring the top of the line to the top
    // of the rectangle.
    painter.drawText(x, rect.Top + metrics.ascent(), QString(ch));
    x += metrics.horizontalAdvance(ch) + spacing;
  }
}

TPoint TextExtent(const windowing::TFontSpec &font, const std::string &text) {
  const QFontMetrics metrics(windowing::ToQFont(font));
  return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

// Only the width of rect matters, and only when wrapping; the height offered is so large that it
// sets no limit in practice.
TPoint TextExtentWrapped(const windowing::TFontSpec &font, const std::string &text, bool wordWrap, const TRect &rect) {
  if (!wordWrap)
    return TextExtent(font, text);
  const QFontMetrics metrics(windowing::ToQFont(font));
  const QRect bounds = metrics.boundingRect(QRect(0, 0, rect.Width(), 1 << 20), Qt::TextWordWrap,
                                            QString::fromStdString(text));
  return {bounds.width(), bounds.height()};
}

bool LoadPNGIntoBitmap(TBitmap &bitmap, const std::string &fileName) { return bitmap.LoadFromFile(fileName); }

// On failure the bitmap keeps its former contents. The result can be smaller than size when the
// icon has no picture that large.
bool LoadIconIntoBitmap(TBitmap &bitmap, const std::string &fileName, int size) {
  const QIcon icon(QString::fromStdString(fileName));
  const QImage image = icon.pixmap(size, size).toImage();
  if (image.isNull())
    return false;
  bitmap = TBitmap(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  return true;
}

// Needs the QApplication to exist, and should run before widgets are measured or MainWindowColor
// is read. The font size is set in pixels, so it does not follow the screen's DPI as a point size
// would.
void InitPaintingDefaults() {
  QFont font = QApplication::font();
  font.setPixelSize(11);
  QApplication::setFont(font);
  gMainWindowColor = windowing::FromQColor(QApplication::palette().color(QPalette::Light));
}

TColor MainWindowColor() { return gMainWindowColor; }

} // namespace bravel::foundation::gui
