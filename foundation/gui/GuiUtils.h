// Small routines of the GUI share that stand in for the class library's and
// the system's: erasing a control's background, list and tree view helpers,
// keyboard state, the main window, component streams, and the system
// switches that Linux does not have.
#pragma once

#include <cstdint>
#include <string>

class QAbstractItemView;
class QListWidget;
class QPainter;
class QTreeView;
class QWidget;

namespace bravel::rtl {
class TStream;
}

namespace bravel::component {
class TComponent;
}

namespace bravel::foundation::gui {

// The erase-background message of a control: the painter to erase into, and
// whether it paints into memory (the message's two parameters equal). The
// handler sets Result to 1.
struct TEraseBackgroundMessage {
  QPainter *DC = nullptr;
  bool IntoMemory = false;
  intptr_t Result = 0;
};

// Main thread. With a parent, the parent's background under the control is
// drawn into the message's painter (the control shows through to its
// parent, as under visual themes); without one, the control's own
// background brush fills its client area when it paints on screen (not
// double-buffered) or into memory. The message is handled either way.
void EraseThemedBackground(QWidget *control, TEraseBackgroundMessage &message);

// Main thread. Repaints one item's rectangle when the index is valid.
void InvalidateListBoxItem(QListWidget *listBox, int index);
// Main thread. Makes the view paint through its back buffer (a view set to
// paint straight on the screen stops doing so).
void SetListViewDoubleBuffered(QAbstractItemView *listView);
// Main thread. Dock panels call it for each tree view before their window
// is made again. Qt keeps a view's items, expanded nodes, top item and
// selection when its window is re-parented or made again, so there is
// nothing to save: the tree view is left as it is.
void SaveTreeViewState(QTreeView *treeView);

// Main thread: both Ctrl and Shift are held.
bool IsCtrlShiftDown();

// The main window's window: the form given to SetMainForm
// (MessageDialogs.h) when the main window is created; nullptr while there is
// none.
QWidget *MainFormHandle();

// The component as the binary component stream, signature first, written
// through a 4,096-byte buffer. Main thread.
void WriteComponentToStream(component::TComponent &component, rtl::TStream &stream);

// Windows only: the system's ghosting of busy windows. Linux does not
// replace a busy window by a ghost, so there is nothing to switch off.
void DisableWindowsGhosting();
// The version checks of older callers: always true here.
bool IsVistaOrLater();
// Windows only: hides a folder by its file attribute. Linux has no such
// attribute (hidden names begin with "."), so the folder is left as it is.
void SetFolderHidden(const std::string &folder);

// A file filter as the program writes it ("Caption|*.a;*.b|...") as the
// file dialog's name filters ("Caption (*.a *.b);;..."): a caption that
// names its patterns in parentheses gets the pair's own patterns there.
std::string FileDialogFilter(const std::string &filter);

} // namespace bravel::foundation::gui
