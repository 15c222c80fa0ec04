// The editor of an item as the item model sees it: named designer frames,
// each shown in one of the editor's document tabs, that save into and load
// from the item's checked-out record; the frame shown, the close action and
// the save question; the pending source language, an optional component
// designer, and project-editor commands. The editor classes of the item
// kinds derive from these; the editor's window is the shell's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/BRClasses.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

namespace bravel::rtl {
class TStream;
}
namespace bravel::component {
class TComponent;
}

namespace bravel::project {

class TBRProjectItem;
class TProjectItemEditor;

// "Error: Frame <name> does not exist!"
class EFrameNotFound : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// One view of an item in its editor. Owned by the editor; main thread.
class TItemEditorFrame : public foundation::TBRObject {
public:
  explicit TItemEditorFrame(std::string name, int tabId = 0, std::string caption = {})
      : Name(std::move(name)), Caption(std::move(caption)), TabId(tabId) {}
  // Writes the frame into the item's checked-out record; false when it
  // could not (the frame keeps its changes). May raise.
  virtual bool SaveToRecord() = 0;
  // Reads the frame from the item's record.
  virtual void LoadFromRecord() = 0;
  // Source text of a code frame, UTF-8, without its final line break.
  virtual std::string Text() const { return {}; }
  virtual bool CanCycleTo() { return true; }
  virtual bool IsAvailable() { return true; }
  virtual void BeforeShow(TItemEditorFrame *previousFrame, bool &refuse) { (void)previousFrame, (void)refuse; }
  virtual void BeforeHide(TItemEditorFrame *nextFrame, bool &refuse) { (void)nextFrame, (void)refuse; }
  // Told before the editor is closed.
  virtual void Closing() {}
  // Told when the item is activated with this frame visible.
  virtual void FrameActivated() {}
  // The placeholder of kinds whose editor is still to come.
  virtual bool IsPlaceholder() const { return false; }
  // A code view's caret line (from 0), -1 for other frames; GotoLine puts
  // the caret at the start of a line (nothing for a negative one).
  virtual int CaretLine() const { return -1; }
  virtual void GotoLine(int line) { (void)line; }
  // Marks the frame changed (with the time) or unchanged; a change is
  // announced as the item-modified event.
  void SetModified(bool value);

  std::string Name, Caption;
  int TabId = 0;
  int Order = 0;
  bool Modified = false;
  bool Visible = false;
  rtl::TDateTime ModifiedTime = 0;
  // The editor that holds the frame (set when it is added).
  TProjectItemEditor *Editor = nullptr;
};
using TProjectItemDesignerFrame = TItemEditorFrame;

// The frame an item kind without an editor of its own shows: it holds
// nothing and saves nothing.
class TPlaceholderFrame : public TItemEditorFrame {
public:
  explicit TPlaceholderFrame(std::string text) : TItemEditorFrame("Placeholder"), Text_(std::move(text)) {}
  bool SaveToRecord() override { return true; }
  void LoadFromRecord() override {}
  bool IsPlaceholder() const override { return true; }
  const std::string &Message() const { return Text_; }

private:
  std::string Text_;
};

class TProjectItemEditor : public foundation::TBRObject {
public:
  explicit TProjectItemEditor(TBRProjectItem &item) : Item(item) {}

  // Takes the frame; frames keep the order in which they were added. Its
  // order is the number of frames of its tab the editor already has.
  TItemEditorFrame &AddFrame(std::unique_ptr<TItemEditorFrame> frame);
  // Case-insensitive; nullptr when none.
  TItemEditorFrame *FindFrame(const std::string &name) const;
  bool HasFrame(const std::string &name) const { return FindFrame(name) != nullptr; }
  // Raises EFrameNotFound when the editor has no such frame.
  TItemEditorFrame &FrameByName(const std::string &name) const;
  // The one visible frame, nullptr when none or several are visible.
  TItemEditorFrame *VisibleFrame() const;
  TItemEditorFrame *GetSingleVisibleFrame() const { return VisibleFrame(); }
  TItemEditorFrame *DefaultFrame() const { return FFrames.empty() ? nullptr : FFrames.front().get(); }
  int CountFramesOfTab(int tabId) const;
  // By Order, highest first.
  void SortFrames();
  bool AnyFrameModified() const;
  int FrameCount() const { return int(FFrames.size()); }
  TItemEditorFrame &Frame(int index) const { return *FFrames[size_t(index)]; }
  int IndexOfFrame(const TItemEditorFrame *frame) const;

  // Shows the named frame (asking the visible frames and the frame itself
  // whether they refuse) and selects the editor's tab of its tab id.
  void ShowFrame(const std::string &name, bool noFocus);
  void ShowFrameAt(int index);
  int NextFrameIndex(bool forward) const;
  void CycleFrame(bool forward) { ShowFrameAt(NextFrameIndex(forward)); }

  // The save question of a close: false when refused or cancelled; Yes
  // and No set the close action.
  virtual bool CanClose() { return true; }
  virtual bool QueryCloseSaveAction();
  // Closes one of the editor's tabs: the main tab closes the item; another
  // tab saves, or drops the changes of its own modified frames. Asked: the
  // caller has put the save question already (the close action holds the
  // answer).
  void CloseTab(int tabId, bool asked = false);
  bool Save();

  // The component designer of designed kinds.
  virtual bool HasComponentDesigner() const { return false; }
  // The components the object inspector offers for this editor and those
  // it shows first; editors without a design add nothing.
  virtual void GetCompListForInspector(std::vector<component::TComponent *> &components,
                                       std::vector<component::TComponent *> &selected) {
    (void)components, (void)selected;
  }
  virtual bool PreSaveCheck() { return true; }
  virtual void WriteComponents(rtl::TStream &stream, const std::string &charset) { (void)stream, (void)charset; }
  // Commands of the project editor: 0 all reloaded, 1 added, 2 removed,
  // 3 renamed, 4 saved.
  virtual void Command(int command, TBRProjectItem *item) { (void)command, (void)item; }

  TBRProjectItem &Item;
  // The component designer's saving mark: set while the item has it write
  // its components into a source stream.
  bool SavingMark = false;
  int PendingLanguage = 0;
  bool LanguageChanged = false;
  // 0 save, 1 discard, 2 ask.
  uint8_t CloseAction = 2;
  // The editor's window, made and owned by the environment.
  std::shared_ptr<void> View;

private:
  std::vector<std::unique_ptr<TItemEditorFrame>> FFrames;
};

} // namespace bravel::project
