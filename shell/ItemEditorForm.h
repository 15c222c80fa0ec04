// The window of an item editor: a document form that shows the editor's
// frames, one at a time, and hands its tabs' activation and closing to the
// item; and the host through which the item model reaches the windows.
#pragma once

#include <functional>
#include <map>

#include <QPointer>

#include "project/ItemEditorHost.h"
#include "shell/DocumentTabs.h"

class QLabel;

namespace bravel::project {
class TBRProjectItem;
class TItemEditorFrame;
}

namespace bravel::editor::gui {
class TBRMemo;
enum class TSearchCommand;
} // namespace bravel::editor::gui

namespace bravel::shell {

class TAction;

// One per open item, owned by the item's editor (not freed by its tab).
class TItemEditorForm : public TDocumentForm {
public:
  explicit TItemEditorForm(project::TBRProjectItem &item);

  project::TBRProjectItem &Item() const { return FItem; }
  int ImageIndex() override;
  std::string GetDisplayName() override;
  std::string CommandModule() override;
  void Activate(TDocumentTabItem *previousTab, int tabId) override;
  void Deactivate(TDocumentTabItem *nextTab) override;
  bool CanClose() override;
  bool QueryCloseSaveAction() override;
  bool Save() override;
  void CloseTab(TDocumentTabItem *tabItem) override;
  bool IsModified() override;
  void SetModified(bool) override {}
  bool SavesWithProject() override { return true; }
  uint8_t GetCloseAction() override;
  void SetCloseAction(uint8_t value) override;

  // The window of a frame (made on first use) and the one shown.
  QWidget *FrameWidget(project::TItemEditorFrame &frame);
  void ShowFrameWidget(project::TItemEditorFrame &frame);

private:
  project::TBRProjectItem &FItem;
  std::map<const project::TItemEditorFrame *, QPointer<QWidget>> FFrameWidgets;
  // The project's code view shown when its project view's tab took over.
  std::string FProjectCodeFrame;
};

// The editor form of an item, nullptr without one.
TItemEditorForm *EditorFormOf(project::TBRProjectItem &item);

// The code editor of the current document's visible code view, nullptr
// when the current document shows none.
editor::gui::TBRMemo *ActiveCodeMemo();
// The text editor the search and edit commands work in: the code view's,
// else the one a designer's visible view holds (a query's SQL view).
editor::gui::TBRMemo *ActiveTextMemo();
// Shows the frame of the current document's item editor named so (when it
// has one that is available); CanShowItemFrame says whether it can.
void ShowItemFrame(const std::string &name);
bool CanShowItemFrame(const std::string &name);

// Find Declaration in the active code editor.
void FindDeclarationCommand();
// Converts the current item's code views into the dialect the run names
// ("Language": 1 Basic, 2 C#, 3 Java; asked without it), the server view
// first; a view whose unit is not bound stops it.
void ConvertToLanguageCommand(TAction &sender);

// Find, find again, replace or go to line on the active code editor, a
// search that matched nothing told in a message box; nothing without one.
void RunCodeSearchCommand(editor::gui::TSearchCommand command);

// The shell's side of opening, closing and activating items. Installed by
// the main window; main thread.
class TShellItemEditorHost : public project::TItemEditorHost {
public:
  void CreateEditorView(project::TBRProjectItem &item) override;
  void AddEditorTab(project::TBRProjectItem &item, int tabId) override;
  bool HasEditorTab(project::TBRProjectItem &item, int tabId) override;
  void SelectEditorTab(project::TBRProjectItem &item, int tabId) override;
  void EmbedEditor(project::TBRProjectItem &item) override;
  void RemoveEditorTabs(project::TBRProjectItem &item, int tabId) override;
  void FrameShown(project::TBRProjectItem &item, project::TItemEditorFrame &frame) override;
  void PostEditorFocus(project::TBRProjectItem &item) override;
  int ConfirmSaveChanges(const std::string &name) override;
  void SendItemEvent(int kind, project::TBRProjectItem *item) override;
  void ItemActivated(project::TBRProjectItem *previousItem, project::TBRProjectItem *item) override;
  void ItemDeactivated(project::TBRProjectItem *item, project::TBRProjectItem *nextItem) override;
  void ShowWaitMessage(const std::string &text) override;
  void HideWaitMessage() override;

private:
  bool FWaitShown = false;
};

} // namespace bravel::shell
