// The project view: the first screen of an open project, its items as
// buttons or thumbnails grouped by kind, the items of each package folded
// into one package button, filtered, zoomed, renamed in place, copied, cut
// (ghosted) and deleted.
#pragma once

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
  bool GroupAllowsThumbnails(int group) override;

protected:
  bool ActivateItem(TViewItem *item) override;
  std::string GetGroupCaption(int group) override;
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

  // The project commands on the selection.
  void OpenSelected();
  void CopySelected(bool cut);
  void PasteItems();
  void DeleteSelected();
  void PackageSettings();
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

// The project view's commands for the action module: whether the named
// action is one the view answers, running it and its enabled state.
bool IsProjectViewAction(const std::string &name);
extern const char *const ProjectViewActions[];
extern const int ProjectViewActionCount;
void RunProjectViewAction(const std::string &name);
bool ProjectViewActionEnabled(const std::string &name);
// The ribbon's filter buttons ("All", "Only Forms", ...) and zoom "Reset".
bool RunProjectViewRibbonItem(const std::string &caption);

} // namespace bravel::shell
