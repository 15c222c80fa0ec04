// The colour pickers: a square field showing two colour components as a
// plane for a fixed third, and a vertical strip showing that third.
#pragma once

#include <cstdint>
#include <functional>

#include <QImage>
#include <QWidget>

#include "themes/ColorModels.h"

namespace bravel::themes::gui {

// The square field (260 by 260 by default). Made and owned by its dialog;
// main thread only.
class TAdobeColorBox : public QWidget {
public:
  explicit TAdobeColorBox(QWidget *parent, QSize size = QSize(260, 260));

  // A triple equal to the current one does nothing.
  void SetHsb(const THsb &hsb);
  // Modes 0 to 5 (TColorDrawMode).
  void SetMode(int mode);
  void SetWebSafe(bool webSafe);
  // The current colour, snapped when web-safe.
  int32_t GetColor() const;
  const THsb &Hsb() const { return FHsb; }
  int32_t Color() const { return FColor; }
  int Mode() const { return FMode; }
  bool WebSafe() const { return FWebSafe; }
  QPoint MarkerPoint() const { return FMarker; }

  // After every change made with the mouse.
  std::function<void(TAdobeColorBox &)> OnChange;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

  // The marker from the current colour and triple.
  virtual void PlaceMarker();
  // A mouse point becomes the marker; true when it moved.
  virtual bool MoveMarker(QPoint point);
  virtual void ColorFromMarker();
  virtual void DrawPicture();

  // The component the mode shows across, down and fixed (0..1).
  double Component(int32_t color, const THsb &hsb, int which) const;
  int32_t Snapped(int32_t color) const { return FWebSafe ? TAdobeColors::WebSafeColor(color) : color; }

  THsb FHsb{1, 1, 1};
  int32_t FColor = 0xFF;
  int FMode = 0;
  bool FWebSafe = false;
  QPoint FMarker;
  bool FDragging = false;
  QImage FPicture;
};

// The vertical strip (40 by 264 by default): only the marker's y is used.
class TAdobeVerticalMarker : public TAdobeColorBox {
public:
  explicit TAdobeVerticalMarker(QWidget *parent, QSize size = QSize(40, 264));

protected:
  void paintEvent(QPaintEvent *event) override;
  void PlaceMarker() override;
  bool MoveMarker(QPoint point) override;
  void ColorFromMarker() override;
  void DrawPicture() override;
};

} // namespace bravel::themes::gui
