// The designer frame of a designed item: its view (the grey box the surface
// lies on), loading the stored design onto the surface and saving it back;
// and the editor of designed items.
#pragma once

#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "designers/DesignedForm.h"
#include "designers/gui/CompDesigner.h"
#include "designers/gui/DesignedFormDocument.h"
#include "project/ItemEditor.h"

namespace bravel::designers::gui {

// The view of the frame: the surface placed inside, centred while it fits,
// else 25 pixels from the top-left corner. Ctrl with the wheel zooms around
// the mouse; the left button drags the surface's edges. Owned by the item's
// editor window.
class TDesignedFormScrollBox : public QWidget {
public:
  explicit TDesignedFormScrollBox(QWidget *parent = nullptr);
  TDesignedFormDocument *Surface() const { return FSurface; }
  void SetSurface(TDesignedFormDocument *surface);
  // Places the surface (UpdateSurfaceLayout).
  void UpdateSurfaceLayout();

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  // Gives the surface the bounds of a drag to (x, y).
  void ResizeSurfaceTo(int x, int y);
  QPointer<TDesignedFormDocument> FSurface;
  int FResizeEdge = 0;
  QPoint FLastDragPoint;
};

// One per open designed item; the surface (and its design) is the frame's.
// Main thread only.
class TDesignedFormDesignerFrame : public project::TItemEditorFrame, public TDesignSurfaceLink {
public:
  explicit TDesignedFormDesignerFrame(TBRDesignedForm &item);
  ~TDesignedFormDesignerFrame() override;

  // Writes the design into the checked-out record's design stream; a design
  // that did not change since it was read leaves the stream's bytes as
  // they are. Raises, with the reason, when the design cannot be written.
  bool SaveToRecord() override;
  // Reads the stored design onto the surface; a damaged stream shows what
  // could be read, and says so.
  void LoadFromRecord() override;

  controls::TBRWinContainer *DesignRoot() override;
  int32_t ContentWidth() override;
  int32_t ContentHeight() override;

  // The frame's window, made on first use inside parent.
  QWidget *CreateView(QWidget *parent);
  TDesignedFormScrollBox *View() const { return FView; }
  TDesignedFormDocument &Surface() const { return *FSurface; }
  TBRDesignedForm &Item() const { return FItem; }
  // The form designer working on the surface (active while the frame
  // lives); its events are the hosts' to set.
  TBRWebDocumentDesigner &Designer() const { return *FDesigner; }

private:
  std::string WriteDesign();
  TBRDesignedForm &FItem;
  // Kept by the view while it lives; the frame frees it when there is none.
  QPointer<TDesignedFormDocument> FSurface;
  std::unique_ptr<TDesignedFormDocument> FOwnSurface;
  QPointer<TDesignedFormScrollBox> FView;
  // The design as written right after it was read: a design that still
  // writes so keeps the stored bytes.
  std::string FLoadedDesign;
  bool FHadStoredDesign = false;
  std::unique_ptr<TBRWebDocumentDesigner> FDesigner;
};

// The editor of a designed item: the designer frame "Designer".
class TBRDesignedFormEditor : public project::TProjectItemEditor {
public:
  explicit TBRDesignedFormEditor(TBRDesignedForm &item);
  ~TBRDesignedFormEditor() override;
  TDesignedFormDesignerFrame &DesignerFrame() const { return *FFrame; }

private:
  TDesignedFormDesignerFrame *FFrame;
};

// The frame's window when the frame is a designer frame, else nullptr: the
// shell asks it for frames it does not know.
QWidget *CreateDesignerView(project::TItemEditorFrame &frame, QWidget *parent);

// Installs the designed items' editor; the start-up calls it.
void InstallDesigners();
void UninstallDesigners();

} // namespace bravel::designers::gui
