// The painting order of a design and the thin faces of the model's controls.
#include "controls/gui/DesignPainter.h"

#include "controls/CompositeShape.h"

#include "controls/AdaptedControl.h"
#include "controls/DateTimeEdit.h"
#include "controls/LengthUnits.h"
#include "controls/StandardGeometry.h"
#include "platform/rtl/DateTime.h"
#include "controls/FormSection.h"
#include "controls/SubForm.h"
#include "controls/gui/QtFont.h"
#include "controls/Handles.h"
#include "controls/gui/AdaptedControlPainter.h"
#include "controls/gui/BorderPainter.h"
#include "controls/gui/StandardControlPainter.h"
#include "controls/SimpleControls.h"
#include "controls/Splitter.h"
#include "controls/Widget.h"
#include "foundation/gui/ColorSchemes.h"
#include "themes/raster/Bitmap32.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Stream.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRegion>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

namespace bravel::controls::gui {

namespace {

QColor ToQColor(windowing::TColor c) { return QColor(windowing::RedOf(c), windowing::GreenOf(c), windowing::BlueOf(c)); }

// The palette slot of the environment's hint windows ("SCREENTIP").
constexpr int HintSlot = 40;

// The current colour scheme's hint background; a scheme without that slot
// gives the classic pale yellow.
QColor HintBackground() {
  const windowing::TColor color = foundation::gui::SchemeColor(HintSlot, foundation::gui::vsNormal);
  return color == windowing::clNone ? QColor(255, 255, 225) : ToQColor(color);
}

// Fill and HTML border of a web control or container: a transparent
// control shows its parent's colour, a transparent container nothing.
template <class T> void PaintWebBackground(const T &control, QPainter &painter, const TPaintOptions &options) {
  const bool isContainer = std::is_base_of_v<TBRContainer, T>;
  // The progress bar's label lies over the bar: transparent, it lets the
  // bar show.
  const bool seeThrough = isContainer || dynamic_cast<const ProgressBarStatusLabel *>(&control) != nullptr;
  const TColor fill = !seeThrough && control.Transparent() ? GetParentBackgroundColor(control, control.Color())
                                                           : control.Color();
  bool frame = false;
  if constexpr (requires { control.NeedsDesignFrame(); })
    frame = control.NeedsDesignFrame();
  PaintHTMLBorder(painter, TRect{0, 0, control.Width(), control.Height()}, control.BorderStyle(),
                  control.BorderSides(), frame,
                  seeThrough && control.Transparent(), fill, control.BorderColor(), control.BorderWidth(),
                  options.ShowBoundingRect && !options.Offscreen);
}

// An embedded form or report: its border on the parent's background, a
// hatched frame, and its name with the document's, bold and centred.
void PaintSubDocument(const TWebSubDocument &sub, QPainter &painter) {
  painter.save();
  const TRect units{0, 0, sub.Width(), sub.Height()};
  PaintHTMLBorder(painter, units, sub.BorderStyle(), sub.BorderSides(), false, false,
                  GetParentBackgroundColor(sub, 0xFFFFFF), sub.BorderColor(), sub.BorderWidth());
  const uint32_t rgb = ColorToRGB(GetParentBackgroundColor(sub, 0xC0C0C0));
  int h = 0, s = 0, l = 0;
  QColor(int(rgb & 0xFF), int(rgb >> 8 & 0xFF), int(rgb >> 16 & 0xFF)).getHsl(&h, &s, &l);
  const int darker = std::max(l - 30, 0);
  painter.setPen(QPen(QColor::fromHsl(std::max(h, 0), s, darker == 0 ? std::min(l + 30, 255) : darker), 0));
  painter.setBrush(QBrush(QColor(0xE9, 0xE9, 0xE9), Qt::DiagCrossPattern));
  RectangleInUnits(painter, units);
  painter.setBrush(Qt::NoBrush);
  QFont font = painter.font();
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::black);
  DrawTextInUnits(painter, units, sub.PlaceholderText(), true, false, false, TTextLayout::taVerticalCenter,
                  TTextAlignment::taCenter);
  painter.restore();
}

// Silver laid over the rectangle with the alpha (0-255), as far as the
// painter's clip lets it.
void DimRect(QPainter &painter, const QRect &rect, int alpha) {
  painter.save();
  painter.setClipRect(rect, Qt::IntersectClip);
  painter.fillRect(rect, QColor(0xC0, 0xC0, 0xC0, alpha));
  painter.restore();
}

// A placed widget whose design did not load: a red frame crossed from
// corner to corner under the reader's message.
void PaintBrokenWidget(const TWidgetControl &widget, QPainter &painter) {
  const int w = widget.TBRControl::Width(), h = widget.TBRControl::Height();
  painter.save();
  painter.setPen(QPen(QColor(192, 0, 0), 0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
  painter.drawLine(QLineF(0, 0, w, h));
  painter.drawLine(QLineF(0, h, w, 0));
  QFont font("Segoe UI");
  font.setPointSize(8);
  painter.setFont(font);
  const QRect box(4, 4, w - 8, h - 8);
  const QString text = QString::fromStdString(widget.BrokenMessage());
  const QRect needed = painter.fontMetrics().boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, text);
  painter.fillRect(needed.adjusted(-2, -1, 2, 1), HintBackground());
  painter.setPen(QColor(192, 0, 0));
  painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text);
  painter.restore();
}

// "Double click to edit" in a hint box centred in the section.
void PaintEditHint(QPainter &painter, int w, int h) {
  QFont font("Segoe UI");
  font.setPointSize(8);
  painter.setFont(font);
  const QString text = QStringLiteral("Double click to edit");
  const QSize extent = painter.fontMetrics().size(Qt::TextSingleLine, text);
  const int bw = extent.width() + 10, bh = extent.height() + 6;
  const QRect box((w - bw) / 2, (h - bh) / 2, bw, bh);
  painter.fillRect(box, HintBackground());
  painter.setPen(QColor(128, 128, 128));
  painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
}

// A form section: the shown form's area (white with a faint edge), a
// cycle's message, the dimming and edit hint of a page's editable area, and
// the hot or selected highlight.
void PaintFormSection(const TFormSection &section, QPainter &painter) {
  const int w = section.Width(), h = section.Height();
  painter.save();
  if (section.ShowsDocument() || section.Cyclic()) {
    painter.fillRect(QRect(0, 0, w, h), Qt::white);
    painter.setPen(QPen(QColor(200, 200, 200), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
  }
  if (section.Cyclic()) {
    painter.setFont(ToQFont(section.Tooltip()->Font()->Data()));
    painter.setPen(QColor(192, 0, 0));
    painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter | Qt::TextWordWrap,
                     QString::fromStdString(section.Tooltip()->Caption()));
  }
  if (section.IsDimmed()) {
    DimRect(painter, QRect(0, 0, w, h), 70);
    if (section.MouseOver() || section.Tooltip()->MouseOver())
      PaintEditHint(painter, w, h);
  }
  painter.restore();
}

// Decorations a form section draws over its nested sections.
void PaintFormSectionHighlight(const TFormSection &section, QPainter &painter) {
  const int kind = section.HighlightKind();
  if (kind >= 0)
    BorderHighlighter().Draw(painter, TRect{0, 0, section.Width(), section.Height()}, kind, 0xFFC840);
}

// On a page the parts of the master form that the page may not change are
// dimmed: everything but the sections that are not locked.
void PaintPageMask(const TWebSubForm &sub, QPainter &painter) {
  QRegion clip(0, 0, sub.TBRControl::Width(), sub.TBRControl::Height());
  const auto exclude = [&clip](const TFormSection &section, QPoint origin, QRect parent, const auto &self) -> void {
    const QRect rect = QRect(origin.x() + section.Left(), origin.y() + section.Top(), section.Width(),
                             section.Height()).intersected(parent);
    if (!section.IsLocked())
      clip -= rect;
    for (const TFormSection *child : section.Sections())
      self(*child, rect.topLeft(), rect, self);
  };
  if (const TFormSection *root = sub.RootSection())
    exclude(*root, QPoint(0, 0), QRect(0, 0, sub.TBRControl::Width(), sub.TBRControl::Height()), exclude);
  painter.save();
  painter.setClipRegion(clip, Qt::IntersectClip);
  DimRect(painter, QRect(0, 0, sub.TBRControl::Width(), sub.TBRControl::Height()), 150);
  painter.restore();
}

void PaintControlFace(const TBRControl &control, QPainter &painter, const TPaintOptions &options,
                      const std::string *caption = nullptr);

// A text centred on one line in a control's font and colour (pixels).
void DrawCentred(const TBRControl &control, QPainter &painter, const QRect &rect, const std::string &text) {
  painter.save();
  painter.setFont(ToQFont(control.Font()->Data()));
  painter.setPen(FontColor(control.Font()->Data()));
  painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(text));
  painter.restore();
}

// The rectangle inside a web control's border, in pixels.
template <class T> QRect InsideBorder(const T &control) {
  TRect r{0, 0, control.TBRControl::Width(), control.TBRControl::Height()};
  if (control.BorderStyle() != THTMLBorderStyle::bsNone)
    r = DeflateByBorder(r, control.BorderStyle(), control.BorderSides(), UnitsToPixels(control.BorderWidth()));
  return QRect(r.Left, r.Top, RectWidth(r), RectHeight(r));
}

// The six weeks of a calendar from Monday on: every cell but the two where
// the templates themselves stand is the template of its month drawn with
// that cell's day number.
void PaintCalendarDays(const TWebCalendar &calendar, QPainter &painter, const TPaintOptions &options) {
  CalendarDay *thisMonth = calendar.ThisMonthTemplate();
  CalendarDay *otherMonth = calendar.OtherMonthTemplate();
  const TBRControl *names = calendar.DayNames();
  if (!thisMonth || !otherMonth || !names || calendar.CellWidth() <= 0 || calendar.CellHeight() <= 0)
    return;
  const double today = CalendarNow();
  int year = 0, month = 0, day = 0;
  rtl::DecodeDate(today, year, month, day);
  const int originX = names->Left(), originY = names->Top() + names->Height();
  double d = CalendarGridStart(today);
  for (int row = 0; row < 6; ++row)
    for (int column = 0; column < 7; ++column, d += 1) {
      int y = 0, m = 0, dayOfMonth = 0;
      rtl::DecodeDate(d, y, m, dayOfMonth);
      CalendarDay *cell = m == month && y == year ? thisMonth : otherMonth;
      if (std::floor(d) == std::floor(cell->TemplateDate()))
        continue; // the template paints itself there
      // The template's look with another day's number; the template
      // itself is not touched.
      const std::string caption = std::to_string(dayOfMonth);
      painter.save();
      painter.translate(originX + column * calendar.CellWidth(), originY + row * calendar.CellHeight());
      painter.setClipRect(QRect(0, 0, cell->TBRControl::Width(), cell->TBRControl::Height()), Qt::IntersectClip);
      PaintControlFace(*cell, painter, options, &caption);
      painter.restore();
    }
}

// The weekday initials, Monday first, one a cell.
void PaintDayNames(const CalendarDayNames &names, QPainter &painter) {
  const auto *calendar = dynamic_cast<const TWebCalendar *>(names.DesignParent());
  if (!calendar || calendar->CellWidth() <= 0)
    return;
  const QRect inside = InsideBorder(names);
  QRect cell(inside.left(), inside.top(), calendar->CellWidth(), inside.height());
  for (int i = 1; i <= 7; ++i) {
    const std::string &dayName = CalendarNames().ShortDays[size_t(i % 7)];
    DrawCentred(names, painter, cell, dayName.substr(0, 1));
    cell.translate(calendar->CellWidth(), 0);
  }
}

// The model's controls have no look of their own yet: the splitter draws
// its bar, a tooltip its caption, and every control its bounding frame
// when the designer asks for it.
// The control's own rectangle, joined with its popup's while a composite
// shows it below or right of the control (pixels, the control's top-left
// corner at 0, 0).
QRect ShapeArea(const TBRControl &control) {
  QRect area(0, 0, control.Width(), control.Height());
  auto *shape = dynamic_cast<const TCompositeShapeControl *>(&control);
  if (!shape || !shape->IsPopupShown())
    return area;
  TRect own, drop;
  shape->GetShapeRects(own, drop, true, shape->DropRectIncludesBorder());
  if (drop.Left < 0 || drop.Top < 0 || IsRectEmpty(drop))
    return area;
  // The outline's pen lies on the popup's right and bottom edges.
  return area.united(QRect(drop.Left, drop.Top, RectWidth(drop) + 1, RectHeight(drop) + 1));
}

void PaintControlFace(const TBRControl &control, QPainter &painter, const TPaintOptions &options,
                      const std::string *caption) {
  const int w = control.Width();
  const int h = control.Height();
  if (auto *splitter = dynamic_cast<const TBRSplitter *>(&control)) {
    const bool vertical = splitter->SplitContainer() &&
                          splitter->SplitContainer()->SplitDirection() == TSplitDirection::sdVertical;
    const QLine line = vertical ? QLine(w / 2, 0, w / 2, h) : QLine(0, h / 2, w, h / 2);
    if (splitter->Hover()) {
      painter.setPen(QPen(QColor(128, 128, 128), 3));
      painter.drawLine(line);
      return;
    }
    painter.setPen(QPen(Qt::white, 3));
    painter.drawLine(line);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawLine(line);
    return;
  }
  if (dynamic_cast<const TBRTooltip *>(&control)) {
    painter.fillRect(QRect(0, 0, w, h), HintBackground());
    // The caption in the control's font (its platform record, kept in step
    // with the themed values).
    painter.setFont(ToQFont(control.Font()->Data()));
    painter.setPen(FontColor(control.Font()->Data()));
    painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip,
                      QString::fromStdString(control.Caption()));
  }
  const bool effectShown = control.AllowImageEffects() && control.HasImageEffect() && w > 0 && h > 0;
  // The control's own border and fill lie under its effect, unless the
  // effect draws the background itself (any shape but a plain rectangle).
  if (!effectShown || !control.ImageEffect()->UseEffectBackground()) {
    const bool ownLook = dynamic_cast<const TAdaptedControl *>(&control) ||
                         dynamic_cast<const TWebSubDocument *>(&control) ||
                         dynamic_cast<const TFormSection *>(&control);
    if (auto *web = ownLook ? nullptr : dynamic_cast<const TWebControl *>(&control))
      PaintWebBackground(*web, painter, options);
    else if (auto *container = ownLook ? nullptr : dynamic_cast<const TBRCoordContainer *>(&control))
      PaintWebBackground(*container, painter, options);
  }
  if (effectShown) {
    // The effect renders the look in design units; the world transform
    // zooms it with the rest of the design. An open popup's outline joins
    // the control's, so the picture reaches as far as the popup.
    const QRect area = ShapeArea(control);
    themes::raster::TBitmap32 look(area.right() + 1, area.bottom() + 1);
    look.Clear(0);
    control.PaintImageEffect(look);
    const QImage image(reinterpret_cast<const uchar *>(look.Bits()), look.Width(), look.Height(), look.Width() * 4,
                       QImage::Format_ARGB32);
    painter.drawImage(QRect(0, 0, look.Width(), look.Height()), image);
  }
  if (auto *adapted = dynamic_cast<const TAdaptedControl *>(&control))
    PaintAdaptedControl(*adapted, painter);
  else if (auto *form = dynamic_cast<const TWebSubForm *>(&control)) {
    // A form of the project is drawn by the sections; otherwise the
    // placeholder names what is missing.
    if (!form->RootSection() || !form->RootSection()->ShowsDocument())
      PaintSubDocument(*form, painter);
  } else if (auto *sub = dynamic_cast<const TWebSubDocument *>(&control))
    PaintSubDocument(*sub, painter);
  else if (auto *section = dynamic_cast<const TFormSection *>(&control))
    PaintFormSection(*section, painter);
  PaintStandardControl(control, painter, caption);
  if (auto *calendar = dynamic_cast<const TWebCalendar *>(&control))
    PaintCalendarDays(*calendar, painter, options);
  else if (auto *names = dynamic_cast<const CalendarDayNames *>(&control))
    PaintDayNames(*names, painter);
  else if (auto *header = dynamic_cast<const CalendarHeader *>(&control))
    DrawCentred(*header, painter, InsideBorder(*header), header->Caption());
  else if (auto *today = dynamic_cast<const CalendarDayToday *>(&control))
    DrawCentred(*today, painter, InsideBorder(*today), today->Caption());
  else if (auto *widget = dynamic_cast<const TWidgetControl *>(&control); widget && !widget->BrokenMessage().empty())
    PaintBrokenWidget(*widget, painter);
  if (control.AsContainer() && control.MouseOver() && control.HighlightOnHover()) {
    // A split pane under the mouse: a 2-pixel frame 4 inside its edges.
    painter.setPen(QPen(QColor(255, 200, 64), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(5, 5, w - 10, h - 10));
  }
}


class TDesignPainter {
public:
  TDesignPainter(const TBRWinContainer &window, QPainter &painter, const TPaintOptions &options)
      : FWindow(window), FPainter(painter), FOptions(options), FZoom(window.ZoomFactor()) {}

  void Paint() {
    // The area asked for, in window pixels; empty when the whole window is.
    if (!FOptions.Offscreen && FPainter.hasClipping())
      FVisible = FPainter.clipBoundingRect();
    FPainter.save();
    FPainter.setWorldTransform(QTransform::fromScale(FZoom, FZoom));
    if (FOptions.Background != windowing::clNone)
      FPainter.fillRect(QRect(0, 0, FWindow.Width(), FWindow.Height()), ToQColor(FOptions.Background));
    CollectPopups(FWindow);
    for (const TBRControl *child : FWindow.Children())
      PaintControl(*child, false);
    for (const TBRControl *popup : FPopups)
      PaintControl(*popup, true, true);
    FPainter.restore();
    if (FOptions.Offscreen)
      return;
    // Decorations keep their pixel size: the transform is 1 here.
    for (const TBRControl *control : FDecorated)
      PaintHandles(*control);
  }

private:
  // Floating popups that are shown, depth first; not searched inside.
  void CollectPopups(const TControlList &list) {
    for (const TBRControl *child : list.Children()) {
      if (child->IsFloatingPopup() && child->IsShownAtDesignTime()) {
        FPopups.push_back(child);
        continue;
      }
      if (const TBRContainer *container = child->AsContainer())
        CollectPopups(*container);
    }
  }

  bool IsCollectedPopup(const TBRControl &control) const {
    for (const TBRControl *p : FPopups)
      if (p == &control)
        return true;
    return false;
  }

  // Whether the control (with room for its handles and markers) lies
  // outside the area being painted; a floating popup is always painted.
  bool OutsideVisibleArea(const TBRControl &control) const {
    if (FVisible.isNull() || control.IsFloatingPopup())
      return false;
    const TPoint origin = control.GetDesignOffset();
    const double zoom = control.UsesZoom() ? FZoom : 1.0;
    const QRectF r(origin.X * FZoom, origin.Y * FZoom, control.Width() * zoom, control.Height() * zoom);
    return !r.adjusted(-DecorationMargin, -DecorationMargin, DecorationMargin, DecorationMargin).intersects(FVisible);
  }

  void PaintControl(const TBRControl &control, bool absolute, bool popupPass = false) {
    if (!popupPass && IsCollectedPopup(control))
      return;
    if (!control.IsShownAtDesignTime() || OutsideVisibleArea(control))
      return;
    // Handles and a container's drop marker are drawn over everything.
    const TBRContainer *container = control.AsContainer();
    if ((control.HandleKind() != 0 && control.HandleStyle() != HandleStyleNone) ||
        (container && container->DropMarkerSide() != 0))
      FDecorated.push_back(&control);
    const int opacity = control.Opacity();
    if (opacity >= 100 || FOptions.Offscreen) {
      PaintDirect(control, absolute);
      return;
    }
    const int alpha = int(std::nearbyint(opacity / 100.0 * 255));
    if (alpha == 0)
      return; // an invisible control leaves the canvas as it was
    // The control goes into a 32-bit layer of its zoomed size that is laid
    // over the canvas with the control's alpha.
    const TPoint origin = absolute ? control.GetDesignOffset() : TPoint{control.Left(), control.Top()};
    const double zoom = control.UsesZoom() ? FZoom : 1.0;
    const int width = std::max(1, int(std::ceil(control.Width() * zoom)));
    const int height = std::max(1, int(std::ceil(control.Height() * zoom)));
    QImage layer(width, height, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
      QPainter layerPainter(&layer);
      layerPainter.setWorldTransform(QTransform::fromScale(zoom, zoom));
      TDesignPainter inner(FWindow, layerPainter, FOptions);
      inner.FPopups = FPopups;
      inner.PaintAt(control, 0, 0);
      FDecorated.insert(FDecorated.end(), inner.FDecorated.begin(), inner.FDecorated.end());
    }
    FPainter.save();
    const QTransform current = FPainter.worldTransform();
    const QPointF at = current.map(QPointF(origin.X, origin.Y));
    FPainter.setWorldTransform(QTransform::fromTranslate(std::round(at.x()), std::round(at.y())));
    FPainter.setOpacity(alpha / 255.0);
    FPainter.drawImage(0, 0, layer);
    FPainter.restore();
  }

  void PaintDirect(const TBRControl &control, bool absolute) {
    const TPoint origin = absolute ? control.GetDesignOffset() : TPoint{control.Left(), control.Top()};
    PaintAt(control, origin.X, origin.Y);
  }

  // Paints the control with its top-left corner at (x, y) of the current
  // coordinates, then its children inside it.
  void PaintAt(const TBRControl &control, int x, int y) {
    FPainter.save();
    FPainter.translate(x, y);
    if (!control.UsesZoom())
      FPainter.scale(1 / FZoom, 1 / FZoom);
    if (!control.IsShadowCopy())
      FPainter.setClipRect(ShapeArea(control), Qt::IntersectClip);
    PaintFace(control);
    if (const TBRContainer *container = control.AsContainer();
        container && !control.IsShadowCopy() && !control.IsFloatingPopup()) {
      for (const TBRControl *child : container->Children())
        if (!child->IsFloatingPopup())
          PaintControl(*child, false);
      for (const TBRControl *child : container->Children())
        if (child->IsFloatingPopup() && !IsCollectedPopup(*child))
          PaintControl(*child, false);
    }
    PaintOverChildren(control);
    FPainter.restore();
  }

  void PaintFace(const TBRControl &control) { PaintControlFace(control, FPainter, FOptions); }

  // What a container draws over its children: a section's highlight, a
  // page's mask and the frame of a sub-form under the mouse.
  void PaintOverChildren(const TBRControl &control) {
    if (auto *section = dynamic_cast<const TFormSection *>(&control)) {
      if (!FOptions.Offscreen)
        PaintFormSectionHighlight(*section, FPainter);
      return;
    }
    auto *sub = dynamic_cast<const TWebSubForm *>(&control);
    if (!sub || !sub->RootSection() || !sub->RootSection()->ShowsDocument())
      return;
    if (sub->RootSection()->IsOnPage())
      PaintPageMask(*sub, FPainter);
    if (sub->MouseOver() && !FOptions.Offscreen) {
      FPainter.save();
      FPainter.setPen(QPen(QColor(255, 200, 64), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      FPainter.setBrush(Qt::NoBrush);
      FPainter.drawRect(QRectF(5, 5, sub->TBRControl::Width() - 10, sub->TBRControl::Height() - 10));
      FPainter.restore();
    }
  }

  void PaintHandles(const TBRControl &control) {
    for (uint8_t position = 1; position <= HandleSmartTag; ++position) {
      if (!(control.HandlePositions() & PositionBit(position)))
        continue;
      const TRect r = control.GetHandleRectAt(false, position);
      if (!IsRectEmpty(r))
        DrawHandle(FPainter, r.Left, r.Top, control.HotHandle(), control.HandleStyle(), position);
    }
    if (const TBRContainer *container = control.AsContainer(); container && container->DropMarkerSide() != 0) {
      const TPoint origin = container->GetDesignOffset();
      const TPoint m = container->DropMarker();
      DrawDropMarker(FPainter, ZoomToPixels(origin.X + m.X, FZoom), ZoomToPixels(origin.Y + m.Y, FZoom),
                     container->DropMarkerSide());
    }
  }

  // Handles, the smart tag and drop markers reach this far outside a
  // control's bounds (pixels).
  static constexpr double DecorationMargin = 20;
  const TBRWinContainer &FWindow;
  QPainter &FPainter;
  const TPaintOptions &FOptions;
  double FZoom;
  QRectF FVisible;
  std::vector<const TBRControl *> FPopups;
  std::vector<const TBRControl *> FDecorated;
};

// The pictures of the handles, by number: 0 a corner and 1 a side of the
// default look, 3 a handle of the designer's other looks, 4 the first
// handle of look 1.
void DrawHandleImage(QPainter &painter, int x, int y, int image) {
  const QRect r(x, y, HandleSize, HandleSize);
  const QColor navy(0, 0, 128);
  switch (image) {
  case 0:
  case 1:
    painter.fillRect(r, Qt::black);
    painter.fillRect(r.adjusted(1, 1, -1, -1), image == 0 ? QColor(255, 255, 255) : QColor(224, 224, 224));
    break;
  case 4:
    painter.fillRect(r, navy);
    painter.fillRect(r.adjusted(1, 1, -1, -1), Qt::white);
    break;
  default:
    painter.fillRect(r, Qt::black);
    painter.fillRect(r.adjusted(1, 1, -1, -1), navy);
    break;
  }
}

// The smart tag: 0 at rest, 1 hot, 2 with its menu open; a small arrow
// pointing down.
void DrawSmartTagImage(QPainter &painter, int x, int y, int image) {
  const QRect r(x, y, SmartTagSize, SmartTagSize);
  const QColor fill[3] = {QColor(240, 240, 240), QColor(255, 240, 180), QColor(255, 200, 0)};
  painter.fillRect(r, image == 0 ? QColor(128, 128, 128) : QColor(0, 0, 128));
  painter.fillRect(r.adjusted(1, 1, -1, -1), fill[image]);
  for (int row = 0; row < 3; ++row)
    painter.fillRect(QRect(x + 3 + row, y + 4 + row, 5 - 2 * row - 1, 1), Qt::black);
}

// The move handle: a framed square with a cross of arrows.
void DrawMoveHandleImage(QPainter &painter, int x, int y) {
  constexpr int size = 15;
  const QRect r(x, y, size, size);
  painter.fillRect(r, Qt::black);
  painter.fillRect(r.adjusted(1, 1, -1, -1), Qt::white);
  const int c = size / 2;
  painter.fillRect(QRect(x + 3, y + c, size - 6, 1), Qt::black);
  painter.fillRect(QRect(x + c, y + 3, 1, size - 6), Qt::black);
  for (int i = 1; i <= 2; ++i) {
    painter.fillRect(QRect(x + 3 + i, y + c - i, 1, 2 * i + 1), Qt::black);      // left head
    painter.fillRect(QRect(x + size - 4 - i, y + c - i, 1, 2 * i + 1), Qt::black); // right head
    painter.fillRect(QRect(x + c - i, y + 3 + i, 2 * i + 1, 1), Qt::black);      // top head
    painter.fillRect(QRect(x + c - i, y + size - 4 - i, 2 * i + 1, 1), Qt::black); // bottom head
  }
}

} // namespace

void DrawHandle(QPainter &painter, int x, int y, uint8_t hotHandle, uint8_t handleStyle, uint8_t position) {
  if (position == HandleMove) {
    DrawMoveHandleImage(painter, x, y);
    return;
  }
  if (position == HandleSmartTag) {
    DrawSmartTagImage(painter, x, y, IsSmartTagMenuOpen() ? 2 : hotHandle == HandleSmartTag ? 1 : 0);
    return;
  }
  const bool side = position == 2 || position == 4 || position == 5 || position == 7;
  int image = side ? 1 : 0;
  if (handleStyle == 1)
    image = position == 1 ? 4 : 3;
  else if (handleStyle == 2)
    image = 3;
  DrawHandleImage(painter, x, y, image);
}

void DrawDropMarker(QPainter &painter, int x, int y, uint8_t side) {
  if (side != 2 && side != 4 && side != 5 && side != 7)
    return;
  // A bar along the side the control would join and an arrow toward it.
  const QColor blue(0, 90, 255);
  constexpr int size = 16;
  for (int i = 0; i < 6; ++i) {
    const int len = 2 * (5 - i) + 1; // 11, 9, ... 1 pixels, the tip last
    const int from = (size - len) / 2;
    switch (side) {
    case 2: // top: the tip points up
      painter.fillRect(QRect(x + from, y + size - 3 - i, len, 1), blue);
      break;
    case 7:
      painter.fillRect(QRect(x + from, y + 2 + i, len, 1), blue);
      break;
    case 4:
      painter.fillRect(QRect(x + size - 3 - i, y + from, 1, len), blue);
      break;
    case 5:
      painter.fillRect(QRect(x + 2 + i, y + from, 1, len), blue);
      break;
    }
  }
  if (side == 2 || side == 7)
    painter.fillRect(QRect(x, side == 2 ? y : y + size - 2, size, 2), blue);
  else
    painter.fillRect(QRect(side == 4 ? x : x + size - 2, y, 2, size), blue);
}

void PaintDesign(const TBRWinContainer &window, windowing::TCanvas &canvas, const TPaintOptions &options) {
  TDesignPainter(window, canvas.Painter(), options).Paint();
}

void RenderControlTree(const TBRControl &control, windowing::TCanvas &canvas, int dx, int dy, bool clip,
                       const TPaintOptions &options) {
  if (!control.IsShownAtDesignTime())
    return;
  QPainter &painter = canvas.Painter();
  painter.save();
  painter.translate(dx, dy);
  if (clip)
    painter.setClipRect(QRect(0, 0, control.Width(), control.Height()), Qt::IntersectClip);
  PaintControlFace(control, painter, options);
  if (const TBRContainer *container = control.AsContainer())
    for (const TBRControl *child : container->Children())
      RenderControlTree(*child, canvas, child->Left(), child->Top(), true, options);
  painter.restore();
}

void RenderToBitmap(const TBRControl &container, windowing::TBitmap &bitmap, int dx, int dy, bool clip,
                    bool transparent, const TPaintOptions &options) {
  if (bitmap.Empty())
    bitmap = windowing::TBitmap(std::max(1, container.Width()), std::max(1, container.Height()),
                                transparent ? windowing::TPixelFormat::pf32bit : windowing::TPixelFormat::pf24bit);
  bitmap.SetPixelFormat(transparent ? windowing::TPixelFormat::pf32bit : windowing::TPixelFormat::pf24bit);
  QImage &image = bitmap.Image();
  // The value 1 marks pixels nothing paints: transparent in the end.
  constexpr QRgb Marker = 1;
  if (transparent)
    image.fill(Marker);
  {
    windowing::TCanvas canvas(bitmap);
    RenderControlTree(container, canvas, dx, dy, clip, options);
  }
  if (!transparent)
    return;
  for (int y = 0; y < image.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (line[x] == Marker)
        line[x] = 0;
      else if (qAlpha(line[x]) == 0)
        line[x] |= 0xFF000000u;
    }
  }
}

void SaveContainerImage(const TBRControl &container, const std::string &fileName) {
  windowing::TBitmap bitmap;
  TPaintOptions options;
  options.ShowBoundingRect = false;
  options.Offscreen = true;
  RenderToBitmap(container, bitmap, 0, 0, true, true, options);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!bitmap.Image().save(&buffer, "PNG"))
    throw rtl::EFCreateError(rtl::Format(rtl::msg::FCreateError, fileName.c_str(), "PNG"));
  rtl::WriteFileBytes(fileName, std::string_view(png.constData(), size_t(png.size())));
}

windowing::TBitmap RenderDesign(const TBRWinContainer &window, const TPaintOptions &options) {
  const int width = std::max(1, ZoomToPixels(window.Width(), window.ZoomFactor()));
  const int height = std::max(1, ZoomToPixels(window.Height(), window.ZoomFactor()));
  windowing::TBitmap bitmap(width, height, windowing::TPixelFormat::pf32bit);
  bitmap.Image().fill(Qt::white);
  {
    windowing::TCanvas canvas(bitmap);
    PaintDesign(window, canvas, options);
  }
  return bitmap;
}

} // namespace bravel::controls::gui
