// Frame bookkeeping of the least item editor.
#include "project/ItemEditor.h"

namespace bravel::project {

TItemEditorFrame &TProjectItemEditor::AddFrame(std::unique_ptr<TItemEditorFrame> frame) {
  FFrames.push_back(std::move(frame));
  return *FFrames.back();
}

TItemEditorFrame *TProjectItemEditor::FindFrame(const std::string &name) const {
  for (const auto &frame : FFrames)
    if (frame->Name == name)
      return frame.get();
  return nullptr;
}

TItemEditorFrame *TProjectItemEditor::VisibleFrame() const {
  TItemEditorFrame *found = nullptr;
  for (const auto &frame : FFrames)
    if (frame->Visible) {
      if (found)
        return nullptr;
      found = frame.get();
    }
  return found;
}

bool TProjectItemEditor::AnyFrameModified() const {
  for (const auto &frame : FFrames)
    if (frame->Modified)
      return true;
  return false;
}

} // namespace bravel::project
