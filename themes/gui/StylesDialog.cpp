// The styles dialog.
#include "themes/gui/StylesDialog.h"

#include "themes/ThemeStyles.h"
#include "themes/Themes.h"

#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace bravel::themes::gui {

namespace {

QString Q(const std::string &text) { return QString::fromStdString(text); }

// Asks the theme anew on each call and keeps nothing, so a refill after a rename or removal shows
// the theme's present names.
std::vector<std::string> StylesOfClass(TDesignTheme &theme, const std::string &className) {
  rtl::TStringList names;
  theme.Styles().ListStylesOfClass(className, names);
  std::vector<std::string> result;
  for (int i = 0; i < names.Count(); ++i)
    result.push_back(names[i]);
  return result;
}

// The rename input: the name prefilled, empty when cancelled.
bool AskStyleName(QWidget *parent, std::string &name) {
  QDialog dialog(parent);
  dialog.setObjectName("RenameStyle");
  dialog.setWindowTitle("Rename Style");
  auto *layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel("Enter new style name:", &dialog));
  auto *edit = new QLineEdit(Q(name), &dialog);
  edit->setObjectName("Edit");
  layout->addWidget(edit);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  // On cancel, name keeps the caller's text and only the result tells. An empty text confirmed
  // with OK still returns true, so the caller must check for it.
  if (dialog.exec() != QDialog::Accepted)
    return false;
  name = edit->text().toStdString();
  return true;
}

} // namespace

TStylesForm::TStylesForm(TDesignTheme &theme, std::vector<std::string> classes, std::function<void()> saved,
                         QWidget *parent)
    : QDialog(parent), FTheme(theme), FClasses(std::move(classes)), FSaved(std::move(saved)) {
  setObjectName("Styles");
  setWindowTitle("Styles");
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("  Available Styles", this));
  auto *lists = new QHBoxLayout;
  FControls = new QListWidget(this);
  FControls->setObjectName("ListBox_Controls");
  FStyles = new QListWidget(this);
  FStyles->setObjectName("ListBox_Styles");
  // Sends the list's key presses through eventFilter, which handles the Delete key there.
  FStyles->installEventFilter(this);
  lists->addWidget(FControls);
  lists->addWidget(FStyles, 2);
  layout->addLayout(lists);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  for (const char *caption : {"Rename", "Remove", "Close"}) {
    auto *button = new QPushButton(caption, this);
    button->setObjectName(caption);
    // Push buttons in a dialog are auto-default, so without this Enter could press one of them,
    // Remove included.
    button->setAutoDefault(false);
    buttons->addWidget(button);
    // A std::string makes the comparisons in the handler compare text; with the const char pointer
    // they would compare addresses.
    const std::string name = caption;
    connect(button, &QPushButton::clicked, this, [this, name] {
      if (name == "Rename")
        RenameSelected();
      else if (name == "Remove")
        RemoveSelected(false);
      else
        reject();
    });
  }
  layout->addLayout(buttons);
  // Choosing another class refills the styles with none selected.
  connect(FControls, &QListWidget::currentRowChanged, this, [this](int) { FillStyles({}); });
}

void TStylesForm::Fill(const std::string &className, const std::string &styleName) {
  // Clearing and selecting rows would otherwise fire currentRowChanged and refill the styles
  // midway. With the signal blocked, Fill has to call FillStyles itself once the class row is set.
  const QSignalBlocker blocker(FControls);
  FControls->clear();
  int selected = -1;
  for (const std::string &cls : FClasses) {
    if (StylesOfClass(FTheme, cls).empty())
      continue;
    // The count before the item is added is the row it will get. Classes without styles take no
    // row: with A, B and C where B has none, C is row 1.
    if (selected < 0 && rtl::SameText(cls, className))
      selected = FControls->count();
    FControls->addItem(Q(cls));
  }
  // A class without styles selects the first one and no style.
  const bool found = selected >= 0;
  FControls->setCurrentRow(found ? selected : (FControls->count() > 0 ? 0 : -1));
  FillStyles({});
  if (!found || FStyles->count() == 0)
    return;
  std::vector<std::string> names = StyleNames();
  // Tries the requested style, then "Default", both ignoring case, and falls back to the first
  // row. With "Big" and "Default" listed and "Small" requested, row 1 is selected.
  for (const std::string &wanted : {styleName, std::string("Default")})
    for (size_t i = 0; i < names.size(); ++i)
      if (!wanted.empty() && rtl::SameText(names[i], wanted)) {
        FStyles->setCurrentRow(int(i));
        return;
      }
  FStyles->setCurrentRow(0);
}

// The name must match exactly, case included; an empty one selects nothing. The class comes from
// the class list, so its row must be set before this is called.
void TStylesForm::FillStyles(const std::string &styleName) {
  FStyles->clear();
  const std::string cls = SelectedClass();
  if (cls.empty())
    return;
  for (const std::string &name : StylesOfClass(FTheme, cls)) {
    FStyles->addItem(Q(name));
    if (!styleName.empty() && name == styleName)
      FStyles->setCurrentRow(FStyles->count() - 1);
  }
}

std::string TStylesForm::SelectedClass() const {
  QListWidgetItem *item = FControls->currentItem();
  return item ? item->text().toStdString() : std::string();
}

std::string TStylesForm::SelectedStyle() const {
  QListWidgetItem *item = FStyles->currentItem();
  // In Qt the current item need not be selected, so both are required before a rename or removal
  // may act on it.
  return item && item->isSelected() ? item->text().toStdString() : std::string();
}

std::vector<std::string> TStylesForm::StyleNames() const {
  std::vector<std::string> names;
  for (int i = 0; i < FStyles->count(); ++i)
    names.push_back(FStyles->item(i)->text().toStdString());
  return names;
}

void TStylesForm::RemoveSelected(bool ask) {
  const std::string cls = SelectedClass(), style = SelectedStyle();
  if (cls.empty() || style.empty())
    return;
  const std::string full = cls + "." + style;
  if (ask && !foundation::gui::ConfirmYesNo(rtl::Format("Remove style %s?", full)))
    return;
  // The current theme's removal asks about the forms that use the style.
  if (ThemeManagerExists() && ThemeManager().GetCurrentTheme() == &FTheme) {
    // A false result ends the removal: FSaved does not run and the list and its selection stay.
    if (!DeleteThemeStyles({full}, false, false))
      return;
  } else {
    DeleteStyle(FTheme, cls, style);
  }
  if (FSaved)
    FSaved();
  // No style is selected afterwards, so a further removal needs a new choice first.
  FillStyles({});
}

void TStylesForm::RenameSelected() {
  const std::string style = SelectedStyle();
  std::string name;
  // The new name comes back through the pointer, so the refilled list can select the renamed style
  // again.
  if (!RenameStyleAsked(FTheme, SelectedClass(), style, FSaved, this, &name))
    return;
  // Holds back repainting while the list is cleared and refilled.
  FStyles->setUpdatesEnabled(false);
  FillStyles(name);
  FStyles->setUpdatesEnabled(true);
}

bool RenameStyleAsked(TDesignTheme &theme, const std::string &className, const std::string &styleName,
                      const std::function<void()> &saved, QWidget *parent, std::string *newName) {
  if (className.empty() || styleName.empty())
    return false;
  std::string name = styleName;
  // A cancelled, empty or unchanged name ends quietly, without an error message.
  if (!AskStyleName(parent, name) || name.empty() || name == styleName)
    return false;
  if (theme.Styles().FindStyle(className, name, false, "")) {
    foundation::gui::ShowError("Style with that name already exists. Please use different name");
    return false;
  }
  const bool shown = foundation::gui::ShowWaitMessage("Renaming the style...", true, false);
  // The wait message must go away on both paths, so an exception from the rename or from saved
  // hides it before passing on to the caller. In that case newName is not set, even if the rename
  // itself had succeeded.
  try {
    RenameThemeStyle(theme, className, styleName, name);
    if (saved)
      saved();
  } catch (...) {
    foundation::gui::HideWaitMessage(shown, true);
    throw;
  }
  foundation::gui::HideWaitMessage(shown, true);
  if (newName)
    *newName = name;
  return true;
}

// Returning true keeps the Delete key from the list itself; other events take the usual route.
bool TStylesForm::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FStyles && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
    RemoveSelected(true);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void ShowStylesDialog(TDesignTheme &theme, const std::vector<std::string> &classes, const std::string &className,
                      const std::string &styleName, std::function<void()> saved, QWidget *parent,
                      const std::function<void(TStylesForm &)> &prepare) {
  // The form lives only for this call, so prepare must not keep its reference. exec blocks until
  // the dialog is closed.
  TStylesForm form(theme, classes, std::move(saved), parent);
  if (prepare)
    prepare(form);
  form.Fill(className, styleName);
  form.exec();
}

} // namespace bravel::themes::gui
