// The project view: the first screen of an open project, its items as
// buttons or thumbnails grouped by kind, the items of each package folded
// into one package button, filtered, zoomed, renamed in place, copied, cut
// (ghosted) and deleted.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "project/ItemKinds.h"
#include "shell/ButtonsView.h"

class QLabel;
class QMenu;

namespace bravel::project {
class TBRProject;
class TBRProjectItem;
} // namespace bravel::project

namespace bravel::shell {

class TProjectMainFrame;

// The ordering facts of one item.
struct TProjectViewEntry {
  std::string Name;
  int Kind = 0;
  std::string PackageID, PackageTitle;
  bool IsPageForm = false;
};
// Items without a package first, packages by title (when their prefixes
// differ), pages, forms that pages show, then by kind (form, report,
// module, table, query, web method, project, generic, widget) and name.
bool ProjectViewLess(const TProjectViewEntry &a, const TProjectViewEntry &b);
// "Tables" ... "Widgets" for kinds 0 to 9, "Packages" for 100.
std::string ProjectGroupCaption(int group);
inline constexpr int PackageGroup = 100;
// Why a table that relationships link is not copied or dragged.
std::string TableInRelationshipText(const std::string &table);

class TProjectItemButton : public TViewItem {
public:
  TProjectItemButton(TButtonsView &view, project::TBRProjectItem *item) : TViewItem(view), Item(item) {}
  int GetGroup() override;
  void DrawImage(QPainter &painter, const QRect &rect, int size) override;

  project::TBRProjectItem *Item;
  std::string PackageTitle;
  bool Ghosted = false;
  bool IsPackageButton = false;
  bool IsPageForm = false;
  // The project lists the item's package.
  bool PackageKnown = false;
};

// The view of the frame: the "Project View" settings, the package it shows
// and its back link. Main thread.
class TDocumentsViewControl : public TButtonsView {
public:
  explicit TDocumentsViewControl(TProjectMainFrame &frame);
  std::string OpenPackage;
  std::vector<std::string> ShownPackages;
  QLabel *BackLink() const { return FBackLink; }
  // Thumbnails as the environment's option says: pages only, or every
  // designed kind; none inside a package.
  bool GroupAllowsThumbnails(int group) override;
  bool ThumbnailsAllowed() override;

protected:
  bool ActivateItem(TViewItem *item) override;
  std::string GetGroupCaption(int group) override;
  // The document gradient, or a plain colour without backgrounds.
  void PaintBackground(QPainter &painter) override;
  void PlaceExtraControls(int left, int &contentHeight) override;
  bool ExtraKey(QKeyEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  TProjectMainFrame &FFrame;
  QLabel *FBackLink = nullptr;
  int FBackLinkTop = 0;
  bool FDragCandidate = false;
};

// The project editor's "Project" frame. Main thread; one per open project.
class TProjectMainFrame : public QWidget {
public:
  TProjectMainFrame(project::TBRProject &project, QWidget *parent);
  ~TProjectMainFrame() override;
  // The frame of the open project, if it has one.
  static TProjectMainFrame *Active();

  project::TBRProject &Project() const { return FProject; }
  TDocumentsViewControl *View() const { return FView; }

  void Refresh();
  // A change notification of the project (0 changed, 1 added, 2 removed,
  // 3 renamed, 4 state changed).
  void ProjectChanged(int command, project::TBRProjectItem *item);
  void RemoveItemButtons(project::TBRProjectItem *item);
  void BeginUpdate() { ++FUpdateLock; }
  void EndUpdate();
  void SetKindFilter(project::TItemKinds kinds);
  project::TItemKinds KindFilter() const { return FKindFilter; }
  void SetSearchText(const std::string &text);
  void ZoomIn() { FView->ZoomIn(); }
  void ZoomOut() { FView->ZoomOut(); }
  void ResetZoom() { FView->ResetZoom(); }
  void SelectAll() { FView->SelectAll(); }
  void RenameFocused();
  void LeavePackage();
  void EnterPackage(const std::string &packageID);

  std::vector<project::TBRProjectItem *> SelectedItems() const;
  std::vector<std::string> SelectedPackages() const;
  bool AllSelectedArePackages() const;
  bool NoneSelectedArePackages() const;
  TProjectItemButton *ButtonOf(const std::string &caption) const;

  // The copy check of copy, cut and drag: a table in a relationship is
  // refused with its message. True when every item may be copied.
  static bool CanCopyItems(const std::vector<project::TBRProjectItem *> &items);
  // The project commands on the selection.
  void OpenSelected();
  void CopySelected(bool cut);
  void PasteItems();
  void DeleteSelected();
  void PackageSettings();
  // Runs the first selected item (with the project's editor open).
  void PreviewSelected();
  // The "Properties" dialog on the selected items.
  void ShowItemProperties();
  // A new page named name: without a base a new form of the project's
  // default form name is made for it; a page base gives its content and
  // form (and is recorded as its parent); a form base is the page's form.
  // The page's button becomes the only selected one and the page opens.
  // The page, or nullptr when none was made.
  project::TBRProjectItem *NewPage(project::TBRProjectItem *base, const std::string &name);
  void UpdateCutMarks();
  // The item clipboard's text of the selection (what a drag carries); empty
  // when the copy check refuses or nothing is selected.
  std::string DragText();
  // The stored files of the selected items that exist (a project kept in
  // folders), offered to other programs with a drag.
  std::vector<std::string> DragFiles() const;
  // Whether a drop of the clipboard text is taken (Ctrl always takes it).
  bool AcceptsDrop(const std::string &clipboardText, bool ctrl);
  void DropText(const std::string &clipboardText);
  void DropFiles(const std::vector<std::string> &files);

  // What status panel 3 shows for the selection (name and "Modified: "
  // date, or "%d objects selected"); empty without a selection.
  std::string StatusText() const;
  void PaintStatusPanel(QPainter &painter, const QRect &rect);

  bool Filtered(project::TBRProjectItem &item) const;
  QMenu *PopupMenu() const { return FPopup; }
  void ShowPopupMenu(const QPoint &globalPos);

protected:
  void showEvent(QShowEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  int ItemCount() const;
  void AddItemButton(project::TBRProjectItem &item, const std::string &packageTitle, bool isPageForm,
                     bool packageKnown);
  void StatusChanged();

  project::TBRProject &FProject;
  TDocumentsViewControl *FView = nullptr;
  QMenu *FPopup = nullptr;
  project::TItemKinds FKindFilter = 0;
  std::string FSearchText;
  int FUpdateLock = 0;
  bool FRefreshPending = false;
  int FShownCount = -1;
};

// Preview of one form or report through the compiler's commands
// (ProjectCommands.h: a build, then the debug session showing the item);
// false without them.
bool PreviewItem(project::TBRProject &project, project::TBRProjectItem &item);

// A page's content text: "I(" + form + "!!)I" + the form's sub-form list.
std::string PageContentText(const std::string &formName, const std::string &subForms);
// Why a new page's name is refused (empty when it may be used): the
// project's own name, or the name of one of its items.
std::string NewPageNameProblem(project::TBRProject &project, const std::string &name);
// ACT_NewPage: the name asked in "New Page" (the project's default page
// name proposed), then the project view makes the page.
void RunNewPageCommand();

// The project view's commands for the action module (the actions whose
// rows give the "Project" module the handler ProjectView): running one and
// its enabled state.
void RunProjectViewAction(const std::string &name);
bool ProjectViewActionEnabled(const std::string &name);
// The ribbon's filter buttons ("All", "Only Forms", ...) and zoom "Reset".
bool RunProjectViewRibbonItem(const std::string &caption);

} // namespace bravel::shell
