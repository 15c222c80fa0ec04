// Frames, the frame shown and the close question of an item editor.
#include "project/ItemEditor.h"

#include <algorithm>

#include "foundation/BRUtils.h"
#include "project/ItemEditorHost.h"
#include "project/Messages.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"

namespace bravel::project {

// Holds the frames of an item's editor, decides which one is visible and settles what a close does
// with unsaved changes. ShowFrame asks the frames for consent, switches the Visible flags and then
// has the host select the matching tab; cycling picks an index and takes the same path. The save
// question leaves its answer in CloseAction, which CloseTab acts on and then sets back to 2 for
// the next close. The host can be null, so its use is guarded throughout.
void TItemEditorFrame::SetModified(bool value) {
  if (value)
    ModifiedTime = rtl::Now();
  Modified = value;
  // Clearing the flag sends no event, and neither does a change in a frame not yet added, whose
  // Editor is still null.
  if (value && Editor)
    if (TItemEditorHost *host = ItemEditorHost())
      host->SendItemEvent(ie::ItemModified, &Editor->Item);
}

TItemEditorFrame &TProjectItemEditor::AddFrame(std::unique_ptr<TItemEditorFrame> frame) {
  // Counted before the push_back so that the frame leaves itself out: the first frame of a tab
  // gets 0, the second 1.
  frame->Order = CountFramesOfTab(frame->TabId);
  frame->Editor = this;
  FFrames.push_back(std::move(frame));
  return *FFrames.back();
}

TItemEditorFrame *TProjectItemEditor::FindFrame(const std::string &name) const {
  for (const auto &frame : FFrames)
    if (foundation::IsSameText(frame->Name, name))
      return frame.get();
  return nullptr;
}

TItemEditorFrame &TProjectItemEditor::FrameByName(const std::string &name) const {
  if (TItemEditorFrame *frame = FindFrame(name))
    return *frame;
  throw EFrameNotFound(std::string(msg::FrameMissingHead) + name + msg::FrameMissingTail);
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

int TProjectItemEditor::CountFramesOfTab(int tabId) const {
  return int(std::count_if(FFrames.begin(), FFrames.end(), [tabId](const auto &f) { return f->TabId == tabId; }));
}

void TProjectItemEditor::SortFrames() {
  // Order is counted per tab, so frames of different tabs can share a value; the stable sort keeps
  // those in their present sequence.
  std::stable_sort(FFrames.begin(), FFrames.end(), [](const auto &a, const auto &b) { return a->Order > b->Order; });
}

bool TProjectItemEditor::AnyFrameModified() const {
  for (const auto &frame : FFrames)
    if (frame->Modified)
      return true;
  return false;
}

int TProjectItemEditor::IndexOfFrame(const TItemEditorFrame *frame) const {
  for (size_t i = 0; i < FFrames.size(); ++i)
    if (FFrames[i].get() == frame)
      return int(i);
  return -1;
}

void TProjectItemEditor::ShowFrame(const std::string &name, bool noFocus) {
  (void)noFocus;
  TItemEditorFrame &frame = FrameByName(name);
  TItemEditorFrame *current = VisibleFrame();
  // With several frames visible current is null, so shown starts false even for a visible target,
  // and the switch below leaves just that one visible.
  bool shown = &frame == current;
  if (!shown) {
    bool refuse = false;
    for (const auto &other : FFrames)
      if (other.get() != &frame && other->Visible) {
        other->BeforeHide(&frame, refuse);
        if (refuse)
          break;
      }
    if (!refuse)
      frame.BeforeShow(current, refuse);
    if (!refuse) {
      // The flags change only after every frame asked has agreed; a refusal leaves them as they
      // were.
      for (const auto &other : FFrames)
        other->Visible = other.get() == &frame;
      shown = true;
    }
  }
  TItemEditorHost *host = ItemEditorHost();
  if (!host)
    return;
  if (shown)
    host->FrameShown(Item, frame);
  if (!host->HasEditorTab(Item, frame.TabId))
    host->AddEditorTab(Item, frame.TabId);
  host->SelectEditorTab(Item, frame.TabId);
  host->PostEditorFocus(Item);
}

void TProjectItemEditor::ShowFrameAt(int index) {
  // Lets CycleFrame hand on the -1 that NextFrameIndex gives for an editor without frames.
  if (index >= 0 && index < FrameCount())
    ShowFrame(FFrames[size_t(index)]->Name, false);
}

int TProjectItemEditor::NextFrameIndex(bool forward) const {
  const int count = FrameCount();
  if (count == 0)
    return -1;
  // Corrects a step of one past either end: with 3 frames, 3 becomes 0 and -1 becomes 2.
  auto wrap = [count](int i) { return i < 0 ? count - 1 : i >= count ? 0 : i; };
  const TItemEditorFrame *visible = VisibleFrame();
  const int start = wrap(visible ? IndexOfFrame(visible) : 1);
  int index = start;
  // The last of the count steps lands on start again, so with 3 frames and start 2 a forward
  // search tries 0, 1, 2.
  for (int step = 0; step < count; ++step) {
    index = wrap(index + (forward ? 1 : -1));
    if (FFrames[size_t(index)]->CanCycleTo() && FFrames[size_t(index)]->IsAvailable())
      return index;
  }
  return start;
}

bool TProjectItemEditor::QueryCloseSaveAction() {
  TItemEditorHost *host = ItemEditorHost();
  if (!CanClose()) {
    if (host)
      host->SendItemEvent(ie::CloseRefused, &Item);
    return false;
  }
  // Once CloseAction holds 0 or 1 the question has been answered and is not put twice.
  if (CloseAction != 2 || (!AnyFrameModified() && !Item.IsUnsaved()))
    return true;
  // Without a host nobody can answer, so unsaved changes refuse the close.
  const int answer = host ? host->ConfirmSaveChanges(Item.GetName()) : sq::Cancel;
  switch (answer) {
  case sq::Yes:
    CloseAction = 0;
    return true;
  case sq::No:
    CloseAction = 1;
    return true;
  default:
    if (host)
      host->SendItemEvent(ie::CloseRefused, &Item);
    return false;
  }
}

bool TProjectItemEditor::Save() { return Item.Save(); }

void TProjectItemEditor::CloseTab(int tabId, bool asked) {
  if (tabId == 0) {
    if (QueryCloseSaveAction())
      Item.Close(true);
    return;
  }
  if (!asked)
    CloseAction = 2;
  // Tab 100 is never asked about, saved or reloaded; it only loses its tab.
  if (tabId != 100 && !QueryCloseSaveAction()) {
    CloseAction = 2;
    return;
  }
  if (tabId != 100) {
    if (CloseAction == 0)
      Save();
    else {
      // Only this tab's frames drop their changes.
      Item.Data->CheckOut(false, true);
      // The record must be checked in again even when a LoadFromRecord throws.
      try {
        for (const auto &frame : FFrames)
          if (frame->TabId == tabId && frame->Modified) {
            frame->LoadFromRecord();
            frame->Modified = false;
          }
      } catch (...) {
        Item.Data->CheckIn(false);
        throw;
      }
      Item.Data->CheckIn(false);
    }
  }
  // The item stays open: its next close asks again.
  CloseAction = 2;
  if (TItemEditorHost *host = ItemEditorHost())
    host->RemoveEditorTabs(Item, tabId);
}

// ---- the installed host ----

namespace {
}

TItemEditorHost *ItemEditorHost() { return foundation::FindService<TItemEditorHost>(); }

} // namespace bravel::project
