// The "Customize" page (the quick access toolbar) and the "Keyboard
// Shortcuts" dialog.
#include <algorithm>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/StringList.h"
#include "shell/ActionPictures.h"
#include "shell/Actions.h"
#include "shell/RibbonActions.h"
#include "shell/RibbonManager.h"
#include "shell/options/OptionPages.h"

namespace bravel::shell::options {

// Turns key presses into shortcuts, edits the shortcuts of one command, and edits the list of
// commands on the quick access toolbar. A key goes through ShortcutOfKey into the text of the
// shortcut field, and Assign parses that text back into a shortcut held on a private copy of the
// command. The copy reaches the real command through Store, which EditActionShortcuts calls once
// the dialog is accepted. The page works likewise: LoadPageState builds the widgets and fills the
// lists, and ApplyChanges rebuilds the toolbar from the list, so LoadPageState has to run first.
// The shortcut dialog opened from the page stores on its own OK, independently of the page's.
TShortCut ShortcutOfKey(int qtKey, Qt::KeyboardModifiers modifiers) {
  if (qtKey == Qt::Key_Shift || qtKey == Qt::Key_Control || qtKey == Qt::Key_Alt || qtKey == Qt::Key_Meta ||
      qtKey == Qt::Key_AltGr)
    return scNone;
  // Meta is not counted here, so Meta with a letter is still treated as the letter alone and gives
  // scNone.
  const bool held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool letterOrDigit = (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9);
  // Shift is enough to pass: Shift+A goes on, A alone stops here. Keys outside the two ranges,
  // such as F5, need no modifier.
  if (letterOrDigit && !held)
    return scNone;
  // The keypad flag goes along because Qt reports the same key value for a digit on the main row
  // and on the keypad. A result of 0 means the key has no code and so cannot be a shortcut.
  const uint16_t code = KeyCodeOfQtKey(qtKey, modifiers & Qt::KeypadModifier);
  if (code == 0)
    return scNone;
  TShortCut shortcut = code;
  if (modifiers & Qt::ShiftModifier)
    shortcut |= scShift;
  if (modifiers & Qt::ControlModifier)
    shortcut |= scCtrl;
  if (modifiers & Qt::AltModifier)
    shortcut |= scAlt;
  return shortcut;
}

namespace {

QPushButton *Button(QWidget *parent, const char *name, const char *caption) {
  auto *button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  // In a dialog Qt makes push buttons auto-default, so Enter could click one of them; switching it
  // off leaves them to the mouse, Space or their mnemonic.
  button->setAutoDefault(false);
  return button;
}

QListWidgetItem *ActionItem(TAction &action) {
  QString caption = QString::fromStdString(action.Caption).remove('&');
  auto *item = new QListWidgetItem(ActionPicture(action.Name()), caption);
  // The row carries the action's name beside its caption, because the name is what FindAction
  // looks up. ActionOf reads it back from the same role, so the two must stay in step.
  item->setData(Qt::UserRole, QString::fromStdString(action.Name()));
  return item;
}

// A null item gives an empty name, so a caller may pass the result of a lookup that found no row.
std::string ActionOf(const QListWidgetItem *item) {
  return item ? item->data(Qt::UserRole).toString().toStdString() : std::string();
}

// The shortcut field: every key is swallowed and becomes the text of its
// shortcut (a lone modifier, and a letter or digit alone, change nothing).
class TShortcutEdit : public QLineEdit {
public:
  using QLineEdit::QLineEdit;

protected:
  // The event is accepted even when no shortcut results, which keeps Escape and Enter from
  // reaching the dialog and closing it. The base handler is not called, so no character is typed.
  // setText replaces the whole text, so the last usable key wins.
  void keyPressEvent(QKeyEvent *event) override {
    event->accept();
    const TShortCut shortcut = ShortcutOfKey(event->key(), event->modifiers());
    if (shortcut != scNone)
      setText(QString::fromStdString(ShortCutToText(shortcut)));
  }
  // QWidget's own event handler uses Tab and Backtab to move the focus before keyPressEvent would
  // see them, so key presses are taken out here. Other events still go to the base class.
  bool event(QEvent *e) override {
    // Tab and Backtab are keys too.
    if (e->type() == QEvent::KeyPress) {
      keyPressEvent(static_cast<QKeyEvent *>(e));
      return true;
    }
    return QLineEdit::event(e);
  }
};

// "Keyboard Shortcuts": the primary and secondary shortcuts of one command,
// edited on a copy that the command takes on OK.
class TfrmKeyboardShortcuts : public foundation::gui::TDialogForm {
public:
  // The copy takes the command's name, caption and both kinds of shortcut, and every edit in the
  // dialog goes to it. The constructor ends with Refresh, which touches nearly all the widgets, so
  // they must all exist by then.
  TfrmKeyboardShortcuts(QWidget *parent, TAction &command) : TDialogForm(parent), FCommand(command), FCopy(command.Name()) {
    setObjectName(QStringLiteral("TfrmKeyboardShortcuts"));
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    FCopy.Caption = command.Caption;
    FCopy.ShortCut = command.ShortCut;
    FCopy.SecondaryShortCuts = command.SecondaryShortCuts;
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QString::fromStdString(command.Caption).remove('&'), this);
    title->setObjectName(QStringLiteral("lbCommand"));
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Shor&tcuts for selected command:"), this));
    auto *current = new QHBoxLayout();
    FShortcuts = new QComboBox(this);
    FShortcuts->setObjectName(QStringLiteral("cbShortcuts"));
    current->addWidget(FShortcuts, 1);
    FRemove = Button(this, "btRemoveShortcut", "Remove");
    FRevert = Button(this, "btRevert", "Reset");
    current->addWidget(FRemove);
    current->addWidget(FRevert);
    layout->addLayout(current);
    layout->addWidget(new QLabel(QStringLiteral("Press shortcut keys to use &new shortcut:"), this));
    auto *fresh = new QHBoxLayout();
    FEdit = new TShortcutEdit(this);
    FEdit->setObjectName(QStringLiteral("edShortcut"));
    fresh->addWidget(FEdit, 1);
    FAssign = Button(this, "btAssignShortcut", "Assign");
    fresh->addWidget(FAssign);
    layout->addLayout(fresh);
    layout->addWidget(new QLabel(QStringLiteral("Shortcuts &currently used by:"), this));
    FUsers = new QComboBox(this);
    FUsers->setObjectName(QStringLiteral("cbExistingShortcuts"));
    layout->addWidget(FUsers);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *ok = Button(this, "OkButton", "Ok");
    auto *cancel = Button(this, "CancelButton", "Cancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // This runs for a pressed key and also when Refresh clears a field that held text; Assign is
    // available just while there is text to parse.
    connect(FEdit, &QLineEdit::textChanged, this, [this] {
      FAssign->setEnabled(!FEdit->text().isEmpty());
      RefreshUsers();
    });
    connect(FAssign, &QPushButton::clicked, this, [this] { Assign(); });
    connect(FRemove, &QPushButton::clicked, this, [this] { Remove(); });
    // The reset is applied to the copy, so Cancel still discards it.
    connect(FRevert, &QPushButton::clicked, this, [this] {
      RibbonActions().ResetShortcut(FCopy);
      Refresh();
    });
    Refresh();
  }

  // To be called after the dialog was accepted. Changed() comes last, so that whatever it sets off
  // finds both new values in place.
  void Store() {
    FCommand.ShortCut = FCopy.ShortCut;
    FCommand.SecondaryShortCuts = FCopy.SecondaryShortCuts;
    FCommand.Changed();
  }

private:
  // Rebuilds every control from FCopy, and is called after each edit, so the widgets hold no state
  // of their own beyond the text being entered.
  void Refresh() {
    FShortcuts->clear();
    rtl::TStringList list;
    RibbonActions().GetShortcutList(FCopy, list);
    for (int i = 0; i < list.Count(); ++i)
      FShortcuts->addItem(QString::fromStdString(list[i]));
    FShortcuts->setCurrentIndex(FShortcuts->count() > 0 ? 0 : -1);
    FEdit->clear();
    FRemove->setEnabled(FShortcuts->count() > 0);
    FAssign->setEnabled(false);
    FRevert->setEnabled(RibbonActions().IsShortcutChanged(FCopy));
    // Needed although clearing the field may already have done it: clearing an empty field sends
    // no textChanged, as on the first call from the constructor.
    RefreshUsers();
  }

  // Shows which commands already have the entered shortcut. This is information only: Assign does
  // not consult it, so a shortcut in use elsewhere can still be given to this command.
  void RefreshUsers() {
    FUsers->clear();
    if (!FEdit->text().isEmpty()) {
      rtl::TStringList users;
      RibbonActions().FindActionsByShortcut(TextToShortCut(FEdit->text().toStdString()), users);
      for (int i = 0; i < users.Count(); ++i)
        FUsers->addItem(QString::fromStdString(users[i]).remove('&'));
    }
    FUsers->setEnabled(FUsers->count() > 0);
  }

  void Assign() {
    const TShortCut shortcut = TextToShortCut(FEdit->text().toStdString());
    // Entering the present primary shortcut again changes nothing and leaves the text in the
    // field.
    if (shortcut == scNone || shortcut == FCopy.ShortCut)
      return;
    const std::string text = ShortCutToText(shortcut);
    // Secondary shortcuts are stored as text but compared as parsed values, so two spellings of
    // the same keys count as one.
    const bool secondary = std::any_of(FCopy.SecondaryShortCuts.begin(), FCopy.SecondaryShortCuts.end(),
                                       [shortcut](const std::string &s) { return TextToShortCut(s) == shortcut; });
    if (!secondary) {
      // The primary place is filled first, and further shortcuts are appended. With F5 as primary,
      // assigning Ctrl+K makes it secondary; after F5 is removed, a newly assigned F9 becomes
      // primary and Ctrl+K stays secondary.
      if (FCopy.ShortCut == scNone)
        FCopy.ShortCut = shortcut;
      else
        FCopy.SecondaryShortCuts.push_back(text);
    }
    Refresh();
  }

  // Takes the chosen shortcut out of both places. Removing the primary leaves its place at scNone;
  // no secondary shortcut moves up.
  void Remove() {
    const TShortCut shortcut = TextToShortCut(FShortcuts->currentText().toStdString());
    if (shortcut != scNone && shortcut == FCopy.ShortCut)
      FCopy.ShortCut = scNone;
    auto &list = FCopy.SecondaryShortCuts;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [shortcut](const std::string &s) { return TextToShortCut(s) == shortcut; }),
               list.end());
    Refresh();
  }

  // A reference, so the command has to outlive the dialog; it is not written before Store.
  TAction &FCommand;
  TAction FCopy;
  QComboBox *FShortcuts, *FUsers;
  QLineEdit *FEdit;
  QPushButton *FRemove, *FRevert, *FAssign;
};

// "Customize": the commands of the quick access toolbar and where it sits.
// Nothing changes before OK.
class TCustomizeRibbonPage : public TTabForm {
public:
  explicit TCustomizeRibbonPage(QWidget *parent) : TTabForm(parent) {}

  void LoadPageState() override {
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("  Quick Access Toolbar Options"), this);
    auto *columns = new QHBoxLayout(group);
    auto *left = new QVBoxLayout();
    left->addWidget(new QLabel(QStringLiteral("Available Commands:"), group));
    FAvailable = new QListWidget(group);
    FAvailable->setObjectName(QStringLiteral("AvailableCommandListView"));
    left->addWidget(FAvailable);
    columns->addLayout(left, 1);
    auto *middle = new QVBoxLayout();
    middle->addStretch(1);
    FAdd = Button(group, "AddButton", "Add >>");
    FRemove = Button(group, "RemoveButton", "Remove");
    middle->addWidget(FAdd);
    middle->addWidget(FRemove);
    middle->addStretch(1);
    columns->addLayout(middle);
    auto *right = new QVBoxLayout();
    right->addWidget(new QLabel(QStringLiteral("Quick Access Bar:"), group));
    FQuick = new QListWidget(group);
    FQuick->setObjectName(QStringLiteral("QuickAccessCommandListView"));
    right->addWidget(FQuick);
    columns->addLayout(right, 1);
    auto *order = new QVBoxLayout();
    order->addStretch(1);
    FUp = Button(group, "UpButton", "Up");
    FDown = Button(group, "DownButton", "Down");
    order->addWidget(FUp);
    order->addWidget(FDown);
    order->addStretch(1);
    columns->addLayout(order);
    layout->addWidget(group);
    auto *bottom = new QHBoxLayout();
    bottom->addWidget(new QLabel(QStringLiteral("Keyboard shortcut:"), this));
    FShortcuts = Button(this, "btShortcuts", "Cus&tomize");
    bottom->addWidget(FShortcuts);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    FBelow = new QCheckBox(QStringLiteral("Show Quick Access Toolbar Below Ribbon"), this);
    FBelow->setObjectName(QStringLiteral("QuickBarPosCheckBox"));
    layout->addWidget(FBelow);

    // Actions with a picture first, then the others, each in list order.
    std::vector<TAction *> withPicture, without;
    for (const auto &action : RibbonActions().Actions()) {
      // An action that is hidden or has no caption is not offered.
      if (!action->Visible || action->Caption.empty())
        continue;
      (ActionPicture(action->Name()).isNull() ? without : withPicture).push_back(action.get());
    }
    for (TAction *action : withPicture)
      FAvailable->addItem(ActionItem(*action));
    for (TAction *action : without)
      FAvailable->addItem(ActionItem(*action));
    if (TRibbon *ribbon = RibbonManager().Ribbon()) {
      // Items without an action name, or whose action is not found, get no row. ApplyChanges
      // writes back just the rows, so the toolbar then consists of the commands listed here.
      for (const TRibbonItem &item : ribbon->QuickAccess)
        if (TAction *action = item.Action.empty() ? nullptr : RibbonActions().FindAction(item.Action))
          FQuick->addItem(ActionItem(*action));
      // The check box asks for the opposite of the stored flag; ApplyChanges inverts it again.
      FBelow->setChecked(!ribbon->QuickAccessAbove);
    }
    connect(FAvailable, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(FQuick, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(FAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(FAvailable, &QListWidget::itemDoubleClicked, this, [this] { Add(); });
    connect(FRemove, &QPushButton::clicked, this, [this] { Remove(); });
    connect(FQuick, &QListWidget::itemDoubleClicked, this, [this] { Remove(); });
    connect(FUp, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(FDown, &QPushButton::clicked, this, [this] { Move(1); });
    connect(FShortcuts, &QPushButton::clicked, this, [this] {
      if (QListWidgetItem *item = FAvailable->currentItem())
        EditActionShortcuts(ActionOf(item));
    });
    UpdateButtons();
  }

  // Replaces the toolbar's items with the rows in their order, between BeginUpdate and EndUpdate.
  // Without a ribbon there is nothing to write to.
  void ApplyChanges() override {
    TRibbon *ribbon = RibbonManager().Ribbon();
    if (!ribbon)
      return;
    RibbonManager().BeginUpdate();
    ribbon->QuickAccess.clear();
    for (int i = 0; i < FQuick->count(); ++i) {
      TRibbonItem item;
      item.Name = item.Action = ActionOf(FQuick->item(i));
      // rfind from position 0 tests for the prefix alone. "ACT_Open" loses its first 4 characters
      // and gives "ST_Open"; a plain "Open" is kept whole and gives "ST_Open" too.
      item.ScreenTip = "ST_" + item.Name.substr(item.Name.rfind("ACT_", 0) == 0 ? 4 : 0);
      ribbon->QuickAccess.push_back(std::move(item));
    }
    ribbon->QuickAccessAbove = !FBelow->isChecked();
    RibbonManager().EndUpdate();
  }

private:
  // Up needs a row above and Down a row below: with 3 rows, Up works on rows 1 and 2, Down on 0
  // and 1. A current row of -1 disables both, and Remove as well.
  void UpdateButtons() {
    const int quick = FQuick->currentRow();
    FAdd->setEnabled(FAvailable->currentItem() != nullptr);
    FShortcuts->setEnabled(FAvailable->currentItem() != nullptr);
    FRemove->setEnabled(quick >= 0);
    FUp->setEnabled(quick > 0);
    FDown->setEnabled(quick >= 0 && quick < FQuick->count() - 1);
  }

  void Add() {
    QListWidgetItem *available = FAvailable->currentItem();
    if (!available)
      return;
    TAction *action = RibbonActions().FindAction(ActionOf(available));
    if (!action)
      return;
    // The new row goes in front of the current one, or at the end when none is current. With row 1
    // of A, B, C current, the result is A, new, B, C and the new row becomes current. A command
    // already listed is not refused.
    const int at = FQuick->currentRow() >= 0 ? FQuick->currentRow() : FQuick->count();
    FQuick->insertItem(at, ActionItem(*action));
    FQuick->setCurrentRow(at);
    FQuick->setFocus();
  }

  void Remove() {
    const int row = FQuick->currentRow();
    if (row < 0)
      return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete FQuick->takeItem(row);
    FQuick->setCurrentRow(std::min(row, FQuick->count() - 1));
    // The row number can stay the same while the count shrinks: removing row 1 of 3 leaves row 1
    // current, now the last, and Down has to go off.
    UpdateButtons();
  }

  void Move(int step) {
    const int row = FQuick->currentRow();
    const int to = row + step;
    // Checked before the item is taken, since a taken item belongs to no list until it is put
    // back.
    if (row < 0 || to < 0 || to >= FQuick->count())
      return;
    QListWidgetItem *item = FQuick->takeItem(row);
    // The target index also holds for the shortened list: moving B down in A, B, C takes row 1,
    // leaving A, C, and inserting at 2 gives A, C, B.
    FQuick->insertItem(to, item);
    FQuick->setCurrentRow(to);
    FQuick->setFocus();
  }

  QListWidget *FAvailable = nullptr, *FQuick = nullptr;
  QPushButton *FAdd = nullptr, *FRemove = nullptr, *FUp = nullptr, *FDown = nullptr, *FShortcuts = nullptr;
  QCheckBox *FBelow = nullptr;
};

} // namespace

// Returns true just when the dialog was accepted and the shortcuts were stored; an unknown name
// and Cancel both give false.
bool EditActionShortcuts(const std::string &actionName) {
  TAction *action = RibbonActions().FindAction(actionName);
  if (!action)
    return false;
  // The active modal window becomes the parent, so that the dialog opens above the options dialog
  // when called from there.
  QWidget *parent = QApplication::activeModalWidget();
  TfrmKeyboardShortcuts dialog(parent ? parent : foundation::gui::MainForm(), *action);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  dialog.Store();
  return true;
}

// The description is built on the first call and the same object is returned from then on; its
// function makes a new page for each owner.
const TPageClass &CustomizeRibbonForm() {
  static const TPageClass page{"TCustomizeRibbonForm", "Customize",
                               "Options related to customization of Ribbon User Interface", 49,
                               [](QWidget *owner) -> TTabForm * { return new TCustomizeRibbonPage(owner); }};
  return page;
}

} // namespace bravel::shell::options
