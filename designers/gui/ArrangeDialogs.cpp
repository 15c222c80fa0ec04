// The align and size dialogs.
#include "designers/gui/ArrangeDialogs.h"

#include <utility>
#include <vector>

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace bravel::designers::gui {

namespace {

// A group of choices, the first checked; answers the code of the checked one.
QButtonGroup *AddChoices(QWidget *dialog, QHBoxLayout *row, const char *title, const char *name,
                         const std::vector<std::pair<const char *, int>> &choices) {
  auto *box = new QGroupBox(QString::fromUtf8(title), dialog);
  box->setObjectName(name);
  auto *layout = new QVBoxLayout(box);
  auto *group = new QButtonGroup(box);
  for (const auto &[caption, code] : choices) {
    auto *button = new QRadioButton(QString::fromUtf8(caption), box);
    button->setObjectName(QString::fromUtf8(name) + QString::number(code));
    group->addButton(button, code);
    layout->addWidget(button);
  }
  group->buttons().front()->setChecked(true);
  row->addWidget(box);
  return group;
}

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

bool ShowAlignDialog(QWidget *parent, int &horz, int &vert) {
  QDialog dialog(parent);
  dialog.setObjectName("AlignmentForm");
  dialog.setWindowTitle("Alignment");
  auto *layout = new QVBoxLayout(&dialog);
  auto *row = new QHBoxLayout();
  layout->addLayout(row);
  QButtonGroup *h = AddChoices(&dialog, row, "Horizontal", "Horizontal",
                               {{"&No change", 0}, {"&Left sides", 1}, {"&Centers", 3}, {"&Right sides", 4},
                                {"&Space equally", 6}, {"Center in &window", 7}});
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
  widthCode = w->checkedId() == 1 ? width->value() : w->checkedId();
  heightCode = h->checkedId() == 1 ? height->value() : h->checkedId();
  return true;
}

} // namespace bravel::designers::gui
