// The designer frame of designed items and their editor.
#include "designers/gui/DesignerFrame.h"

#include <cmath>

#include <QPainter>
#include <QMouseEvent>
#include <QWheelEvent>

#include "controls/Container.h"
#include "controls/gui/WinContainerWidget.h"
#include "designers/Messages.h"
#include "designers/SurfaceEdges.h"
#include "designers/gui/DesignedFormDocument.h"
#include "foundation/BRClasses.h"
#include "foundation/ComponentStreaming.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "project/ProjectServices.h"

namespace bravel::designers::gui {

namespace {

constexpr int Margin = 25;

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
}

void TDesignedFormScrollBox::SetSurface(TDesignedFormDocument *surface) {
  FSurface = surface;
  surface->setParent(this);
  surface->show();
  UpdateSurfaceLayout();
}

void TDesignedFormScrollBox::UpdateSurfaceLayout() {
  if (!FSurface)
    return;
  const int w = FSurface->width(), h = FSurface->height();
  int left = FSurface->x(), top = FSurface->y();
  if (w + 2 * Margin < width())
    left = std::max((width() - w) / 2, Margin);
  else
    left = std::min(left, Margin);
  if (h + 2 * Margin < height())
    top = std::max((height() - h) / 2, Margin);
  else
    top = std::min(top, Margin);
  FSurface->move(left, top);
}

void TDesignedFormScrollBox::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0xE8, 0xE8, 0xE8));
  if (FSurface)
    painter.fillRect(FSurface->geometry().translated(3, 3), QColor(0xB0, 0xB0, 0xB0));
}

void TDesignedFormScrollBox::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  UpdateSurfaceLayout();
}

void TDesignedFormScrollBox::wheelEvent(QWheelEvent *event) {
  event->accept();
  if (!FSurface || !(event->modifiers() & Qt::ControlModifier))
    return;
  FSurface->ZoomStep(event->angleDelta().y() > 0, event->position().toPoint());
}

namespace {

TSurfaceBounds BoundsOf(const QWidget &surface) {
  return {surface.x(), surface.y(), surface.width(), surface.height()};
}

Qt::CursorShape EdgeCursor(int edge) {
  switch (edge) {
  case seTop:
  case seBottom:
    return Qt::SizeVerCursor;
  case seLeft:
  case seRight:
    return Qt::SizeHorCursor;
  default:
    return Qt::ArrowCursor;
  }
}

} // namespace

void TDesignedFormScrollBox::mousePressEvent(QMouseEvent *event) {
  if (!FSurface || event->button() != Qt::LeftButton)
    return;
  const QPoint at = event->position().toPoint();
  FResizeEdge = HitTestSurfaceEdge(BoundsOf(*FSurface), at.x(), at.y());
  FLastDragPoint = at;
  setCursor(EdgeCursor(FResizeEdge));
}

void TDesignedFormScrollBox::mouseMoveEvent(QMouseEvent *event) {
  if (!FSurface)
    return;
  const QPoint at = event->position().toPoint();
  if (FResizeEdge) {
    ResizeSurfaceTo(at.x(), at.y());
    FLastDragPoint = at;
    return;
  }
  setCursor(EdgeCursor(HitTestSurfaceEdge(BoundsOf(*FSurface), at.x(), at.y())));
}

void TDesignedFormScrollBox::mouseReleaseEvent(QMouseEvent *event) {
  if (!FSurface || !FResizeEdge)
    return;
  // A release where the last move ended moves nothing further (each step
  // near the minimum size halves the distance left).
  const QPoint at = event->position().toPoint();
  if (at != FLastDragPoint)
    ResizeSurfaceTo(at.x(), at.y());
  FResizeEdge = 0;
  UpdateSurfaceLayout();
  update();
  if (FSurface->DesignerFrame)
    FSurface->DesignerFrame->SetModified(true);
}

void TDesignedFormScrollBox::ResizeSurfaceTo(int x, int y) {
  const double zoom = FSurface->ZoomFactor();
  const TSurfaceBounds to = ResizeSurfaceBy(BoundsOf(*FSurface), FResizeEdge, x, y, zoom);
  FSurface->SetContentSize(PixelsToMicrons(int(std::lround(to.Width / zoom))),
                           PixelsToMicrons(int(std::lround(to.Height / zoom))));
  FSurface->move(to.Left, to.Top);
  update();
}

// ---- TDesignedFormDesignerFrame ----

TDesignedFormDesignerFrame::TDesignedFormDesignerFrame(TBRDesignedForm &item)
    : TItemEditorFrame("Designer", 0, item.DocumentKindName()), FItem(item) {
  FOwnSurface = std::make_unique<TDesignedFormDocument>(item.Kind);
  FSurface = FOwnSurface.get();
  FSurface->DesignerFrame = this;
  FSurface->Root().SetName(item.GetName());
  FItem.SetSurface(this);
  FDesigner = std::make_unique<TBRWebDocumentDesigner>(FSurface->Root(), *FSurface);
  FDesigner->IsReport = item.Kind == project::ikReport;
  // The designed-form designer uses its host's menu: the standard edit
  // items.
  FDesigner->PopupMenu = FDesigner->EditMenu();
  FDesigner->OnModified = [this](TDCFormDesigner &) { SetModified(true); };
  FDesigner->SetActive(true);
}

TDesignedFormDesignerFrame::~TDesignedFormDesignerFrame() {
  // The designer goes first: it still shows the design's selection.
  FDesigner.reset();
  FItem.SetSurface(nullptr);
  if (FView)
    delete FView.data();
}

controls::TBRWinContainer *TDesignedFormDesignerFrame::DesignRoot() {
  return FSurface ? &FSurface->Root() : nullptr;
}

int32_t TDesignedFormDesignerFrame::ContentWidth() { return FSurface ? FSurface->ContentWidth() : 0; }

int32_t TDesignedFormDesignerFrame::ContentHeight() { return FSurface ? FSurface->ContentHeight() : 0; }

QWidget *TDesignedFormDesignerFrame::CreateView(QWidget *parent) {
  if (FView)
    return FView;
  FView = new TDesignedFormScrollBox(parent);
  FView->setObjectName("Designer");
  FView->SetSurface(FOwnSurface.release());
  return FView;
}

std::string TDesignedFormDesignerFrame::WriteDesign() {
  rtl::TMemoryStream binary;
  component::WriteComponent(binary, FSurface->Root());
  binary.Seek(0, rtl::TSeekOrigin::soBeginning);
  rtl::TMemoryStream xml;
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

  auto root = std::make_unique<controls::TBRWinContainer>();
  root->SetBounds(FSurface->DefaultClientWidth(), FSurface->DefaultClientHeight());
  FHadStoredDesign = !bytes.empty();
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
  FSurface->SetRoot(std::move(root));
  FDesigner->SetRoot(FSurface->Root());
  FDesigner->SetupAllSizeLimits();
  if (FView)
    FView->UpdateSurfaceLayout();
  FLoadedDesign = damage.empty() ? WriteDesign() : std::string();
  Modified = false;
  if (!damage.empty())
    project::ProjectServices().ShowInformation(FormatText(msg::DesignDamaged, FItem.GetName(), damage));
}

bool TDesignedFormDesignerFrame::SaveToRecord() {
  foundation::TBRMemoryStream *stream = FItem.Data->GetEditStream(DesignStream);
  if (!stream || !FItem.Data->Writable || !FSurface)
    return false;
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
  stream->Clear();
  stream->WriteBuffer(bytes.data(), int32_t(bytes.size()));
  return true;
}

// ---- TBRDesignedFormEditor ----

TBRDesignedFormEditor::TBRDesignedFormEditor(TBRDesignedForm &item) : TProjectItemEditor(item) {
  FFrame = static_cast<TDesignedFormDesignerFrame *>(
      &AddFrame(std::make_unique<TDesignedFormDesignerFrame>(item)));
  FFrame->Visible = true;
}

TBRDesignedFormEditor::~TBRDesignedFormEditor() = default;

QWidget *CreateDesignerView(project::TItemEditorFrame &frame, QWidget *parent) {
  auto *designer = dynamic_cast<TDesignedFormDesignerFrame *>(&frame);
  return designer ? designer->CreateView(parent) : nullptr;
}

void InstallDesigners() {
  SetDesignedFormEditorFactory(
      [](TBRDesignedForm &item) -> std::unique_ptr<project::TProjectItemEditor> {
        return std::make_unique<TBRDesignedFormEditor>(item);
      });
}

void UninstallDesigners() { SetDesignedFormEditorFactory(nullptr); }

} // namespace bravel::designers::gui
