// What the debugger core asks of the environment above it: information
// messages, the Output panel and the switch question. The program installs
// its own services at start-up; the defaults here are for tools and tests.
#pragma once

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
};

// The installed services; a default set before SetDebugServices.
TDebugServices &DebugServices();
// nullptr puts the default back.
void SetDebugServices(TDebugServices *services);

} // namespace bravel::debug
