// Small GUI routines in place of the class library's and the system's.
#include "foundation/gui/GuiUtils.h"

#include "foundation/gui/MessageDialogs.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Stream.h"

#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QListWidget>
#include <QPainter>
#include <QTreeView>
#include <QWidget>

#include <algorithm>

namespace bravel::foundation::gui {

void EraseThemedBackground(QWidget *control, TEraseBackgroundMessage &message) {
  message.Result = 1;
  if (!control || !message.DC)
    return;
  // The control's geometry is in the parent's coordinates, so it selects the patch of parent
  // behind the control; render puts that patch's top left corner at the painter's origin.
  if (QWidget *parent = control->parentWidget()) {
    // Only the parent's own background, not its other children.
    parent->render(message.DC, QPoint(0, 0), QRegion(control->geometry()), QWidget::DrawWindowBackground);
    return;
  }
  if (control->testAttribute(Qt::WA_PaintOnScreen) || message.IntoMemory)
    message.DC->fillRect(control->rect(), control->palette().brush(control->backgroundRole()));
}

void InvalidateListBoxItem(QListWidget *listBox, int index) {
  if (!listBox || index < 0 || index >= listBox->count())
    return;
  // Items are drawn on the viewport, so that is the widget to update; the repaint is queued, not
  // done at once.
  listBox->viewport()->update(listBox->visualItemRect(listBox->item(index)));
}

void SetListViewDoubleBuffered(QAbstractItemView *listView) {
  if (!listView)
    return;
  listView->setAttribute(Qt::WA_PaintOnScreen, false);
  listView->viewport()->setAttribute(Qt::WA_PaintOnScreen, false);
}

void SaveTreeViewState(QTreeView *) {}

bool IsCtrlShiftDown() {
  // Asks for the keys' present state, not the state as of the last event handled.
  const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
  return held.testFlag(Qt::ControlModifier) && held.testFlag(Qt::ShiftModifier);
}

QWidget *MainFormHandle() { return MainForm(); }

void WriteComponentToStream(component::TComponent &component, rtl::TStream &stream) {
  // The writer collects the stream in memory and hands it on in 4,096-byte
  // blocks, as the class library's buffered writer does.
  rtl::TMemoryStream buffer;
  // The component is written completely into memory first, so if that raises, the target stream
  // has received nothing.
  component::WriteComponent(buffer, component);
  const std::string_view bytes = buffer.Bytes();
  // 10,000 bytes, for example, go out as blocks of 4,096, 4,096 and 1,808; an empty buffer writes
  // nothing.
  for (size_t offset = 0; offset < bytes.size(); offset += 4096) {
    const size_t count = std::min<size_t>(4096, bytes.size() - offset);
    stream.WriteBuffer(bytes.data() + offset, int32_t(count));
  }
}

void DisableWindowsGhosting() {}

bool IsVistaOrLater() { return true; }

void SetFolderHidden(const std::string &) {}

std::string FileDialogFilter(const std::string &filter) {
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    // Empty pieces are kept, so captions stay at even positions and patterns at odd ones.
    const size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos)
      break;
    start = bar + 1;
  }
  std::string result;
  // A last piece without a partner is ignored, such as the empty one after a closing bar.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string caption = parts[i];
    // Cuts a closing parenthesis group and the spaces before it: in "Text (*.txt)" the group opens
    // at 5, the last non-space before it is at 3, and "Text" is left.
    if (const size_t open = caption.rfind('('); open != std::string::npos && caption.back() == ')')
      caption = caption.substr(0, caption.find_last_not_of(' ', open == 0 ? 0 : open - 1) + 1);
    std::string patterns = parts[i + 1];
    for (char &c : patterns)
      if (c == ';')
        c = ' ';
    // "Text (*.txt)|*.txt;*.log" comes out as "Text (*.txt *.log)".
    result += (result.empty() ? "" : ";;") + caption + " (" + patterns + ")";
  }
  return result;
}

} // namespace bravel::foundation::gui
