// The buttons view: items shown as icon buttons or thumbnails with
// captions, in captioned groups, with selection, type-ahead, click-to-rename
// and zoom. The layout rules live in ButtonsViewLayout.h; this widget paints
// and forwards input.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QImage>
#include <QFont>
#include <QPoint>
#include <QTimer>

#include "shell/ButtonsViewLayout.h"

class QLineEdit;
class QPainter;

namespace bravel::shell {

class TButtonsView;

// One button of a view; owned by its view. Main thread.
class TViewItem {
public:
  explicit TViewItem(TButtonsView &view) : View(view) {}
  virtual ~TViewItem() = default;
  TViewItem(const TViewItem &) = delete;
  TViewItem &operator=(const TViewItem &) = delete;

  virtual std::string GetCaption() { return Caption; }
  virtual void PrepareImage(int size) { (void)size; }
  virtual int GetGroup() { return 0; }
  virtual void DrawImage(QPainter &painter, const QRect &rect, int size) { (void)painter, (void)rect, (void)size; }
  // As the item was laid out: a group may show icons in a thumbnail view.
  virtual bool IsThumbnail() { return LayoutMode == TViewMode::vmThumbs; }

  void SetCaption(const std::string &text);
  void SetSelected(bool selected);
  void Invalidate();

  TButtonsView &View;
  std::string Caption;
  bool Selected = false;
  TRect Bounds;
  TItemGeometry Geometry;
  TViewMode LayoutMode = TViewMode::vmThumbs;

private:
  friend class TButtonsView;
  // The caption as last measured, its width and character count.
  std::string FMeasured;
  int FMeasuredWidth = 0, FMeasuredChars = 0;
};

// Captions drawn over a soft halo: the halo of each text is rendered once
// (up to 512 texts, 200 x 30 each, wider for longer texts) and kept until
// the colour scheme changes; on light schemes the halo is light. Main
// thread.
class TGlowingTextManager {
public:
  // Draws text at (x, y) (its top left) in the font, in the scheme's
  // "Document Client Text"; fonts below 12 px are drawn in "Tahoma".
  void Draw(QPainter &painter, int x, int y, const QFont &font, const std::string &text);
  int CachedCount() const { return int(FImages.size()); }

private:
  std::map<std::string, QImage> FImages;
  std::string FScheme;
};

// The captions of the focused, anchor and selected items, carried across a
// rebuild of the items.
struct TButtonsViewState {
  std::string FocusedCaption, AnchorCaption;
  std::vector<std::string> SelectedCaptions;
};

// Main thread only. The view owns its items.
class TButtonsView : public QAbstractScrollArea {
public:
  // settingsSection: the configuration section for "ThumbnailsSize" and
  // "ViewMode"; empty means nothing is stored.
  explicit TButtonsView(QWidget *parent, std::string settingsSection = {});
  ~TButtonsView() override;

  void BeginUpdate() { ++FUpdateLock; }
  void EndUpdate();
  void AddItem(std::unique_ptr<TViewItem> item);
  void RemoveItem(TViewItem *item);
  void ClearItems();
  const std::vector<std::unique_ptr<TViewItem>> &Items() const { return FItems; }
  void LayoutItems();

  // View coordinates.
  TViewItem *ItemAt(int x, int y) const;
  TViewMode ViewMode() const { return FViewMode; }
  void SetViewMode(TViewMode mode);
  int ThumbnailSize() const { return FThumbnailSize; }
  void SetThumbnailSize(int size);
  void SetMarginX(int n);
  void SetMarginTop(int n);
  void ResetZoom();
  virtual void ZoomIn();
  virtual void ZoomOut();

  TViewItem *FocusedItem() const;
  void SetFocusedItem(TViewItem *item);
  TViewItem *HotItem() const { return FHotItem; }
  void ClearSelection();
  void SelectAll();
  void SelectRange(TViewItem *a, TViewItem *b);
  int SelectedCount() const;
  std::vector<TViewItem *> SelectedItems() const;

  int ScrollPos() const { return FScrollPos; }
  void ScrollTo(int pos);
  void ScrollIntoView(TViewItem *item);
  int ContentHeight() const { return FContentHeight; }

  void BeginEdit(TViewItem *item);
  void EndEdit(bool cancel);
  bool IsEditing() const;
  QLineEdit *InplaceEditor() const { return FEditor; }

  void ActivateSelected();
  void SaveState(TButtonsViewState &state) const;
  void RestoreState(const TButtonsViewState &state);
  TViewItem *FindItemByCaption(const std::string &text) const;

  const std::vector<TGroupLabel> &GroupLabels() const { return FLabels; }
  const std::vector<std::vector<TViewItem *>> &Rows() const { return FRows; }

  void LoadSettings();
  void SaveSettings();

  bool ShowGroupCaptions = false;
  bool CtrlWheelZooms = true;
  bool HasScrollBar = true;
  bool RubberBandEnabled = true;
  bool ClickRenameDisabled = true;
  bool OneItemPerRow = false;

  std::function<void(TViewItem *, const std::string &)> OnRename;
  std::function<void()> OnFocusChanged;
  std::function<void()> OnSelectionChanged;

protected:
  virtual void FocusSelf() { setFocus(); }
  virtual bool ActivateItem(TViewItem *item) { (void)item; return true; }
  virtual void PaintBackground(QPainter &painter);
  virtual std::string GetGroupCaption(int group) { (void)group; return "Group"; }
  virtual bool GroupAllowsThumbnails(int group) { (void)group; return true; }
  // Places the view's own controls under the content (content coordinates).
  virtual void PlaceExtraControls(int left, int &contentHeight) { (void)left, (void)contentHeight; }
  virtual bool ThumbnailsAllowed() { return true; }
  virtual void HotItemChanged() {}
  // Keys the view does not use itself; true when handled.
  virtual bool ExtraKey(QKeyEvent *event) { (void)event; return false; }

  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;

  void DrawItem(QPainter &painter, TViewItem &item);
  QRect ToView(const TRect &rect) const;
  // The press that may start a drag; subclasses read it.
  QPoint FPressPoint;

private:
  friend class TViewItem;
  void SetHotItem(TViewItem *item);
  void UpdateScrollBar();
  void FitEditor();
  void SelectionChanged();
  void Forget(TViewItem *item);

  std::vector<std::unique_ptr<TViewItem>> FItems;
  std::vector<std::vector<TViewItem *>> FRows;
  std::vector<TGroupLabel> FLabels;
  TViewItem *FHotItem = nullptr, *FFocusedItem = nullptr, *FAnchorItem = nullptr;
  TViewItem *FRenameCandidate = nullptr, *FEditItem = nullptr;
  int FContentHeight = 0, FScrollPos = 0;
  int FThumbnailSize;
  TViewMode FViewMode = TViewMode::vmThumbs;
  int FMarginX = 32, FMarginTop = 16;
  int FUpdateLock = 0;
  std::string FSettingsSection;
  TTypeAhead FTypeAhead;
  QElapsedTimer FClock;
  bool FRenameArmed = false;
  bool FBandActive = false, FBandDrawn = false;
  TRect FBand; // content coordinates, not normalized
  QTimer FRenameTimer;
  QLineEdit *FEditor = nullptr;
  bool FFitting = false;
  QFont FMeasuredFont;
  TGlowingTextManager FGlowText;
};

} // namespace bravel::shell
