// The wizard framework: a controller over an ordered list of pages and one
// result object, shown one page at a time in a window the GUI supplies.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bravel::project {

class TWizard;

// The base of every wizard's result object. A page takes part in the
// navigation only while Mode is one of its modes.
class TWizardData {
public:
  virtual ~TWizardData() = default;
  uint8_t Mode = 0;
};

// One page. Pages copy their controls into the wizard's data
// (GetState_Controls) and back (SetState_Controls), refuse to be left with
// invalid input (ExitFrame, only forwards), and ask the wizard to
// re-evaluate its pages and buttons (CommitFrame). Owned by the wizard for
// one run. Main thread.
class TWizardFrame {
public:
  explicit TWizardFrame(TWizard &wizard) : Wizard(wizard) {}
  virtual ~TWizardFrame() = default;
  TWizardFrame(const TWizardFrame &) = delete;
  TWizardFrame &operator=(const TWizardFrame &) = delete;

  virtual void GetState_Controls() {}
  virtual void SetState_Controls() {}
  // back: the page entered lies at or before this one. False keeps the user
  // on the page (the page has said why).
  virtual bool ExitFrame(bool back) {
    (void)back;
    return true;
  }
  virtual void EnterFrame(bool back) { (void)back; }
  virtual bool IsStatePage() const { return true; }
  // Stores the controls and lets the wizard re-evaluate; nothing while
  // NotifyChanges is off (a page filling its own controls).
  void CommitFrame();
  // Run at the end of the wizard's UpdateButtons.
  virtual void ButtonsUpdated() {}
  // Run after the page was placed and shown.
  virtual void FrameShown() {}

  TWizard &Wizard;
  std::string Title;
  bool NotifyChanges = true;
};

// The window a wizard runs in: a title, the page area, Prev / Next /
// Finish / Cancel and the Advanced box. The GUI supplies it
// (SetWizardWindowFactory); its buttons call the wizard's NextPage,
// PreviousPage, FinishButtonClicked, CancelButtonClicked and
// AdvancedOptionsChanged, and it closes only when CloseQuery agrees.
class TWizardWindow {
public:
  virtual ~TWizardWindow() = default;
  virtual void SetFrameTitle(const std::string &title) = 0;
  virtual void AttachFrame(TWizardFrame &frame) = 0;
  virtual void DetachFrame(TWizardFrame &frame) = 0;
  virtual void SetPreviousEnabled(bool enabled) = 0;
  virtual void SetNextEnabled(bool enabled) = 0;
  // Finish in Next's place (true) or Next back (false); Finish takes the
  // focus when it can.
  virtual void ShowFinishButton(bool value) = 0;
  virtual void SetAdvancedVisible(bool visible) = 0;
  // Every control of the window enabled or disabled.
  virtual void SetControlsEnabled(bool enabled) = 0;
  // Runs the window modally; true when it closed with Finish.
  virtual bool ShowModal() = 0;
};

// Makes the window a wizard runs in: the program registers the Qt window's
// (foundation/ServiceRegistry.h); without one a wizard does not run.
class TWizardWindowFactory {
public:
  virtual ~TWizardWindowFactory() = default;
  virtual std::unique_ptr<TWizardWindow> MakeWizardWindow(TWizard &wizard) = 0;
};

using TFrameFactory = std::function<std::unique_ptr<TWizardFrame>(TWizard &)>;

// One registered page: its class (by name), how to make it, its instance
// once first shown, whether it is on the path, and the modes it is shown in
// (bit n for mode n).
struct TRegisteredFrame {
  std::string FrameClass;
  TFrameFactory Create;
  std::unique_ptr<TWizardFrame> Frame;
  bool Enabled = true;
  uint8_t Modes = 0;
};

// Modes as a set: WizardModes({0, 1, 2}).
constexpr uint8_t WizardModes(std::initializer_list<int> modes) {
  uint8_t set = 0;
  for (int mode : modes)
    set = uint8_t(set | (1u << mode));
  return set;
}

// The controller. A subclass creates its data, registers its pages in order
// and does its work in DoFinish from the data alone. Created, executed once
// and freed by its caller. Main thread.
class TWizard {
public:
  TWizard() = default;
  virtual ~TWizard() = default;
  TWizard(const TWizard &) = delete;
  TWizard &operator=(const TWizard &) = delete;

  virtual void DoCancel() {}
  virtual void DoFinish() {}
  // After a page committed its controls: subclasses switch their pages'
  // Enabled and call ShowFinishButton.
  virtual void DataChanged() {}
  // Runs the wizard from startPage (no check of Enabled or modes); true
  // when it was finished. False at once while a window is up.
  virtual bool Execute(int startPage = 0);
  virtual void EnableControls();
  virtual void DisableControls();
  virtual void CancelButtonClicked() {}
  virtual void FinishButtonClicked() {}
  virtual bool CanCancel() { return true; }

  void RegisterFrame(std::string frameClass, TFrameFactory create, uint8_t modes);
  template <class TFrame> void RegisterFrame(std::string frameClass, uint8_t modes) {
    RegisterFrame(std::move(frameClass), [](TWizard &wizard) { return std::make_unique<TFrame>(wizard); }, modes);
  }
  TRegisteredFrame *FindFrame(const std::string &frameClass);
  int IndexOfFrame(const TWizardFrame *frame) const;
  int NextPageIndex() const;
  int PreviousPageIndex() const;
  // Out of range (or no window): nothing.
  void GotoPage(int index);
  void FirstPage() { GotoPage(0); }
  void NextPage() { GotoPage(NextPageIndex()); }
  void PreviousPage() { GotoPage(PreviousPageIndex()); }
  void UpdateButtons();
  void ShowFinishButton(bool value);
  // The class of the last enabled page (modes not asked); empty when none.
  std::string LastEnabledFrameClass() const;
  // Whether the window may close: with Finish when the current page stores
  // and accepts its input, else when CanCancel agrees.
  bool CloseQuery(bool finishing);
  // The Advanced box: mode 2 ticked, 0 not.
  void AdvancedOptionsChanged(bool ticked);

  TWizardWindow *Form = nullptr;
  TWizardData *Data = nullptr;
  bool ShowAdvanced = false;
  std::vector<TRegisteredFrame> Frames;
  TWizardFrame *CurrentFrame = nullptr;

protected:
  // The window of one run: the installed factory's.
  virtual std::unique_ptr<TWizardWindow> CreateForm();
};

} // namespace bravel::project
