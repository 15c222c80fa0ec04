// The wizard framework's controller and pages.
#include "project/Wizard.h"

#include "foundation/ServiceRegistry.h"

namespace bravel::project {

// Runs a modal wizard over a list of registered pages. Execute creates the window, opens the first
// page and, after the modal loop, finishes or cancels; pages are created when first visited and
// live until the run ends. GotoPage lets the current page refuse to be left, then attaches the
// target, while the page's mode mask and Enabled flag decide what Next and Previous can reach.
// CommitFrame passes a page's changes on, reading its controls before the wizard is notified and
// the buttons are recomputed.
void TWizardFrame::CommitFrame() {
  if (!NotifyChanges)
    return;
  if (IsStatePage())
    GetState_Controls();
  Wizard.DataChanged();
  Wizard.UpdateButtons();
}

std::unique_ptr<TWizardWindow> TWizard::CreateForm() {
  TWizardWindowFactory *factory = foundation::FindService<TWizardWindowFactory>();
  return factory ? factory->MakeWizardWindow(*this) : nullptr;
}

// Registration order is page order. Each bit of modes stands for one wizard mode, as TakesPart
// tests it.
void TWizard::RegisterFrame(std::string frameClass, TFrameFactory create, uint8_t modes) {
  TRegisteredFrame frame;
  frame.FrameClass = std::move(frameClass);
  frame.Create = std::move(create);
  frame.Modes = modes;
  Frames.push_back(std::move(frame));
}

TRegisteredFrame *TWizard::FindFrame(const std::string &frameClass) {
  for (TRegisteredFrame &frame : Frames)
    if (frame.FrameClass == frameClass)
      return &frame;
  return nullptr;
}

int TWizard::IndexOfFrame(const TWizardFrame *frame) const {
  // Without this check, null would match the first page that has not been created yet.
  if (!frame)
    return -1;
  for (size_t i = 0; i < Frames.size(); ++i)
    if (Frames[i].Frame.get() == frame)
      return int(i);
  return -1;
}

namespace {

bool TakesPart(const TRegisteredFrame &frame, const TWizardData *data) {
  // Without data the mode is 0. Modes 5 has bits 0 and 2 set, so the page appears in modes 0 and 2
  // but not in 1.
  const int mode = data ? data->Mode : 0;
  return frame.Enabled && mode <= 7 && (frame.Modes & (1u << mode)) != 0;
}

} // namespace

int TWizard::NextPageIndex() const {
  // With no current page IndexOfFrame gives -1, so the search starts at page 0.
  for (int i = IndexOfFrame(CurrentFrame) + 1; i < int(Frames.size()); ++i)
    if (TakesPart(Frames[i], Data))
      return i;
  return -1;
}

int TWizard::PreviousPageIndex() const {
  if (!CurrentFrame)
    return -1;
  for (int i = IndexOfFrame(CurrentFrame) - 1; i >= 0; --i)
    if (TakesPart(Frames[i], Data))
      return i;
  return -1;
}

void TWizard::GotoPage(int index) {
  if (!Form || index < 0 || index >= int(Frames.size()))
    return;
  // From page 3, going to 1 counts as back, and so does reopening 3. With no current page the
  // index is -1, so every target counts as forward.
  const bool back = index <= IndexOfFrame(CurrentFrame);
  if (CurrentFrame && CurrentFrame->IsStatePage()) {
    CurrentFrame->GetState_Controls();
    if (!CurrentFrame->ExitFrame(back))
      return;
    Form->DetachFrame(*CurrentFrame);
  }
  TRegisteredFrame &target = Frames[index];
  if (!target.Frame)
    target.Frame = target.Create(*this);
  CurrentFrame = target.Frame.get();
  Form->AttachFrame(*CurrentFrame);
  Form->SetFrameTitle(CurrentFrame->Title);
  if (CurrentFrame->IsStatePage()) {
    CurrentFrame->EnterFrame(back);
    DisableControls();
    try {
      // Controls are disabled while the page fills them. The catch enables them again before
      // rethrowing, so a failure does not leave the window disabled.
      CurrentFrame->SetState_Controls();
    } catch (...) {
      EnableControls();
      throw;
    }
    EnableControls();
  }
  CurrentFrame->CommitFrame();
  CurrentFrame->FrameShown();
  UpdateButtons();
}

void TWizard::UpdateButtons() {
  if (!Form)
    return;
  Form->SetPreviousEnabled(PreviousPageIndex() != -1);
  Form->SetNextEnabled(NextPageIndex() != -1);
  if (CurrentFrame)
    CurrentFrame->ButtonsUpdated();
}

void TWizard::ShowFinishButton(bool value) {
  if (Form)
    Form->ShowFinishButton(value);
}

std::string TWizard::LastEnabledFrameClass() const {
  for (auto frame = Frames.rbegin(); frame != Frames.rend(); ++frame)
    if (frame->Enabled)
      return frame->FrameClass;
  return "";
}

void TWizard::EnableControls() {
  if (Form)
    Form->SetControlsEnabled(true);
}

void TWizard::DisableControls() {
  if (Form)
    Form->SetControlsEnabled(false);
}

bool TWizard::CloseQuery(bool finishing) {
  if (!CurrentFrame)
    return true;
  if (finishing) {
    CurrentFrame->GetState_Controls();
    return CurrentFrame->ExitFrame(false);
  }
  return CanCancel();
}

void TWizard::AdvancedOptionsChanged(bool ticked) {
  // Mode 2 selects pages with bit 2 set, mode 0 those with bit 0.
  if (Data)
    Data->Mode = ticked ? 2 : 0;
}

bool TWizard::Execute(int startPage) {
  // A set Form means a run is in progress, so a nested call is refused.
  if (Form)
    return false;
  std::unique_ptr<TWizardWindow> window = CreateForm();
  if (!window)
    return false;
  Form = window.get();
  // The pages go before their window, and both whatever the run's end.
  struct TRunEnd {
    TWizard &Wizard;
    std::unique_ptr<TWizardWindow> &Window;
    ~TRunEnd() {
      Wizard.CurrentFrame = nullptr;
      for (TRegisteredFrame &frame : Wizard.Frames)
        frame.Frame.reset();
      Wizard.Form = nullptr;
      Window.reset();
    }
  } runEnd{*this, window};
  Form->SetAdvancedVisible(ShowAdvanced);
  if (startPage > 0)
    GotoPage(startPage);
  else
    FirstPage();
  if (Form->ShowModal()) {
    // The last page's state is read before DoFinish, which runs while the pages still exist.
    if (CurrentFrame)
      CurrentFrame->GetState_Controls();
    DoFinish();
    return true;
  }
  DoCancel();
  return false;
}

} // namespace bravel::project
