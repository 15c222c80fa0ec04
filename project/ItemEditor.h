// The least editor of an item as the item model sees it: named frames that
// save into and load from the item's checked-out record, a pending source
// language, an optional component designer, and project-editor commands.
// The editor classes of the item kinds derive from these.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/BRClasses.h"
#include "platform/rtl/DateTime.h"

namespace bravel::rtl {
class TStream;
}

namespace bravel::project {

class TBRProjectItem;

class TItemEditorFrame : public foundation::TBRObject {
public:
  explicit TItemEditorFrame(std::string name) : Name(std::move(name)) {}
  // Writes the frame into the item's checked-out record; false when it
  // could not (the frame keeps its changes). May raise.
  virtual bool SaveToRecord() = 0;
  // Reads the frame from the item's record.
  virtual void LoadFromRecord() = 0;
  // Source text of a code frame, UTF-8, without its final line break.
  virtual std::string Text() const { return {}; }

  std::string Name;
  bool Modified = false;
  bool Visible = false;
  rtl::TDateTime ModifiedTime = 0;
};

class TProjectItemEditor : public foundation::TBRObject {
public:
  explicit TProjectItemEditor(TBRProjectItem &item) : Item(item) {}

  // Takes the frame; frames keep the order in which they were added.
  TItemEditorFrame &AddFrame(std::unique_ptr<TItemEditorFrame> frame);
  TItemEditorFrame *FindFrame(const std::string &name) const;
  // The one visible frame, nullptr when none or several are visible.
  TItemEditorFrame *VisibleFrame() const;
  bool AnyFrameModified() const;
  int FrameCount() const { return int(FFrames.size()); }
  TItemEditorFrame &Frame(int index) const { return *FFrames[size_t(index)]; }

  // The component designer of designed kinds.
  virtual bool HasComponentDesigner() const { return false; }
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

private:
  std::vector<std::unique_ptr<TItemEditorFrame>> FFrames;
};

} // namespace bravel::project
