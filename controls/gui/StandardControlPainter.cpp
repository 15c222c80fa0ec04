// Captions, glyphs and placeholders of the standard controls.
#include "controls/gui/StandardControlPainter.h"

#include "controls/Button.h"
#include "controls/DropDown.h"
#include "controls/LengthUnits.h"
#include "controls/ListControls.h"
#include "controls/NavigationButtons.h"
#include "controls/PageBreak.h"
#include "controls/PictureFiles.h"
#include "controls/SimpleControls.h"
#include "controls/TextControls.h"
#include "controls/gui/BorderPainter.h"
#include "controls/gui/QtFont.h"
#include "foundation/gui/BackgroundPainter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace bravel::controls::gui {

namespace {

// The scroll bar's width that multi-line edits leave free.
constexpr int ScrollBarPixels = 17;

TTextAlignment Horizontal(TAlignment alignment) {
  switch (alignment) {
  case TAlignment::taLeftJustify:
    return TTextAlignment::taLeftJustify;
  case TAlignment::taRightJustify:
    return TTextAlignment::taRightJustify;
  case TAlignment::taCenter:
    return TTextAlignment::taCenter;
  }
  // Reached only by a value outside the enumeration, which is drawn left-aligned.
  return TTextAlignment::taLeftJustify;
}

TTextAlignment Horizontal(controls::TTextAlignment alignment) {
  switch (alignment) {
  case controls::TTextAlignment::taRightJustify:
    return TTextAlignment::taRightJustify;
  case controls::TTextAlignment::taCenter:
    return TTextAlignment::taCenter;
  case controls::TTextAlignment::taLeftJustify:
  // Justified text is drawn left-aligned, without stretching the lines.
  case controls::TTextAlignment::taJustify:
    return TTextAlignment::taLeftJustify;
  }
  return TTextAlignment::taLeftJustify;
}

// Sets the painter's font and colour for the text that follows and does not restore them;
// PaintStandardControl saves and restores the painter around every control.
void SelectFont(const TBRControl &control, QPainter &painter) {
  painter.setFont(ToQFont(control.Font()->Data()));
  painter.setPen(FontColor(control.Font()->Data()));
  painter.setBrush(Qt::NoBrush);
}

// The arrow picture of combo boxes and split buttons, drawn as a small
// down-pointing triangle in the middle of the rectangle (pixels).
void DrawDownArrow(QPainter &painter, int width, int height) {
  // The triangle is 8 pixels wide and 4 high whatever the size of the control. In 17 by 21 pixels
  // the centre is 8.5, 10.5 and the tip lies at 8.5, 12.5.
  const double cx = width / 2.0, cy = height / 2.0;
  QPainterPath arrow;
  arrow.moveTo(cx - 4, cy - 2);
  arrow.lineTo(cx + 4, cy - 2);
  arrow.lineTo(cx, cy + 2);
  arrow.closeSubpath();
  painter.fillPath(arrow, QColor(64, 64, 64));
}

void PaintButton(const TWebButton &button, QPainter &painter, const std::string *shown) {
  // An arrow is chosen by the icon's name or by the button's class. Such a button shows no
  // caption, not even one passed in.
  if (button.Icon()->GetPicture() == "combo_arrow.png" || dynamic_cast<const ComboInplaceButton *>(&button) ||
      dynamic_cast<const TWebSplitButton *>(&button)) {
    DrawDownArrow(painter, button.TBRControl::Width(), button.TBRControl::Height());
    return;
  }
  SelectFont(button, painter);
  const std::string &caption = shown ? *shown : button.Caption();
  // A carriage return in the caption is what makes it multi-line; the wrapping argument stays off,
  // so long lines are not broken.
  DrawTextInUnits(painter, button.CaptionRect(), caption, true, false, caption.find('\r') != std::string::npos,
                  TTextLayout::taVerticalCenter, Horizontal(button.Alignment()));
}

void PaintEdit(const TWebEdit &edit, QPainter &painter) {
  // The glyph and the text rectangle get the same bar width, so that they agree on the strip kept
  // free. Changing it in one place only would make them overlap or leave a gap.
  if (edit.MultiLine())
    DrawScrollBarGlyph(painter, edit.ScrollBarRect(ScrollBarPixels));
  SelectFont(edit, painter);
  DrawTextInUnits(painter, edit.TextRect(ScrollBarPixels), edit.DisplayText(), false, edit.WordWrap(),
                  edit.MultiLine(), TTextLayout::taAlignTop, Horizontal(edit.Alignment()));
}

void PaintLabel(const TWebLabel &label, QPainter &painter) {
  // Labels are always drawn as multi-line, so breaks in the caption count even when word wrap is
  // off.
  SelectFont(label, painter);
  DrawTextInUnits(painter, label.TextRect(), label.Caption(), true, label.WordWrap(), true, TTextLayout::taAlignTop,
                  Horizontal(label.Alignment()));
}

void PaintCheckBox(const TWebCheckBox &box, QPainter &painter) {
  if (box.IsRadio())
    DrawRadioGlyph(painter, box.GlyphRect(), box.Checked());
  else
    DrawCheckBoxGlyph(painter, box.GlyphRect(), box.Checked());
  SelectFont(box, painter);
  DrawTextInUnits(painter, box.CaptionRect(), box.Caption(), false, true, false, TTextLayout::taAlignTop,
                  TTextAlignment::taLeftJustify);
}

// The rows after the first: the row part paints the first one itself.
void PaintListRows(const TWebListBox &list, QPainter &painter) {
  const TBRControl *row = list.RowPart();
  if (!row)
    return;
  const int dy = row->Height();
  // Without a height y would not advance, and every item would be drawn on the same spot.
  if (dy <= 0)
    return;
  SelectFont(*row, painter);
  painter.save();
  // Rows are clipped to the area inside the border. The border width is kept in units while the
  // rectangle is in pixels, hence the conversion.
  const TRect inner =
      DeflateByBorder(TRect{0, 0, list.TBRControl::Width(), list.TBRControl::Height()}, list.BorderStyle(),
                      list.BorderSides(), UnitsToPixels(list.BorderWidth()));
  painter.setClipRect(QRect(inner.Left, inner.Top, RectWidth(inner), RectHeight(inner)));
  const std::vector<std::string> &items = list.Items();
  // Item 0 belongs to the row part, so this starts one row lower. With the part at 2 and a height
  // of 20, items 1 and 2 are at 22 and 42; in a list 50 pixels high the next, at 62, is not drawn,
  // and the one at 42 is cut by the clip.
  int y = row->Top() + dy;
  for (size_t i = 1; i < items.size() && y < list.TBRControl::Height(); ++i, y += dy) {
    const TRect rowRect = BoundsRect(row->Left(), y, row->Width(), dy);
    // The rows are laid out in pixels, but the text function expects units.
    DrawTextInUnits(painter,
                    TRect{PixelsToUnits(rowRect.Left), PixelsToUnits(rowRect.Top), PixelsToUnits(rowRect.Right),
                          PixelsToUnits(rowRect.Bottom)},
                    items[i], true, false, false, TTextLayout::taVerticalCenter, TTextAlignment::taLeftJustify);
  }
  painter.restore();
}

// The project's picture file, else a navigation-bar picture the image's
// name stands for, at its size or stretched over the control; else a
// dashed frame with the picture's name.
void PaintImage(const TWebImage &image, QPainter &painter) {
  // The qualified call gives the size in pixels, which the painter needs; the unqualified Width
  // used for the text below is in units.
  const QRect whole(0, 0, image.TBRControl::Width(), image.TBRControl::Height());
  if (const std::string path = ProjectPicturePath(image.Picture()); !path.empty()) {
    const QImage file(QString::fromStdString(path));
    // A file that exists but cannot be read as an image is no error: painting goes on with the
    // built-in pictures.
    if (!file.isNull()) {
      painter.drawImage(image.Stretch() ? whole : QRect(QPoint(0, 0), file.size()), file);
      return;
    }
  }
  TBitmap32 builtIn;
  if (NavigationButtonPicture(image.Picture(), builtIn)) {
    // The image uses the bitmap's memory without copying it, so builtIn has to live until the
    // drawing is done. Each row takes 4 bytes per pixel, with no padding.
    const QImage picture(reinterpret_cast<const uchar *>(builtIn.Bits()), builtIn.Width(), builtIn.Height(),
                         builtIn.Width() * 4, QImage::Format_ARGB32);
    const QRect target = image.Stretch() ? QRect(0, 0, image.TBRControl::Width(), image.TBRControl::Height())
                                         : QRect(0, 0, builtIn.Width(), builtIn.Height());
    painter.drawImage(target, picture);
    return;
  }
  int width = 0, height = 0;
  image.GetPictureSize(width, height);
  // A picture whose size is known gets no placeholder, and nothing is drawn for it here.
  if (width > 0)
    return;
  const int w = image.TBRControl::Width(), h = image.TBRControl::Height();
  painter.setPen(QPen(QColor(128, 128, 128), 0, Qt::DashLine));
  painter.setBrush(Qt::NoBrush);
  // The half pixel puts the thin line on the centres of the outermost pixels: at a width of 100 it
  // runs from 0.5 to 99.5 and stays inside the control.
  painter.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
  painter.drawLine(QPointF(0.5, 0.5), QPointF(w - 0.5, h - 0.5));
  painter.drawLine(QPointF(w - 0.5, 0.5), QPointF(0.5, h - 0.5));
  SelectFont(image, painter);
  DrawTextInUnits(painter, TRect{0, 0, image.Width(), image.Height()}, image.Picture(), true, false, false,
                  TTextLayout::taVerticalCenter, TTextAlignment::taCenter);
}

// The timer: a clock in the middle and a grey frame.
void PaintTimer(const TWebTimer &timer, QPainter &painter) {
  const int w = timer.Width(), h = timer.Height();
  // Smoothing is on for the round clock and off again before the frame, whose straight lines would
  // otherwise blur.
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(QColor(48, 48, 48), 1.5));
  painter.setBrush(QColor(255, 255, 255));
  const QPointF centre(w / 2.0, h / 2.0);
  // The radius is fixed at 8 pixels, and the hands, 6 up and 4 to the right, show three o'clock.
  painter.drawEllipse(centre, 8, 8);
  painter.drawLine(centre, centre + QPointF(0, -6));
  painter.drawLine(centre, centre + QPointF(4, 0));
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(QColor(128, 128, 128), 0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
}

} // namespace

// Picks the painter by the control's class and returns false when none fits. The caption, when
// given, replaces a button's own text; no other control uses it.
bool PaintStandardControl(const TBRControl &control, QPainter &painter, const std::string *caption) {
  painter.save();
  bool painted = true;
  // A cast also succeeds for derived classes and the first match wins, so a class that needs its
  // own painting has to be tested before its base.
  if (auto *button = dynamic_cast<const TWebButton *>(&control))
    PaintButton(*button, painter, caption);
  else if (auto *edit = dynamic_cast<const TWebEdit *>(&control))
    PaintEdit(*edit, painter);
  else if (auto *label = dynamic_cast<const TWebLabel *>(&control))
    PaintLabel(*label, painter);
  else if (auto *box = dynamic_cast<const TWebCheckBox *>(&control))
    PaintCheckBox(*box, painter);
  else if (auto *list = dynamic_cast<const TWebListBox *>(&control))
    PaintListRows(*list, painter);
  else if (auto *image = dynamic_cast<const TWebImage *>(&control))
    PaintImage(*image, painter);
  else if (dynamic_cast<const TFlash *>(&control))
    foundation::gui::FillCheckerboard(painter, windowing::TRect{0, 0, control.Width(), control.Height()});
  else if (auto *timer = dynamic_cast<const TWebTimer *>(&control))
    PaintTimer(*timer, painter);
  else if (dynamic_cast<const TWebPageBreak *>(&control))
    // The whole bar in black vertical hatching.
    painter.fillRect(QRect(0, 0, control.Width(), control.Height()), QBrush(Qt::black, Qt::VerPattern));
  else if (auto *bar = dynamic_cast<const ProgressBarProgress *>(&control)) {
    // Without a theme that gives the bar its colour, the system's
    // selection colour fills it, so that the progress still shows.
    if (!bar->HasThemedColor())
      painter.fillRect(QRect(0, 0, bar->TBRControl::Width(), bar->TBRControl::Height()), QColor(0, 120, 215));
  }
  else
    painted = false;
  painter.restore();
  // True means that the class is known, not that something was drawn: a list without a row part
  // and a themed progress bar also return true.
  return painted;
}

} // namespace bravel::controls::gui
