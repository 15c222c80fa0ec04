// The debugger panels' Save and Copy.
#include "debug/gui/PanelText.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>

#include <exception>

#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/Stream.h"

namespace bravel::debug::gui {

// Turns a panel's lines into CR LF text, either for a file picked in a modal dialog or for the
// clipboard. In the file each line is ended by CR LF; on the clipboard the lines are only
// separated by it.
void SaveLinesWithDialog(QWidget *parent, const std::vector<std::string> &lines) {
  QFileDialog dialog(parent, QStringLiteral("Save as"));
  dialog.setObjectName("SaveDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({QStringLiteral("Text files (*.txt)")});
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  std::string text;
  for (const std::string &line : lines)
    text += line + "\r\n";
  // A failed write becomes a message here instead of leaving through the caller.
  try {
    rtl::WriteFileBytes(dialog.selectedFiles().front().toStdString(), text);
  } catch (const std::exception &error) {
    foundation::gui::ShowError(error.what());
  }
}

void CopyLines(const std::vector<std::string> &lines) {
  if (lines.empty())
    return;
  std::string text;
  // The break goes before each line but the first, so two lines give one break and none at the
  // end.
  for (size_t i = 0; i < lines.size(); ++i)
    text += (i ? "\r\n" : "") + lines[i];
  QApplication::clipboard()->setText(QString::fromStdString(text));
}

} // namespace bravel::debug::gui
