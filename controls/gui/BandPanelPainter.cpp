// The band stack's panels.
#include "controls/gui/BandPanelPainter.h"

#include "controls/LengthUnits.h"
#include "controls/gui/BorderPainter.h"
#include "controls/gui/DesignPainter.h"
#include "controls/gui/QtFont.h"
#include "foundation/gui/ColorSchemes.h"

#include <QPainter>

namespace bravel::controls::gui {

namespace {

// The colour scheme's background and text of an active band caption.
constexpr int SlotActiveCaption = 1020;
constexpr int SlotActiveCaptionText = 1028;

// The low byte is red and the third byte blue: a resolved value of 0x0080FF gives red 255, green
// 128, blue 0.
QColor ToQColor(TColor color) {
  const uint32_t rgb = ColorToRGB(color);
  return QColor(int(rgb & 0xFF), int(rgb >> 8 & 0xFF), int(rgb >> 16 & 0xFF));
}

// clNone from the scheme means that it has no colour for the slot; the caller's fallback then
// keeps the caption readable.
TColor SchemeOr(int slot, TColor fallback) {
  const TColor color = foundation::gui::SchemeColor(slot, foundation::gui::vsNormal);
  return color == windowing::clNone ? fallback : color;
}

// The band-kind pictures (16 x 16): a page with its header and footer
// strips for the document's bands (10), a page with a dashed strip for the
// page's (9), and a single strip for the others (8).
void DrawKindPicture(QPainter &painter, int x, int y, int image) {
  const QRect page(x + 2, y + 1, 12, 14);
  painter.fillRect(page, Qt::white);
  painter.setPen(QPen(QColor(96, 96, 96), 0));
  // A one-pixel pen draws an outline one pixel wider and higher than its rectangle, so the
  // rectangle shrinks by one to keep the outline on the 12 x 14 page.
  painter.drawRect(page.adjusted(0, 0, -1, -1));
  const QColor strip(64, 112, 192);
  switch (image) {
  case 10:
    painter.fillRect(QRect(x + 4, y + 3, 8, 3), strip);
    painter.fillRect(QRect(x + 4, y + 10, 8, 3), strip);
    break;
  // One-pixel marks at x + 4, 6, 8 and 10, with a pixel of page between them, make the dashed
  // header strip.
  case 9:
    for (int i = 0; i < 4; ++i)
      painter.fillRect(QRect(x + 4 + 2 * i, y + 3, 1, 3), strip);
    painter.fillRect(QRect(x + 4, y + 10, 8, 3), strip);
    break;
  default:
    painter.fillRect(QRect(x + 4, y + 6, 8, 4), strip);
    break;
  }
}

} // namespace

void PaintCaptionPanel(const TWebDocumentCaptionPanel &panel, QPainter &painter, bool offscreen) {
  const bool active = panel.Active() && !offscreen;
  const TColor background = active ? SchemeOr(SlotActiveCaption, clBtnFace) : clBtnFace;
  const TColor text = active ? SchemeOr(SlotActiveCaptionText, clWindowText) : clWindowText;
  const int w = panel.TBRWinContainer::Width(), h = panel.TBRWinContainer::Height();
  painter.save();
  // The box is 5 pixels wider than the panel, so a border up to 5 pixels thick has its right edge
  // beyond the panel's width.
  PaintBorderPixels(painter, TRect{0, 0, w + 5, h}, panel.BorderStyle(), 0x0F, UnitsToPixels(panel.BorderWidth()),
                    false, background, panel.BorderColor());
  if (!offscreen && panel.KindImageIndex() >= 0)
    DrawKindPicture(painter, 5, 1, panel.KindImageIndex());
  painter.setPen(ToQColor(text));
  // The 16-pixel picture at x = 5 ends before x = 21, which leaves a gap of 4. The text stays at
  // 25 without a picture too, and a panel narrower than 25 gets width 0, not a negative one.
  painter.drawText(QRect(25, 0, std::max(0, w - 25), h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QString::fromStdString(panel.DisplayText()));
  painter.restore();
}

void PaintPanelResizer(const TWebDocumentPanelResizer &resizer, QPainter &painter) {
  const int w = resizer.TBRWinContainer::Width(), h = resizer.TBRWinContainer::Height();
  PaintBorderPixels(painter, TRect{-2, 0, w + 2, h}, THTMLBorderStyle::bsSingle, 0x0F, 2, false, 0xC0C0C0,
                    0x303030);
}

void PaintBandPanel(const TWebBandPanel &panel, QPainter &painter) {
  TPaintOptions options;
  options.Background = panel.Color();
  // RenderDesign has already applied the panel's zoom, so the painter must come with scale 1 or
  // the zoom would count twice.
  painter.drawImage(0, 0, RenderDesign(panel, options).Image());
}

} // namespace bravel::controls::gui
