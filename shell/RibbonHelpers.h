// The small services the environment's menus and designer ribbons share:
// the default popup menu of edit fields and combo boxes, the form gallery,
// the icons and names of control classes.
#pragma once

#include <QPointer>

class QMenu;
class QWidget;

namespace bravel::shell {

// The one menu (Cut, Copy, Paste, Delete, Select All, Undo) that an edit
// field or an editable combo box without a menu of its own shows on a right
// click. Made on first use; the application owns it. Main thread only.
class TDefaultPopupMenuFrm {
public:
  TDefaultPopupMenuFrm();
  ~TDefaultPopupMenuFrm();
  TDefaultPopupMenuFrm(const TDefaultPopupMenuFrm &) = delete;
  TDefaultPopupMenuFrm &operator=(const TDefaultPopupMenuFrm &) = delete;

  QMenu *RibbonPopupMenu() const { return FMenu; }
  // The control the menu last popped up for (nullptr when none or gone).
  QWidget *Target() const { return FTarget; }

  // Takes the target (an edit, a multi-line edit or a combo box; anything
  // else disables all six) and enables the commands that act on it.
  void RibbonPopupMenuPopup(QWidget *target);
  void CutButtonClick();
  void CopyButtonClick();
  void PasteButtonClick();
  void DeleteButtonClick();
  void SelectAllButtonClick();
  void UndoButtonClick();

private:
  QMenu *FMenu;
  QPointer<QWidget> FTarget;
};

TDefaultPopupMenuFrm &DefaultPopupMenuFrm();
QMenu *GetDefaultPopupMenu();

// The control a right click on widget shows the default menu for: an edit
// (the combo box for a combo box's edit part, the multi-line edit for its
// viewport) or an editable combo box; nullptr for anything else (a list
// combo box, a spin box's edit, which has its own menu).
QWidget *DefaultPopupTarget(QWidget *widget);
// The widget whose own menu a right click on target shows instead: target
// itself when it has a menu policy of its own, else the nearest parent
// with a custom or action menu; nullptr when none has one. The in-place
// rich edit of the form designer always takes the default menu.
QWidget *ContextMenuSource(QWidget *target);

// An event filter on the application: every right click (or menu key) on
// an edit without a menu source shows the default menu at the pointer; one
// whose parent has a menu shows that parent's. Removed again at shut-down.
void InstallDefaultPopupMenu();
void RemoveDefaultPopupMenu();

} // namespace bravel::shell
