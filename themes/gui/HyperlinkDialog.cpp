// The hyperlink dialog.
#include "themes/gui/HyperlinkDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace bravel::themes::gui {

// Builds a modal form on the stack, fills it from the three strings, runs it and writes the edited
// texts back only after OK. The references serve as both input and result, so a caller sees no
// change on Cancel. Control stays inside the call until the dialog closes.
bool ShowHyperlinkDialog(std::string &address, std::string &title, std::string &target,
                         const std::vector<std::string> &pages, QWidget *parent) {
  QDialog dialog(parent);
  dialog.setObjectName("HyperLinkForm");
  dialog.setWindowTitle("Edit Hyperlink");
  // Layout and widgets have the dialog as parent, so they are deleted with it on either return.
  auto *form = new QFormLayout(&dialog);
  auto *link = new QComboBox(&dialog);
  link->setObjectName("Combo_Link");
  link->setEditable(true);
  for (const std::string &page : pages)
    link->addItem(QString::fromStdString(page));
  // Set after the items, because adding the first page to an empty combo box selects it and puts
  // its text in the edit field.
  link->setEditText(QString::fromStdString(address));
  auto *titleEdit = new QLineEdit(QString::fromStdString(title), &dialog);
  titleEdit->setObjectName("Edit_Title");
  auto *targetCombo = new QComboBox(&dialog);
  targetCombo->setObjectName("Combo_Target");
  targetCombo->setEditable(true);
  targetCombo->addItems({"_blank", "_parent", "_self", "_top"});
  targetCombo->setEditText(QString::fromStdString(target));
  form->addRow("Hyperlink address:", link);
  form->addRow("Hyperlink Title:", titleEdit);
  form->addRow("Hyperlink Target:", targetCombo);
  auto *help = new QLabel(
      "Special strings can be used to dynamically define the entire url or its portions based on the value of "
      "specific fields from the current datasource.\nSyntax: [$FieldName]\nExamples: products/[$Product], "
      "About/Public/[$Category]/news/[$Title]",
      &dialog);
  help->setWordWrap(true);
  form->addRow(help);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  link->setFocus();
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // In an editable combo box this is the typed text, which need not match a listed page, so
  // products/[$Product] comes back unchanged.
  address = link->currentText().toStdString();
  title = titleEdit->text().toStdString();
  target = targetCombo->currentText().toStdString();
  return true;
}

} // namespace bravel::themes::gui
