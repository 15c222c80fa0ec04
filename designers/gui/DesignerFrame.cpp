// The designer frame of designed items and their editor.
#include "designers/gui/DesignerFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include <unistd.h>

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QImageReader>
#include <QPainter>
#include <QMouseEvent>
#include <QWheelEvent>

#include "controls/Band.h"
#include "controls/Container.h"
#include "controls/Geometry.h"
#include "controls/LengthUnits.h"
#include "controls/SimpleControls.h"
#include "controls/WebControl.h"
#include "controls/Widget.h"
#include "controls/BandPanel.h"
#include "controls/gui/BandPanelPainter.h"
#include "controls/gui/DesignPainter.h"
#include "controls/gui/WinContainerWidget.h"
#include "designers/ImageDrop.h"
#include "designers/Messages.h"
#include "designers/SurfaceEdges.h"
#include "designers/WebForm.h"
#include "designers/WebMethod.h"
#include "designers/WebPage.h"
#include "designers/gui/DesignedFormDocument.h"
#include "foundation/Hooks.h"
#include "designers/gui/ReportPageDialog.h"
#include "designers/gui/ThumbnailPainter.h"
#include "designers/gui/WebMethodView.h"
#include "foundation/BRClasses.h"
#include "foundation/ComponentStreaming.h"
#include "foundation/Network.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLIniFile.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "project/ProjectServices.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::designers::gui {

namespace {

constexpr int Margin = 25;
// The scroll bars' thickness and the pixels a wheel step scrolls.
constexpr int BarThickness = 17;
constexpr int LineStep = 20;

std::string FormatText(const char *format, const std::string &first, const std::string &second) {
  std::string text = format;
  text.replace(text.find("%s"), 2, first);
  text.replace(text.find("%s"), 2, second);
  return text;
}

} // namespace

// ---- TDesignedFormScrollBox ----

TDesignedFormScrollBox::TDesignedFormScrollBox(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  TDesignScrollBars *bars = foundation::FindService<TDesignScrollBars>();
  FHorzBar = bars ? bars->MakeBar(Qt::Horizontal, this) : new QScrollBar(Qt::Horizontal, this);
  FVertBar = bars ? bars->MakeBar(Qt::Vertical, this) : new QScrollBar(Qt::Vertical, this);
  if (bars && (FCorner = bars->MakeCorner(this)))
    FCorner->hide();
  for (QScrollBar *bar : {FHorzBar, FVertBar}) {
    bar->setObjectName(bar == FHorzBar ? "HorzScrollBar" : "VertScrollBar");
    bar->setSingleStep(LineStep);
    bar->hide();
    connect(bar, &QScrollBar::valueChanged, this, [this] { ScrollContent(); });
  }
}

void TDesignedFormScrollBox::SetSurface(TDesignedFormDocument *surface) {
  if (FSurface)
    FSurface->removeEventFilter(this);
  FSurface = surface;
  surface->setParent(this);
  surface->installEventFilter(this);
  surface->show();
  FHorzBar->raise();
  FVertBar->raise();
  if (FCorner)
    FCorner->raise();
  UpdateSurfaceLayout();
}

bool TDesignedFormScrollBox::eventFilter(QObject *watched, QEvent *event) {
  // A surface that changed its size (a zoom, a relayout of its bands) keeps
  // its scroll position as far as its new size allows; while its edge or a
  // band boundary is dragged it stays where the drag puts it.
  if (watched == FSurface && event->type() == QEvent::Resize && !FPlacing && !FResizeEdge)
    UpdateSurfaceLayout();
  return QWidget::eventFilter(watched, event);
}

void TDesignedFormScrollBox::UpdateSurfaceLayout() {
  if (!FSurface)
    return;
  // The surface with its margins, and whether each bar is needed (a bar
  // takes its thickness from the other axis's room).
  const int w = FSurface->width() + 2 * Margin, h = FSurface->height() + 2 * Margin;
  bool horz = w > width(), vert = h > height();
  vert = h > height() - (horz ? BarThickness : 0);
  horz = w > width() - (vert ? BarThickness : 0);
  vert = h > height() - (horz ? BarThickness : 0);
  const int cw = width() - (vert ? BarThickness : 0), ch = height() - (horz ? BarThickness : 0);
  // Centred when it fits; else where it is, no more than a margin showing
  // before or after it.
  const int left = horz ? std::clamp(FSurface->x(), cw - w + Margin, Margin)
                        : std::max((cw - FSurface->width()) / 2, Margin);
  const int top = vert ? std::clamp(FSurface->y(), ch - h + Margin, Margin)
                       : std::max((ch - FSurface->height()) / 2, Margin);
  FPlacing = true;
  FSurface->move(left, top);
  FHorzBar->setRange(0, horz ? w - cw : 0);
  FHorzBar->setPageStep(std::max(cw, 1));
  FHorzBar->setValue(Margin - left);
  FHorzBar->setGeometry(0, height() - BarThickness, cw, BarThickness);
  FHorzBar->setVisible(horz);
  FVertBar->setRange(0, vert ? h - ch : 0);
  FVertBar->setPageStep(std::max(ch, 1));
  FVertBar->setValue(Margin - top);
  FVertBar->setGeometry(width() - BarThickness, 0, BarThickness, ch);
  FVertBar->setVisible(vert);
  if (FCorner) {
    FCorner->setGeometry(cw, ch, BarThickness, BarThickness);
    FCorner->setVisible(horz && vert);
  }
  FPlacing = false;
  update();
}

void TDesignedFormScrollBox::ScrollContent() {
  if (FPlacing || !FSurface)
    return;
  FPlacing = true;
  FSurface->move(!FHorzBar->isHidden() ? Margin - FHorzBar->value() : FSurface->x(),
                 !FVertBar->isHidden() ? Margin - FVertBar->value() : FSurface->y());
  FPlacing = false;
  // The band captions and resizers beside the surface move with it.
  update();
}

QSize TDesignedFormScrollBox::ClientSize() const {
  return {width() - (FVertBar->isHidden() ? 0 : BarThickness), height() - (FHorzBar->isHidden() ? 0 : BarThickness)};
}

void TDesignedFormScrollBox::ScrollLines(Qt::Orientation kind, int lines) {
  QScrollBar *bar = kind == Qt::Horizontal ? FHorzBar : FVertBar;
  if (!bar->isHidden())
    bar->setValue(bar->value() + lines * bar->singleStep());
}

QPoint TDesignedFormScrollBox::ScrollInView(const QWidget &window, const QRect &rect) {
  if (!FSurface || !isAncestorOf(&window))
    return {};
  const QRect at(window.mapTo(this, rect.topLeft()), rect.size());
  const auto step = [](int low, int high, int size) {
    if (low < 0)
      return -low;
    return high >= size ? std::max(size - 1 - high, -low) : 0;
  };
  const QSize client = ClientSize();
  const QPoint moved(step(at.left(), at.right(), client.width()), step(at.top(), at.bottom(), client.height()));
  if (moved.isNull())
    return {};
  // No further than the bars reach.
  const QPoint from = FSurface->pos();
  FSurface->move(from + moved);
  UpdateSurfaceLayout();
  return FSurface->pos() - from;
}

void TDesignedFormScrollBox::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0xE8, 0xE8, 0xE8));
  if (FSurface)
    painter.fillRect(FSurface->geometry().translated(3, 3), QColor(0xB0, 0xB0, 0xB0));
  PaintBandCaptions(painter);
}

void TDesignedFormScrollBox::PaintBandCaptions(QPainter &painter) {
  TDesignedFormDesignerFrame *frame = FSurface ? FSurface->DesignerFrame : nullptr;
  TDocumentBandSet *bands = frame ? frame->Bands() : nullptr;
  if (!bands)
    return;
  frame->PlaceBandPanels();
  const int left = FSurface->x(), top = FSurface->y();
  QFont font = painter.font();
  font.setPixelSize(11);
  const std::vector<TDocumentBand *> shown = bands->ShownBands();
  for (TDocumentBand *band : shown) {
    const controls::TWebDocumentCaptionPanel &caption = *band->CaptionPanel;
    // Turned a quarter clockwise: the panel runs down beside its band, the
    // text's top towards the surface.
    painter.save();
    painter.translate(left, top + caption.PixelTop());
    painter.rotate(90);
    painter.setClipRect(QRect(0, 0, caption.TBRWinContainer::Width(), caption.TBRWinContainer::Height()));
    painter.setFont(font);
    controls::gui::PaintCaptionPanel(caption, painter, false);
    painter.restore();
  }
  for (TDocumentBand *band : shown) {
    painter.save();
    painter.translate(left + band->Resizer->PixelLeft(), top + band->Resizer->PixelTop());
    controls::gui::PaintPanelResizer(*band->Resizer, painter);
    painter.restore();
  }
}

void TDesignedFormScrollBox::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  UpdateSurfaceLayout();
}

void TDesignedFormScrollBox::wheelEvent(QWheelEvent *event) {
  event->accept();
  if (!FSurface)
    return;
  // A horizontal turn: a touchpad's sideways swipe, or some platforms'
  // Shift+wheel.
  const QPoint angle = event->angleDelta();
  const bool sideways = !angle.y();
  const int delta = sideways ? angle.x() : angle.y();
  if (!delta)
    return;
  if (event->modifiers() & Qt::ControlModifier) {
    FSurface->ZoomStep(delta > 0, event->position().toPoint());
    return;
  }
  // A notch (120) moves a bar by its step; a touchpad's smaller deltas by
  // their share of it, at least a pixel. A negative delta is a turn towards
  // the user ("down").
  const auto by = [delta](QScrollBar &bar, int step, int sign) {
    const int pixels = delta * step / 120;
    bar.setValue(bar.value() + sign * (pixels ? pixels : (delta > 0 ? 1 : -1)));
  };
  // Shift: the horizontal bar by its large step (a page), down going back
  // and up forward; otherwise down scrolls forward a line.
  if (event->modifiers() & Qt::ShiftModifier) {
    if (!FHorzBar->isHidden())
      by(*FHorzBar, FHorzBar->pageStep(), 1);
  } else if (QScrollBar *bar = sideways ? FHorzBar : FVertBar; !bar->isHidden())
    by(*bar, LineStep, -1);
}

namespace {

TSurfaceBounds BoundsOf(const QWidget &surface) {
  return {surface.x(), surface.y(), surface.width(), surface.height()};
}

Qt::CursorShape EdgeCursor(int edge) {
  switch (edge) {
  case seTop:
  case seBottom:
  case seBand:
    return Qt::SizeVerCursor;
  case seLeft:
  case seRight:
    return Qt::SizeHorCursor;
  default:
    return Qt::ArrowCursor;
  }
}

} // namespace

TDocumentBand *TDesignedFormScrollBox::BandBoundaryUnder(QPoint at) const {
  TDesignedFormDesignerFrame *frame = FSurface ? FSurface->DesignerFrame : nullptr;
  // The resizers lie beside the surface, across the band captions.
  if (!frame || !frame->Bands() || at.x() >= FSurface->x() || at.x() < FSurface->x() - CaptionThickness)
    return nullptr;
  return frame->BandBoundaryAt(at.y() - FSurface->y());
}

int TDesignedFormScrollBox::ResizableEdgeAt(QPoint at) const {
  TDesignedFormDesignerFrame *frame = FSurface ? FSurface->DesignerFrame : nullptr;
  if (!frame || !frame->SurfaceResizable())
    return 0;
  return HitTestSurfaceEdge(BoundsOf(*FSurface), at.x(), at.y());
}

void TDesignedFormScrollBox::mousePressEvent(QMouseEvent *event) {
  if (!FSurface || event->button() != Qt::LeftButton)
    return;
  const QPoint at = event->position().toPoint();
  FDraggedBand = BandBoundaryUnder(at);
  FResizeEdge = FDraggedBand ? int(seBand) : ResizableEdgeAt(at);
  FLastDragPoint = at;
  if (FDraggedBand) {
    // Where in the resizer it was taken: the boundary keeps that distance
    // to the mouse.
    FDragGrab = at.y() - FSurface->y() - (FDraggedBand->Resizer->PixelTop() + 2);
    FSurface->DesignerFrame->BeginBandResize(*FDraggedBand);
  } else if (!FResizeEdge && FSurface->DesignerFrame && FSurface->DesignerFrame->Bands() && at.x() < FSurface->x() &&
             at.x() >= FSurface->x() - CaptionThickness) {
    // A band's caption selects the band.
    if (TDocumentBand *band = FSurface->DesignerFrame->CaptionAt(at.y() - FSurface->y()))
      FSurface->DesignerFrame->SelectBand(*band);
  }
  setCursor(EdgeCursor(FResizeEdge));
}

void TDesignedFormScrollBox::mouseMoveEvent(QMouseEvent *event) {
  if (!FSurface)
    return;
  const QPoint at = event->position().toPoint();
  if (FResizeEdge == seBand) {
    FSurface->DesignerFrame->DragBandBoundary(*FDraggedBand, at.y() - FSurface->y() - FDragGrab);
    FLastDragPoint = at;
    update();
    return;
  }
  if (FResizeEdge) {
    ResizeSurfaceTo(at.x(), at.y());
    FLastDragPoint = at;
    return;
  }
  setCursor(EdgeCursor(BandBoundaryUnder(at) ? int(seBand) : ResizableEdgeAt(at)));
}

void TDesignedFormScrollBox::mouseReleaseEvent(QMouseEvent *event) {
  if (!FSurface || !FResizeEdge)
    return;
  // A release where the last move ended moves nothing further (each step
  // near the minimum size halves the distance left).
  const QPoint at = event->position().toPoint();
  if (at != FLastDragPoint) {
    if (FResizeEdge == seBand)
      FSurface->DesignerFrame->DragBandBoundary(*FDraggedBand, at.y() - FSurface->y() - FDragGrab);
    else
      ResizeSurfaceTo(at.x(), at.y());
  }
  if (FResizeEdge == seBand && FSurface->DesignerFrame)
    FSurface->DesignerFrame->EndBandResize();
  FResizeEdge = 0;
  FDraggedBand = nullptr;
  UpdateSurfaceLayout();
  update();
  if (FSurface->DesignerFrame)
    FSurface->DesignerFrame->SetModified(true);
}

void TDesignedFormScrollBox::contextMenuEvent(QContextMenuEvent *event) {
  TDesignedFormDesignerFrame *frame = FSurface ? FSurface->DesignerFrame : nullptr;
  if (!frame || !frame->PageSettings())
    return;
  QMenu menu(this);
  QAction *pageSetup = menu.addAction("Page Setup...");
  if (menu.exec(event->globalPos()) == pageSetup)
    frame->EditPageSettings();
}

void TDesignedFormScrollBox::ResizeSurfaceTo(int x, int y) {
  const double zoom = FSurface->ZoomFactor();
  const TSurfaceBounds from = BoundsOf(*FSurface);
  TSurfaceBounds to = ResizeSurfaceBy(from, FResizeEdge, x, y, zoom);
  const int32_t width = PixelsToMicrons(int(std::lround(to.Width / zoom)));
  const int32_t height = PixelsToMicrons(int(std::lround(to.Height / zoom)));
  TDesignedFormDesignerFrame *frame = FSurface->DesignerFrame;
  if (frame && frame->Bands()) {
    // The bands decide the height; a top edge keeps the bottom in place.
    frame->ResizeBandsTo(FResizeEdge, width, height);
    if (FResizeEdge == seTop)
      to.Top = from.Top + from.Height - FSurface->height();
  } else
    FSurface->SetContentSize(width, height);
  FSurface->move(to.Left, to.Top);
  update();
}

// ---- TDesignedFormDesignerFrame ----

namespace {

// The designer frames alive, in the order they were made.
std::vector<TDesignedFormDesignerFrame *> &OpenDesignerFrames() {
  static std::vector<TDesignedFormDesignerFrame *> frames;
  return frames;
}

// The open designer whose design holds the component: the top of its
// design parents (a control) or of its owners is the design's root.
TDesignedFormDesignerFrame *FrameOfComponent(const component::TComponent *component) {
  const component::TComponent *top = component;
  while (top) {
    const auto *control = dynamic_cast<const controls::TBRControl *>(top);
    const component::TComponent *up = control && control->DesignParent() ? control->DesignParent() : top->Owner();
    if (!up)
      break;
    top = up;
  }
  for (TDesignedFormDesignerFrame *frame : OpenDesignerFrames())
    if (top && &frame->Surface().Root() == top)
      return frame;
  return nullptr;
}

// What the controls ask of the design they are in: a report's controls
// grow where a page's scroll, and typed texts must fit the item's
// character set.
bool IsControlOfAReport(const component::TComponent *control) {
  const TDesignedFormDesignerFrame *frame = FrameOfComponent(control);
  return frame && frame->Item().Kind == project::ikReport;
}

std::string CharsetOfTheDesign(const component::TComponent *component) {
  TDesignedFormDesignerFrame *frame = FrameOfComponent(component);
  return frame ? frame->Item().GetCharset() : "utf-8";
}

} // namespace

void TDesignedFormDesignerFrame::RepaintFormsShowingThis() {
  const std::string name = FItem.GetName();
  for (TDesignedFormDesignerFrame *frame : OpenDesignerFrames())
    if (frame != this && frame->FSurface && frame->FSurface->ShowsForm(name))
      frame->FSurface->update();
}

TDesignedFormDesignerFrame::TDesignedFormDesignerFrame(TBRDesignedForm &item)
    : TItemEditorFrame("Designer", 0, item.DocumentKindName()), FItem(item) {
  FOwnSurface = std::make_unique<TDesignedFormDocument>(item.Kind);
  FSurface = FOwnSurface.get();
  FSurface->DesignerFrame = this;
  FSurface->Root().SetName(item.GetName());
  if (TWebDocument *document = FSurface->Document())
    document->SetFrame(this);
  if (auto *page = dynamic_cast<TBRWebPage *>(&item))
    FSurface->SetPage(std::make_unique<TWebPage>(*page));
  FItem.SetSurface(this);
  if (item.Kind == project::ikReport)
    FBands = std::make_unique<TDocumentBandSet>();
  FDesigner = std::make_unique<TBRWebDocumentDesigner>(FSurface->Root(), *FSurface);
  FDesigner->IsReport = item.Kind == project::ikReport;
  // The designed-form designer uses its host's menu: the standard edit
  // items.
  FDesigner->PopupMenu = FDesigner->EditMenu();
  AddExportImageCommand(*FDesigner->PopupMenu);
  FDesigner->OnModified = [this](TDCFormDesigner &) {
    if (SyncGuard > 0)
      return;
    // A band's height given back (undo, redo) moves the bands below it.
    if (BandsOutOfPlace())
      RelayoutBands();
    SetModified(true);
    BroadcastToDesignerListeners(ComponentsModifiedMessage);
    // A put-away edit band follows every change of the design.
    if (FBands && FBands->IsForm() && FBands->EditableList && !FBands->ShowEditBand && FBands->EditBand.Band &&
        FItem.Editor)
      SyncEditControls();
  };
  if (item.Kind == project::ikReport || item.Kind == project::ikForm) {
    // A selection inside a band makes that band current; controls placed
    // on the document itself go into the current band. A form kept
    // without bands has none until it is given some.
    FDesigner->OnSelectionChanged = [this](TDCFormDesigner &designer) {
      if (!FBands || designer.Selection().empty())
        return;
      if (TDocumentBand *band = FBands->FindBandOfControl(designer.Selection().front()))
        FBands->SetCurrentBand(band->Band);
      if (FView)
        FView->update();
    };
    FDesigner->OnGetInsertParent = [this](TDCFormDesigner &, component::TComponent *&parent) {
      if (FBands && FSurface && parent == &FSurface->Root() && FBands->CurrentBand)
        parent = FBands->CurrentBand;
    };
  } else if (item.Kind == project::ikWidget) {
    // A widget's controls go into its designer root.
    FDesigner->OnGetInsertParent = [this](TDCFormDesigner &, component::TComponent *&parent) {
      if (FSurface && parent == &FSurface->Root())
        if (controls::TWidgetDesigner *designer = WidgetDesigner())
          parent = designer;
    };
  }
  // Moves and resizes show ghosts of the controls where they will land.
  FDesigner->LiveMove = true;
  // A move dragged to the view's edge scrolls the surface.
  FDesigner->OnScrollRequest = [this](TDCFormDesigner &designer, const QRect &rect) {
    return FView && designer.View() ? FView->ScrollInView(*designer.View(), rect) : QPoint();
  };
  FDesigner->SetActive(true);
  OpenDesignerFrames().push_back(this);
}

TDesignedFormDesignerFrame::~TDesignedFormDesignerFrame() {
  // The designer goes first: it still shows the design's selection.
  FDesigner.reset();
  FItem.SetSurface(nullptr);
  if (TWebDocument *document = WebDocument())
    document->SetFrame(nullptr);
  auto &frames = OpenDesignerFrames();
  frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
  // Forms that showed this design show its saved picture from now on.
  RepaintFormsShowingThis();
  if (FView)
    delete FView.data();
}

void TDesignedFormDesignerFrame::SetModified(bool value) {
  TItemEditorFrame::SetModified(value);
  if (value)
    RepaintFormsShowingThis();
}

controls::TBRWinContainer *TDesignedFormDesignerFrame::DesignRoot() {
  return FSurface ? &FSurface->Root() : nullptr;
}

int32_t TDesignedFormDesignerFrame::ContentWidth() { return FSurface ? FSurface->ContentWidth() : 0; }

TWebDocument *TDesignedFormDesignerFrame::WebDocument() { return FSurface ? FSurface->Document() : nullptr; }

TWebReport &TDesignedFormDesignerFrame::ReportDocument() const {
  auto *report = FSurface ? dynamic_cast<TWebReport *>(FSurface->Document()) : nullptr;
  return report ? *report : FNoReport;
}

TDocumentEventHandlers &TDesignedFormDesignerFrame::RootEvents() {
  TWebDocument *document = WebDocument();
  return document ? document->EventHandlers() : FRootEvents;
}

TWebPage *TDesignedFormDesignerFrame::WebPage() { return FSurface ? FSurface->Page() : nullptr; }

bool TDesignedFormDesignerFrame::DetailBandSize(int32_t &width, int32_t &height) const {
  const controls::TWebBand *detail = FBands ? FBands->DetailBand.Band : nullptr;
  if (!detail)
    return false;
  width = PixelsToMicrons(detail->controls::TBRControl::Width());
  height = PixelsToMicrons(detail->controls::TBRControl::Height());
  return true;
}

void TDesignedFormDesignerFrame::RearrangeBands(bool, bool) {
  if (FItem.Kind != project::ikForm) {
    RelayoutBands();
    return;
  }
  const bool editable = IsEditableList();
  if (!FBands) {
    // An editable list always shows its bands.
    if (editable)
      FormBands();
    return;
  }
  if (!editable && FBands->EditBand.Band && FDesigner)
    FDesigner->ClearSelection();
  FBands->EditableList = editable;
  if (!editable)
    FBands->ShowEditBand = false;
  RelayoutBands();
}

int32_t TDesignedFormDesignerFrame::ContentHeight() { return FSurface ? FSurface->ContentHeight() : 0; }

namespace {

// The folder the last exported picture went to, for the next export.
QString &LastImageFolder() {
  static QString folder;
  return folder;
}

} // namespace

void TDesignedFormDesignerFrame::AddExportImageCommand(QMenu &menu) {
  menu.addSeparator();
  QAction *exportImage = menu.addAction(QStringLiteral("Export Image..."));
  exportImage->setObjectName("ExportImage");
  QObject::connect(&menu, &QMenu::aboutToShow,
                   [this, exportImage] { exportImage->setEnabled(FDesigner && FDesigner->Selection().size() == 1); });
  QObject::connect(exportImage, &QAction::triggered, [this] { ExportSelectedImage(); });
}

bool TDesignedFormDesignerFrame::ExportSelectedImage() {
  if (!FDesigner || FDesigner->Selection().size() != 1)
    return false;
  controls::TBRControl &control = *FDesigner->Selection().front();
  QFileDialog dialog(FView, QStringLiteral("Export Image"));
  dialog.setObjectName("ExportImageDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({QStringLiteral("Images (*.png)"), QStringLiteral("All Files (*)")});
  dialog.setDefaultSuffix(QStringLiteral("png"));
  if (!LastImageFolder().isEmpty())
    dialog.setDirectory(LastImageFolder());
  dialog.selectFile(QString::fromStdString(control.Name()) + ".png");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return false;
  const QString fileName = dialog.selectedFiles().front();
  LastImageFolder() = QFileInfo(fileName).absolutePath();
  try {
    controls::gui::SaveContainerImage(control, fileName.toStdString());
  } catch (const std::exception &error) {
    project::ProjectServices().ShowError(error.what());
    return false;
  }
  return true;
}

int TDesignedFormDesignerFrame::DeleteControlsOfClass(const std::string &className) {
  if (!FSurface)
    return 0;
  // In component order, so that the designer, which deletes from the end
  // of its list, takes the last one first; a control inside another one of
  // the class goes with it.
  controls::TBRWinContainer &root = FSurface->Root();
  std::vector<controls::TBRControl *> list;
  for (int i = 0; i < root.ComponentCount(); ++i)
    if (auto *control = dynamic_cast<controls::TBRControl *>(root.Components(i)))
      if (const component::TClassInfo *cls = control->ClassInfo(); cls && cls->Name() == className)
        list.push_back(control);
  std::erase_if(list, [&list](controls::TBRControl *control) {
    for (const component::TComponent *up = control->DesignParent(); up; ) {
      if (std::find(list.begin(), list.end(), up) != list.end())
        return true;
      auto *parent = dynamic_cast<const controls::TBRControl *>(up);
      up = parent ? parent->DesignParent() : nullptr;
    }
    return false;
  });
  if (list.empty())
    return 0;
  FDesigner->DeleteComponents(list, false);
  SetModified(true);
  return int(list.size());
}

QWidget *TDesignedFormDesignerFrame::CreateView(QWidget *parent) {
  if (FView)
    return FView;
  FView = new TDesignedFormScrollBox(parent);
  FView->setObjectName("Designer");
  FView->SetSurface(FOwnSurface.release());
  return FView;
}

std::string TDesignedFormDesignerFrame::WriteDesign() {
  rtl::TMemoryStream xml;
  // The designer writes its design (the surface's, once loaded).
  if (FDesigner && &FDesigner->Root() == &FSurface->Root()) {
    FDesigner->SaveToStream(xml, FSurface->Root().Name(), true, false);
    return std::string(xml.Bytes());
  }
  rtl::TMemoryStream binary;
  component::WriteComponent(binary, FSurface->Root());
  binary.Seek(0, rtl::TSeekOrigin::soBeginning);
  foundation::ComponentStreamToXMLStream(binary, xml, "UTF-8");
  return std::string(xml.Bytes());
}

void TDesignedFormDesignerFrame::LoadFromRecord() {
  const bool ownCheckOut = FItem.Data->CheckOut(false, true);
  std::string bytes;
  try {
    if (!FItem.Data->IsStreamEmpty(DesignStream)) {
      foundation::TBRMemoryStream stream;
      FItem.Data->CopyStream(stream, DesignStream);
      bytes = std::string(stream.Bytes());
    }
  } catch (...) {
    if (ownCheckOut)
      FItem.Data->CheckIn(false);
    throw;
  }
  if (ownCheckOut)
    FItem.Data->CheckIn(false);

  // The document starts from the record's facts; the design's root may
  // hold settings of its own.
  FSurface->ResetDocument();
  if (auto *document = dynamic_cast<TBRWebDocument *>(&FItem))
    document->ReadDocumentFacts();
  auto root = std::make_unique<controls::TBRWinContainer>();
  root->SetBounds(FSurface->DefaultClientWidth(), FSurface->DefaultClientHeight());
  FHadStoredDesign = !bytes.empty();
  // A report's page goes with its design's root: the built program takes
  // the design as the template it prints with.
  bool rootPageStored = false;
  // The root keeps the handlers the design names for the document itself:
  // a form's or report's document holds them (its events), another
  // design's frame keeps them as stored.
  FRootEvents.clear();
  root->OnDefineProperties = [this](component::TFiler &filer) {
    DefineDocumentEvents(filer, RootEvents());
    if (auto *form = dynamic_cast<TWebForm *>(WebDocument())) {
      DefineWebDocumentProperties(filer, *form);
      DefineWebFormProperties(filer, *form);
    }
  };
  if (FBands && !FBands->IsForm()) {
    root->OnDefineProperties = [this, &rootPageStored](component::TFiler &filer) {
      DefineReportPageProperties(filer, ReportDocument().Page, rootPageStored);
      DefineDocumentEvents(filer, RootEvents());
      DefineWebDocumentProperties(filer, ReportDocument());
    };
    ReportDocument().Page.Loading = true;
  }
  std::string damage;
  if (FHadStoredDesign) {
    try {
      std::string binary = bytes;
      if (bytes[0] == '<') {
        rtl::TStringStream xml(bytes);
        rtl::TMemoryStream out;
        foundation::XMLStreamToComponentStream(xml, out);
        binary.assign(out.Bytes());
      }
      // Classes stored under older names read as the registry's current
      // ones; a damaged stream is read as it is, as far as it goes.
      try {
        rtl::TStringStream in(binary);
        rtl::TMemoryStream resolved;
        ResolveStoredClassNames(in, resolved);
        binary.assign(resolved.Bytes());
      } catch (const std::exception &) {
      }
      rtl::TStringStream stream(binary);
      component::ReadComponent(stream, *root);
    } catch (const std::exception &error) {
      damage = error.what();
    }
  }
  // The design takes the item's name whatever name it was stored under.
  root->SetName(FItem.GetName());
  bool pageStored = false;
  if (FItem.Kind == project::ikForm) {
    // A form shows bands once its design or its settings hold any, or
    // while it is an editable list; until then it keeps its controls
    // right on the document.
    auto bands = std::make_unique<TDocumentBandSet>(true);
    bands->EditableList = IsEditableList();
    bool stored = false;
    if (foundation::TXMLIniFile *settings = FItem.Data->GetHeader()) {
      bands->LoadSettings(*settings);
      for (const char *section : {"DocumentHeaderFooter", "DocumentEditBand", "DetailsBand"})
        stored = stored || settings->SectionExists(section);
    }
    bands->AttachLoadedBands(*root);
    for (TDocumentBand *band : bands->AllBands())
      stored = stored || band->Band;
    if (stored || bands->EditableList) {
      bands->GatherIntoDetailBand(*root);
      FBands = std::move(bands);
    } else {
      FBands.reset();
    }
  } else if (FBands) {
    ReportDocument().Page.Loading = false;
    root->OnDefineProperties = [this](component::TFiler &filer) {
      DefineReportPageProperties(filer, ReportDocument().Page, ReportDocument().PageChosen);
      DefineDocumentEvents(filer, RootEvents());
      DefineWebDocumentProperties(filer, ReportDocument());
    };
    pageStored = rootPageStored;
    if (foundation::TXMLIniFile *settings = FItem.Data->GetHeader()) {
      FBands->LoadSettings(*settings);
      pageStored = LoadReportPage(ReportDocument().Page, *settings) || pageStored;
    }
    ReportDocument().PageChosen = pageStored;
    FBands->AttachLoadedBands(*root);
    // A page chosen for the report sets the surface's width.
    if (pageStored && PrintableWidth(ReportDocument().Page) > 0)
      root->SetBounds(MicronsToPixels(PrintableWidth(ReportDocument().Page)), root->Height());
  }
  // A widget's design has its designer root 16 pixels in from the corner:
  // a design without one gets it.
  if (FItem.Kind == project::ikWidget) {
    controls::TWidgetDesigner *designer = nullptr;
    for (controls::TBRControl *child : root->Children())
      if (!designer)
        designer = dynamic_cast<controls::TWidgetDesigner *>(child);
    if (!designer) {
      // An older design kept its controls on the document: they move into
      // the new designer root, which fills the document inside the margin.
      const std::vector<controls::TBRControl *> loose = root->Children();
      designer = new controls::TWidgetDesigner(root.get());
      designer->SetName("WidgetDesigner");
      designer->SetCaption({});
      designer->SetParentControl(root.get());
      if (!loose.empty()) {
        for (controls::TBRControl *control : loose)
          control->SetParentControl(designer);
        designer->SetWidth(controls::PixelsToUnits(std::max(32, root->Width() - 32)));
        designer->SetHeight(controls::PixelsToUnits(std::max(32, root->Height() - 32)));
      }
    }
    controls::SetBoundsInUnits(*designer, controls::PixelsToUnits(16), controls::PixelsToUnits(16),
                               designer->Width(), designer->Height());
  }
  FSurface->SetRoot(std::move(root));
  // A design read without its bands gets them here; until the user changes
  // something the stored design stays as it was.
  RelayoutBands();
  FDesigner->SetRoot(FSurface->Root());
  if (std::exchange(FEditBandMade, false))
    SyncEditControls();
  FDesigner->SetupAllSizeLimits();
  if (FView)
    FView->UpdateSurfaceLayout();
  FLoadedDesign = damage.empty() ? WriteDesign() : std::string();
  Modified = false;
  if (!damage.empty())
    project::ProjectServices().ShowInformation(FormatText(msg::DesignDamaged, FItem.GetName(), damage));
}

void TDesignedFormDesignerFrame::RelayoutBands() {
  if (!FBands || !FSurface)
    return;
  const bool editBandMissing = FBands->IsForm() && FBands->EditableList && !FBands->EditBand.Band;
  const int32_t width = FSurface->ContentWidth();
  const int32_t height = FBands->RearrangeBands(FSurface->Root(), width);
  FSurface->SetContentSize(width, height);
  PlaceBandPanels();
  if (FView)
    FView->update();
  // A new edit band starts as the detail band's editors; while a design is
  // being read the designer does not hold it yet, and the load does it.
  if (editBandMissing && FBands->EditBand.Band) {
    if (FDesigner && &FDesigner->Root() == &FSurface->Root())
      SyncEditControls();
    else
      FEditBandMade = true;
  }
}

void TDesignedFormDesignerFrame::PlaceBandPanels() {
  if (FBands && FSurface)
    FBands->PlacePanels(FSurface->ZoomFactor());
}

TDocumentBand *TDesignedFormDesignerFrame::BandBoundaryAt(int y) {
  if (!FBands || !FSurface)
    return nullptr;
  PlaceBandPanels();
  return FBands->ResizerAt(y);
}

void TDesignedFormDesignerFrame::DragBandBoundary(TDocumentBand &band, int y) {
  if (!FBands || !FSurface || !band.Band)
    return;
  PlaceBandPanels();
  const int height = band.Band->controls::TBRControl::Height();
  const int top = band.Band->controls::TBRControl::Top();
  const int delta = ClampBandHeightDelta(height, int(std::lround(y / FSurface->ZoomFactor())) - (top + height));
  if (delta == 0 || !FBands->ResizeBandTo(band, height + delta))
    return;
  RelayoutBands();
  SetModified(true);
}

TDocumentBand *TDesignedFormDesignerFrame::CaptionAt(int y) {
  if (!FBands || !FSurface)
    return nullptr;
  PlaceBandPanels();
  return FBands->CaptionAt(y);
}

void TDesignedFormDesignerFrame::SelectBand(TDocumentBand &band) {
  if (!FBands || !band.Band)
    return;
  if (FDesigner)
    FDesigner->SelectOnly(band.Band);
  FBands->SetCurrentBand(band.Band);
  if (FView)
    FView->update();
}

void TDesignedFormDesignerFrame::BeginBandResize(TDocumentBand &band) {
  if (FDesigner && band.Band && !FBandResizing) {
    FBandResizing = true;
    FDesigner->BeginChange({band.Band}, false, {});
  }
}

void TDesignedFormDesignerFrame::EndBandResize() {
  if (FDesigner && std::exchange(FBandResizing, false))
    FDesigner->EndChange();
}

bool TDesignedFormDesignerFrame::BandsOutOfPlace() {
  if (!FBands || !FSurface)
    return false;
  int top = 0;
  for (TDocumentBand *band : FBands->ShownBands()) {
    if (band->Band->controls::TBRControl::Top() != top)
      return true;
    top += band->Band->controls::TBRControl::Height();
  }
  return controls::PixelsToUnits(top) != FSurface->ContentHeight();
}

void TDesignedFormDesignerFrame::ResizeBandsTo(int edge, int32_t width, int32_t height) {
  if (!FBands || !FSurface)
    return;
  int delta = MicronsToPixels(height) - MicronsToPixels(FSurface->ContentHeight());
  TDocumentBand *band = (edge == seTop || edge == seBottom) ? FBands->EdgeBand(edge == seTop) : nullptr;
  if (band && delta != 0) {
    // Shrinking takes at most half of the band's height per step.
    delta = ClampBandHeightDelta(band->Band->controls::TBRControl::Height(), delta);
    if (delta != 0)
      TDocumentBandSet::ResizeBand(*band, delta);
  }
  FSurface->SetContentSize(width, FSurface->ContentHeight());
  RelayoutBands();
}

bool TDesignedFormDesignerFrame::ToggleBandPair(bool &first, bool &second, const TDocumentBand &one,
                                                const TDocumentBand &other) {
  if ((first || second) && !(one.IsEmpty() && other.IsEmpty()) &&
      project::ProjectServices().Ask(msg::DeleteBandsQuestion, false) != project::anYes)
    return false;
  first = !first;
  second = !second;
  RelayoutBands();
  SetModified(true);
  return true;
}

bool TDesignedFormDesignerFrame::IsEditableList() {
  auto *form = dynamic_cast<TBRWebForm *>(&FItem);
  return form && form->GetViewMode() == TPageViewMode::vmContinuousEditable;
}

TDocumentBandSet *TDesignedFormDesignerFrame::FormBands() {
  if (FItem.Kind != project::ikForm || !FSurface)
    return nullptr;
  if (!FBands) {
    // The controls kept right on the document go into the detail band.
    auto bands = std::make_unique<TDocumentBandSet>(true);
    bands->EditableList = IsEditableList();
    bands->GatherIntoDetailBand(FSurface->Root());
    FBands = std::move(bands);
    RelayoutBands();
  }
  return FBands.get();
}

bool TDesignedFormDesignerFrame::ToggleFormHeaderFooter() {
  TDocumentBandSet *bands = FormBands();
  if (!bands)
    return false;
  // Both bands go on unless both show; one showing alone is joined by the
  // other rather than swapped for it.
  const bool on = !(bands->ShowDocumentHeader && bands->ShowDocumentFooter);
  if (!on && !(bands->DocumentHeaderBand.IsEmpty() && bands->DocumentFooterBand.IsEmpty()) &&
      project::ProjectServices().Ask(msg::DeleteBandsQuestion, false) != project::anYes)
    return false;
  bands->ShowDocumentHeader = bands->ShowDocumentFooter = on;
  RelayoutBands();
  SetModified(true);
  return true;
}

bool TDesignedFormDesignerFrame::ToggleEditBand() {
  if (FItem.Kind != project::ikForm || !IsEditableList())
    return false;
  TDocumentBandSet *bands = FormBands();
  if (!bands)
    return false;
  bands->EditableList = true;
  if (bands->ShowEditBand && !bands->EditBand.IsEmpty() &&
      project::ProjectServices().Ask(msg::CloseEditBandQuestion, false) != project::anYes)
    return false;
  bands->ShowEditBand = !bands->ShowEditBand;
  if (!bands->ShowEditBand && FDesigner)
    FDesigner->ClearSelection();
  RelayoutBands();
  // Put away, the edit band is made again from the detail band.
  if (!bands->ShowEditBand)
    SyncEditControls();
  SetModified(true);
  return true;
}

bool TDesignedFormDesignerFrame::SyncEditControls() {
  if (SyncGuard > 0 || !FBands || !FBands->IsForm() || !FDesigner || !FSurface)
    return false;
  controls::TWebBand *detail = FBands->DetailBand.Band;
  controls::TWebBand *edit = FBands->EditBand.Band;
  if (!detail || !edit)
    return false;
  // The controls made select themselves for a moment: the current band
  // stays.
  controls::TWebBand *current = FBands->CurrentBand;
  struct TGuard {
    int &Count;
    explicit TGuard(int &count) : Count(count) { ++Count; }
    ~TGuard() { --Count; }
  } guard(SyncGuard);
  const std::vector<TEditControlPlan> plans = EditControlsFor(*detail);
  const std::vector<controls::TBRControl *> old(edit->Children().begin(), edit->Children().end());
  // The selection outside the edit band stays.
  std::vector<controls::TBRControl *> selection;
  for (controls::TBRControl *control : FDesigner->Selection())
    if (FBands->FindBandOfControl(control) != &FBands->EditBand)
      selection.push_back(control);
  FDesigner->BeginUpdate();
  try {
    FDesigner->ClearSelection();
    if (!old.empty())
      FDesigner->DeleteComponents(old, false);
    const component::TClassRegistry &registry = component::TClassRegistry::Instance();
    for (const TEditControlPlan &plan : plans) {
      controls::TBRControl *control =
          FDesigner->CreateComponent(plan.ClassName, edit, QRect(plan.Left, plan.Top, plan.Width, plan.Height));
      if (!control)
        continue;
      control->SetBounds(plan.Left, plan.Top, plan.Width, plan.Height);
      const component::TClassInfo *info = registry.ClassOf(*control);
      if (const component::TPropertyInfo *field = info ? info->FindProperty("DataField") : nullptr; field && field->Set)
        field->Set(*control, plan.DataField);
    }
    FDesigner->ClearSelection();
    if (!selection.empty())
      FDesigner->SelectList(selection);
  } catch (...) {
    FDesigner->EndUpdate();
    throw;
  }
  FDesigner->EndUpdate();
  if (current && (current != edit || FBands->ShowEditBand))
    FBands->SetCurrentBand(current);
  RelayoutBands();
  SetModified(true);
  BroadcastToDesignerListeners(EditControlsSyncedMessage);
  return true;
}

bool TDesignedFormDesignerFrame::CanSyncEditControls() {
  return FBands && FBands->IsForm() && IsEditableList() && FBands->ShowEditBand && FBands->EditBand.Band &&
         FBands->DetailBand.Band && !EditControlsFor(*FBands->DetailBand.Band).empty();
}

bool TDesignedFormDesignerFrame::TogglePageHeaderFooter() {
  return FBands && !FBands->IsForm() && ToggleBandPair(FBands->ShowPageHeader, FBands->ShowPageFooter, FBands->PageHeaderBand,
                                  FBands->PageFooterBand);
}

bool TDesignedFormDesignerFrame::ToggleReportHeaderFooter() {
  return FBands && !FBands->IsForm() && ToggleBandPair(FBands->ShowDocumentHeader, FBands->ShowDocumentFooter,
                                  FBands->DocumentHeaderBand, FBands->DocumentFooterBand);
}

void TDesignedFormDesignerFrame::SetPageSettings(const TReportPageSettings &settings) {
  if (!FBands || FBands->IsForm() || !FSurface)
    return;
  ReportDocument().Page = settings;
  ReportDocument().Page.Loading = false;
  ReportDocument().PageChosen = true;
  if (const int32_t width = PrintableWidth(ReportDocument().Page); width > 0)
    FSurface->SetContentSize(width, FSurface->ContentHeight());
  RelayoutBands();
  if (FView)
    FView->UpdateSurfaceLayout();
  SetModified(true);
}

bool TDesignedFormDesignerFrame::EditPageSettings() {
  if (!FBands || FBands->IsForm())
    return false;
  TReportPageSettings settings = ReportDocument().Page;
  if (!EditReportPage(FView, settings))
    return false;
  SetPageSettings(settings);
  return true;
}

namespace {

bool IsWebAddress(const std::string &source) {
  return source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0;
}

// A new empty file in the temporary folder ("brn..."); empty when none
// can be made.
std::string MakeTemporaryFile() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brnXXXXXX").string();
  const int handle = mkstemp(pattern.data());
  if (handle < 0)
    return {};
  close(handle);
  return pattern;
}

// The largest picture a drop downloads.
constexpr int64_t MaxDroppedImageBytes = int64_t(64) << 20;

} // namespace

int TDesignedFormDesignerFrame::DropImages(const std::vector<std::string> &sources, QPoint point) {
  if (!FSurface || !FItem.Project || !FSurface->View())
    return 0;
  // The container under the point; the document itself when none (a
  // report's current band).
  component::TComponent *target = &FSurface->Root();
  controls::TBRControl *control = FSurface->View()->ControlAt(point);
  while (control && !control->AcceptsChildren())
    control = dynamic_cast<controls::TBRControl *>(control->DesignParent());
  if (control)
    target = control;
  else if (FBands && FBands->CurrentBand)
    target = FBands->CurrentBand;
  const double zoom = FSurface->ZoomFactor();
  int x = controls::PixelsToDesign(point.x(), zoom), y = controls::PixelsToDesign(point.y(), zoom);
  if (auto *container = dynamic_cast<controls::TBRControl *>(target)) {
    const controls::TPoint origin = container->GetDesignOffset();
    x -= origin.X;
    y -= origin.Y;
  }
  const std::string folder = FItem.Project->GetResourceFolder(true);
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  int placed = 0;
  FDesigner->BeginUpdate();
  try {
    for (const std::string &source : sources) {
      std::string name;
      if (IsWebAddress(source)) {
        const std::string fileName = DroppedURLFileName(source);
        if (fileName.empty() || !IsImageFileName(fileName))
          continue;
        const std::string temporary = MakeTemporaryFile();
        if (temporary.empty())
          continue;
        foundation::TDownloadOptions options;
        options.MaxBytes = MaxDroppedImageBytes;
        std::string error;
        if (!foundation::DownloadURLToFile(source, temporary, options, error)) {
          std::filesystem::remove(temporary, ignored);
          project::ProjectServices().ShowError(error);
          continue;
        }
        name = PlaceDroppedFile(temporary, folder, fileName, true);
      } else {
        if (!IsImageFileName(source))
          continue;
        name = PlaceDroppedFile(source, folder, std::filesystem::path(source).filename().string(), false);
      }
      if (name.empty())
        continue;
      controls::TBRControl *image = FDesigner->InsertAt("Image", target, x, y);
      if (!image)
        continue;
      if (auto *web = dynamic_cast<controls::TWebImage *>(image))
        web->SetPicture(name);
      const QSize size = QImageReader(QString::fromStdString((std::filesystem::path(folder) / name).string())).size();
      if (size.isValid())
        image->SetBounds(image->Left(), image->Top(), size.width(), size.height());
      x += image->Width();
      ++placed;
    }
  } catch (...) {
    FDesigner->EndUpdate();
    throw;
  }
  FDesigner->EndUpdate();
  if (placed > 0)
    SetModified(true);
  return placed;
}

bool TDesignedFormDesignerFrame::SaveToRecord() {
  foundation::TBRMemoryStream *stream = FItem.Data->GetEditStream(DesignStream);
  if (!stream || !FItem.Data->Writable || !FSurface)
    return false;
  if (FBands)
    if (foundation::TXMLIniFile *settings = FItem.Data->GetHeader()) {
      FBands->SaveSettings(*settings);
      if (ReportDocument().PageChosen)
        SaveReportPage(ReportDocument().Page, *settings);
    }
  std::string bytes;
  try {
    bytes = WriteDesign();
  } catch (const std::exception &error) {
    throw rtl::Exception(FormatText(msg::SaveDesignFailed, FItem.GetName(), error.what()));
  }
  // A design unchanged since it was read keeps the stored bytes. The mark
  // is not moved here: a save whose commit fails leaves the record as read.
  if (FHadStoredDesign && bytes == FLoadedDesign)
    return true;
  // Every saved change of a widget raises its revision: the documents
  // placing it see they are behind.
  if (controls::TWidgetDesigner *designer = WidgetDesigner()) {
    designer->IncrementRevision();
    bytes = WriteDesign();
  }
  stream->Clear();
  stream->WriteBuffer(bytes.data(), int32_t(bytes.size()));
  return true;
}

controls::TWidgetDesigner *TDesignedFormDesignerFrame::WidgetDesigner() const {
  if (FItem.Kind != project::ikWidget || !FSurface)
    return nullptr;
  for (controls::TBRControl *child : FSurface->Root().Children())
    if (auto *designer = dynamic_cast<controls::TWidgetDesigner *>(child))
      return designer;
  return nullptr;
}

void StoreWidgetDesignInDocument(const component::TComponent &document, const std::string &elementName,
                                 const std::string &designXml) {
  for (TDesignedFormDesignerFrame *frame : OpenDesignerFrames()) {
    if (!frame->FSurface || &frame->FSurface->Root() != &document || !frame->FItem.Data)
      continue;
    project::TBRProjectItemData &data = *frame->FItem.Data;
    const bool ownCheckOut = data.CheckOut(true, true);
    try {
      if (foundation::TXMLIniFile *config = data.GetConfig()) {
        foundation::TXMLElement &root = config->Document();
        root.DeleteChild(elementName);
        root.AddChild(elementName)->AddChild("brn:object")->LoadFromXML(controls::WidgetDefinitionXml(designXml));
      }
    } catch (...) {
      if (ownCheckOut)
        data.CheckIn(true);
      throw;
    }
    if (ownCheckOut)
      data.CheckIn(false);
    return;
  }
}

// ---- Designer listeners ----

namespace {

std::vector<std::pair<int, TDesignerListener>> &DesignerListeners() {
  static std::vector<std::pair<int, TDesignerListener>> listeners;
  return listeners;
}

} // namespace

void TDesignedFormDesignerFrame::ViewModeChanged() { BroadcastToDesignerListeners(ViewModeChangedMessage); }

int AddDesignerListener(TDesignerListener listener) {
  static int lastId = 0;
  DesignerListeners().emplace_back(++lastId, std::move(listener));
  return lastId;
}

void RemoveDesignerListener(int id) {
  auto &listeners = DesignerListeners();
  std::erase_if(listeners, [id](const auto &entry) { return entry.first == id; });
}

void BroadcastToDesignerListeners(int message) {
  // A listener may remove itself while it hears the message.
  const auto listeners = DesignerListeners();
  for (const auto &[id, listener] : listeners)
    if (listener)
      listener(message);
}

// ---- TBRDesignedFormEditor ----

namespace {
TDesignerFrameFactory &DesignerFrameFactory() {
  static TDesignerFrameFactory factory;
  return factory;
}
} // namespace

void SetDesignerFrameFactory(TDesignerFrameFactory factory) { DesignerFrameFactory() = std::move(factory); }

TBRDesignedFormEditor::TBRDesignedFormEditor(TBRDesignedForm &item) : TProjectItemEditor(item) {
  std::unique_ptr<TDesignedFormDesignerFrame> frame;
  if (DesignerFrameFactory())
    frame = DesignerFrameFactory()(item);
  if (!frame)
    frame = std::make_unique<TDesignedFormDesignerFrame>(item);
  FFrame = static_cast<TDesignedFormDesignerFrame *>(&AddFrame(std::move(frame)));
  FFrame->Visible = true;
}

TBRDesignedFormEditor::~TBRDesignedFormEditor() = default;

QWidget *CreateDesignerView(project::TItemEditorFrame &frame, QWidget *parent) {
  if (auto *method = dynamic_cast<TWebMethodDesignerFrame *>(&frame))
    return new TWebMethodView(*method, parent);
  auto *designer = dynamic_cast<TDesignedFormDesignerFrame *>(&frame);
  return designer ? designer->CreateView(parent) : nullptr;
}

std::unique_ptr<project::TProjectItemEditor> TDesignerItemViews::MakeEditor(TBRDesignedForm &item) {
  return std::make_unique<TBRDesignedFormEditor>(item);
}

void TDesignerItemViews::DrawThumbnail(TBRDesignedForm &item, windowing::TCanvas &canvas, int x, int y) {
  DrawDesignedThumbnail(item, canvas, x, y);
}

foundation::TStartupStep DesignersStep() {
  static TDesignerItemViews views;
  return {"Designers",
          [] {
            foundation::RegisterService<TDesignedItemViews>(&views);
            foundation::hooks::IsReportControl = IsControlOfAReport;
            foundation::hooks::GetComponentCharset = CharsetOfTheDesign;
          },
          [] {
            foundation::hooks::GetComponentCharset = nullptr;
            foundation::hooks::IsReportControl = nullptr;
            foundation::UnregisterService<TDesignedItemViews>(&views);
          },
          {}};
}

} // namespace bravel::designers::gui
