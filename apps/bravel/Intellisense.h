// The program's wiring of completion, hints and spelling in the code views:
// a code view's requests go to the intellisense repository and its answer
// is shown in the editor, edits are spell-checked as they happen, the
// editor's context menu offers the spelling entries, and the completion
// history lives in the main window's configuration file.
#pragma once

#include "apps/bravel/StartupSteps.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

class QEvent;

class QMenu;
class QPoint;

namespace bravel::foundation {
class TXMLIniFile;
}
namespace bravel::editor::gui {
class TBRCodeMemo;
}
namespace bravel::shell {
class TModuleDesignerFrame;
}

namespace bravel::app {

// While the main thread waits for the intellisense worker it keeps the
// window system's events flowing but holds the user's input back: a key
// press seen while holding tells the wait to end, and the held input is
// delivered in its order once the hold ends. Main thread only.
class TInputHold : public QObject {
public:
  TInputHold();
  ~TInputHold() override;
  // Starts holding (nothing when already holding).
  void Begin();
  // Delivers the held input (posted to its receivers) and stops holding.
  void End();
  // Runs the pending events once; true when a key press came while holding.
  bool KeyWaiting();
  bool Holding() const { return FHolding; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  bool FHolding = false;
  bool FKeySeen = false;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> FHeld;
};

// Live spelling in the code views, on unless the configuration file's
// "CodeEditor" section says "LiveSpell" is off (read with the main window's
// settings, written with them). Switching it off clears the open views'
// marks and leaves the spelling entries out of their context menus;
// switching it on checks them again. Main thread.
bool LiveSpelling();
void SetLiveSpelling(bool on);
// The completion history and the live spelling switch in the main window's
// configuration file: read with the window's settings, written with them.
void IntellisenseSettings(foundation::TXMLIniFile &file, bool write);

// A code view's editor as it is made: completion, hints and live spelling;
// its context menu at a point of the editor gets the spelling entries.
// Main thread.
void SetUpCodeMemo(shell::TModuleDesignerFrame &frame, editor::gui::TBRCodeMemo &memo);
void ExtendCodeMenu(shell::TModuleDesignerFrame &frame, editor::gui::TBRCodeMemo &memo, QMenu &menu, const QPoint &at);

TStartupStep IntellisenseStep();

// True when a key press came while the main thread waited for the
// intellisense worker (it ends the wait); false while the step is not
// installed. Main thread.
bool IntellisenseKeyWaiting();

} // namespace bravel::app
