// The small services the environment's menus and designer ribbons share:
// the default popup menu of edit fields and combo boxes, the form gallery,
// the icons and names of control classes.
#pragma once

#include "foundation/StartupStep.h"

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class QIcon;
class QListWidget;
class QMenu;
class QPainter;
class QPixmap;
class QRect;
class QWidget;

class QImage;

namespace bravel::controls {
class TBRControl;
struct TCustomControlInfo;
}

namespace bravel::project {
class TBRProject;
class TBRProjectItem;
} // namespace bravel::project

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
foundation::TStartupStep DefaultPopupMenuStep();

// The forms of the project's forms list that a gallery offers, in list
// order: not exclude itself, not the form that serves as the default page
// (when the project's option says a form does), and, with exclude given,
// none that shows exclude inside it directly, through its sub-forms or as
// the pages' states record it, so no form can be chosen that would
// contain itself.
std::vector<project::TBRProjectItem *> FormGalleryForms(project::TBRProject &project,
                                                        project::TBRProjectItem *exclude);
// 1 to 4 items: as many columns; 5 to 9: 3; 10 to 16: 4; else (none, or
// 17 and more) 5.
int FormGalleryColumnCount(int itemCount);
// Adds the open project's FormGalleryForms to the menu as a grid of their
// 128-pixel thumbnails with their names (the columns FormGalleryColumnCount
// gives), selected checked; a click closes the menu and hands the form's
// name to onClick. Each entry's action is named after its form.
void FillFormGallery(QMenu &menu, project::TBRProjectItem *exclude, project::TBRProjectItem *selected,
                     std::function<void(const std::string &)> onClick);

// The ribbon action that inserts a control of the class: "ACT_Insert" and
// the class name, where (ignoring case) TextLabel is Label, TextEdit Edit,
// TabControl Tabs and FlashUploader FileUploader.
std::string ControlInsertActionName(const std::string &className);
// The icon of an installed package of the open project (the package
// folder's "<name>.Ico") at 16 and 32 pixels, each where asked for; false
// without a project, such a package or its icon file.
bool LoadPackageIcons(const std::string &packageID, QPixmap *icon16, QPixmap *icon32);
// The 16-pixel icon of a custom control class: its package's icon; false
// when the class, its custom-control entry or its package's icon is
// missing.
bool LoadCustomControlIcon(const std::string &className, QPixmap &icon16);
// The 16-pixel icon a script control brings (the first of its icon files
// that exists, with the folder of its package when that is installed in
// the open project); false when it has none.
bool LoadControlIcon(const controls::TCustomControlInfo &info, QPixmap &icon16);
// A control class's picture: the picture of the ribbon's action that
// inserts it, else its custom control's own icon, else that control's
// package icon; a null icon with none.
QIcon ControlClassIcon(const std::string &className);
// Readies a control (a copy: it is changed) to show itself as a preview:
// its "Caption" (else "Text") becomes caption when useCaption, else its
// class name; it takes the style and lays itself out. The preview's size:
// a label's own, any other control's with 16 more across and 10 more down;
// one taller than 60 then shows as 110 by 60.
void PrepareControlPreview(controls::TBRControl &control, int &width, int &height, bool useCaption,
                           const std::string &caption, const std::string &styleName);
// The control (a copy) prepared (with the caption unless transparent) and
// painted 12 pixels from the left of a picture 12 wider than the preview:
// on white, or on a transparent ground.
QImage RenderControlPreview(controls::TBRControl &control, const std::string &styleName, bool transparent,
                            const std::string &caption);
// RenderControlPreview of a copy of the control, read from its stream, in
// the style; a null picture when the control cannot be copied.
QImage StylePreview(controls::TBRControl &control, const std::string &styleName);
// Gives each entry of a menu of control classes (an entry named after its
// class) the class's picture.
void SetControlClassIcons(QMenu &menu);

// An entry of an environment list: a selected or hot one on the colour
// scheme's button face (pressed, respectively active, look), any other
// white; the text pen black.
void DrawListItemBackground(QPainter &painter, const QRect &rect, bool selected, bool hot);
// An entry of a list of control classes: its background, the class's
// picture 4 pixels from the left and its name 24 pixels from the left,
// both centred vertically.
void DrawControlListItem(QPainter &painter, const QRect &rect, const std::string &className, bool selected,
                         bool hot);
// A list widget whose entries are control class names draws them so, the
// entry under the mouse hot.
void DrawAsControlList(QListWidget &list);

} // namespace bravel::shell
