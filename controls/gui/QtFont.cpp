// The Qt font of a control's font.
#include "controls/gui/QtFont.h"

#include "controls/Control.h"

#include <QFontMetrics>

namespace bravel::controls::gui {

namespace {

class TQtTextMeasure : public TTextMeasure {
public:
  TPoint Measure(const TBRFont &font, const std::string &text) override {
    const QFontMetrics metrics(ToQFont(font.Data()));
    const QString line = QString::fromStdString(text);
    return TPoint{metrics.horizontalAdvance(line), metrics.height()};
  }
};

} // namespace

TTextMeasure &QtTextMeasure() {
  static TQtTextMeasure measure;
  return measure;
}

QFont ToQFont(const TFontData &data) {
  QFont font(QString::fromStdString(data.Name));
  // A negative height is the character height without the internal leading,
  // which is what Qt's pixel size means; a positive one includes it.
  font.setPixelSize(std::max(1, data.Height < 0 ? -data.Height : data.Height));
  font.setBold(data.Style & 0x01);
  font.setItalic(data.Style & 0x02);
  font.setUnderline(data.Style & 0x04);
  font.setStrikeOut(data.Style & 0x08);
  return font;
}

QColor FontColor(const TFontData &data) {
  return QColor(data.Color & 0xFF, (data.Color >> 8) & 0xFF, (data.Color >> 16) & 0xFF);
}

TQtFontLink::TQtFontLink(TBRFont &font) : FFont(font) {
  FFont.OnChange = [this] { Update(); };
  Update();
}

TQtFontLink::~TQtFontLink() { FFont.OnChange = nullptr; }

void TQtFontLink::Update() {
  FQtFont = ToQFont(FFont.Data());
  FColor = FontColor(FFont.Data());
}

} // namespace bravel::controls::gui
