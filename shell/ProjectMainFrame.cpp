// The project view.
#include "shell/ProjectMainFrame.h"

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include "designers/WebPage.h"
#include "foundation/BRUtils.h"
#include "foundation/gui/ColorSchemes.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windowing/Canvas.h"
#include "project/DependencyManager.h"
#include "project/ItemClipboard.h"
#include "project/Messages.h"
#include "project/Packages.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/Vapp.h"
#include "project/gui/ItemClipboardGui.h"
#include "project/gui/ItemCommands.h"
#include "shell/CommonCommands.h"
#include "shell/ConfirmDeleteDlg.h"
#include "shell/EnvironmentOptions.h"
#include "shell/ItemPropertiesDlg.h"
#include "shell/RibbonActions.h"
#include "shell/StatusbarManager.h"
#include "shell/ThemeGalleries.h"
#include "shell/ThumbnailsMgr.h"
#include "shell/ProjectCommands.h"
#include "shell/ItemActions.h"

namespace bravel::shell {

namespace {

// Draws the open project as a view of buttons, one for an item or for a whole package, and runs
// the commands on them. Refresh is the centre: it collects the project's items, filters and sorts
// them, and rebuilds the buttons while keeping the view's state. Project notifications, filters
// and package changes lead back to it, and BeginUpdate and EndUpdate fold several requests into
// one. GActive is the frame made last, where the actions at the end find their target. Buttons
// hold plain item pointers, so a removed item's buttons must go before the item is freed.
TProjectMainFrame *GActive = nullptr;

// Rank of a kind in the view's order (pages come before all of them).
int KindRank(int kind) {
  // The position in this list is the rank: a form gives 0, a table 3, a widget 8. A kind that is
  // not listed gives 9 and sorts after the others. The loop's bound has to follow the list's
  // length.
  static const int order[] = {project::ikForm,      project::ikReport,  project::ikModule,
                              project::ikTable,     project::ikQuery,   project::ikWebMethod,
                              project::ikProject,   project::ikGeneric, project::ikWidget};
  for (int i = 0; i < 9; ++i)
    if (order[i] == kind)
      return i;
  return 9;
}

// Compares by character value with case ignored, so the order doesn't follow the user's locale.
// The result is negative, zero or positive, as with strcmp.
int CompareText(const std::string &a, const std::string &b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
}

// "alpha.tools" gives "alpha"; without a dot find returns npos and substr keeps the whole id.
std::string PrefixOf(const std::string &id) { return id.substr(0, id.find('.')); }

QString Upper(const std::string &text) { return QString::fromStdString(text).toUpper(); }

// The kinds the view lists.
bool ListedKind(int kind) {
  // Refresh drops the other kinds, such as ikProject and ikGeneric, before it sorts, although
  // KindRank and the group captions know them.
  switch (kind) {
  case project::ikTable:
  case project::ikQuery:
  case project::ikForm:
  case project::ikReport:
  case project::ikWebMethod:
  case project::ikModule:
  case project::ikPage:
  case project::ikWidget:
    return true;
  default:
    return false;
  }
}

// A file's base name: without folder and without everything from the
// first dot on.
std::string BaseNameOf(const std::string &path) {
  // Without a separator find_last_of returns npos, and npos + 1 wraps to 0, so the whole text is
  // taken. "lib/Orders.v2.txt" gives "Orders".
  std::string name = path.substr(path.find_last_of("/\\") + 1);
  return name.substr(0, name.find('.'));
}

QColor KindColor(int kind) {
  // Indexed by the kind's number, so the order of the colours has to match the kind constants.
  // Numbers outside 0 to 9 get the brown that package tiles have too.
  static const QColor colors[] = {QColor(0x2e, 0x7d, 0x32), QColor(0x00, 0x83, 0x8f), QColor(0x15, 0x65, 0xc0),
                                  QColor(0x6a, 0x1b, 0x9a), QColor(0xef, 0x6c, 0x00), QColor(0x45, 0x5a, 0x64),
                                  QColor(0x37, 0x47, 0x4f), QColor(0x61, 0x61, 0x61), QColor(0xc6, 0x28, 0x28),
                                  QColor(0xad, 0x14, 0x57)};
  return kind >= 0 && kind < 10 ? colors[kind] : QColor(0x79, 0x55, 0x48);
}

} // namespace

// The first difference decides: items of the project before those of packages, then packages by
// title, then pages, forms shown by pages, the rank of the kind and at last the name.
bool ProjectViewLess(const TProjectViewEntry &a, const TProjectViewEntry &b) {
  const bool aPackage = !a.PackageID.empty(), bPackage = !b.PackageID.empty();
  if (aPackage != bPackage)
    return !aPackage;
  // Titles are compared just for ids that differ before the first dot; "alpha.a" and "alpha.b" go
  // straight on to the tests of kind and name.
  if (aPackage && CompareText(PrefixOf(a.PackageID), PrefixOf(b.PackageID)) != 0) {
    const int titles = CompareText(a.PackageTitle, b.PackageTitle);
    if (titles != 0)
      return titles < 0;
  }
  const bool aPage = a.Kind == project::ikPage, bPage = b.Kind == project::ikPage;
  if (aPage != bPage)
    return aPage;
  // Refresh sets IsPageForm for forms alone, so this moves the forms that pages show ahead of the
  // other forms and of the remaining kinds.
  if (a.IsPageForm != b.IsPageForm)
    return a.IsPageForm;
  if (KindRank(a.Kind) != KindRank(b.Kind))
    return KindRank(a.Kind) < KindRank(b.Kind);
  return CompareText(a.Name, b.Name) < 0;
}

std::string TableInRelationshipText(const std::string &table) {
  return "Table \"" + table +
         "\" is part of one or more relationships, and cannot be copied.\r\n"
         "If you still want to copy this table, delete all its links in the Relationships window.";
}

std::string ProjectGroupCaption(int group) {
  // Indexed by kind like the colours in KindColor. PackageGroup is answered before the index is
  // used.
  static const char *const captions[] = {"Tables",  "Queries",  "Forms",   "Reports", "Web Methods",
                                         "Modules", "Projects", "Generic", "Pages",   "Widgets"};
  if (group == PackageGroup)
    return "Packages";
  return group >= 0 && group < 10 ? captions[group] : "Group";
}

// ---- TProjectItemButton ----

int TProjectItemButton::GetGroup() {
  // The cast holds because AddItemButton makes these buttons for a TDocumentsViewControl.
  auto &view = static_cast<TDocumentsViewControl &>(View);
  // In the project view the items of a package, found or not, belong to the package group. Inside
  // an open package the items are grouped by their own kind.
  if (IsPackageButton || (view.OpenPackage.empty() && !Item->PackageID.empty() && !PackageKnown))
    return PackageGroup;
  return Item->Kind;
}

void TProjectItemButton::DrawImage(QPainter &painter, const QRect &rect, int size) {
  (void)size;
  const bool thumb = IsThumbnail();
  // A picture replaces the whole drawing; when Draw returns false, the gradient and the icon tile
  // stand in for it. Ghosted is handed over because the white veil at the end is not reached then.
  if (thumb && !IsPackageButton && ThumbnailsManager().Draw(painter, rect, *Item, Ghosted))
    return;
  painter.save();
  if (thumb) {
    QLinearGradient gradient(0, rect.top(), 0, rect.bottom());
    gradient.setColorAt(0, windowing::ToQColor(foundation::gui::SchemeColor(foundation::gui::SlotDocumentClientTop, 0)));
    gradient.setColorAt(1, windowing::ToQColor(foundation::gui::SchemeColor(foundation::gui::SlotDocumentClientBottom, 0)));
    painter.fillRect(rect, gradient);
  }
  // The kind's icon: a coloured tile with the kind's initial (a package
  // shows a "P" on brown), centred, at most 32 px in a thumbnail.
  const int side = thumb ? std::min(32, std::min(rect.width(), rect.height())) : std::min(rect.width(), rect.height());
  // Centres the tile: in a thumbnail of 120 x 90 the side is min(32, 90) = 32 and the tile stands
  // 44 px from the left and 29 px from the top. A 16 x 16 icon fills its rectangle.
  const QRect tile(rect.left() + (rect.width() - side) / 2, rect.top() + (rect.height() - side) / 2, side, side);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(IsPackageButton ? QColor(0x79, 0x55, 0x48) : KindColor(Item->Kind));
  painter.drawRoundedRect(tile.adjusted(1, 1, -1, -1), side / 6.0, side / 6.0);
  QFont glyph = painter.font();
  glyph.setBold(true);
  // Half the tile's side but at least 8 px, so the letter of a 12 px tile doesn't shrink to 6.
  glyph.setPixelSize(std::max(8, side / 2));
  painter.setFont(glyph);
  painter.setPen(Qt::white);
  const std::string kindName = IsPackageButton ? "P" : project::ItemKindNames(Item->Kind).substr(0, 1);
  painter.drawText(tile, Qt::AlignCenter, QString::fromStdString(kindName));
  // White at about half opacity over the finished tile makes a cut item look faded.
  if (Ghosted)
    painter.fillRect(rect, QColor(255, 255, 255, 128));
  painter.restore();
}

// ---- TDocumentsViewControl ----

TDocumentsViewControl::TDocumentsViewControl(TProjectMainFrame &frame)
    : TButtonsView(&frame, "Project View"), FFrame(frame) {
  setObjectName("ProjectView");
  ShowGroupCaptions = true;
  ClickRenameDisabled = false;
  setAcceptDrops(true);
  // A child of the viewport, so it lies below the buttons in the scrolled area and
  // scrollContentsBy has to place it anew.
  FBackLink = new QLabel(QStringLiteral("<u>Back to Project View</u>"), viewport());
  FBackLink->setObjectName("BackLink");
  QFont linkFont(QStringLiteral("Segoe UI"));
  linkFont.setPointSize(9);
  FBackLink->setFont(linkFont);
  FBackLink->setCursor(Qt::PointingHandCursor);
  FBackLink->hide();
  // The text holds no anchor, so the label emits no linkActivated; eventFilter catches the mouse
  // release instead.
  FBackLink->installEventFilter(this);
  OnRename = [this](TViewItem *item, const std::string &text) {
    auto *button = static_cast<TProjectItemButton *>(item);
    std::string name = text;
    project::TProjectManager *manager = project::ProjectManager();
    // A package button renames nothing, and the Refresh below puts its title back.
    if (!button->IsPackageButton && manager)
      manager->RenameProjectItem(*button->Item, name);
    // A refused name goes back to the item's own.
    FFrame.Refresh();
  };
  OnSelectionChanged = [] {
    if (TStatusbarManager *status = StatusbarManager())
      status->Repaint(false);
  };
}

bool TDocumentsViewControl::GroupAllowsThumbnails(int group) {
  // An open package shows its items without thumbnails whatever the option says. Otherwise the
  // option decides by kind, which is what the group number is for item groups.
  if (!OpenPackage.empty())
    return false;
  return KindHasThumbnail(EnvironmentOptions().ThumbnailsMode(), group);
}

bool TDocumentsViewControl::ThumbnailsAllowed() {
  return EnvironmentOptions().ThumbnailsMode() != TThumbnailsMode::tmNone;
}

std::string TDocumentsViewControl::GetGroupCaption(int group) { return ProjectGroupCaption(group); }

void TDocumentsViewControl::PaintBackground(QPainter &painter) {
  // Without backgrounds the view is one plain colour.
  if (EnvironmentOptions().DrawBackground)
    TButtonsView::PaintBackground(painter);
  else
    painter.fillRect(viewport()->rect(), windowing::ToQColor(foundation::gui::SchemeColor(
                                             foundation::gui::SlotDocumentClientBottom, 0)));
}

bool TDocumentsViewControl::ActivateItem(TViewItem *item) {
  auto *button = static_cast<TProjectItemButton *>(item);
  if (button->IsPackageButton) {
    // EnterPackage rebuilds the view, so item and button must not be used after it. The false
    // result sets this case apart from an item, for which true is returned even when its opening
    // failed.
    FFrame.EnterPackage(button->Item->PackageID);
    return false;
  }
  try {
    button->Item->Open(false, 0);
  } catch (const std::exception &e) {
    foundation::gui::ShowError(project::ErrorText(e));
  }
  return true;
}

void TDocumentsViewControl::PlaceExtraControls(int left, int &contentHeight) {
  if (OpenPackage.empty()) {
    FBackLink->hide();
    return;
  }
  FBackLink->adjustSize();
  // The link's top is kept in content coordinates, 36 px below the buttons. With a content height
  // of 300 it is 336, and scrolled by 100 the link stands at 236. The height then grows to 8 px
  // past the link, so that the user can scroll down to it.
  FBackLinkTop = contentHeight + 36;
  FBackLink->move(left, FBackLinkTop - ScrollPos());
  FBackLink->show();
  contentHeight = FBackLinkTop + FBackLink->height() + 8;
}

bool TDocumentsViewControl::eventFilter(QObject *watched, QEvent *event) {
  // Acts on the release of the left button alone; true ends the event here, and other events go on
  // to the base.
  if (watched == FBackLink && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
    FFrame.LeavePackage();
    return true;
  }
  return TButtonsView::eventFilter(watched, event);
}

void TDocumentsViewControl::scrollContentsBy(int dx, int dy) {
  TButtonsView::scrollContentsBy(dx, dy);
  FBackLink->move(FBackLink->x(), FBackLinkTop - ScrollPos());
}

bool TDocumentsViewControl::ExtraKey(QKeyEvent *event) {
  // Outside a package Backspace falls through to false, which leaves the key to the caller.
  if (event->key() == Qt::Key_Backspace && !OpenPackage.empty()) {
    FFrame.LeavePackage();
    return true;
  }
  // Asking for no modifiers keeps combinations such as Shift+Delete from deleting items.
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
    FFrame.DeleteSelected();
    return true;
  }
  if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
    FFrame.RenameFocused();
    return true;
  }
  return false;
}

void TDocumentsViewControl::contextMenuEvent(QContextMenuEvent *event) {
  // The button under the point becomes the focused and selected one.
  if (TViewItem *item = ItemAt(event->pos().x(), event->pos().y())) {
    // A button that is already selected leaves the selection alone, so the menu works on all the
    // selected items. A click on empty ground changes neither selection nor focus.
    if (!item->Selected) {
      ClearSelection();
      item->SetSelected(true);
    }
    SetFocusedItem(item);
  }
  FFrame.ShowPopupMenu(event->globalPos());
}

void TDocumentsViewControl::mousePressEvent(QMouseEvent *event) {
  TButtonsView::mousePressEvent(event);
  // HotItem is read after the base has handled the press. A drag can begin just from a left press
  // on a button; a press on empty ground stays with the base.
  FDragCandidate = event->button() == Qt::LeftButton && HotItem();
}

void TDocumentsViewControl::mouseReleaseEvent(QMouseEvent *event) {
  FDragCandidate = false;
  TButtonsView::mouseReleaseEvent(event);
}

void TDocumentsViewControl::mouseMoveEvent(QMouseEvent *event) {
  const QPoint at = event->position().toPoint();
  // Five pixels along either axis start the drag: from (100, 100) a move to (104, 104) does not,
  // one to (105, 100) does.
  if (FDragCandidate && (event->buttons() & Qt::LeftButton) &&
      (std::abs(at.x() - FPressPoint.x()) >= 5 || std::abs(at.y() - FPressPoint.y()) >= 5)) {
    // Cleared before anything can refuse the drag, so one press makes one attempt and a refusal's
    // message isn't repeated with the next move.
    FDragCandidate = false;
    EndEdit(false);
    const std::string text = FFrame.DragText();
    // Empty for an empty selection, for packages and for a table in relationships, whose message
    // CanCopyItems has already shown.
    if (text.empty())
      return;
    auto *data = new QMimeData();
    // The items travel in up to three forms: the MIME type that project views read, the same
    // entries as plain text, and the URLs of the item files that exist on disk.
    data->setData(project::gui::ItemClipboardMimeType, QByteArray::fromStdString(text));
    data->setText(QString::fromStdString(text));
    QList<QUrl> urls;
    for (const std::string &file : FFrame.DragFiles())
      urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file)));
    if (!urls.isEmpty())
      data->setUrls(urls);
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // exec returns once the drop has ended; a drag that was not taken keeps the selection.
    if (drag->exec(Qt::CopyAction) == Qt::CopyAction)
      ClearSelection();
    return;
  }
  TButtonsView::mouseMoveEvent(event);
}

void TDocumentsViewControl::dragEnterEvent(QDragEnterEvent *event) { dragMoveEvent(event); }

void TDocumentsViewControl::dragMoveEvent(QDragMoveEvent *event) {
  const QMimeData *data = event->mimeData();
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool ours = data->hasFormat(project::gui::ItemClipboardMimeType);
  // Items are judged by their entries, so those dragged over the project they came from are
  // refused unless Ctrl is held. Other data needs URLs or Ctrl.
  const bool accepted =
      ours ? FFrame.AcceptsDrop(data->data(project::gui::ItemClipboardMimeType).toStdString(), ctrl)
           : data->hasUrls() || ctrl;
  // Within 20 px of the upper or lower edge a move scrolls by 20 px, even when the drop itself
  // would be refused at this point.
  const int y = event->position().toPoint().y();
  if (y < 20)
    ScrollTo(ScrollPos() - 20);
  else if (y > viewport()->height() - 20)
    ScrollTo(ScrollPos() + 20);
  if (accepted) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void TDocumentsViewControl::dropEvent(QDropEvent *event) {
  const QMimeData *data = event->mimeData();
  // The item format comes first because a drag from a project view can carry URLs as well, and its
  // items are to be pasted rather than their files opened.
  if (data->hasFormat(project::gui::ItemClipboardMimeType)) {
    FFrame.DropText(data->data(project::gui::ItemClipboardMimeType).toStdString());
  } else if (data->hasUrls()) {
    std::vector<std::string> files;
    for (const QUrl &url : data->urls())
      if (url.isLocalFile())
        files.push_back(url.toLocalFile().toStdString());
    FFrame.DropFiles(files);
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

// ---- TProjectMainFrame ----

TProjectMainFrame::TProjectMainFrame(project::TBRProject &project, QWidget *parent)
    : QWidget(parent), FProject(project) {
  setObjectName("Project");
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FView = new TDocumentsViewControl(*this);
  layout->addWidget(FView);
  // Focus given to the frame goes on to the view, which handles the keys.
  setFocusProxy(FView);
  FPopup = new QMenu(this);
  FPopup->setObjectName("RibbonPopupMenu");
  GActive = this;
  // Panel 3 is drawn here just while this frame is active, visible and has a selection; otherwise
  // the painter returns false. The lambda holds this, so the destructor takes it out again while
  // the frame is still the active one.
  if (TStatusbarManager *status = StatusbarManager())
    status->SetPanelPainter(3, [this](QPainter &painter, const QRect &rect) {
      if (GActive != this || !isVisible() || FView->SelectedCount() == 0)
        return false;
      PaintStatusPanel(painter, rect);
      return true;
    });
  // A copy made elsewhere can end a pending cut, so the marks follow the clipboard. Passing this
  // as context ends the connection together with the frame.
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateCutMarks(); });
  // Assigning replaces an earlier handler. This one holds this too and is emptied in the
  // destructor.
  if (project::TProjectEditor *editor = FProject.GetEditor())
    editor->OnCommand = [this](int command, project::TBRProjectItem *item) { ProjectChanged(command, item); };
  ThumbnailsManager().SetProject(&FProject);
  ThumbnailsManager().SetOnPictureDrawn([this](project::TBRProjectItem &item) {
    // The picture may belong to an item that has no button, being filtered out or hidden; then
    // nothing is repainted.
    for (const auto &button : FView->Items())
      if (static_cast<TProjectItemButton *>(button.get())->Item == &item)
        button->Invalidate();
  });
  // The design surfaces draw from the project's own theme.
  OpenProjectDesignTheme(FProject);
  Refresh();
}

void TProjectMainFrame::ProjectChanged(int command, project::TBRProjectItem *item) {
  switch (command) {
  case 2:
    // The removed item's buttons go at once: it is freed soon after.
    RemoveItemButtons(item);
    if (item)
      ThumbnailsManager().ItemRemoved(*item);
    // A locked view merely notes this request, as during DeleteSelected. That is why the buttons
    // could not wait for it and were removed by themselves before.
    Refresh();
    break;
  case 3:
    // A renamed item keeps its picture under its new name.
    if (item)
      ThumbnailsManager().ItemRenamed(*item);
    Refresh();
    break;
  case 0:
  case 1:
    Refresh();
    break;
  case 4:
    // A saved item's picture is made again from what it now shows.
    if (item && ThumbnailsManager().Project() == &FProject)
      ThumbnailsManager().UpdateItem(*item);
    // A save doesn't sort or filter the view anew; the item's buttons are just repainted.
    for (const auto &button : FView->Items())
      if (static_cast<TProjectItemButton *>(button.get())->Item == item)
        button->Invalidate();
    break;
  default:
    break;
  }
  // Reached by every command, since the status panel shows the name and the modified time of the
  // selected item.
  StatusChanged();
}

void TProjectMainFrame::RemoveItemButtons(project::TBRProjectItem *item) {
  FView->BeginUpdate();
  // RemoveItem changes the list being searched, so the search starts again after each removal and
  // ends when no button of the item is left. The item is compared by address and not read.
  for (;;) {
    const auto &items = FView->Items();
    const auto it = std::find_if(items.begin(), items.end(), [item](const auto &button) {
      return static_cast<TProjectItemButton *>(button.get())->Item == item;
    });
    if (it == items.end())
      break;
    FView->RemoveItem(it->get());
  }
  FView->EndUpdate();
}

TProjectMainFrame::~TProjectMainFrame() {
  if (project::TProjectEditor *editor = FProject.GetEditor())
    editor->OnCommand = nullptr;
  // The project closes with its view: its pictures wait in the cache file.
  if (ThumbnailsManager().Project() == &FProject) {
    // The callback goes before the project is closed, so that no picture finished during the
    // closing reaches this frame. When the manager has another project by now, both steps are left
    // out.
    ThumbnailsManager().SetOnPictureDrawn(nullptr);
    ThumbnailsManager().ProjectClosed();
  }
  CloseProjectDesignTheme(FProject);
  // If a newer frame has taken over, GActive and the panel's painter belong to it and stay.
  if (GActive == this) {
    GActive = nullptr;
    if (TStatusbarManager *status = StatusbarManager())
      status->SetPanelPainter(3, {});
  }
}

TProjectMainFrame *TProjectMainFrame::Active() { return GActive; }

// Counts all lists, the kinds that are not shown included, so that filters and hidden items don't
// make the result differ from FShownCount.
int TProjectMainFrame::ItemCount() const {
  int count = 0;
  for (int list = 0; list < project::ItemListCount; ++list)
    count += FProject.ItemList(list).Count();
  return count;
}

void TProjectMainFrame::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  Refresh();
}

// The Refresh is queued because it would replace the buttons while they are being painted.
// Comparing counts keeps ordinary repaints cheap.
void TProjectMainFrame::paintEvent(QPaintEvent *event) {
  // The project reads its items after its window exists.
  if (ItemCount() != FShownCount)
    QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
  QWidget::paintEvent(event);
}

void TProjectMainFrame::EndUpdate() {
  // Nested locks count down: with two open, the first call leaves 1 and returns, the second
  // reaches 0 and runs the refresh put off meanwhile. A count below 0 is put back to 0.
  if (--FUpdateLock > 0)
    return;
  FUpdateLock = 0;
  if (FRefreshPending)
    Refresh();
}

// Returns true for an item that passes both the kind filter and the search, that is, for one to be
// shown.
bool TProjectMainFrame::Filtered(project::TBRProjectItem &item) const {
  // A filter of 0 lets every kind through.
  if (FKindFilter != 0 && !project::KindInSet(item.Kind, FKindFilter))
    return false;
  if (FSearchText.empty())
    return true;
  // In the project view a package's item stands for the package, so the search looks at the id:
  // "tool" finds "alpha.tools". Inside the package the item's own name is searched.
  const bool asPackage = FView->OpenPackage.empty() && !item.PackageID.empty();
  return Upper(asPackage ? item.PackageID : item.GetName()).contains(Upper(FSearchText));
}

void TProjectMainFrame::Refresh() {
  // However many requests come under a lock, they leave this one mark, and EndUpdate rebuilds
  // once.
  if (FUpdateLock > 0) {
    FRefreshPending = true;
    return;
  }
  FRefreshPending = false;
  TButtonsViewState state;
  // Taken while the old buttons still exist and put back on the new ones by RestoreState below.
  FView->SaveState(state);
  std::vector<project::TBRProjectItem *> all, items;
  FProject.CollectItems(all);
  // Taken from the unfiltered lists, as in paintEvent. The number of buttons instead would differ
  // under a filter and queue a refresh with each paint.
  FShownCount = ItemCount();
  for (project::TBRProjectItem *item : all)
    if (ListedKind(item->Kind))
      items.push_back(item);
  // A reference, so when OpenPackage is cleared because its package is no longer found, open is
  // empty as well and the rest builds the project view.
  const std::string &open = FView->OpenPackage;
  project::TPackage *openPackage = open.empty() ? nullptr : FProject.Packages().FindPackage(open);
  if (!open.empty() && !openPackage)
    FView->OpenPackage.clear();
  if (openPackage) {
    std::vector<std::string> names;
    std::vector<std::string> files;
    openPackage->GetInstalledFiles(files, false);
    for (const std::string &file : files)
      names.push_back(BaseNameOf(file));
    // Inside a package an item stays when one of the installed files has its name: "Orders.txt"
    // keeps "orders". The item's PackageID is not asked here.
    std::erase_if(items, [&](project::TBRProjectItem *item) {
      return std::none_of(names.begin(), names.end(),
                          [&](const std::string &name) { return CompareText(name, item->GetName()) == 0; });
    });
  }
  // The forms that pages show.
  std::vector<std::string> pageForms;
  for (project::TBRProjectItem *item : items)
    if (item->Kind == project::ikPage) {
      rtl::TStringList sections;
      project::GetDependencyManager().GetPageSections(*item, project::dkPageSection, sections);
      // A section without an object names no item in the list and is passed over.
      for (int i = 0; i < sections.Count(); ++i)
        if (auto *form = static_cast<project::TBRProjectItem *>(sections.Objects(i)))
          pageForms.push_back(form->GetName());
    }
  // Keeps the facts used for sorting beside the item, so that AddItemButton gets the same title
  // and page form flag without working them out again.
  struct TEntry {
    TProjectViewEntry Facts;
    project::TBRProjectItem *Item;
    bool PackageKnown;
  };
  std::vector<TEntry> entries;
  for (project::TBRProjectItem *item : items) {
    // A package that is not found lends its id as the title, so its items can still be sorted and
    // captioned.
    project::TPackage *package = item->PackageID.empty() ? nullptr : FProject.Packages().FindPackage(item->PackageID);
    TEntry entry{{item->GetName(), item->Kind, item->PackageID, package ? package->GetTitle() : item->PackageID,
                  item->Kind == project::ikForm &&
                      std::any_of(pageForms.begin(), pageForms.end(),
                                  [&](const std::string &name) { return CompareText(name, item->GetName()) == 0; })},
                 item, package != nullptr};
    entries.push_back(entry);
  }
  // Entries that tie keep the order of CollectItems. The order also decides which item of a
  // package carries its button, namely the first one that AddItemButton lets through.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TEntry &a, const TEntry &b) { return ProjectViewLess(a.Facts, b.Facts); });
  FView->BeginUpdate();
  // Emptied together with the buttons: AddItemButton skips a package listed here, so an id left
  // over would keep its button out of the new view.
  FView->ShownPackages.clear();
  FView->ClearItems();
  for (const TEntry &entry : entries)
    AddItemButton(*entry.Item, entry.Facts.PackageTitle, entry.Facts.IsPageForm, entry.PackageKnown);
  FView->RestoreState(state);
  FView->EndUpdate();
  // The marks were on the old buttons, so the new ones are compared with the clipboard again.
  UpdateCutMarks();
  StatusChanged();
}

void TProjectMainFrame::AddItemButton(project::TBRProjectItem &item, const std::string &packageTitle, bool isPageForm,
                                      bool packageKnown) {
  // Hidden items show only when the environment's option says so.
  if (!Filtered(item) || (item.Data->IsHidden() && !EnvironmentOptions().ShowHiddenItems))
    return;
  auto button = std::make_unique<TProjectItemButton>(*FView, &item);
  button->IsPageForm = isPageForm;
  button->PackageKnown = packageKnown;
  button->Caption = item.GetName();
  // The first item shown of a package turns into its button; for later ones the id is found in
  // ShownPackages and their button is dropped. Three items of one package give one button.
  // Filtered or hidden items return before this, so a package with no others has no button.
  if (FView->OpenPackage.empty() && !item.PackageID.empty()) {
    auto &shown = FView->ShownPackages;
    if (std::find(shown.begin(), shown.end(), item.PackageID) != shown.end())
      return;
    shown.push_back(item.PackageID);
    button->IsPackageButton = true;
    button->PackageTitle = packageTitle;
    button->Caption = packageTitle;
  }
  FView->AddItem(std::move(button));
}

void TProjectMainFrame::SetKindFilter(project::TItemKinds kinds) {
  // An unchanged filter returns here and spares the rebuild.
  if (kinds == FKindFilter)
    return;
  FKindFilter = kinds;
  Refresh();
}

void TProjectMainFrame::SetSearchText(const std::string &text) {
  if (text == FSearchText)
    return;
  FSearchText = text;
  Refresh();
}

void TProjectMainFrame::RenameFocused() {
  TViewItem *item = FView->FocusedItem();
  // A package's title is not editable, as OnRename has nothing to rename for it.
  if (item && !static_cast<TProjectItemButton *>(item)->IsPackageButton)
    FView->BeginEdit(item);
}

void TProjectMainFrame::EnterPackage(const std::string &packageID) {
  // Refresh checks the id; one that is not among the project's packages is cleared again and the
  // project view stays.
  FView->OpenPackage = packageID;
  Refresh();
}

void TProjectMainFrame::LeavePackage() {
  FView->OpenPackage.clear();
  Refresh();
}

TProjectItemButton *TProjectMainFrame::ButtonOf(const std::string &caption) const {
  // A package's button is found by its title, since that is its caption, not by the name of its
  // item.
  return static_cast<TProjectItemButton *>(FView->FindItemByCaption(caption));
}

// A package button yields the one item it was made from, not the package's other items. That is
// why the item commands ask NoneSelectedArePackages before they use this list.
std::vector<project::TBRProjectItem *> TProjectMainFrame::SelectedItems() const {
  std::vector<project::TBRProjectItem *> items;
  for (TViewItem *item : FView->SelectedItems())
    items.push_back(static_cast<TProjectItemButton *>(item)->Item);
  return items;
}

std::vector<std::string> TProjectMainFrame::SelectedPackages() const {
  std::vector<std::string> packages;
  // Gives each id once, in the order of the selection. Items selected inside an open package count
  // through their PackageID too.
  for (project::TBRProjectItem *item : SelectedItems())
    if (!item->PackageID.empty() && std::find(packages.begin(), packages.end(), item->PackageID) == packages.end())
      packages.push_back(item->PackageID);
  return packages;
}

bool TProjectMainFrame::AllSelectedArePackages() const {
  const std::vector<TViewItem *> selected = FView->SelectedItems();
  // An empty selection is false here and in NoneSelectedArePackages, as all_of and none_of alone
  // would say true for it. A mixed selection is false in both.
  return !selected.empty() && std::all_of(selected.begin(), selected.end(), [](TViewItem *item) {
    return static_cast<TProjectItemButton *>(item)->IsPackageButton;
  });
}

bool TProjectMainFrame::NoneSelectedArePackages() const {
  const std::vector<TViewItem *> selected = FView->SelectedItems();
  return !selected.empty() && std::none_of(selected.begin(), selected.end(), [](TViewItem *item) {
    return static_cast<TProjectItemButton *>(item)->IsPackageButton;
  });
}

void TProjectMainFrame::OpenSelected() { FView->ActivateSelected(); }

// Stops at the first linked table, so a single one refuses the whole copy or drag and just one
// message appears.
bool TProjectMainFrame::CanCopyItems(const std::vector<project::TBRProjectItem *> &items) {
  // A table that relationships link stays: its copy would lose them.
  for (project::TBRProjectItem *item : items)
    if (item->Kind == project::ikTable && item->Project && item->Project->IsInRelationship(item->GetName())) {
      foundation::gui::ShowError(TableInRelationshipText(item->GetName()));
      return false;
    }
  return true;
}

void TProjectMainFrame::CopySelected(bool cut) {
  const std::vector<project::TBRProjectItem *> items = SelectedItems();
  // CanCopyItems comes last because it may show a message, which should not appear when the
  // command ends for another reason.
  if (items.empty() || !NoneSelectedArePackages() || !CanCopyItems(items))
    return;
  try {
    project::TBRClipboard &clipboard = project::GetClipboard();
    clipboard.Open(project::cmWriting);
    for (project::TBRProjectItem *item : items) {
      project::TCBItem &entry = clipboard.CreateItem();
      entry.FillFromItem(*item);
      // Cutting deletes nothing yet: the mark travels with the entry for the paste to act on, and
      // UpdateCutMarks fades the item until then.
      entry.DeleteOnPaste = cut;
    }
    clipboard.Close();
  } catch (const std::exception &e) {
    foundation::gui::ShowError(project::ErrorText(e));
  }
  UpdateCutMarks();
}

void TProjectMainFrame::PasteItems() {
  try {
    project::gui::PasteItemsCommand();
  } catch (const std::exception &e) {
    foundation::gui::ShowError(project::ErrorText(e));
  }
  // Runs after a failure as well, since some items may have been pasted before the exception.
  Refresh();
}

void TProjectMainFrame::DeleteSelected() {
  const std::vector<project::TBRProjectItem *> items = SelectedItems();
  project::TProjectManager *manager = project::ProjectManager();
  // Deleting package buttons uninstalls their packages.
  if (!items.empty() && AllSelectedArePackages()) {
    // Under the lock the notifications that arrive during the removal merely note a refresh, so
    // the view isn't rebuilt in between.
    BeginUpdate();
    const bool removed = FProject.RemovePackages(SelectedPackages());
    if (removed) {
      FView->ClearSelection();
      FView->OpenPackage.clear();
    }
    EndUpdate();
    Refresh();
    return;
  }
  // A mix of packages and items gets past the branch above and ends here, so nothing of it is
  // deleted.
  if (items.empty() || !manager || !NoneSelectedArePackages())
    return;
  // Handed to the dialog by name and read after it, so true is what applies when the dialog leaves
  // it unchanged.
  bool clearReferences = true;
  if (!ConfirmDelete(items, clearReferences))
    return;
  project::TDependencyManager &dependencies = project::GetDependencyManager();
  // Without "Clear References" the users keep naming the deleted items.
  if (!clearReferences)
    dependencies.BeginSuspend();
  BeginUpdate();
  bool removed = false;
  for (project::TBRProjectItem *item : items) {
    project::TBRProjectItem *target = item;
    // The call stands to the left of ||, so it runs for each item. The other way round, the first
    // success would keep the following items from being deleted.
    removed = manager->RemoveProjectItem(target, true, true, false) || removed;
  }
  if (!clearReferences)
    dependencies.EndSuspend();
  // One save for the whole batch, and none when nothing was removed.
  if (removed)
    FProject.Save();
  FView->ClearSelection();
  EndUpdate();
  Refresh();
}

void TProjectMainFrame::PackageSettings() {
  const std::vector<std::string> packages = SelectedPackages();
  // The ids are free of duplicates, so two items of the same package still count as one.
  if (packages.size() != 1)
    return;
  project::TPackage *package = FProject.Packages().FindPackage(packages.front());
  int result = 0;
  if (package)
    package->ShowSettingsDialog(result);
}

// False means that no compiler commands are registered. True says that the preview was requested,
// not that it succeeded.
bool PreviewItem(project::TBRProject &project, project::TBRProjectItem &item) {
  TCompilerCommands *commands = CompilerCommands();
  if (!commands)
    return false;
  commands->Preview(project, item);
  return true;
}

std::string PageContentText(const std::string &formName, const std::string &subForms) {
  // "Orders" without sub forms gives "I(Orders!!)I"; text in subForms is appended as it is.
  return "I(" + formName + "!!)I" + subForms;
}

// An empty result means that the name can be used. RunNewPageCommand gives this to the name
// question as its check.
std::string NewPageNameProblem(project::TBRProject &project, const std::string &name) {
  if (rtl::SameText(name, project.GetName()))
    return "Page name cannot match the project name";
  if (project::TBRProjectItem *other = project.FindItem(name))
    return "The project already contains a " + project::ItemKindNames(other->Kind) + " with the same name.";
  return {};
}

// The base decides what the page shows: none makes a new form for it, a page lends its States,
// form name and its own name as parent, and another item is shown itself. Returns nullptr without
// a manager or when an item can't be created.
project::TBRProjectItem *TProjectMainFrame::NewPage(project::TBRProjectItem *base, const std::string &name) {
  project::TProjectManager *manager = project::ProjectManager();
  if (!manager)
    return nullptr;
  const int language = FProject.GetCodeLanguage();
  std::string formName, content, parent;
  if (!base) {
    // A blank page shows a new form of its own.
    project::TWaitMessage wait("Creating new page...");
    FProject.MakeDefaultItemName(project::ikForm, formName);
    // The form is created before the page because the page's content is built from its name.
    if (!manager->CreateProjectItem(FProject, project::ikForm, 0, formName, false, false, false, false, language, 0,
                                    0, false, "#", ""))
      return nullptr;
    content = PageContentText(formName, "");
  } else if (auto *page = dynamic_cast<designers::TBRWebPage *>(base)) {
    content = page->States;
    formName = page->WebDocName;
    parent = page->GetName();
  } else {
    formName = base->GetName();
    content = PageContentText(formName, "");
  }
  project::TBRProjectItem *made = nullptr;
  {
    project::TWaitMessage wait("Creating new page...");
    made = manager->CreateProjectItem(FProject, project::ikPage, 0, name, false, false, false, false, language, 0, 0,
                                      false, "#", "");
    // The content is set and saved here, before the page is opened at the end.
    if (auto *page = dynamic_cast<designers::TBRWebPage *>(made)) {
      page->States = content;
      page->WebDocName = formName;
      page->ParentPage = parent;
      page->Save();
    }
  }
  if (!made)
    return nullptr;
  // The new form is saved once its editor has laid it out.
  if (project::TBRProjectItem *form = base ? nullptr : FProject.FindItem(formName)) {
    // Reached just for a blank page; a form that served as the base is neither opened nor saved.
    form->Open(false, 0);
    form->Save();
  }
  Refresh();
  // There is no button when the kind filter, the search or an open package keeps the new page out
  // of the view; the page is opened all the same.
  if (TViewItem *button = FView->FindItemByCaption(made->GetName())) {
    FView->ClearSelection();
    button->SetSelected(true);
    FView->SetFocusedItem(button);
  }
  made->Open(false, 0);
  return made;
}

void RunNewPageCommand() {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->Project : nullptr;
  if (!project)
    return;
  // A page of one of the project's templates.
  if (TPageDialogs *dialogs = PageDialogs()) {
    project::TBRProjectItem *base = nullptr;
    std::string chosen;
    // 0 ends the command, a positive answer brings the base and the name, and a negative one goes
    // on to the plain name question below.
    const int answer = dialogs->NewPage(base, chosen);
    if (answer == 0)
      return;
    if (answer > 0) {
      try {
        // The page is made just when the active frame shows the manager's current project, so it
        // can't land in another one.
        if (TProjectMainFrame *frame = TProjectMainFrame::Active(); frame && &frame->Project() == project)
          frame->NewPage(base, chosen);
      } catch (const std::exception &e) {
        foundation::gui::ShowError(project::ErrorText(e));
      }
      return;
    }
  }
  std::string name;
  project->MakeDefaultItemName(project::ikPage, name);
  // name goes in as the free default and is used afterwards as the name for the page.
  if (!project::ProjectServices().InputName("New Page", "New Page name:", name, [project](const std::string &text) {
        return NewPageNameProblem(*project, text);
      }))
    return;
  try {
    if (TProjectMainFrame *frame = TProjectMainFrame::Active(); frame && &frame->Project() == project)
      frame->NewPage(nullptr, name);
  } catch (const std::exception &e) {
    foundation::gui::ShowError(project::ErrorText(e));
  }
}

void TProjectMainFrame::ShowItemProperties() {
  const std::vector<project::TBRProjectItem *> items = SelectedItems();
  if (items.empty() || !NoneSelectedArePackages())
    return;
  if (ShowItemPropertiesDialog(items))
    Refresh();
}

void TProjectMainFrame::PreviewSelected() {
  const std::vector<project::TBRProjectItem *> items = SelectedItems();
  // Of several selected items the first is previewed; the action itself is enabled for a single
  // form or report.
  if (items.empty() || !NoneSelectedArePackages() || !FProject.GetEditor() || !CompilerCommands())
    return;
  PreviewItem(FProject, *items.front());
}

void TProjectMainFrame::UpdateCutMarks() {
  std::vector<std::unique_ptr<project::TCBItem>> entries;
  try {
    project::TBRClipboard &clipboard = project::GetClipboard();
    clipboard.Open(project::cmReading);
    // The entries are moved out so that the shared clipboard is closed again before the buttons
    // are compared with them. clear puts the moved-from list into a definite empty state.
    entries = std::move(clipboard.Items);
    clipboard.Items.clear();
    clipboard.Close();
  } catch (const std::exception &) {
    // A clipboard that cannot be read ghosts nothing.
  }
  for (const auto &item : FView->Items()) {
    auto *button = static_cast<TProjectItemButton *>(item.get());
    const bool ghosted = std::any_of(entries.begin(), entries.end(), [&](const auto &entry) {
      // Copied entries lack the mark, so they fade nothing. With no entries, as after a failed
      // reading, earlier marks are taken away.
      return entry->DeleteOnPaste && entry->IsSameAs(*button->Item);
    });
    if (ghosted != button->Ghosted) {
      button->Ghosted = ghosted;
      button->Invalidate();
    }
  }
}

std::string TProjectMainFrame::DragText() {
  const std::vector<project::TBRProjectItem *> items = SelectedItems();
  if (items.empty() || !NoneSelectedArePackages() || !FProject.GetEditor() || !CanCopyItems(items))
    return {};
  // A clipboard object of its own turns the items into text, so a drag leaves the entries of a
  // pending cut or copy in place.
  project::TBRClipboard entries;
  for (project::TBRProjectItem *item : items)
    entries.CreateItem().FillFromItem(*item);
  return entries.SaveToText();
}

std::vector<std::string> TProjectMainFrame::DragFiles() const {
  std::vector<std::string> files;
  const project::TProjectFiles names = FProject.Files();
  // For the folder "/work" and the base name "Shop" this gives "/work/_Shop Source/".
  const std::string folder = names.ProjectFolder() + "/_" + names.BaseName() + " Source/";
  for (project::TBRProjectItem *item : SelectedItems()) {
    std::error_code error;
    const std::string file = folder + item->GetStorageKey();
    // With an error code the test doesn't throw; a file that can't be examined counts as absent,
    // and its item is then dragged without a URL.
    if (std::filesystem::is_regular_file(file, error))
      files.push_back(file);
  }
  return files;
}

bool TProjectMainFrame::AcceptsDrop(const std::string &clipboardText, bool ctrl) {
  // With Ctrl the drop is accepted before the text is even looked at.
  if (ctrl)
    return true;
  if (clipboardText.empty())
    return false;
  project::TBRClipboard entries;
  entries.LoadFromText(clipboardText);
  // One suitable entry is enough. It must be foreign, meaning that no item has its name or that
  // the one that has is not the entry's own, and of a kind this project can hold.
  return std::any_of(entries.Items.begin(), entries.Items.end(), [this](const auto &entry) {
    project::TBRProjectItem *same = FProject.FindItem(entry->Name);
    const bool foreign = !same || !entry->IsSameAs(*same);
    return foreign && FProject.CanHoldItemKind(entry->Kind, -1);
  });
}

void TProjectMainFrame::DropText(const std::string &clipboardText) {
  project::TProjectManager *manager = project::ProjectManager();
  // PasteItem works through the manager, so its project has to be the one this frame shows.
  if (clipboardText.empty() || !manager || manager->Project != &FProject || !FProject.GetEditor())
    return;
  project::TBRClipboard entries;
  entries.LoadFromText(clipboardText);
  if (entries.Items.empty())
    return;
  {
    project::TWaitMessage wait("Pasting project items...");
    bool pasted = false;
    // The try is inside the loop, so an entry that fails is reported and the following ones are
    // still pasted.
    for (const auto &entry : entries.Items)
      try {
        // As in DeleteSelected, the call comes before || so that a success doesn't skip the
        // remaining entries.
        pasted = manager->PasteItem(*entry, false) != nullptr || pasted;
      } catch (const std::exception &e) {
        foundation::gui::ShowError(project::ErrorText(e));
      }
    if (pasted)
      FProject.Save();
  }
  Refresh();
}

void TProjectMainFrame::DropFiles(const std::vector<std::string> &files) {
  project::TProjectManager *manager = project::ProjectManager();
  if (!manager)
    return;
  // A file that can't be opened shows its error and the next one is tried.
  for (const std::string &file : files)
    try {
      manager->OpenFile(file);
    } catch (const std::exception &e) {
      foundation::gui::ShowError(project::ErrorText(e));
    }
}

// The bar separates the two parts that PaintStatusPanel draws apart: one item gives
// "Orders|Modified: " and its date, three items give "3 objects selected" without a bar.
std::string TProjectMainFrame::StatusText() const {
  const std::vector<project::TBRProjectItem *> items = SelectedItems();
  if (items.empty())
    return {};
  if (items.size() > 1)
    return std::to_string(items.size()) + " objects selected";
  return items.front()->GetName() + "|Modified: " +
         foundation::FormatFriendlyDate(items.front()->GetModifiedTime(), true);
}

void TProjectMainFrame::PaintStatusPanel(QPainter &painter, const QRect &rect) {
  const std::string text = StatusText();
  if (text.empty())
    return;
  painter.save();
  painter.setPen(painter.pen().color());
  const size_t bar = text.find('|');
  if (bar == std::string::npos) {
    painter.drawText(QRect(rect.left() + 5, rect.top(), 400, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(text));
  } else {
    // A bar comes from a selection of exactly one item, so front exists and is the item named in
    // the text.
    auto *button = static_cast<TProjectItemButton *>(FView->SelectedItems().front());
    const QRect icon(rect.left() + 5, rect.top() + (rect.height() - 16) / 2, 16, 16);
    button->DrawImage(painter, icon, 16);
    // QRect::right is the last pixel inside: with the panel at 0 the icon covers 5 to 20, so the
    // name starts at 40 and the date at 405.
    painter.drawText(QRect(icon.right() + 20, rect.top(), 400, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(text.substr(0, bar)));
    painter.drawText(QRect(rect.left() + 405, rect.top(), rect.width() - 405, rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(text.substr(bar + 1)));
  }
  painter.restore();
}

void TProjectMainFrame::StatusChanged() {
  if (TStatusbarManager *status = StatusbarManager())
    status->Repaint(false);
}

namespace {

// The context menu's commands are the project module's whichever document
// is current.
class TProjectModuleScope {
public:
  // The former module is read before the new one is set. The destructor puts it back even when the
  // enclosed call throws, and copying is barred so that this happens once.
  TProjectModuleScope() : FOld(RibbonActions().CommandModule()) { RibbonActions().SetCommandModule("Project"); }
  ~TProjectModuleScope() { RibbonActions().SetCommandModule(FOld); }
  TProjectModuleScope(const TProjectModuleScope &) = delete;
  TProjectModuleScope &operator=(const TProjectModuleScope &) = delete;

private:
  std::string FOld;
};

} // namespace

void TProjectMainFrame::ShowPopupMenu(const QPoint &globalPos) {
  FPopup->clear();
  const auto add = [this](QMenu *menu, const char *name) {
    TAction *action = RibbonActions().FindAction(name);
    // A name without a registered action leaves no entry in the menu.
    if (!action)
      return;
    {
      TProjectModuleScope scope;
      // Brings Enabled and Caption up to date for the project module before the entry is made from
      // them.
      RibbonActions().HandleActionUpdate(*action);
    }
    QAction *entry = menu->addAction(QString::fromStdString(action->Caption).remove('&'));
    entry->setObjectName(name);
    entry->setEnabled(action->Enabled);
    const std::string actionName = name;
    // Runs after the scope above has ended, so the module is set again for the execution. The
    // action is looked up by name at that moment instead of being held.
    connect(entry, &QAction::triggered, this, [actionName] {
      TProjectModuleScope scope;
      if (TAction *run = RibbonActions().FindAction(actionName))
        run->Execute();
    });
  };
  add(FPopup, "ACT_Design");
  add(FPopup, "ACT_Preview");
  FPopup->addSeparator();
  QMenu *newMenu = FPopup->addMenu(QStringLiteral("New"));
  for (const char *name : {"ACT_NewPage", "ACT_NewForm", "ACT_NewReport", "ACT_NewQuery", "ACT_NewTable",
                           "ACT_NewModule", "ACT_NewWebMethod", "ACT_NewWidget"})
    add(newMenu, name);
  FPopup->addSeparator();
  for (const char *name : {"ACT_Cut", "ACT_Copy", "ACT_Paste", "ACT_Delete", "ACT_RenameProjectItem"})
    add(FPopup, name);
  FPopup->addSeparator();
  add(FPopup, "ACT_PackageSettings");
  if (FProject.IsPackageProject() && AllSelectedArePackages()) {
    QAction *required = FPopup->addAction(QStringLiteral("Required package"));
    required->setObjectName("btnRequiredPackage");
    required->setCheckable(true);
    const std::vector<std::string> packages = SelectedPackages();
    project::TPackage *first = packages.empty() ? nullptr : FProject.Packages().FindPackage(packages.front());
    // Set before toggled is connected, so showing the present state doesn't call SetRequired.
    required->setChecked(first && first->IsRequired());
    connect(required, &QAction::toggled, this, [this](bool checked) {
      const std::vector<std::string> selected = SelectedPackages();
      if (project::TPackage *package = selected.empty() ? nullptr : FProject.Packages().FindPackage(selected.front()))
        package->SetRequired(checked);
    });
  }
  FPopup->addSeparator();
  add(FPopup, "ACT_Properties");
  FPopup->exec(globalPos);
}

// ---- the action module's and the ribbon's commands ----

namespace {

// The focused edit (such as the in-place editor) takes the editing commands.
bool EditHasFocus() { return qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr; }

const std::pair<const char *, TFocusedEditCommand> EditCommands[] = {{"ACT_Cut", TFocusedEditCommand::Cut},
                                                                      {"ACT_Copy", TFocusedEditCommand::Copy},
                                                                      {"ACT_Paste", TFocusedEditCommand::Paste},
                                                                      {"ACT_Delete", TFocusedEditCommand::Delete},
                                                                      {"ACT_SelectALL", TFocusedEditCommand::SelectAll}};

// The pointer leads into the static table and stays valid; nullptr means that the action is no
// editing command.
const TFocusedEditCommand *EditCommandOf(const std::string &name) {
  for (const auto &[action, command] : EditCommands)
    if (name == action)
      return &command;
  return nullptr;
}

} // namespace

void RunProjectViewAction(const std::string &name) {
  // While a name is being edited, Delete removes text rather than the selected items.
  // ProjectViewActionEnabled makes the same choice, so the enabled state matches what runs.
  if (const TFocusedEditCommand *edit = EditCommandOf(name); edit && EditHasFocus()) {
    RunFocusedEditCommand(*edit);
    return;
  }
  TProjectMainFrame *frame = TProjectMainFrame::Active();
  if (!frame)
    return;
  if (name == "ACT_Design")
    frame->OpenSelected();
  else if (name == "ACT_Cut")
    frame->CopySelected(true);
  else if (name == "ACT_Copy")
    frame->CopySelected(false);
  else if (name == "ACT_Paste")
    frame->PasteItems();
  else if (name == "ACT_Delete")
    frame->DeleteSelected();
  else if (name == "ACT_RenameProjectItem")
    frame->RenameFocused();
  else if (name == "ACT_SelectALL")
    frame->SelectAll();
  else if (name == "ACT_ProjectZoomIn")
    frame->ZoomIn();
  else if (name == "ACT_ProjectZoomOut")
    frame->ZoomOut();
  else if (name == "ACT_ProjectZoomReset")
    frame->ResetZoom();
  else if (name == "ACT_PackageSettings")
    frame->PackageSettings();
  else if (name == "ACT_Preview")
    frame->PreviewSelected();
  else if (name == "ACT_Properties")
    frame->ShowItemProperties();
}

bool ProjectViewActionEnabled(const std::string &name) {
  if (const TFocusedEditCommand *edit = EditCommandOf(name); edit && EditHasFocus())
    return CanRunFocusedEditCommand(*edit);
  TProjectMainFrame *frame = TProjectMainFrame::Active();
  if (name == "ACT_ProjectZoomIn") {
    // Icons grow up to large ones; thumbnails, when shown at all, up to the
    // largest size.
    if (!frame)
      return true;
    const TViewMode mode = frame->View()->ViewMode();
    // The comparison relies on TViewMode listing its modes from small to large.
    if (EnvironmentOptions().ThumbnailsMode() == TThumbnailsMode::tmNone)
      return mode < TViewMode::vmLargeIcons;
    // The icon modes can still step on to the thumbnails; once there, the size decides.
    return mode != TViewMode::vmThumbs || frame->View()->ThumbnailSize() < ThumbnailSizes().Max;
  }
  if (!frame)
    return false;
  if (name == "ACT_ProjectZoomOut")
    return frame->View()->ViewMode() != TViewMode::vmSmallIcons;
  const int selected = frame->View()->SelectedCount();
  if (name == "ACT_Design")
    return selected > 0;
  // Both items and packages can be deleted, but not a mixture, which fails both tests.
  if (name == "ACT_Delete")
    return frame->NoneSelectedArePackages() || frame->AllSelectedArePackages();
  if (name == "ACT_Cut" || name == "ACT_Copy")
    return frame->NoneSelectedArePackages();
  if (name == "ACT_Paste")
    return !project::GetClipboard().IsEmpty();
  if (name == "ACT_RenameProjectItem")
    return selected == 1 && frame->NoneSelectedArePackages();
  if (name == "ACT_PackageSettings")
    return frame->SelectedPackages().size() == 1;
  if (name == "ACT_Properties")
    return frame->NoneSelectedArePackages();
  if (name == "ACT_Preview") {
    const std::vector<project::TBRProjectItem *> items = frame->SelectedItems();
    // The size is tested first, so front is not reached with an empty selection.
    return items.size() == 1 && frame->NoneSelectedArePackages() &&
           (items.front()->Kind == project::ikForm || items.front()->Kind == project::ikReport);
  }
  // Names without a rule above, such as ACT_ProjectZoomReset and ACT_SelectALL, are enabled once
  // there is a frame.
  return true;
}

bool RunProjectViewRibbonItem(const std::string &caption) {
  // -1 marks the entry without a filter, so it can't be mistaken for a kind's number.
  static const std::pair<const char *, int> filters[] = {
      {"All", -1},          {"Only Forms", project::ikForm},     {"Only Reports", project::ikReport},
      {"Only Tables", project::ikTable}, {"Only Queries", project::ikQuery}, {"Only Modules", project::ikModule},
      {"Only Web Methods", project::ikWebMethod}, {"Only Widgets", project::ikWidget}};
  TProjectMainFrame *frame = TProjectMainFrame::Active();
  // The result tells whether the caption belongs to this view. It is true even without a frame,
  // when there is nothing to act on.
  if (caption == "Reset") {
    if (frame)
      frame->ResetZoom();
    return true;
  }
  for (const auto &[name, kind] : filters)
    if (caption == name) {
      // A kind turns into the bit of its number, so 3 gives 1u << 3 = 8. "All" gives the empty
      // set, which Filtered takes as no filter.
      if (frame)
        frame->SetKindFilter(kind < 0 ? 0 : project::TItemKinds(1u << kind));
      return true;
    }
  return false;
}

} // namespace bravel::shell
