// The buttons view.
#include "shell/ButtonsView.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/BackgroundPainter.h"
#include "foundation/gui/ColorSchemes.h"
#include "platform/windowing/Bitmap.h"
#include "platform/windowing/Canvas.h"
#include "shell/ThemedScrollBar.h"

namespace bravel::shell {

namespace gui = foundation::gui;

namespace {

// Lays out, paints and handles input for a scrollable view of icon or thumbnail items. LayoutItems
// is the hub: it measures the captions, hands the numbers to LayoutButtons, stores the resulting
// rectangles in the items and then sets the scroll range. Those rectangles are in content
// coordinates; painting and the editor shift them by FScrollPos through ToView or by hand, and hit
// tests add it to the mouse position. Hot, focused, anchor, rename and edit state are raw pointers
// into FItems, so they must be dropped before an item is destroyed.
constexpr int GlowMarginPx = 4;

// Colours are looked up at the time of painting and not stored, so a changed scheme shows at the
// next repaint.
QColor Scheme(int slot, int state = gui::vsNormal) { return windowing::ToQColor(gui::SchemeColor(slot, state)); }
constexpr int SlotHotBmp1 = 1012, SlotHotBmp2 = 1013, SlotBtnBorder1 = 1018, SlotBtnBorder2 = 1019;
constexpr int SlotDockTabTop = 1000;

} // namespace

// ---- TGlowingTextManager ----

void TGlowingTextManager::Draw(QPainter &painter, int x, int y, const QFont &font, const std::string &text) {
  const std::string scheme = gui::ColorSchemeManager().GetCurrentSchemeName();
  // The halos are coloured for one scheme, so a change of scheme name drops them before any
  // lookup.
  if (scheme != FScheme) {
    FImages.clear();
    FScheme = scheme;
  }
  windowing::TFontSpec spec;
  spec.Name = font.family().toStdString();
  // pixelSize() is -1 for a font set in points, so the size is then converted at 96 dpi and
  // rounded: 10 pt gives 13.33 + 0.5, cut to 13 px.
  spec.HeightPx = font.pixelSize() > 0 ? font.pixelSize() : int(font.pointSizeF() * 96 / 72 + 0.5);
  spec.Weight = font.bold() ? windowing::TFontWeight::Bold : windowing::TFontWeight::Normal;
  if (spec.HeightPx < 12)
    spec.Name = "Tahoma";
  const int m = gui::GlowMargin();
  const auto cached = FImages.find(text);
  if (cached != FImages.end()) {
    painter.drawImage(x - m, y - m, cached->second);
  } else {
    // The cache is emptied as a whole and not one entry at a time; texts still in use are rendered
    // again at their next draw.
    if (FImages.size() > 512)
      FImages.clear();
    // The bitmap needs room for the halo on both sides of the text. With m at 4, a 300 px text
    // gets 310 px and a 50 px text gets the minimum of 200.
    const int width = std::max(200, gui::TextExtent(spec, text).X + 2 * m + 2);
    windowing::TBitmap halo(width, 30, windowing::TPixelFormat::pf32bit);
    gui::GlowTextBitmap(halo, spec, text, true);
    QImage image = halo.Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The halo takes the page's light colour behind dark text, so that the
    // caption stands out of the background rather than darkening it.
    const gui::TColorScheme *current = gui::ColorSchemeManager().CurrentScheme();
    // With no current scheme the page counts as light.
    if (!current || gui::IsLightColorScheme(*current))
      for (int row = 0; row < image.height(); ++row) {
        auto *pixel = reinterpret_cast<QRgb *>(image.scanLine(row));
        for (int column = 0; column < image.width(); ++column) {
          const int alpha = qAlpha(pixel[column]);
          // In a premultiplied format, a pixel with its alpha in each channel is white at that
          // opacity, so 128 in all four gives half-transparent white. The shape of the halo stays
          // and only its colour is replaced.
          pixel[column] = qRgba(alpha, alpha, alpha, alpha);
        }
      }
    // The image is drawn from the map entry because the local one has been moved from.
    painter.drawImage(x - m, y - m, FImages.emplace(text, std::move(image)).first->second);
  }
  painter.save();
  painter.setFont(windowing::ToQFont(spec));
  painter.setPen(Scheme(gui::SlotDocumentClientText));
  // drawText takes a baseline while y is the top of the text, hence the added ascent.
  painter.drawText(x + 1, y + QFontMetrics(painter.font()).ascent(), QString::fromStdString(text));
  painter.restore();
}

// ---- TViewItem ----

void TViewItem::SetCaption(const std::string &text) {
  Caption = text;
  // This lays out the whole view, because a new width can move other items. Wrap many caption
  // changes in BeginUpdate and EndUpdate to get a single layout.
  View.LayoutItems();
}

void TViewItem::SetSelected(bool selected) {
  // An unchanged state costs no repaint, so callers can loop over the items freely. No callback is
  // sent from here; the caller finishes with SelectionChanged.
  if (Selected == selected)
    return;
  Selected = selected;
  Invalidate();
}

// The extra 8 pixels on each side cover what is drawn beyond the paint rectangle.
void TViewItem::Invalidate() { View.viewport()->update(View.ToView(Geometry.Paint).adjusted(-8, -8, 8, 8)); }

// ---- TButtonsView ----

TButtonsView::TButtonsView(QWidget *parent, std::string settingsSection)
    : QAbstractScrollArea(parent), FThumbnailSize(ThumbnailSizes().Default),
      FSettingsSection(std::move(settingsSection)) {
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  // Qt no longer clears the viewport before painting, so PaintBackground, and any override of it,
  // must fill the whole viewport or old pixels remain.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setVerticalScrollBar(new TThemedScrollBar(Qt::Vertical, this));
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FClock.start();
  FRenameTimer.setSingleShot(true);
  FRenameTimer.setInterval(500);
  connect(&FRenameTimer, &QTimer::timeout, this, [this] {
    // The rename starts only if the mouse is still over the clicked item when the 500 ms are over.
    // Forget and the next mousePressEvent clear the candidate, so the pointer tested here is not a
    // removed item's.
    if (FRenameCandidate && FRenameCandidate == FHotItem)
      BeginEdit(FRenameCandidate);
  });
  LoadSettings();
}

TButtonsView::~TButtonsView() {
  SaveSettings();
  // Emptied here, while the other members still exist, so that an item's destructor can still
  // reach its View. Left to the language, FItems would go after the members declared below it.
  FItems.clear();
}

// Sets the fields directly without a layout. The constructor calls this, when overrides of a
// subclass are not yet reachable; the first resize or show does the layout.
void TButtonsView::LoadSettings() {
  if (FSettingsSection.empty())
    return;
  const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
  const std::string size = ini->ReadString(FSettingsSection, "ThumbnailsSize", std::to_string(ThumbnailSizes().Default));
  try {
    size_t used = 0;
    const int value = std::stoi(size, &used);
    // The whole string must be a number: "128px" uses 3 of 5 characters and is ignored. A valid
    // number is clamped, so "20" becomes 64.
    if (used == size.size())
      FThumbnailSize = std::clamp(value, 64, ThumbnailSizes().Max);
  } catch (const std::exception &) {
    // Not a number: the default size stays.
  }
  TViewMode mode;
  // An unknown mode name leaves FViewMode as it was.
  if (ViewModeOfName(ini->ReadString(FSettingsSection, "ViewMode", "vmThumbs"), mode))
    FViewMode = mode;
}

void TButtonsView::SaveSettings() {
  if (FSettingsSection.empty())
    return;
  try {
    const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false, false, true);
    ini->WriteInteger(FSettingsSection, "ThumbnailsSize", FThumbnailSize);
    ini->WriteString(FSettingsSection, "ViewMode", ViewModeName(FViewMode));
    ini->UpdateFile();
  } catch (const std::exception &) {
    // A view's zoom is not worth a message at shut-down.
  }
}

void TButtonsView::EndUpdate() {
  // Calls nest: after two BeginUpdate calls the first EndUpdate leaves 1 and does nothing, and the
  // second lays out. A call without a partner is reset to 0 and still lays out.
  if (--FUpdateLock <= 0) {
    FUpdateLock = 0;
    LayoutItems();
  }
}

// Does no layout. Until the next LayoutItems the new item has empty rectangles and is in no row,
// so add items between BeginUpdate and EndUpdate.
void TButtonsView::AddItem(std::unique_ptr<TViewItem> item) { FItems.push_back(std::move(item)); }

// Must run while the item is still alive. Clears the pointers to it and cancels a rename of it,
// without calling OnFocusChanged or OnSelectionChanged.
void TButtonsView::Forget(TViewItem *item) {
  for (TViewItem **held : {&FHotItem, &FFocusedItem, &FAnchorItem, &FRenameCandidate})
    if (*held == item)
      *held = nullptr;
  if (FEditItem == item)
    EndEdit(true);
}

void TButtonsView::RemoveItem(TViewItem *item) {
  const auto it = std::find_if(FItems.begin(), FItems.end(), [item](const auto &p) { return p.get() == item; });
  if (it == FItems.end())
    return;
  Forget(item);
  FItems.erase(it);
  LayoutItems();
}

void TButtonsView::ClearItems() {
  // The edit is cancelled first, while its item still exists; then the raw pointers go, and the
  // items last. Labels and content height keep their values until the next LayoutItems.
  EndEdit(true);
  FHotItem = FFocusedItem = FAnchorItem = FRenameCandidate = nullptr;
  FRows.clear();
  FItems.clear();
}

// Rebuilds FRows, FLabels and the rectangles of each item from scratch. Call it after any change
// to captions, groups, mode, sizes or the public layout flags, which do not trigger it themselves.
void TButtonsView::LayoutItems() {
  if (FUpdateLock > 0)
    return;
  // A font change measures every caption again.
  if (font() != FMeasuredFont) {
    FMeasuredFont = font();
    for (const auto &item : FItems)
      item->FMeasuredChars = 0;
  }
  TLayoutInput in;
  const QFontMetrics metrics(font());
  for (const auto &item : FItems) {
    // Captions are measured again only when they change.
    std::string caption = item->GetCaption();
    // A count of 0 marks a caption as not yet measured. An empty caption also has 0 characters and
    // is measured each time, which costs next to nothing.
    if (caption != item->FMeasured || item->FMeasuredChars == 0) {
      const QString text = QString::fromStdString(caption);
      item->FMeasuredWidth = metrics.horizontalAdvance(text);
      item->FMeasuredChars = int(text.size());
      item->FMeasured = std::move(caption);
    }
    in.Items.push_back({item->GetGroup(), item->FMeasuredWidth, item->FMeasuredChars});
  }
  in.Mode = FViewMode;
  in.ThumbnailSize = FThumbnailSize;
  in.MarginX = FMarginX;
  in.MarginTop = FMarginTop;
  // The width of a visible scroll bar is added back, so the layout gets the same width whether the
  // bar is shown or not. Otherwise showing the bar would change the input that decided on it.
  in.ClientWidth = viewport()->width() + (verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0);
  in.HasScrollBar = HasScrollBar;
  // Taken from the size hint because a hidden bar may not have its final width yet.
  in.ScrollBarWidth = verticalScrollBar()->sizeHint().width();
  in.ShowGroupCaptions = ShowGroupCaptions;
  in.OneItemPerRow = OneItemPerRow;
  in.GroupAllowsThumbnails = [this](int group) { return GroupAllowsThumbnails(group); };
  const TLayoutResult out = LayoutButtons(in);
  FRows.clear();
  for (const auto &row : out.Rows) {
    FRows.emplace_back();
    // The layout speaks in indices into FItems, so the items must be passed in and read back in
    // the same order.
    for (int index : row)
      FRows.back().push_back(FItems[size_t(index)].get());
  }
  FLabels = out.Labels;
  for (size_t i = 0; i < FItems.size(); ++i) {
    TViewItem &item = *FItems[i];
    item.Bounds = out.Bounds[i];
    item.LayoutMode = out.Modes[i];
    const bool thumb = item.LayoutMode == TViewMode::vmThumbs;
    int text = item.FMeasuredWidth;
    // Thumbnail captions may be 24 px wider than the item: with bounds of 128 px, text is cut at
    // 152. DrawItem shortens with the same expression; change both together, or label and text no
    // longer fit each other.
    if (thumb)
      text = metrics.horizontalAdvance(metrics.elidedText(" " + QString::fromStdString(item.FMeasured) + " ",
                                                          Qt::ElideRight, item.Bounds.Width() + 24));
    // The label is the text plus the glow margin on each side, so a 100 px text gets a 108 px
    // label.
    item.Geometry = ItemGeometry(item.Bounds, thumb, IconSizeOf(item.LayoutMode), text + 2 * GlowMarginPx,
                                 metrics.height() + 2 * GlowMarginPx, text, GlowMarginPx);
  }
  FContentHeight = out.ContentHeight;
  // The hook receives the content height by reference and can enlarge it for its controls, so it
  // must run before the scroll range is computed.
  PlaceExtraControls(out.X0, FContentHeight);
  UpdateScrollBar();
  viewport()->update();
}

void TButtonsView::UpdateScrollBar() {
  QScrollBar *bar = verticalScrollBar();
  bar->setSingleStep(20);
  bar->setPageStep(viewport()->height());
  // The range ends where the last page begins: content of 1000 px in a 600 px viewport scrolls
  // from 0 to 400. ScrollTo then brings the old position back into range if the content has
  // shrunk.
  bar->setRange(0, std::max(0, FContentHeight - viewport()->height()));
  ScrollTo(FScrollPos);
}

void TButtonsView::resizeEvent(QResizeEvent *event) {
  QAbstractScrollArea::resizeEvent(event);
  LayoutItems();
}

void TButtonsView::showEvent(QShowEvent *event) {
  QAbstractScrollArea::showEvent(event);
  LayoutItems();
}

QRect TButtonsView::ToView(const TRect &r) const {
  // Only the vertical position shifts, as the view does not scroll sideways. A top of 500 at
  // scroll position 120 lands at 380.
  return QRect(r.Left, r.Top - FScrollPos, r.Width(), r.Height());
}

TViewItem *TButtonsView::ItemAt(int x, int y) const {
  const int cy = y + FScrollPos;
  for (const auto &item : FItems) {
    TRect label = item->Geometry.Label;
    // Stretches the label up to the bottom edge of the item, so the gap between picture and
    // caption still counts as a hit.
    label.Top = std::min(label.Top, item->Bounds.Bottom);
    if (item->Bounds.Contains(x, cy) || label.Contains(x, cy))
      return item.get();
  }
  return nullptr;
}

void TButtonsView::SetViewMode(TViewMode mode) {
  if (mode == FViewMode)
    return;
  FViewMode = mode;
  LayoutItems();
}

void TButtonsView::SetThumbnailSize(int size) {
  if (size == FThumbnailSize)
    return;
  FThumbnailSize = size;
  LayoutItems();
}

void TButtonsView::SetMarginX(int n) {
  // Values below 16 are raised before the comparison, so asking for 10 at a margin of 16 causes no
  // layout.
  n = std::max(n, 16);
  if (n != FMarginX) {
    FMarginX = n;
    LayoutItems();
  }
}

void TButtonsView::SetMarginTop(int n) {
  n = std::max(n, 6);
  if (n != FMarginTop) {
    FMarginTop = n;
    LayoutItems();
  }
}

void TButtonsView::ResetZoom() {
  // The pair makes EndUpdate do one layout for both fields, or leaves it to an outer BeginUpdate
  // that is still open.
  BeginUpdate();
  FViewMode = TViewMode::vmThumbs;
  FThumbnailSize = ThumbnailSizes().Default;
  EndUpdate();
}

void TButtonsView::ZoomIn() {
  const TZoomState next = ZoomedIn({FViewMode, FThumbnailSize}, ThumbnailsAllowed(), ThumbnailSizes().Max);
  BeginUpdate();
  FViewMode = next.Mode;
  FThumbnailSize = next.Size;
  EndUpdate();
}

void TButtonsView::ZoomOut() {
  const TZoomState next = ZoomedOut({FViewMode, FThumbnailSize});
  BeginUpdate();
  FViewMode = next.Mode;
  FThumbnailSize = next.Size;
  EndUpdate();
}

// Falls back to the first item without storing it, so the arrow keys and Shift-click have a
// starting point in a fresh view. Null only when the view is empty.
TViewItem *TButtonsView::FocusedItem() const {
  if (FFocusedItem)
    return FFocusedItem;
  return FItems.empty() ? nullptr : FItems.front().get();
}

void TButtonsView::SetFocusedItem(TViewItem *item) {
  if (FFocusedItem)
    FFocusedItem->Invalidate();
  FFocusedItem = item;
  if (item) {
    item->Invalidate();
    ScrollIntoView(item);
  }
  // Sent even if the same item is focused again, and also for null.
  if (OnFocusChanged)
    OnFocusChanged();
}

void TButtonsView::SelectionChanged() {
  if (OnSelectionChanged)
    OnSelectionChanged();
}

void TButtonsView::ClearSelection() {
  for (const auto &item : FItems)
    item->SetSelected(false);
  // Sends a notification. Handlers that clear and then select at once loop over SetSelected
  // themselves, so that listeners hear one change and do not see an empty selection in between.
  SelectionChanged();
}

void TButtonsView::SelectAll() {
  for (const auto &item : FItems)
    item->SetSelected(true);
  SelectionChanged();
}

// Adds to the selection and does not clear it first. The ends may come in either order: 5 and 2
// select 2 to 5. If either is null or not in the view, nothing changes and no callback is sent.
void TButtonsView::SelectRange(TViewItem *a, TViewItem *b) {
  const auto indexOf = [this](TViewItem *item) {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i].get() == item)
        return int(i);
    return -1;
  };
  int from = indexOf(a), to = indexOf(b);
  if (from < 0 || to < 0)
    return;
  if (from > to)
    std::swap(from, to);
  for (int i = from; i <= to; ++i)
    FItems[size_t(i)]->SetSelected(true);
  SelectionChanged();
}

int TButtonsView::SelectedCount() const {
  return int(std::count_if(FItems.begin(), FItems.end(), [](const auto &item) { return item->Selected; }));
}

std::vector<TViewItem *> TButtonsView::SelectedItems() const {
  std::vector<TViewItem *> selected;
  for (const auto &item : FItems)
    if (item->Selected)
      selected.push_back(item.get());
  return selected;
}

void TButtonsView::ScrollTo(int pos) {
  // If the content is shorter than the viewport, the inner minimum is negative and the outer
  // maximum makes it 0.
  pos = std::max(0, std::min(pos, FContentHeight - viewport()->height()));
  verticalScrollBar()->setValue(pos);
  // Read back from the bar, which applies its own range, so that FScrollPos and the bar agree.
  FScrollPos = verticalScrollBar()->value();
}

void TButtonsView::scrollContentsBy(int, int) {
  FScrollPos = verticalScrollBar()->value();
  // The editor sits at a fixed place in the viewport and would stay behind its item, so a scroll
  // cancels the rename.
  EndEdit(true);
  viewport()->update();
}

void TButtonsView::ScrollIntoView(TViewItem *item) {
  const TRect &r = item->Geometry.Paint;
  if (r.Top < FScrollPos)
    ScrollTo(r.Top - 40);
  else if (r.Bottom > FScrollPos + viewport()->height())
    ScrollTo(r.Bottom + 40 - viewport()->height());
}

void TButtonsView::ActivateSelected() {
  const std::vector<TViewItem *> selected = SelectedItems();
  // Goes from the last selected item to the first and stops when ActivateItem returns false. The
  // list holds raw pointers, so an override that destroys selected items must return false.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it)
    if (!ActivateItem(*it))
      break;
}

// Stores captions because pointers do not outlive a rebuild of the items.
void TButtonsView::SaveState(TButtonsViewState &state) const {
  state.FocusedCaption = FFocusedItem ? FFocusedItem->GetCaption() : std::string();
  state.AnchorCaption = FAnchorItem ? FAnchorItem->GetCaption() : std::string();
  state.SelectedCaptions.clear();
  for (const auto &item : FItems)
    if (item->Selected)
      state.SelectedCaptions.push_back(item->GetCaption());
}

// Expects freshly built items: it selects but does not deselect, and neither repaints, scrolls nor
// calls back. Captions no longer present are skipped, and of several equal ones the first item is
// taken.
void TButtonsView::RestoreState(const TButtonsViewState &state) {
  FFocusedItem = FindItemByCaption(state.FocusedCaption);
  FAnchorItem = FindItemByCaption(state.AnchorCaption);
  for (const std::string &caption : state.SelectedCaptions)
    if (TViewItem *item = FindItemByCaption(caption))
      item->Selected = true;
}

TViewItem *TButtonsView::FindItemByCaption(const std::string &text) const {
  if (text.empty())
    return nullptr;
  const QString wanted = QString::fromStdString(text);
  for (const auto &item : FItems)
    if (QString::fromStdString(item->GetCaption()).compare(wanted, Qt::CaseInsensitive) == 0)
      return item.get();
  return nullptr;
}

// ---- painting ----

void TButtonsView::PaintBackground(QPainter &painter) {
  // The gradient spans the viewport and not the content, so it stays still while items scroll over
  // it.
  QLinearGradient gradient(0, 0, 0, viewport()->height());
  gradient.setColorAt(0, Scheme(gui::SlotDocumentClientTop));
  gradient.setColorAt(1, Scheme(gui::SlotDocumentClientBottom));
  painter.fillRect(viewport()->rect(), gradient);
}

void TButtonsView::DrawItem(QPainter &painter, TViewItem &item) {
  const bool thumb = item.IsThumbnail();
  const QRect paint = ToView(item.Geometry.Paint);
  const bool hot = &item == FHotItem;
  if (hot || item.Selected) {
    QLinearGradient gradient(0, paint.top(), 0, paint.bottom());
    // Hot and selected gives vsHot, selected alone vsActive, and hot alone vsNormal.
    const int state = hot && item.Selected ? gui::vsHot : item.Selected ? gui::vsActive : gui::vsNormal;
    gradient.setColorAt(0, Scheme(SlotHotBmp1, state));
    gradient.setColorAt(1, Scheme(SlotHotBmp2, state));
    painter.fillRect(paint, gradient);
  }
  QRect image = ToView(item.Geometry.Image);
  if (thumb) {
    painter.setPen(Scheme(SlotBtnBorder1));
    // A one-pixel pen draws drawRect one pixel beyond the width and height, hence the -1. The two
    // nested frames take 2 px on each side, so a 100 px square leaves 96 for the picture.
    painter.drawRect(image.adjusted(0, 0, -1, -1));
    painter.setPen(Scheme(SlotBtnBorder2));
    painter.drawRect(image.adjusted(1, 1, -2, -2));
    image.adjust(2, 2, -2, -2);
  }
  // Runs inside paintEvent and only for items in sight, so an item can put off getting its picture
  // until here. It must be quick, as painting waits for it.
  item.PrepareImage(FThumbnailSize);
  item.DrawImage(painter, image, thumb ? FThumbnailSize : IconSizeOf(item.LayoutMode));
  // The editor stands in for the caption while the item is renamed.
  if (&item == FEditItem)
    return;
  const QFontMetrics metrics(painter.font());
  const QRect label = ToView(item.Geometry.Label);
  QString caption = QString::fromStdString(item.GetCaption());
  if (thumb)
    caption = metrics.elidedText(" " + caption + " ", Qt::ElideRight, item.Bounds.Width() + 24);
  FGlowText.Draw(painter, label.left() + GlowMarginPx, label.top() + GlowMarginPx, painter.font(),
                 caption.toStdString());
}

void TButtonsView::paintEvent(QPaintEvent *) {
  QPainter painter(viewport());
  painter.setFont(font());
  PaintBackground(painter);
  const QRect client = viewport()->rect();
  if (ShowGroupCaptions) {
    QFont groupFont(QStringLiteral("Segoe UI"));
    groupFont.setPixelSize(18);
    painter.setFont(groupFont);
    const QFontMetrics metrics(groupFont);
    for (const TGroupLabel &label : FLabels) {
      const int y = label.Y - FScrollPos;
      // Labels wholly above or below the viewport are skipped; 36 px is the height allowed for
      // one.
      if (y + 36 < 0 || y > client.height())
        continue;
      const QString text = QString::fromStdString(GetGroupCaption(label.Group));
      FGlowText.Draw(painter, label.X, y, groupFont, text.toStdString());
      const int lineLeft = label.X + metrics.horizontalAdvance(text) + 12;
      const int lineRight = client.width() - 32;
      // A long caption or a narrow view leaves no room for the line.
      if (lineRight > lineLeft) {
        QLinearGradient line(lineLeft, 0, lineRight, 0);
        line.setColorAt(0, Scheme(SlotDockTabTop, gui::vsActive));
        line.setColorAt(1, Scheme(gui::SlotDocumentClientBottom));
        painter.fillRect(lineLeft, y + metrics.height() / 2, lineRight - lineLeft, 1, line);
      }
    }
    // DrawItem measures and draws with the painter's font, so the item font must be back before
    // the items are drawn.
    painter.setFont(font());
  }
  for (const auto &item : FItems)
    if (ToView(item->Geometry.Paint).intersects(client))
      DrawItem(painter, *item);
  // Drawn last to lie over the items, and only once the mouse has moved, so a plain click shows no
  // band.
  if (FBandActive && FBandDrawn) {
    const QRect band = QRect(QPoint(FBand.Left, FBand.Top - FScrollPos), QPoint(FBand.Right, FBand.Bottom - FScrollPos))
                           .normalized();
    painter.setPen(QColor(0x33, 0x99, 0xFF));
    painter.setBrush(QColor(0xB7, 0xD3, 0xEF, 100));
    painter.drawRect(band);
  }
}

// ---- mouse ----

void TButtonsView::SetHotItem(TViewItem *item) {
  if (item == FHotItem)
    return;
  if (FHotItem)
    FHotItem->Invalidate();
  FHotItem = item;
  if (item)
    item->Invalidate();
  HotItemChanged();
}

void TButtonsView::mousePressEvent(QMouseEvent *event) {
  FocusSelf();
  const QPoint at = event->position().toPoint();
  TViewItem *item = ItemAt(at.x(), at.y());
  // Must be read before the code below changes the selection: only a press on an item that was
  // selected already can lead to a rename.
  FRenameArmed = !IsEditing() && item && item->Selected && (!FRenameCandidate || FRenameCandidate == item);
  FRenameCandidate = nullptr;
  if (IsEditing()) {
    EndEdit(event->button() != Qt::LeftButton);
    return;
  }
  if (event->button() != Qt::LeftButton)
    return;
  FPressPoint = at;
  if (item) {
    if (event->modifiers() & Qt::ShiftModifier) {
      ClearSelection();
      // The anchor does not move, so further Shift-clicks span from the same item. Without one,
      // the range starts at the focused item.
      SelectRange(FAnchorItem ? FAnchorItem : FocusedItem(), item);
    } else {
      // A plain press on a selected item keeps the others selected, so that several can be
      // dragged; mouseReleaseEvent reduces the selection to the one clicked. With Control the item
      // is added.
      if (!item->Selected && !(event->modifiers() & Qt::ControlModifier))
        ClearSelection();
      item->SetSelected(true);
      FAnchorItem = item;
      SelectionChanged();
    }
    SetFocusedItem(item);
  } else if (RubberBandEnabled) {
    FBandActive = true;
    FBandDrawn = false;
    // The band is kept in content coordinates, so its starting corner stays with the items when
    // the view scrolls during the drag.
    FBand = {at.x(), at.y() + FScrollPos, at.x(), at.y() + FScrollPos};
  }
}

void TButtonsView::mouseDoubleClickEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && !IsEditing())
    ActivateSelected();
}

void TButtonsView::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton)
    return;
  const QPoint at = event->position().toPoint();
  // Read before FBandActive is reset. After a drawn band the selection made by the moves stands,
  // and the click handling below is skipped.
  const bool band = FBandActive && FBandDrawn;
  FBandActive = false;
  if (band) {
    viewport()->update();
    return;
  }
  const Qt::KeyboardModifiers mods = event->modifiers();
  TViewItem *item = ItemAt(at.x(), at.y());
  if (!(mods & (Qt::ControlModifier | Qt::ShiftModifier))) {
    for (const auto &other : FItems)
      other->SetSelected(false);
    if (item)
      item->SetSelected(true);
    SelectionChanged();
  }
  // Needs a view that has turned ClickRenameDisabled off, and a release on the caption itself, not
  // on the picture.
  if (FRenameArmed && !ClickRenameDisabled && item && item->Geometry.Caption.Contains(at.x(), at.y() + FScrollPos)) {
    FRenameCandidate = item;
    FRenameTimer.start();
  }
  FRenameArmed = false;
}

void TButtonsView::mouseMoveEvent(QMouseEvent *event) {
  const QPoint at = event->position().toPoint();
  if (FBandActive && (event->buttons() & Qt::LeftButton)) {
    FBandDrawn = true;
    // Outside the viewport the band stops at the edge.
    const int x = std::clamp(at.x(), 0, viewport()->width());
    const int y = std::clamp(at.y(), 0, viewport()->height());
    FBand.Right = x;
    FBand.Bottom = y + FScrollPos;
    const TRect band{std::min(FBand.Left, FBand.Right), std::min(FBand.Top, FBand.Bottom),
                     std::max(FBand.Left, FBand.Right), std::max(FBand.Top, FBand.Bottom)};
    // Each move sets the selection anew, so items the band has left are deselected again.
    for (const auto &item : FItems)
      item->SetSelected(item->Bounds.Intersects(band) || item->Geometry.Label.Intersects(band));
    SelectionChanged();
    // Within 10 px of an edge, each mouse move scrolls by 20 px; holding the mouse still does not
    // scroll.
    if (at.y() < 10)
      ScrollTo(FScrollPos - 20);
    else if (at.y() > viewport()->height() - 10)
      ScrollTo(FScrollPos + 20);
    viewport()->update();
    return;
  }
  SetHotItem(ItemAt(at.x(), at.y()));
}

void TButtonsView::leaveEvent(QEvent *event) {
  SetHotItem(nullptr);
  QAbstractScrollArea::leaveEvent(event);
}

void TButtonsView::wheelEvent(QWheelEvent *event) {
  // Accepted even when nothing scrolls, so the event does not pass on to a parent widget.
  event->accept();
  if (!HasScrollBar)
    return;
  EndEdit(true);
  const int buttonHeight = FViewMode == TViewMode::vmThumbs ? FThumbnailSize + 4 : IconSizeOf(FViewMode) + 4;
  // One notch (120) at 3 lines per notch moves one item height: 96 px thumbnails give 100 px.
  // Fine-grained wheels scale down, so a delta of 30 gives 25, and a step that rounds to 0 is
  // ignored.
  const int step = int(std::nearbyint(buttonHeight * (event->angleDelta().y() / 120.0) *
                                      QApplication::wheelScrollLines() / 3.0));
  if (step == 0)
    return;
  if (CtrlWheelZooms && (event->modifiers() & Qt::ControlModifier)) {
    // Only the sign counts here: each event is one zoom step, whatever its size.
    if (step > 0)
      ZoomIn();
    else
      ZoomOut();
    return;
  }
  ScrollTo(FScrollPos - step);
}

// ---- keyboard ----

void TButtonsView::keyPressEvent(QKeyEvent *event) {
  // Asked before the view's own keys, so an override can also replace Enter or the arrows.
  if (ExtraKey(event))
    return;
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    ActivateSelected();
    return;
  }
  // Swallowed here so that it reaches neither type-ahead nor the parent; a subclass acts on it in
  // ExtraKey.
  if (key == Qt::Key_Delete)
    return;
  if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
    TViewItem *focused = FocusedItem();
    int row = -1, column = 0;
    for (size_t r = 0; r < FRows.size() && row < 0; ++r)
      for (size_t c = 0; c < FRows[r].size(); ++c)
        if (FRows[r][c] == focused) {
          row = int(r);
          column = int(c);
        }
    if (row < 0)
      return;
    if (key == Qt::Key_Left && column > 0)
      --column;
    else if (key == Qt::Key_Up && row > 0)
      --row;
    else if (key == Qt::Key_Right)
      ++column;
    else if (key == Qt::Key_Down)
      ++row;
    if (row >= int(FRows.size()))
      return;
    // Keeps the column when changing rows as far as the new row allows: from column 3 into a row
    // of two items it becomes 1. Right at the end of a row also ends up on the same item, and
    // nothing happens.
    column = std::clamp(column, 0, int(FRows[size_t(row)].size()) - 1);
    TViewItem *target = FRows[size_t(row)][size_t(column)];
    if (target != focused) {
      for (const auto &item : FItems)
        item->SetSelected(false);
      // The selection was just cleared and is rebuilt from the anchor, so moving back towards it
      // with Shift shrinks the range.
      if (event->modifiers() & Qt::ShiftModifier)
        SelectRange(FAnchorItem ? FAnchorItem : focused, target);
      else {
        target->SetSelected(true);
        FAnchorItem = target;
        SelectionChanged();
      }
      SetFocusedItem(target);
    }
    return;
  }
  const QString text = event->text();
  if (text.isEmpty() || !text.at(0).isPrint() ||
      (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  std::vector<std::string> captions;
  int focused = -1;
  for (size_t i = 0; i < FItems.size(); ++i) {
    captions.push_back(FItems[i]->GetCaption());
    // Compares with FFocusedItem and not FocusedItem(), so -1 tells the search that nothing has
    // the focus yet.
    if (FItems[i].get() == FFocusedItem)
      focused = int(i);
  }
  // The text is converted to UCS-4 so that a character made of two UTF-16 units counts as one. The
  // result is an index into captions, which has the order of FItems.
  const int found = FTypeAhead.Key(text.toUcs4().value(0), FClock.elapsed(), captions, focused);
  if (found < 0)
    return;
  TViewItem *item = FItems[size_t(found)].get();
  for (const auto &other : FItems)
    other->SetSelected(false);
  item->SetSelected(true);
  FAnchorItem = item;
  SetFocusedItem(item);
  SelectionChanged();
}

// ---- rename ----

bool TButtonsView::IsEditing() const { return FEditItem && FEditor && FEditor->isVisible(); }

void TButtonsView::BeginEdit(TViewItem *item) {
  EndEdit(true);
  if (!item)
    return;
  // Comes before FEditItem is set, because scrolling cancels a running edit.
  ScrollIntoView(item);
  // One editor is created on first use and then kept for later renames; the viewport owns it.
  if (!FEditor) {
    FEditor = new QLineEdit(viewport());
    FEditor->setObjectName("InplaceEditor");
    FEditor->setFrame(false);
    FEditor->hide();
    FEditor->installEventFilter(this);
    connect(FEditor, &QLineEdit::textChanged, this, [this] { FitEditor(); });
  }
  // Set before setText, whose textChanged signal calls FitEditor, which needs the item.
  FEditItem = item;
  FEditor->setFont(font());
  FEditor->setText(QString::fromStdString(item->GetCaption()));
  const int margin = item->IsThumbnail() ? 4 : 1;
  FEditor->setTextMargins(margin, 0, margin, 0);
  FitEditor();
  FEditor->show();
  FEditor->selectAll();
  FEditor->setFocus();
  viewport()->update();
}

void TButtonsView::FitEditor() {
  // The flag stops a nested call while the geometry is being set.
  if (FFitting || !FEditItem || !FEditor)
    return;
  FFitting = true;
  const TItemGeometry &g = FEditItem->Geometry;
  const QFontMetrics metrics(font());
  const int text = metrics.horizontalAdvance(FEditor->text());
  QRect area;
  if (FEditItem->IsThumbnail()) {
    const TRect &b = FEditItem->Bounds;
    // The field grows with the text up to the item's width, plus 15 px. In a 128 px item, 60 px of
    // text gives 75 px, placed 26 px from the left; 200 px gives 143, which starts 7 px outside.
    const int width = std::min(text, b.Width()) + 2 * GlowMarginPx + 7;
    const int left = std::max(b.Left - 16, b.Left + (b.Width() - width) / 2);
    area = QRect(left, g.Caption.Top - 3 - FScrollPos, width, g.Caption.Height() - 1);
  } else {
    area = ToView(g.Caption).adjusted(-1, -1, 1, 1);
  }
  FEditor->setGeometry(area);
  FFitting = false;
}

void TButtonsView::EndEdit(bool cancel) {
  // Stopped even when no edit is open, so a scroll or wheel turn also calls off a rename that is
  // still waiting for its delay.
  FRenameTimer.stop();
  if (!FEditor || !FEditItem)
    return;
  TViewItem *item = FEditItem;
  const bool visible = FEditor->isVisible();
  // Cleared before hide(), which takes the focus away from the editor: eventFilter would otherwise
  // see the item still set and call EndEdit again. Visibility is read earlier for the same reason,
  // as it is lost by hiding.
  FEditItem = nullptr;
  const std::string text = FEditor->text().toStdString();
  FEditor->hide();
  // An unchanged text is not reported. OnRename runs after the caption is stored, and an empty
  // text is passed on too.
  if (visible && !cancel && text != item->GetCaption()) {
    item->Caption = text;
    if (OnRename)
      OnRename(item, text);
  }
  setFocus();
  viewport()->update();
}

bool TButtonsView::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FEditor) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent *>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        EndEdit(false);
        // True keeps the key from the line edit; other keys go on to it as usual.
        return true;
      }
      if (key == Qt::Key_Escape) {
        EndEdit(true);
        return true;
      }
    } else if (event->type() == QEvent::FocusOut && FEditItem) {
      EndEdit(true);
    }
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace bravel::shell
