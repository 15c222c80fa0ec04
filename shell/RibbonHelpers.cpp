// The default popup menu of edit fields and combo boxes, the form gallery
// and the control-class helpers of the designer ribbons.
#include "shell/RibbonHelpers.h"

#include "shell/ActionPictures.h"
#include "shell/RibbonActions.h"
#include "shell/ThumbnailsMgr.h"
#include "controls/Control.h"
#include "controls/CustomControls.h"
#include "controls/TextControls.h"
#include "controls/gui/DesignPainter.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Stream.h"
#include "platform/windowing/Bitmap.h"
#include "controls/gui/RichEdit.h"
#include "foundation/gui/ColorSchemes.h"
#include "platform/windowing/Canvas.h"
#include "platform/component/ClassRegistry.h"
#include "designers/WebDocumentItem.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Packages.h"
#include "project/PagesFormsGraph.h"
#include "project/Project.h"
#include "project/ProjectManager.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QToolButton>
#include <QWidgetAction>

#include <filesystem>
#include <memory>

namespace bravel::shell {

namespace {

// Provides the right-click menu of text edits, a gallery of the project's forms, and the names,
// icons and previews of control classes. An event filter on the application resolves a clicked
// widget to its edit, looks for a menu that takes precedence and otherwise readies the one shared
// menu, whose commands act on the target remembered at that moment. The shared menu is made on
// first request, and the start-up step's removal function destroys it after the filter. The
// gallery first picks the forms that may be offered, then lays them out as buttons inside a menu.
// List drawing and menu pictures both rest on the same icon lookup by class name.
struct TPopupCommand {
  const char *Name, *Caption, *Picture;
  void (TDefaultPopupMenuFrm::*Click)();
};

// The menu's entries in order.
constexpr TPopupCommand PopupCommands[] = {
    {"CutButton", "Cu&t", "ACT_Cut", &TDefaultPopupMenuFrm::CutButtonClick},
    {"CopyButton", "&Copy", "ACT_Copy", &TDefaultPopupMenuFrm::CopyButtonClick},
    {"PasteButton", "&Paste", "ACT_Paste", &TDefaultPopupMenuFrm::PasteButtonClick},
    {"DeleteButton", "Delete", "ACT_Delete", &TDefaultPopupMenuFrm::DeleteButtonClick},
    {"SelectAllButton", "Select All", "ACT_SelectAll", &TDefaultPopupMenuFrm::SelectAllButtonClick},
    {"UndoButton", "Undo", "ACT_Undo", &TDefaultPopupMenuFrm::UndoButtonClick},
};

// What the six commands may do on a target.
struct TEditState {
  // The defaults describe a target that is no text edit: with Editable false all six commands end
  // up disabled. Editable says only that an edit was found; whether its text may change is told by
  // ReadOnly.
  bool Selected = false, ReadOnly = false, WholeSelected = false, CanUndo = false, Editable = false;
};

// The selection of a one-line edit as the platform's edit reports it: no
// selection is an empty one at the caret, so an empty text counts as
// wholly selected.
TEditState StateOf(const QLineEdit &edit) {
  TEditState state;
  state.Selected = edit.hasSelectedText();
  state.ReadOnly = edit.isReadOnly();
  // Without a selection selectionStart gives -1, so the caret stands in for it. For "abc" with the
  // caret at 0 the start matches, but the selected length 0 differs from 3, so the text is not
  // wholly selected.
  const int start = state.Selected ? edit.selectionStart() : edit.cursorPosition();
  state.WholeSelected = start == 0 && edit.selectionLength() == edit.text().size();
  state.CanUndo = edit.isUndoAvailable();
  state.Editable = true;
  return state;
}

// Serves QTextEdit and QPlainTextEdit, which have no common text-editing base class but offer the
// same cursor and document calls.
template <class TEdit> TEditState StateOfText(const TEdit &edit) {
  TEditState state;
  const QTextCursor cursor = edit.textCursor();
  state.Selected = cursor.hasSelection();
  state.ReadOnly = edit.isReadOnly();
  // characterCount includes the closing paragraph separator, which a cursor cannot pass. For "abc"
  // it is 4 and a full selection runs from 0 to 3; an empty document counts 1, so the caret at 0
  // already counts as the whole.
  state.WholeSelected =
      cursor.selectionStart() == 0 && cursor.selectionEnd() == edit.document()->characterCount() - 1;
  // A document can still hold undo steps from before its edit became read-only, so the flag is
  // tested along with them.
  state.CanUndo = !state.ReadOnly && edit.isUndoRedoEnabled() && edit.document()->isUndoAvailable();
  state.Editable = true;
  return state;
}

TEditState StateOf(QWidget *target) {
  // A combo box that is not editable has no line edit and gets the all-false state.
  if (auto *combo = qobject_cast<QComboBox *>(target))
    return combo->lineEdit() ? StateOf(*combo->lineEdit()) : TEditState{};
  if (auto *edit = qobject_cast<QLineEdit *>(target))
    return StateOf(*edit);
  if (auto *text = qobject_cast<QTextEdit *>(target))
    return StateOfText(*text);
  if (auto *plain = qobject_cast<QPlainTextEdit *>(target))
    return StateOfText(*plain);
  return {};
}

bool ClipboardHoldsText() {
  // The clipboard may have no data object to give, which counts as holding no text.
  const QMimeData *data = QApplication::clipboard()->mimeData();
  return data && data->hasText();
}

// The one-line edit of a target: itself or a combo box's edit part.
QLineEdit *LineEditOf(QWidget *target) {
  if (auto *combo = qobject_cast<QComboBox *>(target))
    return combo->lineEdit();
  return qobject_cast<QLineEdit *>(target);
}

// Runs the command on whichever kind of edit the target is.
template <class TLine, class TText> void OnTarget(QWidget *target, TLine line, TText text) {
  // A null target, as FTarget is once its widget has been destroyed, fails each cast, so the
  // command does nothing. The text callable must accept both multi-line classes, which is why the
  // callers pass generic lambdas.
  if (QLineEdit *edit = LineEditOf(target))
    line(*edit);
  else if (auto *rich = qobject_cast<QTextEdit *>(target))
    text(*rich);
  else if (auto *plain = qobject_cast<QPlainTextEdit *>(target))
    text(*plain);
}

// Shows the menu of the widget that has its own: its custom-menu signal
// with the position in its coordinates, or its actions.
void ShowMenuOf(QWidget &source, const QPoint &globalPos) {
  if (source.contextMenuPolicy() == Qt::CustomContextMenu) {
    // Whoever is connected to the signal shows the menu, so nothing is popped up here.
    emit source.customContextMenuRequested(source.mapFromGlobal(globalPos));
    return;
  }
  auto *menu = new QMenu(&source);
  // popup returns at once, so the menu has to outlive this call; it deletes itself on closing, or
  // goes with its parent if that is destroyed first. The actions stay the property of the widget's
  // side, as addActions only lists them.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addActions(source.actions());
  menu->popup(globalPos);
}

// Sees events before the widgets they are meant for. Returning true ends the delivery, which keeps
// the edit's built-in menu from opening as well.
class TDefaultPopupFilter : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    // The widget test guards the unchecked cast to QWidget below.
    if (event->type() != QEvent::ContextMenu || !watched->isWidgetType())
      return false;
    QWidget *target = DefaultPopupTarget(static_cast<QWidget *>(watched));
    if (!target)
      return false;
    // Three outcomes follow: the target itself leaves the event to the toolkit, a parent gets its
    // own menu shown, and null brings up the shared menu.
    QWidget *source = ContextMenuSource(target);
    // The control's own policy: the toolkit's handling stands.
    if (source == target)
      return false;
    const QPoint globalPos = static_cast<QContextMenuEvent *>(event)->globalPos();
    if (source) {
      ShowMenuOf(*source, globalPos);
      return true;
    }
    // Focus moves before the selection is read for the command states. The mouse reason matters: a
    // line edit that gains focus by the Tab key selects its whole text, which would change that
    // selection.
    target->setFocus(Qt::MouseFocusReason);
    TDefaultPopupMenuFrm &frm = DefaultPopupMenuFrm();
    frm.RibbonPopupMenuPopup(target);
    frm.RibbonPopupMenu()->popup(globalPos);
    return true;
  }
};

std::unique_ptr<TDefaultPopupMenuFrm> &DefaultFrm() {
  // The owning pointer itself is handed out by reference, so DefaultPopupMenuFrm can fill it on
  // demand and the shut-down function can reset it.
  static std::unique_ptr<TDefaultPopupMenuFrm> frm;
  return frm;
}

QPointer<TDefaultPopupFilter> &Filter() {
  // The application is the filter's parent and may delete it first. The QPointer then turns null,
  // and deleting null in the removal function does nothing.
  static QPointer<TDefaultPopupFilter> filter;
  return filter;
}

} // namespace

// Builds the menu from the PopupCommands table. The object names are the keys by which
// RibbonPopupMenuPopup finds the actions again, so a name changed in only one of the two places
// would make that lookup give null, which is then dereferenced.
TDefaultPopupMenuFrm::TDefaultPopupMenuFrm() : FMenu(new QMenu) {
  FMenu->setObjectName(QStringLiteral("RibbonPopupMenu"));
  FMenu->setWindowTitle(QStringLiteral("FrmDefaultRibbonMenu"));
  for (const TPopupCommand &command : PopupCommands) {
    QAction *action = FMenu->addAction(ActionPicture(command.Picture), QString::fromUtf8(command.Caption));
    action->setObjectName(QString::fromUtf8(command.Name));
    // The menu is the context object of the connection, so no click can reach this object once the
    // destructor has deleted the menu.
    QObject::connect(action, &QAction::triggered, FMenu, [this, click = command.Click] { (this->*click)(); });
  }
  FMenu->findChild<QAction *>(QStringLiteral("UndoButton"))->setToolTip(QStringLiteral("Undo"));
}

// The menu is made without a parent, so it has to be deleted here.
TDefaultPopupMenuFrm::~TDefaultPopupMenuFrm() { delete FMenu; }

void TDefaultPopupMenuFrm::RibbonPopupMenuPopup(QWidget *target) {
  // The click methods read the target later, when an entry is chosen. The states below are a
  // snapshot: they are not refreshed while the menu is open, so this method has to run before each
  // popup.
  FTarget = target;
  const TEditState state = StateOf(target);
  // Copy and Select All change no text and need only an edit; Cut, Delete and Paste also need one
  // that is not read-only.
  const bool changeable = state.Editable && !state.ReadOnly;
  const auto enable = [this](const char *name, bool on) {
    FMenu->findChild<QAction *>(QString::fromUtf8(name))->setEnabled(on);
  };
  enable("CutButton", changeable && state.Selected);
  enable("DeleteButton", changeable && state.Selected);
  enable("CopyButton", state.Editable && state.Selected);
  // Pasting into a read-only edit would do nothing.
  enable("PasteButton", changeable && ClipboardHoldsText());
  // An empty text counts as wholly selected, so the command is off for an empty field.
  enable("SelectAllButton", state.Editable && !state.WholeSelected);
  enable("UndoButton", state.Editable && state.CanUndo);
}

void TDefaultPopupMenuFrm::CutButtonClick() {
  OnTarget(FTarget, [](QLineEdit &edit) { edit.cut(); }, [](auto &edit) { edit.cut(); });
}

void TDefaultPopupMenuFrm::CopyButtonClick() {
  OnTarget(FTarget, [](QLineEdit &edit) { edit.copy(); }, [](auto &edit) { edit.copy(); });
}

void TDefaultPopupMenuFrm::PasteButtonClick() {
  OnTarget(FTarget, [](QLineEdit &edit) { edit.paste(); }, [](auto &edit) { edit.paste(); });
}

// Clears the selection only: with none, nothing is deleted.
void TDefaultPopupMenuFrm::DeleteButtonClick() {
  OnTarget(
      FTarget,
      [](QLineEdit &edit) {
        // QLineEdit::del without a selection would remove the character right of the caret, hence
        // the test. Read-only is tested here too, because the method is public and can be called
        // without the menu's states.
        if (edit.hasSelectedText() && !edit.isReadOnly())
          edit.del();
      },
      [](auto &edit) {
        if (edit.isReadOnly())
          return;
        // textCursor returns a copy, but one that edits the same document; setting it back makes
        // its position the edit's caret. Without a selection removeSelectedText does nothing.
        QTextCursor cursor = edit.textCursor();
        cursor.removeSelectedText();
        edit.setTextCursor(cursor);
      });
}

void TDefaultPopupMenuFrm::SelectAllButtonClick() {
  OnTarget(FTarget, [](QLineEdit &edit) { edit.selectAll(); }, [](auto &edit) { edit.selectAll(); });
}

void TDefaultPopupMenuFrm::UndoButtonClick() {
  OnTarget(FTarget, [](QLineEdit &edit) { edit.undo(); }, [](auto &edit) { edit.undo(); });
}

TDefaultPopupMenuFrm &DefaultPopupMenuFrm() {
  std::unique_ptr<TDefaultPopupMenuFrm> &frm = DefaultFrm();
  // Made on demand, as a QMenu can only be created once the application object exists. A call
  // after the shut-down reset would make a new one.
  if (!frm)
    frm = std::make_unique<TDefaultPopupMenuFrm>();
  return *frm;
}

QMenu *GetDefaultPopupMenu() { return DefaultPopupMenuFrm().RibbonPopupMenu(); }

QWidget *DefaultPopupTarget(QWidget *widget) {
  if (!widget)
    return nullptr;
  QWidget *parent = widget->parentWidget();
  if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
    // Only the combo box's actual edit part stands for the combo box; another line edit that
    // merely has a combo box as parent is a target of its own.
    if (auto *combo = qobject_cast<QComboBox *>(parent); combo && combo->lineEdit() == edit)
      return combo;
    if (qobject_cast<QAbstractSpinBox *>(parent))
      return nullptr;
    return edit;
  }
  // Reached by a click on the combo box outside its edit part, such as on its arrow.
  if (auto *combo = qobject_cast<QComboBox *>(widget))
    return combo->isEditable() ? combo : nullptr;
  if (qobject_cast<QTextEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget))
    return widget;
  // A multi-line edit's text area is the viewport it scrolls.
  if (auto *text = qobject_cast<QTextEdit *>(parent); text && text->viewport() == widget)
    return text;
  // The comparison with viewport() matters because the edit has other child widgets, and a click
  // on one of those should not bring up the text commands.
  if (auto *plain = qobject_cast<QPlainTextEdit *>(parent); plain && plain->viewport() == widget)
    return plain;
  return nullptr;
}

QWidget *ContextMenuSource(QWidget *target) {
  if (!target || dynamic_cast<controls::gui::TBravelRichEdit *>(target))
    return nullptr;
  // A combo box's edit part passes its clicks to the combo box (its own
  // policy says so): the combo box's policy counts.
  if (target->contextMenuPolicy() != Qt::DefaultContextMenu)
    return target;
  // A window's own policy is still tested before the loop stops at it, so a dialog can supply the
  // menu but the window behind the dialog cannot. A parent set to show its actions but having none
  // is passed over, as its menu would be empty.
  for (QWidget *at = target->parentWidget(); at; at = at->parentWidget()) {
    if (at->contextMenuPolicy() == Qt::CustomContextMenu ||
        (at->contextMenuPolicy() == Qt::ActionsContextMenu && !at->actions().isEmpty()))
      return at;
    if (at->isWindow())
      break;
  }
  return nullptr;
}

// Needs the application object, which is both the filter's parent and the object watched. A second
// call reuses the filter, and Qt then only moves it to the front instead of installing it twice.
static void InstallDefaultPopupMenu() {
  if (!Filter())
    Filter() = new TDefaultPopupFilter(qApp);
  qApp->installEventFilter(Filter());
}

// Deleting the filter also uninstalls it. It goes before the menu it would otherwise ask for.
static void RemoveDefaultPopupMenu() {
  delete Filter().data();
  DefaultFrm().reset();
}

std::vector<project::TBRProjectItem *> FormGalleryForms(project::TBRProject &project,
                                                        project::TBRProjectItem *exclude) {
  // The pages' graph is held for the walk; pages whose states already
  // make a form show itself leave the walk to the sub-forms alone.
  std::unique_ptr<project::TPagesFormsGraph> graph;
  if (exclude) {
    try {
      graph = project.BuildPageFormsGraph();
    } catch (const rtl::Exception &) {
      // When the graph cannot be built the gallery is still offered; UsesSubForm is then given a
      // null graph.
      graph.reset();
    }
  }
  // Stays empty when no form serves as the default page, and an empty name turns the comparison in
  // the loop off.
  const std::string defaultPage = project.UseFormAsDefaultPage ? project.MainFormName : std::string();
  std::vector<project::TBRProjectItem *> forms;
  const project::TBRItemList &list = project.ItemList(project::ItemListIndex(project::ikForm));
  for (int i = 0; i < list.Count(); ++i) {
    project::TBRProjectItem *form = list.GetItem(i);
    if (!form || form == exclude || (!defaultPage.empty() && rtl::SameText(form->GetName(), defaultPage)))
      continue;
    // If form A shows form B and B is exclude, A is skipped, because placing A in B would close a
    // loop. Items that are not a TBRWebDocument cannot be asked and stay in the list.
    if (auto *document = dynamic_cast<designers::TBRWebDocument *>(form);
        exclude && document && document->UsesSubForm(exclude->GetName(), graph.get()))
      continue;
    forms.push_back(form);
  }
  return forms;
}

// Keeps the grid close to a square: 9 forms fill 3 rows of 3, 16 fill 4 rows of 4, and 17 take 4
// rows of 5. The result is at least 1 for any count, zero included, which FillFormGallery relies
// on when it divides by it.
int FormGalleryColumnCount(int itemCount) {
  if (itemCount >= 1 && itemCount <= 4)
    return itemCount;
  if (itemCount >= 5 && itemCount <= 9)
    return 3;
  if (itemCount >= 10 && itemCount <= 16)
    return 4;
  return 5;
}

void FillFormGallery(QMenu &menu, project::TBRProjectItem *exclude, project::TBRProjectItem *selected,
                     std::function<void(const std::string &)> onClick) {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->GetProject() : nullptr;
  // Without an open project the menu is left as it was.
  if (!project)
    return;
  const std::vector<project::TBRProjectItem *> forms = FormGalleryForms(*project, exclude);
  auto *grid = new QWidget;
  grid->setObjectName(QStringLiteral("FormGallery"));
  const int columns = FormGalleryColumnCount(int(forms.size()));
  grid->setProperty("columns", columns);
  auto *layout = new QGridLayout(grid);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(2);
  const TThumbnailsManager &thumbnails = ThumbnailsManager();
  for (size_t i = 0; i < forms.size(); ++i) {
    const std::string name = forms[i]->GetName();
    // The grid owns the entries: clearing the menu frees them with it.
    auto *entry = new QAction(QString::fromStdString(name), grid);
    entry->setObjectName(QString::fromStdString(name));
    entry->setCheckable(true);
    // The comparison is by pointer, so selected has to be an item of the open project itself; null
    // leaves all entries unchecked.
    entry->setChecked(forms[i] == selected);
    // A form not drawn yet shows as an empty page.
    QImage picture(128, 128, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
      // The inner block ends the painter before picture is assigned or converted, as an image must
      // not be replaced while it is painted on. A one-pixel outline of size 127 covers pixels 0 to
      // 127, the picture's outer edge.
      QPainter painter(&picture);
      painter.setPen(QColor(0xc0, 0xc0, 0xc0));
      painter.drawRect(0, 0, 127, 127);
    }
    // Both ends of the index are tested before it is used; a form without a usable thumbnail keeps
    // the framed blank page.
    if (const int index = thumbnails.IndexOf(name);
        index >= 0 && size_t(index) < thumbnails.LargeList().Images.size())
      picture = TThumbnailsManager::RenderPicture(thumbnails.LargeList().Images[size_t(index)], 128);
    entry->setIcon(QPixmap::fromImage(picture));
    // A button embedded in a menu does not close it when clicked, so the menu is hidden by hand,
    // and before onClick so that it is gone when the callback runs. The name and callback are
    // captured by value because this function has long returned by then.
    QObject::connect(entry, &QAction::triggered, &menu, [&menu, name, onClick] {
      menu.hide();
      if (onClick)
        onClick(name);
    });
    auto *button = new QToolButton(grid);
    // The button takes its text, icon and checked state from the entry and triggers it when
    // clicked.
    button->setDefaultAction(entry);
    button->setAutoRaise(true);
    button->setIconSize(QSize(128, 128));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Fills row by row: with 3 columns, index 4 lands in row 1, column 1, both counted from 0.
    layout->addWidget(button, int(i) / columns, int(i) % columns);
  }
  auto *holder = new QWidgetAction(&menu);
  // The action takes over the grid and the menu owns the action, the chain by which clearing the
  // menu frees the whole gallery.
  holder->setDefaultWidget(grid);
  menu.addAction(holder);
}

std::string ControlInsertActionName(const std::string &className) {
  // Both "TextEdit" and "textedit" give "ACT_InsertEdit", while a class outside the table is
  // appended as it is written: "Button" gives "ACT_InsertButton".
  static const std::pair<const char *, const char *> renamed[] = {
      {"TextLabel", "Label"}, {"TextEdit", "Edit"}, {"TabControl", "Tabs"}, {"FlashUploader", "FileUploader"}};
  for (const auto &[from, to] : renamed)
    if (rtl::SameText(className, from))
      return std::string("ACT_Insert") + to;
  return "ACT_Insert" + className;
}

bool LoadPackageIcons(const std::string &packageID, QPixmap *icon16, QPixmap *icon32) {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->GetProject() : nullptr;
  const project::TPackage *package = project ? project->Packages().FindPackage(packageID) : nullptr;
  if (!package)
    return false;
  const std::string fileName = package->GetIconFileName();
  std::error_code error;
  // With the error code argument a path that cannot be examined gives false instead of throwing.
  if (!std::filesystem::is_regular_file(fileName, error))
    return false;
  const QIcon icon(QString::fromStdString(fileName));
  if (icon.isNull())
    return false;
  // The outputs are written only after all checks have passed, so a false result leaves the
  // caller's pixmaps unchanged.
  if (icon16)
    *icon16 = icon.pixmap(16, 16);
  if (icon32)
    *icon32 = icon.pixmap(32, 32);
  return true;
}

bool LoadCustomControlIcon(const std::string &className, QPixmap &icon16) {
  const component::TClassInfo *cls = component::TClassRegistry::Instance().FindClass(className);
  // Goes from the class name to its class information, then to its custom-control entry and that
  // entry's package. A gap at any step gives false and leaves icon16 untouched.
  const controls::TCustomControlInfo *info = cls ? controls::CustomControlsManager().FindByClass(*cls) : nullptr;
  return info && LoadPackageIcons(info->PackageID, &icon16, nullptr);
}

bool LoadControlIcon(const controls::TCustomControlInfo &info, QPixmap &icon16) {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->GetProject() : nullptr;
  // The package is optional here: with no project, no package ID or no matching package, the icon
  // file is looked for with an empty folder.
  const project::TPackage *package =
      project && !info.PackageID.empty() ? project->Packages().FindPackage(info.PackageID) : nullptr;
  const std::string file = info.FindIconFile(package ? package->GetDir() : std::string());
  if (file.empty())
    return false;
  const QIcon icon(QString::fromStdString(file));
  if (icon.isNull())
    return false;
  icon16 = icon.pixmap(16, 16);
  // An icon made from a file name can be non-null and still yield no pixmap, for example when the
  // file cannot be read, so the pixmap decides the result. In that case icon16 has already been
  // overwritten with a null one.
  return !icon16.isNull();
}

QIcon ControlClassIcon(const std::string &className) {
  const std::string action = ControlInsertActionName(className);
  // The action is looked up first, so a class without one falls through to the custom-control
  // lookups.
  if (RibbonActions().FindAction(action))
    return ActionPicture(action);
  QPixmap icon16;
  const component::TClassInfo *cls = component::TClassRegistry::Instance().FindClass(className);
  if (const controls::TCustomControlInfo *info = cls ? controls::CustomControlsManager().FindByClass(*cls) : nullptr;
      info && LoadControlIcon(*info, icon16))
    return QIcon(icon16);
  // Whatever the failed attempt above left in icon16 does not matter, as this call overwrites it
  // whenever it returns true.
  if (LoadCustomControlIcon(className, icon16))
    return QIcon(icon16);
  return {};
}

void DrawListItemBackground(QPainter &painter, const QRect &rect, bool selected, bool hot) {
  namespace gui = foundation::gui;
  constexpr int SlotFace1 = 1012, SlotFace2 = 1013, SlotFaceBorder = 1018;
  if (selected || hot) {
    // An entry that is both selected and hot is drawn as selected.
    const int state = selected ? gui::vsPressed : gui::vsActive;
    QLinearGradient face(0, rect.top(), 0, rect.bottom());
    face.setColorAt(0, windowing::ToQColor(gui::SchemeColor(SlotFace1, state)));
    face.setColorAt(1, windowing::ToQColor(gui::SchemeColor(SlotFace2, state)));
    painter.fillRect(rect, face);
    painter.setPen(windowing::ToQColor(gui::SchemeColor(SlotFaceBorder, state)));
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
    // height, so the rectangle is shrunk to keep the border inside the entry.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
  } else {
    painter.fillRect(rect, Qt::white);
  }
  // These settings are left on the painter for the text drawn next. A caller that needs its old
  // pen back saves and restores the painter around the call, as DrawControlListItem does.
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setPen(Qt::black);
}

void DrawControlListItem(QPainter &painter, const QRect &rect, const std::string &className, bool selected,
                         bool hot) {
  painter.save();
  DrawListItemBackground(painter, rect, selected, hot);
  const QIcon icon = ControlClassIcon(className);
  // In a row 20 pixels high the 16-pixel picture starts 2 pixels below the top.
  if (!icon.isNull())
    icon.paint(&painter, QRect(rect.left() + 4, rect.top() + (rect.height() - 16) / 2, 16, 16));
  // The 24 pixels are a margin of 4, the picture's 16 and a gap of 4. They are kept for a class
  // without an icon too, so the names line up.
  painter.drawText(QRect(rect.left() + 24, rect.top(), rect.width() - 24, rect.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(className));
  painter.restore();
}

namespace {

// Draws a list's entries as control classes.
class TControlListDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    // The item's text serves as both the class name to look up and the label drawn.
    DrawControlListItem(*painter, option.rect, index.data().toString().toStdString(),
                        option.state.testFlag(QStyle::State_Selected), option.state.testFlag(QStyle::State_MouseOver));
  }
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const QSize text = QStyledItemDelegate::sizeHint(option, index);
    // Adds the picture's column on the left and 4 pixels on the right: a text of 50 by 15 gives 78
    // by 20. The width has to follow the 24-pixel text offset in DrawControlListItem.
    return {24 + text.width() + 4, std::max(20, text.height())};
  }
};

} // namespace

void DrawAsControlList(QListWidget &list) {
  // setItemDelegate does not take ownership, so the list is made the delegate's parent and frees
  // it.
  list.setItemDelegate(new TControlListDelegate(&list));
  // Tracking and the hover attribute make the view follow the pointer with no button pressed,
  // which the hot look depends on.
  list.setMouseTracking(true);
  list.viewport()->setAttribute(Qt::WA_Hover);
}

namespace {

// The class's published text property of that name that can be set.
const component::TPropertyInfo *TextPropertyOf(const component::TClassInfo &cls, const char *name) {
  const component::TPropertyInfo *text = cls.FindProperty(name);
  // A property of another kind, or one without a setter, counts as missing, which lets
  // PrepareControlPreview go on from "Caption" to "Text".
  const bool isText = text && (text->Kind == component::TPropertyKind::pkString ||
                               text->Kind == component::TPropertyKind::pkWideString);
  return isText && text->Set ? text : nullptr;
}

} // namespace

void PrepareControlPreview(controls::TBRControl &control, int &width, int &height, bool useCaption,
                           const std::string &caption, const std::string &styleName) {
  if (const component::TClassInfo *cls = control.ClassInfo()) {
    const component::TPropertyInfo *text = TextPropertyOf(*cls, "Caption");
    if (!text)
      text = TextPropertyOf(*cls, "Text");
    if (text)
      text->Set(control, std::string(useCaption ? caption : cls->Name()));
  }
  // Text and style come first because both can affect the size, which is read only after the
  // control has been given its bounds again.
  control.ApplyStyle(styleName, "", true);
  control.SetBounds(control.Left(), control.Top(), control.Width(), control.Height());
  const bool label = dynamic_cast<controls::TWebLabel *>(&control) != nullptr;
  width = label ? control.Width() : control.Width() + 16;
  height = label ? control.Height() : control.Height() + 10;
  // Only the height is limited: a control of 200 by 40 keeps its 216 by 50, while one 51 high
  // comes to 61 and is set to 110 by 60. A label is measured without the additions.
  if (height > 60) {
    width = 110;
    height = 60;
  }
}

QImage RenderControlPreview(controls::TBRControl &control, const std::string &styleName, bool transparent,
                            const std::string &caption) {
  int width = 0, height = 0;
  // useCaption is the opposite of transparent, so a preview on a transparent ground carries the
  // class name and ignores caption.
  PrepareControlPreview(control, width, height, !transparent, caption, styleName);
  // The lower limit of 1 keeps the bitmap from having no pixels when the control reports no size.
  windowing::TBitmap bitmap(std::max(1, width + 12), std::max(1, height),
                            transparent ? windowing::TPixelFormat::pf32bit : windowing::TPixelFormat::pf24bit);
  if (!transparent)
    bitmap.Image().fill(Qt::white);
  controls::gui::TPaintOptions options;
  options.ShowBoundingRect = false;
  options.Offscreen = true;
  controls::gui::RenderToBitmap(control, bitmap, 12, 0, true, transparent, options);
  return bitmap.Image();
}

QImage StylePreview(controls::TBRControl &control, const std::string &styleName) {
  const component::TClassInfo *cls = control.ClassInfo();
  if (!cls)
    return {};
  // The control is written to a stream and read into a new instance of its class, so the changes
  // that PrepareControlPreview makes to text and style do not touch the caller's control.
  rtl::TMemoryStream stream;
  component::WriteComponent(stream, control);
  // made owns the instance until the function returns; copy is only a typed view of it.
  std::unique_ptr<component::TPersistent> made(cls->Create(nullptr));
  auto *copy = dynamic_cast<controls::TBRControl *>(made.get());
  if (!copy)
    return {};
  rtl::TStringStream in(std::string(stream.Bytes()));
  component::ReadComponent(in, *copy);
  copy->SetIsPreview(true);
  std::string caption;
  // Only "Caption" is read. A control that has just a "Text" property, like one with an empty
  // caption, therefore shows the style's name.
  if (const component::TPropertyInfo *text = TextPropertyOf(*cls, "Caption"); text && text->Get)
    caption = std::get<std::string>(text->Get(*copy));
  return RenderControlPreview(*copy, styleName, false, caption.empty() ? styleName : caption);
}

void SetControlClassIcons(QMenu &menu) {
  // Entries without a name, as separators usually are, and entries that already have a picture are
  // passed over, so a repeated call changes no icon set before.
  for (QAction *entry : menu.actions())
    if (!entry->objectName().isEmpty() && entry->icon().isNull())
      entry->setIcon(ControlClassIcon(entry->objectName().toStdString()));
}

// Only describes the step; nothing is installed until the first of the two functions is run.
foundation::TStartupStep DefaultPopupMenuStep() { return {"DefaultPopupMenu", InstallDefaultPopupMenu, RemoveDefaultPopupMenu, {}}; }

} // namespace bravel::shell
