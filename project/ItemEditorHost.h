// What opening, closing and activating items asks of the environment's
// windows: the editor's form and tabs, the save question, the item events,
// the tool panels and the main window's closing mark. The shell installs
// its host at start-up; without one, items open without windows.
#pragma once

#include "foundation/ServiceRegistry.h"

#include <string>

namespace bravel::project {

class TBRProjectItem;
class TItemEditorFrame;

// Main thread.
class TItemEditorHost {
public:
  virtual ~TItemEditorHost() = default;
  // Builds the window of the item's new editor (item.Editor is set).
  virtual void CreateEditorView(TBRProjectItem &item) = 0;
  // Adds a tab of that id for the editor when it has none.
  virtual void AddEditorTab(TBRProjectItem &item, int tabId) = 0;
  virtual bool HasEditorTab(TBRProjectItem &item, int tabId) = 0;
  // Selects the editor's tab of that id (-1: any of its tabs).
  virtual void SelectEditorTab(TBRProjectItem &item, int tabId) = 0;
  // Puts the editor into the document panel without making it current.
  virtual void EmbedEditor(TBRProjectItem &item) = 0;
  // Removes one tab of the editor, or every tab for -1.
  virtual void RemoveEditorTabs(TBRProjectItem &item, int tabId) = 0;
  // Shows the frame's window and hides the others of the editor.
  virtual void FrameShown(TBRProjectItem &item, TItemEditorFrame &frame) = 0;
  virtual void PostEditorFocus(TBRProjectItem &item) = 0;
  // "Save changes to ..." with Yes, No and Cancel; the modal result.
  virtual int ConfirmSaveChanges(const std::string &name) = 0;
  // Item events: opened, closed, close refused, modified.
  virtual void SendItemEvent(int kind, TBRProjectItem *item) = 0;
  virtual void ItemActivated(TBRProjectItem *previousItem, TBRProjectItem *item) = 0;
  virtual void ItemDeactivated(TBRProjectItem *item, TBRProjectItem *nextItem) = 0;
  virtual void ShowWaitMessage(const std::string &text) = 0;
  virtual void HideWaitMessage() = 0;
  // Set while the main window closes: activation changes do nothing.
  bool ClosingMark = false;
};

// Event kinds the item model sends through its host.
namespace ie {
inline constexpr int CloseRefused = 5123, ItemModified = 5228, ItemOpened = 5229, ItemClosed = 5230;
}
// Modal results of the save question.
namespace sq {
inline constexpr int Cancel = 2, Yes = 6, No = 7;
}

TItemEditorHost *ItemEditorHost();

} // namespace bravel::project
