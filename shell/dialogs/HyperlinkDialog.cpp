// "Edit Hyperlink".
#include "shell/dialogs/HyperlinkDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "foundation/gui/MessageDialogs.h"

namespace bravel::shell::dialogs {

// Runs a modal form over a link's address, title and target window. The fields start from the
// values passed in, and exec blocks until the dialog closes. The values are written back together
// only after OK, so on Cancel the caller's struct is as it was.
bool ShowHyperlinkDialog(THyperlinkValues &values) {
  QDialog dialog(foundation::gui::MainForm());
  dialog.setObjectName("HyperlinkDialog");
  dialog.setWindowTitle("Edit Hyperlink");
  auto *layout = new QFormLayout(&dialog);
  auto *link = new QLineEdit(QString::fromStdString(values.Link), &dialog);
  link->setObjectName("HyperlinkEdit");
  link->setMinimumWidth(320);
  auto *title = new QLineEdit(QString::fromStdString(values.Title), &dialog);
  title->setObjectName("HyperlinkTitleEdit");
  auto *target = new QComboBox(&dialog);
  target->setObjectName("HyperlinkTargetCombo");
  // Must be on before the current text is set: a fixed list would ignore a target that is not
  // among its entries, and OK would then lose it.
  target->setEditable(true);
  target->addItems({"", "_blank", "_parent", "_self", "_top"});
  target->setCurrentText(QString::fromStdString(values.Target));
  layout->addRow("Link:", link);
  layout->addRow("Title:", title);
  layout->addRow("Target:", target);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // Link and target lose outer spaces; the title keeps them.
  values.Link = link->text().trimmed().toStdString();
  values.Title = title->text().toStdString();
  values.Target = target->currentText().trimmed().toStdString();
  return true;
}

} // namespace bravel::shell::dialogs
