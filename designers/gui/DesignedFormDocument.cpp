// The design surface.
#include "designers/gui/DesignedFormDocument.h"

#include <algorithm>
#include <cmath>

#include <filesystem>

#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include "controls/Band.h"
#include "controls/Container.h"
#include "controls/gui/WinContainerWidget.h"
#include "designers/Background.h"
#include "foundation/Folders.h"
#include "platform/rtl/SysUtils.h"
#include "designers/ImageDrop.h"
#include "designers/WebDocument.h"
#include "designers/WebForm.h"
#include "designers/WebPage.h"
#include "designers/WebReport.h"
#include "designers/gui/BackgroundPainter.h"
#include "designers/gui/DesignerFrame.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/Vapp.h"

namespace bravel::designers::gui {

// Hosts a design's container widget on a surface that is sized to content times zoom and moved
// about inside its parent frame. Content size is held in microns, and widget pixels are derived
// from it, so repeated zooming adds up no rounding errors in the size. Zoom changes end in
// ApplyZoom, which stores the factor and position before UpdateView resizes everything. SetRoot
// swaps in another design and brings view, document, size and background into line with it.
// RefreshBackground builds the layers that paintEvent later draws beneath the design.
double ClampZoom(double zoom) { return std::clamp(zoom, MinZoom, MaxZoom); }

// Whole pixels survive the round trip: 800 pixels give 211667 microns, which MicronsToPixels turns
// back into 800.
int32_t PixelsToMicrons(int pixels) { return int32_t(std::lround(pixels * 25400.0 / 96.0)); }

// Coarser than its input: 100 microns are 0.38 of a pixel and round to 0.
int MicronsToPixels(int32_t microns) { return int(std::lround(microns * 96.0 / 25400.0)); }

TDesignedFormDocument::TDesignedFormDocument(int kind, QWidget *parent) : QWidget(parent), FKind(kind) {
  setObjectName("Document");
  setWindowFlag(Qt::FramelessWindowHint);
  // Qt no longer erases the background, so paintEvent has to fill the whole rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAcceptDrops(true);
  auto root = std::make_unique<controls::TBRWinContainer>();
  root->SetName("Document");
  root->SetBounds(DefaultClientWidth(), DefaultClientHeight());
  SetRoot(std::move(root));
  // Comes after SetRoot because the new document is handed FRoot.
  ResetDocument();
}

TDesignedFormDocument::~TDesignedFormDocument() {
  // The view works on *FRoot, and members are destroyed before QWidget deletes its children, so
  // the view has to go first.
  delete FView;
  FView = nullptr;
}

void TDesignedFormDocument::SetPage(std::unique_ptr<TWebPage> page) { FPage = std::move(page); }

void TDesignedFormDocument::ResetDocument() {
  // The frame is carried over from the old document; it would otherwise be lost with it.
  TWebDocumentFrame *frame = FDocument ? FDocument->Frame() : nullptr;
  if (FKind == project::ikForm)
    FDocument = std::make_unique<TWebForm>();
  else if (FKind == project::ikReport)
    FDocument = std::make_unique<TWebReport>();
  else
    FDocument.reset();
  if (FDocument) {
    FDocument->SetFrame(frame);
    FDocument->SetRoot(FRoot.get());
  }
}

int TDesignedFormDocument::DefaultClientWidth() const {
  switch (FKind) {
  case project::ikPage:
    return 800;
  case project::ikForm:
    return 850;
  case project::ikReport:
    return 600;
  default:
    return 700;
  }
}

int TDesignedFormDocument::DefaultClientHeight() const { return FKind == project::ikPage ? 600 : 400; }

void TDesignedFormDocument::SetRoot(std::unique_ptr<controls::TBRWinContainer> root) {
  // The old view refers to the old root and must be gone before that root is destroyed by the
  // assignment.
  delete FView;
  FRoot = std::move(root);
  FView = new controls::gui::TWinContainerWidget(*FRoot, this);
  FView->setObjectName("DesignWindow");
  FView->move(0, 0);
  // A child added to an already visible parent stays hidden until it is shown.
  FView->show();
  FContentWidth = PixelsToMicrons(FRoot->Width());
  FContentHeight = PixelsToMicrons(FRoot->Height());
  // The document holds a plain pointer, which still names the destroyed root until this call.
  if (FDocument)
    FDocument->SetRoot(FRoot.get());
  RefreshBackground();
  UpdateView();
}

void TDesignedFormDocument::SetContentSize(int32_t width, int32_t height) {
  FContentWidth = width;
  FContentHeight = height;
  // The root's bounds stay in pixels at zoom 1; UpdateView applies the zoom separately.
  FRoot->SetBounds(MicronsToPixels(width), MicronsToPixels(height));
  UpdateView();
}

void TDesignedFormDocument::UpdateView() {
  FRoot->SetZoomFactor(FZoom);
  FView->UpdateSize();
  resize(int(std::lround(MicronsToPixels(FContentWidth) * FZoom)),
         int(std::lround(MicronsToPixels(FContentHeight) * FZoom)));
  update();
  // The frame's view draws beside the surface (band captions).
  if (parentWidget())
    parentWidget()->update();
}

void TDesignedFormDocument::SetZoomFactor(double zoom) {
  zoom = ClampZoom(zoom);
  // Compared after clamping, so asking for 10 while at 8 does nothing.
  if (zoom == FZoom)
    return;
  QWidget *frame = parentWidget();
  if (!frame) {
    ApplyZoom(x(), y(), zoom);
    return;
  }
  ZoomAt(QPoint(frame->width() / 2, frame->height() / 2), zoom);
}

void TDesignedFormDocument::ZoomAt(QPoint framePoint, double zoom) {
  // Clamped before the ratio is formed; at a zoom limit the surface would otherwise shift without
  // changing size.
  zoom = ClampZoom(zoom);
  const double ratio = zoom / FZoom;
  // With the point at 400, the surface at 100 and zoom going from 1 to 2, left becomes 400 - 300 *
  // 2 = -200; the spot 300 pixels into the surface is now at 600 and still lands on 400.
  const int left = int(std::lround(framePoint.x() - (framePoint.x() - x()) * ratio));
  const int top = int(std::lround(framePoint.y() - (framePoint.y() - y()) * ratio));
  ApplyZoom(left, top, zoom);
}

void TDesignedFormDocument::ZoomStep(bool zoomIn, QPoint framePoint) {
  ZoomAt(framePoint, zoomIn ? FZoom * 1.1 : FZoom / 1.1);
}

void TDesignedFormDocument::FitToWindow() {
  QWidget *frame = parentWidget();
  if (!frame)
    return;
  const bool inside = x() > 0 && x() + width() < frame->width() && y() > 0 && y() + height() < frame->height();
  // Leaves a view alone that already shows the surface whole at full size or larger.
  if (FZoom >= 1 && inside)
    return;
  // The 50 pixels leave a margin. Content of 850 by 400 in a 600 by 600 frame gives 600 / 900 =
  // 0.67 for the width and 1.33 for the height, so 0.67 is taken.
  const double zoom = std::min({double(frame->width()) / (MicronsToPixels(FContentWidth) + 50),
                                double(frame->height()) / (MicronsToPixels(FContentHeight) + 50), 1.0});
  SetZoomFactor(zoom);
}

void TDesignedFormDocument::ZoomToRect(const QRect &rect) {
  QWidget *frame = parentWidget();
  if (!frame || rect.width() <= 0 || rect.height() <= 0)
    return;
  // The rectangle is in already zoomed pixels, so the fit multiplies the current zoom. In an 800
  // by 600 frame, a 400 by 200 rectangle at (100, 50) gives the factor min(2, 3) = 2 and moves the
  // surface to (-200, -100).
  const double zoom = ClampZoom(
      FZoom * std::min(double(frame->width()) / rect.width(), double(frame->height()) / rect.height()));
  const double ratio = zoom / FZoom;
  ApplyZoom(int(std::lround(-rect.x() * ratio)), int(std::lround(-rect.y() * ratio)), zoom);
}

void TDesignedFormDocument::ApplyZoom(int left, int top, double zoom) {
  FZoom = ClampZoom(zoom);
  move(left, top);
  UpdateView();
}

void TDesignedFormDocument::RefreshBackground() {
  FLayers.clear();
  project::TBRProject *project = DesignerFrame ? DesignerFrame->Item().Project : nullptr;
  // Reports show the layers only through their bands.
  if (FKind == project::ikPage || FKind == project::ikForm || FKind == project::ikReport) {
    TBackground application;
    const bool defined = ApplicationBackground(project, application);
    // A painter without a device: it only satisfies the constructor, as the object serves here to
    // collect layers and not to draw.
    QPainter none;
    TBackgroundPainter layers(none, 1.0, QSize(), QSize());
    BuildLayers(layers, FKind == project::ikReport ? nullptr : project, FRoot->Name(),
                defined ? &application : nullptr);
    FLayers = std::move(layers.Layers);
  }
  // Over layers the design window leaves its own area unpainted, so that
  // what lies below shows.
  const bool layered = !FLayers.empty();
  FView->Options().Background = layered ? windowing::clNone : windowing::RGBColor(255, 255, 255);
  // Tied to the background choice above: a view marked opaque would keep Qt from repainting the
  // surface beneath it, and the layers would not show through.
  FView->setAttribute(Qt::WA_OpaquePaintEvent, !layered);
  update();
  FView->update();
}

bool TDesignedFormDocument::ShowsForm(const std::string &name) const {
  return std::any_of(FLayers.begin(), FLayers.end(), [&name](const auto &layer) {
    const auto *form = dynamic_cast<const TFormLayer *>(layer.get());
    return form && rtl::SameText(form->ContainerName, name);
  });
}

void TDesignedFormDocument::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  TDocumentBandSet *bands = DesignerFrame ? DesignerFrame->Bands() : nullptr;
  if (FLayers.empty() && !bands)
    return;
  // Without bands a report has nowhere to show its layers and stays white.
  if (!bands && FKind == project::ikReport)
    return;
  project::TBRProject *project = DesignerFrame ? DesignerFrame->Item().Project : nullptr;
  // Size at zoom 1; the painters get the zoom as a separate argument.
  const QSize size(MicronsToPixels(FContentWidth), MicronsToPixels(FContentHeight));
  const std::string resources = project ? project->GetResourceFolder(true) : std::string();
  const auto resolve = [resources](const std::string &name, TBackgroundImageKind kind) {
    return BackgroundImageFile(name, kind, resources, foundation::SystemFolder());
  };
  // The layers are lent to each painter for its picture.
  const auto paintWith = [this](TBackgroundPainter &layers) {
    // Swapped back on the exception path as well; otherwise FLayers would stay empty, and later
    // bands and repaints would lose the background.
    std::swap(layers.Layers, FLayers);
    try {
      layers.Paint();
    } catch (...) {
      std::swap(layers.Layers, FLayers);
      throw;
    }
    std::swap(layers.Layers, FLayers);
  };
  if (!bands) {
    TBackgroundPainter layers(painter, FZoom, size, size);
    layers.ResolvePath = resolve;
    layers.Project = project;
    paintWith(layers);
    return;
  }
  // Each band shows its colour or its share of the layers, in the saved
  // picture as on screen.
  for (TDocumentBand *band : bands->ShownBands()) {
    // Kept at zoom 1 for the band painter, while the translation is zoomed: a band top of 25400
    // microns is 96 pixels and moves the painter by 192 at zoom 2.
    const int32_t offset = MicronsToPixels(bands->BandTop(*band));
    painter.save();
    painter.translate(0, std::lround(offset * FZoom));
    TBandBackgroundPainter layers(painter, FZoom, *band->Band, offset, size);
    layers.ResolvePath = resolve;
    layers.Project = project;
    // The first form layer sets the content size. This must be read before paintWith, which
    // empties FLayers while it paints.
    for (const auto &layer : FLayers)
      if (dynamic_cast<const TFormLayer *>(layer.get())) {
        layers.ContentSize = QSize(layer->Width, layer->Height);
        break;
      }
    try {
      paintWith(layers);
    } catch (...) {
      // Balances the save above before the exception leaves this loop.
      painter.restore();
      throw;
    }
    painter.restore();
  }
}

std::vector<std::string> TDesignedFormDocument::DroppedImages(const QMimeData &data) {
  std::vector<std::string> sources;
  for (const QUrl &url : data.urls()) {
    // Local files become paths and web addresses stay fully encoded; URLs of other schemes are
    // dropped.
    if (url.isLocalFile())
      sources.push_back(url.toLocalFile().toStdString());
    else if (url.scheme() == "http" || url.scheme() == "https")
      sources.push_back(url.toString(QUrl::FullyEncoded).toStdString());
  }
  // Only the first source is tested; the ones after it are passed on whatever their names.
  if (sources.empty() || !IsImageFileName(sources.front()))
    return {};
  return sources;
}

void TDesignedFormDocument::dragEnterEvent(QDragEnterEvent *event) {
  if (DesignerFrame && !DroppedImages(*event->mimeData()).empty())
    event->acceptProposedAction();
  else
    event->ignore();
}

void TDesignedFormDocument::dragMoveEvent(QDragMoveEvent *event) {
  if (DesignerFrame && !DroppedImages(*event->mimeData()).empty())
    event->acceptProposedAction();
  else
    event->ignore();
}

void TDesignedFormDocument::dropEvent(QDropEvent *event) {
  const std::vector<std::string> sources = DroppedImages(*event->mimeData());
  if (!DesignerFrame || sources.empty()) {
    event->ignore();
    return;
  }
  // DropImages gets the position in the design view's coordinates, not the surface's.
  const QPoint point = FView->mapFrom(this, event->position().toPoint());
  if (DesignerFrame->DropImages(sources, point) > 0) {
    // Reports a copy, so the drag's source does not take it for a move and remove its originals.
    // accept() keeps this action, whereas acceptProposedAction() would put the proposed one back.
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else
    event->ignore();
}

} // namespace bravel::designers::gui
