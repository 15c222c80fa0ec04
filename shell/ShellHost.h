// What the shell's windows ask of the program around them: opening
// projects, the program's part of the main window's settings, live
// spelling, the windows of other subsystems' editor frames and the project
// language conversion. The program's start-up registers it
// (foundation/ServiceRegistry.h).
#pragma once

#include "foundation/ServiceRegistry.h"

#include <string>

class QWidget;

namespace bravel::foundation {
class TXMLIniFile;
}

namespace bravel::project {
class TItemEditorFrame;
}

namespace bravel::shell {

// Main thread.
class TShellHost {
public:
  virtual ~TShellHost() = default;
  // Opens a project file.
  virtual void OpenProject(const std::string &fileName) = 0;
  // Opens what the environment starts with (the project on the command
  // line, or the last desktop) in the main window's deferred start-up step.
  virtual void OpenStartup() = 0;
  // What the program keeps in the main window's configuration file beside
  // the window's own settings (the completion history, live spelling): read
  // as the window reads its settings, written before the file is stored.
  virtual void Settings(foundation::TXMLIniFile &file, bool write) = 0;
  // Live spelling in the code views, which the "General" options page
  // switches.
  virtual bool LiveSpelling() = 0;
  virtual void SetLiveSpelling(bool on) = 0;
  // The window of a frame the shell does not make itself (a designer's), or
  // nullptr.
  virtual QWidget *MakeFrameView(project::TItemEditorFrame &frame, QWidget *parent) = 0;
  // Convert Language on the open project; true when it was converted.
  virtual bool RunProjectLanguageWizard() = 0;
};

// The registered host; nullptr without one (tests of the shell alone): a
// project file named first on the command line then cannot be opened, the
// options page has no live spelling, other subsystems' frames show no
// window and Convert Language does nothing.
inline TShellHost *ShellHost() { return foundation::FindService<TShellHost>(); }

} // namespace bravel::shell
