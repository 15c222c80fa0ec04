// The shared background of document surfaces (the scheme's gradient with a
// translucent watermark), soft drop shadows, the panel that carries one, the
// translucent selection rectangle, glowing caption text and small drawing
// routines.
#pragma once

#include <array>
#include <string>

#include <QWidget>

#include "platform/windowing/Bitmap.h"
#include "platform/windowing/Canvas.h"
#include "platform/windowing/Geometry.h"

class QPainter;

namespace bravel::foundation::gui {

using windowing::TColor;
using windowing::TRect;

// Shadow extents of the current scheme ("far": right and below, "near": left
// and above).
int PanelShadowFarExtent();
int PanelShadowNearExtent();
int ShadowFarExtent();
int ShadowNearExtent();
int TableShadowFarExtent();
int TableShadowNearExtent();
int WebMethodShadowFarExtent();
int WebMethodShadowNearExtent();
int DesignShadowFarExtent();
int DesignShadowNearExtent();
int GlowMargin();

enum class TShadowKind { Panel, Plain, Table, WebMethod, Design };
struct TShadowExtents {
  int Far = 0;
  int Near = 0;
};
// The extents of a kind for a scheme name.
TShadowExtents ShadowExtents(TShadowKind kind, const std::string &schemeName);

// The alpha of a shadow pixel at distance d across a strip of depth depth,
// at offset s along a strip of length length, for far and near extents.
int ShadowAlpha(int d, int depth, int s, int length, int farExtent, int nearExtent);

// The four strips around rect: below, right, above, left.
std::array<TRect, 4> ShadowStrips(const TRect &rect, int farExtent, int nearExtent);

// Blends the shadow around rect onto the painter, within its clipping.
void PaintRectShadow(QPainter &painter, const TRect &rect, int farExtent, int nearExtent);

// The process-wide background painter. Main thread.
class TAppBkgndPainter {
public:
  // The watermark "os_watermark.png" is read from buttonsFolder.
  explicit TAppBkgndPainter(std::string buttonsFolder);

  void PaintRect(QPainter &painter, const TRect &rect);
  // Copies the part of the background of size size that starts at source.
  void PaintRectAt(QPainter &painter, const TRect &target, windowing::TPoint size, windowing::TPoint source);
  // -1 extents take the panel defaults; nothing while painting off-screen.
  void PaintControlShadow(QPainter &painter, const QWidget *control, int farExtent = -1, int nearExtent = -1);
  void PaintShadow(QPainter &painter, const TRect &rect, int farExtent = -1, int nearExtent = -1);

  // The background of a size as the cache holds it.
  const windowing::TBitmap &Background(int width, int height);
  int CacheBuilds() const { return FCacheBuilds; }
  const windowing::TBitmap &Watermark() const { return FWatermark; }

private:
  void RefreshWatermark();

  std::string FButtonsFolder;
  windowing::TBitmap FWatermark;
  std::string FWatermarkScheme;
  bool FWatermarkLoaded = false;
  windowing::TBitmap FCache;
  TColor FCacheTop = windowing::clNone;
  TColor FCacheBottom = windowing::clNone;
  int FCacheBuilds = 0;
};

// Created on first use from ButtonsFolder.
TAppBkgndPainter &AppBkgndPainter();

// The four rectangles of a panel's parent that its shadow may cover.
std::array<TRect, 4> ShadowArea(const TRect &bounds, int extent);

// A panel that floats over the background with a drop shadow, which it keeps
// repainted when it moves or resizes. Main thread.
class TShadowedPanel : public QWidget {
public:
  explicit TShadowedPanel(QWidget *parent = nullptr);
  void SetBounds(int left, int top, int width, int height);
};

// The rubber-band rectangle drawn over other windows. Main thread.
class TTransSelectForm : public QWidget {
public:
  TTransSelectForm();
  TColor BorderColor() const { return FBorderColor; }
  static constexpr TColor FillColor = 0xEFD3B7;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TColor FBorderColor = 0xFF9933;
};

// Glowing text: the halo bitmap of text (32-bit, the target's size), and
// the halo blended under a text the caller then draws at (x, y).
void GlowTextBitmap(windowing::TBitmap &target, const windowing::TFontSpec &font, const std::string &text,
                    bool premultiplied);
void DrawGlowText(QPainter &painter, int x, int y, const windowing::TFontSpec &font, const std::string &text);

// An 8 by 8 pattern of 4-pixel squares, light grey at top left and bottom
// right, from the rectangle's top-left corner.
void FillCheckerboard(QPainter &painter, const TRect &rect);
void RedrawForm(QWidget *form);
TRect NormalizeRect(const TRect &rect);
TColor BlendColors(TColor a, TColor b, double t);
// alignment: 0 left, 1 right, 2 centre; each character's advance widened
// by spacing.
void DrawSpacedText(QPainter &painter, const std::string &text, const TRect &rect, int alignment, int spacing);
windowing::TPoint TextExtent(const windowing::TFontSpec &font, const std::string &text);
windowing::TPoint TextExtentWrapped(const windowing::TFontSpec &font, const std::string &text, bool wordWrap,
                                    const TRect &rect);
bool LoadPNGIntoBitmap(windowing::TBitmap &bitmap, const std::string &fileName);
// Premultiplied 32-bit bitmap of an icon file at size by size.
bool LoadIconIntoBitmap(windowing::TBitmap &bitmap, const std::string &fileName, int size);

// Start-up: new fonts default to 11 pixels, and the main window's colour is
// the system's button-highlight colour.
void InitPaintingDefaults();
TColor MainWindowColor();

} // namespace bravel::foundation::gui
