// The colour field and the colour strip.
#include "themes/gui/ColorPickers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace bravel::themes::gui {

namespace {

// Rounds with std::nearbyint, which in the default rounding mode sends ties to the even neighbour:
// 2.5 gives 2, 3.5 gives 4.
int RoundEven(double x) { return static_cast<int>(std::nearbyint(x)); }

// Which component a mode shows across (0), down (1) and keeps fixed (2):
// 0 hue, 1 saturation, 2 brightness, 3 red, 4 green, 5 blue.
constexpr int Layout[6][3] = {{1, 2, 0}, {0, 2, 1}, {0, 1, 2}, {5, 4, 3}, {5, 3, 4}, {3, 4, 5}};

// Components 0 to 2 come from the triple and 3 to 5 from the colour's bytes divided by 255, so
// every result is on the same 0..1 scale and the markers can be placed without knowing the mode.
double ComponentOf(int32_t color, const THsb &hsb, int component) {
  switch (component) {
  case 0:
    return hsb.Hue;
  case 1:
    return hsb.Saturation;
  case 2:
    return hsb.Brightness;
  case 3:
    return RedOf(color) / 255.0;
  case 4:
    return GreenOf(color) / 255.0;
  default:
    return BlueOf(color) / 255.0;
  }
}

// Only for components 0 to 2: anything other than 0 or 1 lands in the brightness.
void SetHsbComponent(THsb &hsb, int component, double value) {
  if (component == 0)
    hsb.Hue = value;
  else if (component == 1)
    hsb.Saturation = value;
  else
    hsb.Brightness = value;
}

// Takes components 3 to 5, since component - 3 indexes the three bytes. The value is clamped, so a
// rounded result of 256 becomes 255 and cannot spill into a neighbouring byte.
int32_t SetByte(int32_t color, int component, int value) {
  int rgb[3] = {RedOf(color), GreenOf(color), BlueOf(color)};
  rgb[component - 3] = std::clamp(value, 0, 255);
  return MakeRGB(rgb[0], rgb[1], rgb[2]);
}


void SunkenEdge(QPainter &painter, const QRect &rect) {
  painter.setPen(QColor(160, 160, 160));
  painter.drawLine(rect.topLeft(), rect.topRight());
  painter.drawLine(rect.topLeft(), rect.bottomLeft());
  painter.setPen(Qt::white);
  painter.drawLine(rect.bottomLeft(), rect.bottomRight());
  painter.drawLine(rect.topRight(), rect.bottomRight());
}

} // namespace

// The picture stays null here and the first paint draws it.
TAdobeColorBox::TAdobeColorBox(QWidget *parent, QSize size) : QWidget(parent) {
  resize(size);
  FColor = TAdobeColors::HsbToColor(FHsb);
}

double TAdobeColorBox::Component(int32_t color, const THsb &hsb, int which) const {
  return ComponentOf(color, hsb, Layout[FMode][which]);
}

// FColor is stored unsnapped; GetColor snaps on the way out. The exact colour is therefore still
// there when web-safe is switched off, until a mouse change stores a snapped one.
void TAdobeColorBox::SetHsb(const THsb &hsb) {
  if (hsb == FHsb)
    return;
  FHsb = hsb;
  FColor = TAdobeColors::HsbToColor(hsb);
  PlaceMarker();
  DrawPicture();
  update();
}

void TAdobeColorBox::SetMode(int mode) {
  FMode = std::clamp(mode, 0, 5);
  PlaceMarker();
  DrawPicture();
  update();
}

void TAdobeColorBox::SetWebSafe(bool webSafe) {
  FWebSafe = webSafe;
  PlaceMarker();
  DrawPicture();
  update();
}

int32_t TAdobeColorBox::GetColor() const { return Snapped(FColor); }

void TAdobeColorBox::PlaceMarker() {
  const int w = width() - 4, h = height() - 4;
  FMarker = QPoint(RoundEven(w * Component(FColor, FHsb, 0)), RoundEven(h * (1 - Component(FColor, FHsb, 1))));
}

// Takes the 2-pixel border off and clamps, so a drag that leaves the widget sticks to the nearest
// edge. False for an unchanged point keeps the mouse handlers from reporting a change that did not
// happen.
bool TAdobeColorBox::MoveMarker(QPoint point) {
  const QPoint marker(std::clamp(point.x() - 2, 0, width() - 4), std::clamp(point.y() - 2, 0, height() - 4));
  if (marker == FMarker)
    return false;
  FMarker = marker;
  return true;
}

// Inverse of PlaceMarker. In modes 0 to 2 the triple leads and is not read back from the colour,
// so the hue survives when the marker passes through grey or black. In modes 3 to 5 the bytes lead
// and the triple follows from them.
void TAdobeColorBox::ColorFromMarker() {
  const double w = width() - 4, h = height() - 4;
  const int across = Layout[FMode][0], down = Layout[FMode][1];
  if (FMode <= 2) {
    SetHsbComponent(FHsb, across, FMarker.x() / w);
    SetHsbComponent(FHsb, down, 1 - FMarker.y() / h);
    FColor = Snapped(TAdobeColors::HsbToColor(FHsb));
    return;
  }
  // With 256 pixels, x = 128 gives 127.5, which rounds to 128.
  int32_t color = SetByte(FColor, across, RoundEven(FMarker.x() * 255 / w));
  color = SetByte(color, down, RoundEven((1 - FMarker.y() / h) * 255));
  FColor = Snapped(color);
  FHsb = TAdobeColors::ColorToHsb(FColor);
}

// Each pixel starts from the current colour and replaces just the across and down components, so
// the third stays fixed over the whole plane. It must run again whenever that third component, the
// mode or the web-safe switch changes.
void TAdobeColorBox::DrawPicture() {
  const int w = std::max(1, width() - 4), h = std::max(1, height() - 4);
  FPicture = QImage(w, h, QImage::Format_RGB32);
  const int across = Layout[FMode][0], down = Layout[FMode][1];
  for (int r = 0; r < h; ++r) {
    auto *line = reinterpret_cast<QRgb *>(FPicture.scanLine(r));
    for (int c = 0; c < w; ++c) {
      int32_t color;
      if (FMode <= 2) {
        THsb hsb = FHsb;
        // Dividing by w - 1 lets the last column reach exactly 1; a picture one pixel wide uses 0
        // instead of dividing by zero.
        SetHsbComponent(hsb, across, w > 1 ? double(c) / (w - 1) : 0);
        SetHsbComponent(hsb, down, h > 1 ? 1 - double(r) / (h - 1) : 1);
        color = Snapped(TAdobeColors::HsbToColor(hsb));
      } else {
        color = SetByte(FColor, across, RoundEven(w > 1 ? c * 255.0 / (w - 1) : 0));
        color = Snapped(SetByte(color, down, RoundEven(255 - r * 255.0 / h)));
      }
      line[c] = qRgb(RedOf(color), GreenOf(color), BlueOf(color));
    }
  }
}

void TAdobeColorBox::paintEvent(QPaintEvent *) {
  if (FPicture.isNull() || FPicture.width() != width() - 4)
    DrawPicture();
  QPainter painter(this);
  SunkenEdge(painter, rect().adjusted(0, 0, -1, -1));
  painter.drawImage(2, 2, FPicture);
  // The marker's pen shows against the colour under it.
  const THsb at = TAdobeColors::ColorToHsb(FColor);
  // The triple holds the hue as 0..1; the limits below are in degrees.
  const double hue = at.Hue * 360;
  QColor pen = Qt::white;
  // Black is used on bright colours that are also yellowish to cyan or pale. Full yellow (hue 60)
  // gets a black ring, full blue (hue 240, saturation 1) a white one.
  if (at.Brightness >= 200 / 255.0 && ((hue > 26 && hue < 200) || at.Saturation <= 70 / 255.0))
    pen = Qt::black;
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.drawEllipse(QPointF(FMarker.x() + 2, FMarker.y() + 2), 5, 5);
}

// MoveMarker must come before ColorFromMarker, which reads the new FMarker. Both are virtual, so
// these handlers serve the strip as well. The picture is not redrawn, because a drag only moves
// within the range of colours it already shows.
void TAdobeColorBox::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton)
    return;
  FDragging = true;
  if (MoveMarker(event->position().toPoint())) {
    ColorFromMarker();
    update();
    if (OnChange)
      OnChange(*this);
  }
}

void TAdobeColorBox::mouseMoveEvent(QMouseEvent *event) {
  if (!FDragging)
    return;
  if (MoveMarker(event->position().toPoint())) {
    ColorFromMarker();
    update();
    if (OnChange)
      OnChange(*this);
  }
}

// The release point is taken as a last move before the drag ends, so the final colour matches
// where the button came up.
void TAdobeColorBox::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton)
    return;
  if (MoveMarker(event->position().toPoint())) {
    ColorFromMarker();
    update();
    if (OnChange)
      OnChange(*this);
  }
  FDragging = false;
}

// ---- the strip ----

TAdobeVerticalMarker::TAdobeVerticalMarker(QWidget *parent, QSize size) : TAdobeColorBox(parent, size) {}

// The strip shows component FMode itself, not an entry of Layout, with 1 at the top. At the
// default height n is 256, so 0.25 puts the marker at 192.
void TAdobeVerticalMarker::PlaceMarker() {
  const int n = height() - 8;
  FMarker = QPoint(0, n - RoundEven(n * ComponentOf(FColor, FHsb, FMode)));
}

// The arrow tips sit 4 pixels below the marker's y, hence the offset. At the default height the
// range is 0 to 255, one position for each byte value.
bool TAdobeVerticalMarker::MoveMarker(QPoint point) {
  const int y = std::clamp(point.y() - 4, 0, height() - 9);
  if (y == FMarker.y())
    return false;
  FMarker = QPoint(0, y);
  return true;
}

// At the default height y = 0 gives 1 and y = 255 gives 0; y = 51 gives 0.8, which is byte 204. As
// in the field, the triple leads in modes 0 to 2 and the bytes lead in the others.
void TAdobeVerticalMarker::ColorFromMarker() {
  const double value = 1 - FMarker.y() / double(std::max(1, height() - 9));
  if (FMode <= 2) {
    SetHsbComponent(FHsb, FMode, value);
    FColor = Snapped(TAdobeColors::HsbToColor(FHsb));
    return;
  }
  FColor = Snapped(SetByte(FColor, FMode, RoundEven(value * 255)));
  FHsb = TAdobeColors::ColorToHsb(FColor);
}

void TAdobeVerticalMarker::DrawPicture() {
  // At least two rows, because the loop divides by n - 1.
  const int n = std::max(2, height() - 8), w = std::max(1, width() - 22);
  FPicture = QImage(w, n, QImage::Format_RGB32);
  for (int i = 0; i < n; ++i) {
    int32_t color;
    if (FMode <= 2) {
      // The hue strip uses full saturation and brightness, so it shows the whole spectrum even
      // while the current colour is grey or black. The other modes vary the current colour.
      THsb hsb = FMode == 0 ? THsb{0, 1, 1} : FHsb;
      SetHsbComponent(hsb, FMode, 1 - double(i) / (n - 1));
      color = Snapped(TAdobeColors::HsbToColor(hsb));
    } else {
      color = Snapped(SetByte(FColor, FMode, 255 - RoundEven(i * 255.0 / (n - 1))));
    }
    const QRgb rgb = qRgb(RedOf(color), GreenOf(color), BlueOf(color));
    auto *line = reinterpret_cast<QRgb *>(FPicture.scanLine(i));
    std::fill(line, line + w, rgb);
  }
}

void TAdobeVerticalMarker::paintEvent(QPaintEvent *) {
  if (FPicture.isNull() || FPicture.height() != height() - 8)
    DrawPicture();
  QPainter painter(this);
  painter.fillRect(QRect(0, 0, 8, height()), palette().button());
  painter.fillRect(QRect(width() - 8, 0, 8, height()), palette().button());
  SunkenEdge(painter, QRect(QPoint(9, 2), QPoint(width() - 9, height() - 2)));
  painter.drawImage(11, 4, FPicture);
  const int y = FMarker.y();
  painter.setPen(QColor(116, 114, 106));
  painter.setBrush(Qt::white);
  // The left arrow spans y to y + 8 with its tip at y + 4. The picture starts at row 4, so the tip
  // points at picture row y. The right arrow is the same outline mirrored across the widget.
  QPolygon left({QPoint(1, y), QPoint(3, y), QPoint(7, y + 4), QPoint(3, y + 8), QPoint(1, y + 8), QPoint(0, y + 7),
                 QPoint(0, y + 1)});
  painter.drawPolygon(left);
  QPolygon right;
  for (const QPoint &p : left)
    right << QPoint(width() - 1 - p.x(), p.y());
  painter.drawPolygon(right);
}

} // namespace bravel::themes::gui
