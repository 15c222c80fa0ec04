// The designer frame of a designed item: its view (the grey box the surface
// lies on), loading the stored design onto the surface and saving it back;
// and the editor of designed items.
#pragma once

#include "foundation/StartupStep.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include "designers/DesignedForm.h"
#include "designers/DocumentBands.h"
#include "designers/DocumentEvents.h"
#include "designers/ReportPage.h"
#include "designers/WebDocument.h"
#include "designers/WebReport.h"
#include "designers/gui/CompDesigner.h"
#include "designers/gui/DesignedFormDocument.h"
#include "project/ItemEditor.h"

class QMenu;
class QPainter;

namespace bravel::controls {
class TWidgetDesigner;
}

namespace bravel::designers::gui {

// Makes the design view's scroll bars and the square where they meet. The
// program's draws them in the colour scheme; with none registered the view
// has plain bars and its background in the corner. Main thread.
class TDesignScrollBars {
public:
  virtual ~TDesignScrollBars() = default;
  virtual QScrollBar *MakeBar(Qt::Orientation kind, QWidget *owner) = 0;
  virtual QWidget *MakeCorner(QWidget *owner) = 0;
};

// The view of the frame: the surface placed inside, centred while it fits,
// else scrolled by the bars with 25-pixel margins. The wheel scrolls,
// Ctrl with the wheel zooms around the mouse; the left button drags the
// surface's edges. Owned by the item's editor window.
class TDesignedFormScrollBox : public QWidget {
  friend class TDesignedFormDesignerFrame;
public:
  explicit TDesignedFormScrollBox(QWidget *parent = nullptr);
  TDesignedFormDocument *Surface() const { return FSurface; }
  void SetSurface(TDesignedFormDocument *surface);
  // Places the surface (UpdateSurfaceLayout).
  void UpdateSurfaceLayout();
  // Moves the surface the least that shows a rectangle of a window inside
  // it (the design window's drag point while controls are moved) within
  // the view; answers by how far the surface moved.
  QPoint ScrollInView(const QWidget &window, const QRect &rect);
  // The bars that show when the surface (at its zoom, with its margins) is
  // larger than the view; a bar's position is how far the surface is
  // scrolled from its first margin.
  QScrollBar &HorzScrollBar() const { return *FHorzBar; }
  // The view less the bars shown.
  QSize ClientSize() const;
  QScrollBar &VertScrollBar() const { return *FVertBar; }
  // The square right of the horizontal bar, shown with both bars (null
  // without a TDesignScrollBars).
  QWidget *CornerPanel() const { return FCorner; }
  // Scrolls the bar of that kind by a number of its lines (the wheel's
  // steps), the surface moving with it.
  void ScrollLines(Qt::Orientation kind, int lines);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  // Beside a report's surface: "Page Setup...".
  void contextMenuEvent(QContextMenuEvent *event) override;

private:
  // Gives the surface the bounds of a drag to (x, y).
  void ResizeSurfaceTo(int x, int y);
  // The surface edge under the point that a drag resizes; 0 for none or
  // when the frame's surface keeps its size.
  int ResizableEdgeAt(QPoint at) const;
  // The band panels' captions left of a banded document's surface, each
  // turned to run down beside its band (the current band's in the colour
  // scheme's caption colours), and over them the bands' resizers.
  void PaintBandCaptions(QPainter &painter);
  // The band whose resizer is under the point (beside the surface).
  TDocumentBand *BandBoundaryUnder(QPoint at) const;
  // The surface placed where the bars' positions say.
  void ScrollContent();
  QPointer<TDesignedFormDocument> FSurface;
  QScrollBar *FHorzBar = nullptr;
  QScrollBar *FVertBar = nullptr;
  QWidget *FCorner = nullptr;
  // While the box itself places the surface (its moves are not scrolls).
  bool FPlacing = false;
  int FResizeEdge = 0;
  QPoint FLastDragPoint;
  // The band whose resizer is dragged (seBand), and how far below the
  // band's lower boundary the mouse took it.
  TDocumentBand *FDraggedBand = nullptr;
  int FDragGrab = 0;
};

// One per open designed item; the surface (and its design) is the frame's.
// A form's or report's document asks the frame to lay its bands out.
// Main thread only.
class TDesignedFormDesignerFrame : public project::TItemEditorFrame,
                                   public TDesignSurfaceLink,
                                   public TWebDocumentFrame {
public:
  explicit TDesignedFormDesignerFrame(TBRDesignedForm &item);
  ~TDesignedFormDesignerFrame() override;

  // Marks the frame modified (hides the frame's own: every change of the
  // design comes through here); the open forms showing this one's live
  // design behind theirs are painted again.
  void SetModified(bool value);

  // Writes the design into the checked-out record's design stream; a design
  // that did not change since it was read leaves the stream's bytes as
  // they are. Raises, with the reason, when the design cannot be written.
  bool SaveToRecord() override;
  // Reads the stored design onto the surface; a damaged stream shows what
  // could be read, and says so.
  void LoadFromRecord() override;

  // Whether dragging the surface's edges resizes it (a page takes its
  // form's size instead).
  virtual bool SurfaceResizable() const { return true; }

  controls::TBRWinContainer *DesignRoot() override;
  int32_t ContentWidth() override;
  TDocumentBandSet *DocumentBands() override { return FBands.get(); }
  int32_t ContentHeight() override;
  // Through the form designer, as its Delete does (not recorded for undo).
  int DeleteControlsOfClass(const std::string &className) override;
  void MarkDesignModified() override { SetModified(true); }
  // The surface's document (a form's TWebForm, a report's TWebDocument).
  TWebDocument *WebDocument() override;
  // A page's surface's page object.
  TWebPage *WebPage() override;

  // What the document asks: the detail band's size (µm); the bands laid
  // out again, a form's edit band made or dropped as its view mode asks
  // (the selection cleared when the editable list ends).
  bool DetailBandSize(int32_t &width, int32_t &height) const override;
  void RearrangeBands(bool keepSelection, bool scroll) override;
  void Relayout() override { RelayoutBands(); }
  // Told to the designers' listeners (ViewModeChangedMessage).
  void ViewModeChanged() override;

  // The frame's window, made on first use inside parent.
  QWidget *CreateView(QWidget *parent);
  TDesignedFormScrollBox *View() const { return FView; }
  TDesignedFormDocument &Surface() const { return *FSurface; }
  TBRDesignedForm &Item() const { return FItem; }
  // The form designer working on the surface (active while the frame
  // lives); its events are the hosts' to set.
  TBRWebDocumentDesigner &Designer() const { return *FDesigner; }

  // A report's or form's bands (nullptr for other kinds and for a form
  // kept without bands): the records of the bands
  // stacked on the surface, their groups and show flags. Kept in the
  // item's settings ("DocumentGroup0" ..., "PageHeaderFooter", ...).
  TDocumentBandSet *Bands() const { return FBands.get(); }
  // Creates and frees bands as their show flags ask and stacks them from
  // the top; the surface takes the stack's height.
  void RelayoutBands();
  // A drag of the surface's top or bottom edge to height (µm) changes the
  // first or last band's height; one mouse step never takes more than half
  // of the band's height. The width goes to every band.
  void ResizeBandsTo(int edge, int32_t width, int32_t height);
  // Gives the shown bands their caption panels, band panels and resizers
  // at the surface's zoom (TDocumentBandSet::PlacePanels).
  void PlaceBandPanels();
  // The band whose resizer (across its lower boundary, beside the surface)
  // holds y, the view's pixels below the surface's top; nullptr when none.
  TDocumentBand *BandBoundaryAt(int y);
  // Moves the band's lower boundary to y (the view's pixels below the
  // surface's top) through its band panel, the bands below it following;
  // a step never takes more than half of the band's height.
  void DragBandBoundary(TDocumentBand &band, int y);
  // The band whose caption panel (beside the surface) holds y, the view's
  // pixels below the surface's top; nullptr when none.
  TDocumentBand *CaptionAt(int y);
  // The band selected alone (the inspector shows it) and current.
  void SelectBand(TDocumentBand &band);
  // A resizer's drag from its press to its release is one undo step.
  void BeginBandResize(TDocumentBand &band);
  void EndBandResize();
  // The report's page header and footer (or its header and footer) on or
  // off together. Turning them off asks first when either band holds a
  // control; false when the user declines or the item is no report.
  bool TogglePageHeaderFooter();
  bool ToggleReportHeaderFooter();
  // A form's header and footer on together (also when one of them shows
  // alone) or, when both show, off together, asking first when either
  // holds a control. A form kept without bands gets them first, its
  // controls going into the detail band. False when declined or no form.
  bool ToggleFormHeaderFooter();
  // An editable-list form's edit band shown or put away (asking first
  // when it holds controls); false when declined or the form is no
  // editable list.
  bool ToggleEditBand();
  // The form's view mode is the editable list.
  bool IsEditableList();
  // An editable list's edit band made again from its detail band: the
  // edit band's controls go, and each detail control that shows a data
  // field gets its editor at the same place, bound to the same field
  // (EditControlsFor). The edit band keeps its visibility; the designers'
  // listeners hear EditControlsSyncedMessage. Nothing while a
  // synchronisation runs (SyncGuard) or without both bands; false then.
  // Runs by itself when the edit band is made, after each design change
  // while it is put away, and when it is put away.
  bool SyncEditControls();
  // The form has a detail band with a data-bound control and its edit band
  // shows (what the synchronise command needs).
  bool CanSyncEditControls();

  // A report's page: paper, orientation and margins (nullptr for other
  // kinds). The surface is as wide as the page between its margins; the
  // settings are kept in the item's "ReportPage" section.
  const TReportPageSettings *PageSettings() const {
    return FBands && !FBands->IsForm() ? &ReportDocument().Page : nullptr;
  }
  void SetPageSettings(const TReportPageSettings &settings);
  // The page setup dialog; true when confirmed (the settings taken).
  bool EditPageSettings();

  // Image files and http(s) URLs dropped at a point of the design window
  // (its pixels): each is placed in the project's resource folder (a URL
  // downloaded first; a different file of a taken name numbered, the same
  // bytes reused) and shown by a new Image control of its natural size in
  // the container under the point, side by side from the point on. Names
  // that are no images are skipped, a failed download is reported and
  // leaves no file. Answers the number of images placed.
  int DropImages(const std::vector<std::string> &sources, QPoint point);

  // The one selected control rendered into a PNG file the user names (the
  // control's name offered, in the folder of the last export); false when
  // nothing was written.
  bool ExportSelectedImage();

private:
  // The context menu's "Export Image..." (enabled for one selected control).
  void AddExportImageCommand(QMenu &menu);
  // A form's bands, made when it has none yet; nullptr for other kinds.
  TDocumentBandSet *FormBands();
  bool ToggleBandPair(bool &first, bool &second, const TDocumentBand &one, const TDocumentBand &other);
  std::string WriteDesign();
  // A widget's design root (the widget designer), nullptr for other kinds.
  controls::TWidgetDesigner *WidgetDesigner() const;
  friend void StoreWidgetDesignInDocument(const component::TComponent &, const std::string &, const std::string &);
  TBRDesignedForm &FItem;
  // Kept by the view while it lives; the frame frees it when there is none.
  QPointer<TDesignedFormDocument> FSurface;
  std::unique_ptr<TDesignedFormDocument> FOwnSurface;
  QPointer<TDesignedFormScrollBox> FView;
  // Open forms whose layers show this form (its live design while open,
  // its saved picture once closed) are painted again.
  void RepaintFormsShowingThis();
  // The design as written right after it was read: a design that still
  // writes so keeps the stored bytes.
  std::string FLoadedDesign;
  bool FHadStoredDesign = false;
  std::unique_ptr<TBRWebDocumentDesigner> FDesigner;
  std::unique_ptr<TDocumentBandSet> FBands;
  // Re-entry count of the edit band's synchronisation.
  int SyncGuard = 0;
  // An edit band was made while a design was read: it is synchronised once
  // the designer holds the design.
  bool FEditBandMade = false;
  // The report's document on the surface (a stand-in while there is none).
  TWebReport &ReportDocument() const;
  mutable TWebReport FNoReport;
  // The handlers the design names for the document itself, kept as read.
  // The handlers of the design root's events: the document's, else
  // FRootEvents.
  TDocumentEventHandlers &RootEvents();
  TDocumentEventHandlers FRootEvents;
  // A resizer is being dragged (its undo step is open).
  bool FBandResizing = false;
  // Whether a shown band no longer lies where the stack puts it.
  bool BandsOutOfPlace();
};

// Makes the designer frame of a kind that has one of its own (pages);
// nullptr, or no factory, gives the designed-form frame. Set at start-up;
// main thread.
using TDesignerFrameFactory = std::function<std::unique_ptr<TDesignedFormDesignerFrame>(TBRDesignedForm &)>;
void SetDesignerFrameFactory(TDesignerFrameFactory factory);

// The editor of a designed item: the designer frame "Designer".
class TBRDesignedFormEditor : public project::TProjectItemEditor {
public:
  explicit TBRDesignedFormEditor(TBRDesignedForm &item);
  ~TBRDesignedFormEditor() override;
  TDesignedFormDesignerFrame &DesignerFrame() const { return *FFrame; }

private:
  TDesignedFormDesignerFrame *FFrame;
};

// Sent to the designers' listeners after an edit band was made again from
// its detail band.
inline constexpr int EditControlsSyncedMessage = 2085;
// Sent after an open form's view mode changed (the properties a form shows
// depend on it).
inline constexpr int ViewModeChangedMessage = 2062;
// Sent after a designed form's components were modified, and after the form
// designer's ribbon changed the selection's properties.
inline constexpr int ComponentsModifiedMessage = 2026;
inline constexpr int RibbonPropertiesChangedMessage = 2084;
// The process-wide list of those who hear the designers' broadcasts (the
// object inspector's component list); main thread. Answers an id for
// RemoveDesignerListener.
using TDesignerListener = std::function<void(int message)>;
int AddDesignerListener(TDesignerListener listener);
void RemoveDesignerListener(int id);
void BroadcastToDesignerListeners(int message);

// The frame's window when the frame is a designer frame or a web method's
// frame, else nullptr: the shell asks it for frames it does not know.
QWidget *CreateDesignerView(project::TItemEditorFrame &frame, QWidget *parent);

// Keeps a widget's design (XML) in the item data of the open document
// whose design root is document, as the element elementName of its
// settings in place of an older one; nothing when no designer shows it.
void StoreWidgetDesignInDocument(const component::TComponent &document, const std::string &elementName,
                                 const std::string &designXml);

// The designed items' editor (a designer frame, no code views) and their
// thumbnails; the program's code-view layer derives its own.
class TDesignerItemViews : public TDesignedItemViews {
public:
  std::unique_ptr<project::TProjectItemEditor> MakeEditor(TBRDesignedForm &item) override;
  void DrawThumbnail(TBRDesignedForm &item, windowing::TCanvas &canvas, int x, int y) override;
  void AddWebMethodCodeFrames(project::TProjectItemEditor &) override {}
};

// Registers TDesignerItemViews; the start-up installs it.
foundation::TStartupStep DesignersStep();

} // namespace bravel::designers::gui
