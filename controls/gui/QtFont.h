// The Qt font of a control's font: built from the platform record the
// model keeps and rebuilt each time that record changes.
#pragma once

#include "controls/ControlFont.h"

#include <QColor>
#include <QFont>

namespace bravel::controls {
class TTextMeasure;
} // namespace bravel::controls

namespace bravel::controls::gui {

// The record as a Qt font: the pixel height, face name and styles.
QFont ToQFont(const TFontData &data);
// The record's colour (red in the low byte).
QColor FontColor(const TFontData &data);

// The Qt measure of one-line texts for the model (tooltips size themselves
// by it). The design window registers it when no measure is; so may a
// tool.
TTextMeasure &QtTextMeasure();

// Keeps a QFont in step with one TBRFont through its change notification.
// Main thread only; unbinds itself when destroyed.
class TQtFontLink {
public:
  explicit TQtFontLink(TBRFont &font);
  ~TQtFontLink();
  TQtFontLink(const TQtFontLink &) = delete;
  TQtFontLink &operator=(const TQtFontLink &) = delete;
  const QFont &Font() const { return FQtFont; }
  const QColor &Color() const { return FColor; }

private:
  void Update();
  TBRFont &FFont;
  QFont FQtFont;
  QColor FColor;
};

} // namespace bravel::controls::gui
