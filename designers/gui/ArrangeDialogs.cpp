// The align and size dialogs.
#include "designers/gui/ArrangeDialogs.h"

#include <tuple>
#include <utility>
#include <vector>

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace bravel::designers::gui {

namespace {

// A group of choices, the first checked; answers the code of the checked one.
QButtonGroup *AddChoices(QWidget *dialog, QHBoxLayout *row, const char *title, const char *name,
                         const std::vector<std::pair<const char *, int>> &choices) {
  // The box belongs to the dialog and the group to the box, so the group returned is valid only
  // while the dialog lives.
  auto *box = new QGroupBox(QString::fromUtf8(title), dialog);
  box->setObjectName(name);
  auto *layout = new QVBoxLayout(box);
  auto *group = new QButtonGroup(box);
  for (const auto &[caption, code] : choices) {
    auto *button = new QRadioButton(QString::fromUtf8(caption), box);
    // The name and the code together name the button, as in "Vertical5" for the bottoms.
    button->setObjectName(QString::fromUtf8(name) + QString::number(code));
    group->addButton(button, code);
    layout->addWidget(button);
  }
  // With one button checked from the start, checkedId() has a choice to answer even if the user
  // touches nothing. It needs at least one entry in choices.
  group->buttons().front()->setChecked(true);
  row->addWidget(box);
  return group;
}

// Either button ends the dialog's exec(): OK with Accepted, Cancel with Rejected, on which the
// callers below leave their results untouched.
QDialogButtonBox *AddButtons(QDialog &dialog, QVBoxLayout *layout) {
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKButton");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelButton");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  return buttons;
}

} // namespace

// The values passed in are not read: the dialog opens with "No change" in both groups, and writes
// both codes only after OK.
bool ShowAlignDialog(QWidget *parent, int &horz, int &vert) {
  QDialog dialog(parent);
  dialog.setObjectName("AlignmentForm");
  dialog.setWindowTitle("Alignment");
  auto *layout = new QVBoxLayout(&dialog);
  auto *row = new QHBoxLayout();
  layout->addLayout(row);
  // Centers, equal spacing and centering in the window have the same codes (3, 6, 7) in both
  // groups. The sides differ: 1 and 4 here, 2 and 5 for the vertical ones.
  QButtonGroup *h = AddChoices(&dialog, row, "Horizontal", "Horizontal",
                               {{"&No change", 0}, {"&Left sides", 1}, {"&Centers", 3}, {"&Right sides", 4},
                                {"&Space equally", 6}, {"Center in &window", 7}});
  // Both groups share one window, so the letters after "&" are chosen to differ from those of the
  // horizontal group.
  QButtonGroup *v = AddChoices(&dialog, row, "Vertical", "Vertical",
                               {{"No chan&ge", 0}, {"&Tops", 2}, {"C&enters", 3}, {"&Bottoms", 5},
                                {"Space e&qually", 6}, {"Center in win&dow", 7}});
  AddButtons(dialog, layout);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  horz = h->checkedId();
  vert = v->checkedId();
  return true;
}

bool ShowSizeDialog(QWidget *parent, int &widthCode, int &heightCode) {
  QDialog dialog(parent);
  dialog.setObjectName("SizeForm");
  dialog.setWindowTitle("Size");
  auto *layout = new QVBoxLayout(&dialog);
  auto *row = new QHBoxLayout();
  layout->addLayout(row);
  QButtonGroup *w = AddChoices(&dialog, row, "Width", "Width",
                               {{"&No change", -1}, {"&Shrink to smallest", -2}, {"&Grow to largest", -3},
                                {"&Width:", 1}});
  QButtonGroup *h = AddChoices(&dialog, row, "Height", "Height",
                               {{"No c&hange", -1}, {"Shrin&k to smallest", -2}, {"Grow to &largest", -3},
                                {"H&eight:", 1}});
  auto *width = new QSpinBox(&dialog);
  width->setObjectName("WidthValue");
  // The lower limit of 1 keeps an entered size above zero, apart from the negative ids of the
  // other choices.
  width->setRange(1, 32000);
  width->setValue(100);
  auto *height = new QSpinBox(&dialog);
  height->setObjectName("HeightValue");
  height->setRange(1, 32000);
  height->setValue(100);
  auto *values = new QHBoxLayout();
  values->addWidget(width);
  values->addWidget(height);
  layout->addLayout(values);
  AddButtons(dialog, layout);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // The number counts only when its own choice is checked: "Width:" with 250 in the box gives 250.
  // Otherwise the group's id is answered, which is below zero, so a positive result is a size.
  widthCode = w->checkedId() == 1 ? width->value() : w->checkedId();
  heightCode = h->checkedId() == 1 ? height->value() : h->checkedId();
  return true;
}

bool ShowTabOrderDialog(QWidget *parent, std::vector<std::string> &names) {
  QDialog dialog(parent);
  dialog.setObjectName("TabOrderForm");
  dialog.setWindowTitle("Edit Tab Order");
  auto *layout = new QVBoxLayout(&dialog);
  auto *row = new QHBoxLayout();
  layout->addLayout(row);
  auto *list = new QListWidget(&dialog);
  list->setObjectName("TabOrderList");
  for (const std::string &name : names)
    list->addItem(QString::fromStdString(name));
  // Selects a row at once so that the Up and Down buttons have something to move.
  if (list->count() > 0)
    list->setCurrentRow(0);
  row->addWidget(list);
  auto *buttons = new QVBoxLayout();
  row->addLayout(buttons);
  // Moves the current row by one place. At either end, or with no current row (-1), it does
  // nothing.
  const auto step = [list](int by) {
    const int from = list->currentRow(), to = from + by;
    if (from < 0 || to < 0 || to >= list->count())
      return;
    // The item is taken out before it is put back, so the target index counts in the shortened
    // list: moving A down in A, B, C leaves B, C, and inserting at 1 gives B, A, C. The selection
    // then follows the item, so repeated clicks keep moving it.
    list->insertItem(to, list->takeItem(from));
    list->setCurrentRow(to);
  };
  for (const auto &[caption, name, by] : {std::tuple<const char *, const char *, int>{"&Up", "UpButton", -1},
                                          {"&Down", "DownButton", 1}}) {
    auto *button = new QPushButton(QString::fromUtf8(caption), &dialog);
    button->setObjectName(name);
    // A plain copy for the lambda, since a structured binding cannot be captured before C++20.
    const int delta = by;
    QObject::connect(button, &QPushButton::clicked, &dialog, [step, delta] { step(delta); });
    buttons->addWidget(button);
  }
  buttons->addStretch();
  AddButtons(dialog, layout);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // Reached only after OK: the same names come back in their new order, while a cancelled dialog
  // leaves the caller's list as it was.
  names.clear();
  for (int i = 0; i < list->count(); ++i)
    names.push_back(list->item(i)->text().toStdString());
  return true;
}

} // namespace bravel::designers::gui
