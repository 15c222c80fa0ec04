// What the debugger core asks of the environment above it: information
// messages, the Output panel and the switch question. The program installs
// its own services at start-up; the defaults here are for tools and tests.
#pragma once

#include "foundation/ServiceRegistry.h"

#include <cstdint>
#include <string>

namespace bravel::debug {

// Main thread only, like the windows behind it.
class TDebugServices {
public:
  virtual ~TDebugServices() = default;
  // An information message box. Default: foundation::ReportError.
  virtual void ShowInformation(const std::string &text);
  // The Output panel: the text split into lines, or replacing the last line
  // when asked. Default: nothing.
  virtual void WriteToOutputPanel(const std::string &text, bool replaceLast) { (void)text, (void)replaceLast; }
  // A Yes/No question; true for Yes. Default: No.
  virtual bool AskYesNo(const std::string &text) { (void)text; return false; }

  // What a debug session asks of the windows.
  // The environment's error report. Default: foundation::ReportError.
  virtual void ShowError(const std::string &text);
  // An OK/Cancel question; true for OK. Default: Cancel.
  virtual bool AskOKCancel(const std::string &text) { (void)text; return false; }
  // The ribbon's run button: its action and the glyph of the "Buttons"
  // folder, at once or at the main window's next action update.
  virtual void SetRunButton(const std::string &action, const std::string &glyph, bool now) {
    (void)action, (void)glyph, (void)now;
  }
  virtual std::string ActiveRibbonTab() { return {}; }
  virtual void SelectRibbonTab(const std::string &name) { (void)name; }
  // A new session: the SOAP, JSON and HTTP monitors and the Output panel
  // are emptied (the SQL monitor keeps its records).
  virtual void ClearSessionPanels() {}
  // A pause hides a shown wait window.
  virtual void HideWaitWindow() {}
  // After the controller took an engine's new state; for views that follow
  // the session.
  virtual void RunStateChanged(uint8_t engineKind, uint8_t state) { (void)engineKind, (void)state; }

  // The panels the debugger libraries feed. Each does nothing when its
  // panel does not exist.
  virtual void StackFramesBeginUpdate() {}
  // A frame in front of the others.
  virtual void AddStackFrame(uint8_t kind, const std::string &fileName, int32_t line, const std::string &caption) {
    (void)kind, (void)fileName, (void)line, (void)caption;
  }
  virtual void StackFramesEndUpdate() {}
  virtual void AddToLogPanel(const std::string &text) { (void)text; }
  virtual void ShowOutputPanel() {}
  // Any thread: the name of the current colour scheme. Default: none.
  virtual std::string ColorSchemeName() { return {}; }
};

// The registered services (foundation/ServiceRegistry.h); a default set
// before any is.
TDebugServices &DebugServices();
// nullptr puts the default back.

} // namespace bravel::debug
