// The design surface: a frameless widget that hosts a design's window
// container at the view's zoom, keeping the geometry in design units.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

class QMimeData;

namespace bravel::controls {
class TBRWinContainer;
namespace gui {
class TWinContainerWidget;
}
} // namespace bravel::controls

namespace bravel::designers {
class TWebDocument;
class TWebPage;
} // namespace bravel::designers

namespace bravel::designers::gui {

class TAbstractLayer;

class TDesignedFormDesignerFrame;

// Zoom factors of the surface lie in [MinZoom, MaxZoom].
inline constexpr double MinZoom = 0.25;
inline constexpr double MaxZoom = 8.0;
double ClampZoom(double zoom);

// µm per pixel at zoom 1 is 25400 / 96.
int32_t PixelsToMicrons(int pixels);
int MicronsToPixels(int32_t microns);

// Owned by the designer frame's view, which places it; the design (the
// window container) is the surface's. Main thread only.
class TDesignedFormDocument : public QWidget {
public:
  // kind: the item kind, which gives a new design its size.
  explicit TDesignedFormDocument(int kind = -1, QWidget *parent = nullptr);
  ~TDesignedFormDocument() override;

  // In pixels: pages 800 by 600, forms 850 by 400, reports 600 by 400,
  // others 700 by 400.
  int DefaultClientWidth() const;
  int DefaultClientHeight() const;

  controls::TBRWinContainer &Root() const { return *FRoot; }
  // The document of the design: a TWebForm for a form, a TWebDocument for
  // a report, nullptr for other kinds. Made with the surface; made anew
  // (its settings back to their defaults) before a design is read.
  TWebDocument *Document() const { return FDocument.get(); }
  void ResetDocument();
  // A page's surface shows the page itself (its title, description, URLs
  // and search options, kept in the page item); nullptr for other kinds.
  TWebPage *Page() const { return FPage.get(); }
  void SetPage(std::unique_ptr<TWebPage> page);
  // Takes a new design (a loaded one) and shows it at the current zoom.
  void SetRoot(std::unique_ptr<controls::TBRWinContainer> root);
  controls::gui::TWinContainerWidget *View() const { return FView; }

  // µm.
  int32_t ContentWidth() const { return FContentWidth; }
  int32_t ContentHeight() const { return FContentHeight; }
  void SetContentSize(int32_t width, int32_t height);

  double ZoomFactor() const { return FZoom; }
  // Clamped; keeps the centre of the frame's view where it is.
  void SetZoomFactor(double zoom);
  // Zooms so that the point (the frame view's coordinates) stays put.
  void ZoomAt(QPoint framePoint, double zoom);
  void ZoomStep(bool zoomIn, QPoint framePoint);
  // Makes the whole content visible, never zooming above 1.
  void FitToWindow();
  // Zooms so that a rectangle of the surface's pixels fills the frame's
  // view, its corner at the view's corner.
  void ZoomToRect(const QRect &rect);
  // Places the surface at (left, top) in the frame view at the zoom.
  void ApplyZoom(int left, int top, double zoom);

  TDesignedFormDesignerFrame *DesignerFrame = nullptr;
  // Builds the layers a page, form or report shows behind its design again
  // (the application's background, the forms a form is shown in; a new
  // design does so itself) and repaints.
  void RefreshBackground();
  // The layers behind the design hold the picture of form name (one of
  // the forms this one is shown in, at any depth).
  bool ShowsForm(const std::string &name) const;

  // The image files and web addresses of a drag, when its first one names
  // an image (".png", ".gif", ".jpg", ".jpeg", ".bmp", any case); empty
  // otherwise.
  static std::vector<std::string> DroppedImages(const QMimeData &data);

protected:
  // A page or form shows the layers behind its design; a document with
  // bands paints each band's background (TBandBackgroundPainter).
  void paintEvent(QPaintEvent *event) override;
  // Image files and image addresses dropped here go to the frame.
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  void UpdateView();
  std::unique_ptr<controls::TBRWinContainer> FRoot;
  std::unique_ptr<TWebDocument> FDocument;
  std::unique_ptr<TWebPage> FPage;
  controls::gui::TWinContainerWidget *FView = nullptr;
  std::vector<std::unique_ptr<TAbstractLayer>> FLayers;
  int32_t FContentWidth = 0;
  int32_t FContentHeight = 0;
  double FZoom = 1.0;
  int FKind;
};

} // namespace bravel::designers::gui
