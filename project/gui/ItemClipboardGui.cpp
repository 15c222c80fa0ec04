// The item clipboard's text on QClipboard.
#include "project/gui/ItemClipboardGui.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace bravel::project::gui {

namespace {
// The registry is handed this object's address, so it has static storage and stays valid between
// install and uninstall.
TQtClipboardBackend GBackend;
} // namespace

bool TQtClipboardBackend::GetText(std::string &text) {
  QClipboard *clipboard = QGuiApplication::clipboard();
  // A null clipboard and a clipboard holding other data take the same way out, and text is then
  // left as it was.
  const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data || !data->hasFormat(ItemClipboardMimeType))
    return false;
  QByteArray bytes = data->data(ItemClipboardMimeType);
  // Copied by length, so zero bytes inside the text survive.
  text.assign(bytes.constData(), size_t(bytes.size()));
  return true;
}

bool TQtClipboardBackend::SetText(const std::string &text) {
  QClipboard *clipboard = QGuiApplication::clipboard();
  if (!clipboard)
    return false;
  // QClipboard takes ownership of the mime data in setMimeData, so it is not deleted here.
  auto *data = new QMimeData;
  data->setData(ItemClipboardMimeType, QByteArray(text.data(), qsizetype(text.size())));
  clipboard->setMimeData(data);
  return true;
}

static void InstallGuiClipboard() { foundation::RegisterService<project::TClipboardBackend>(&GBackend); }
static void UninstallGuiClipboard() { foundation::UnregisterService<project::TClipboardBackend>(); }

foundation::TStartupStep GuiClipboardStep() { return {"GuiClipboard", InstallGuiClipboard, UninstallGuiClipboard, {}}; }

} // namespace bravel::project::gui
