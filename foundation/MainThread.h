// Main-thread actions: the main thread's identity, the hand-over of work from
// other threads, the pumps that keep the main thread responsive while it
// waits, and the main window's state as these services read it.
#pragma once

#include <cstdint>

#include "foundation/BRClasses.h"

namespace bravel::foundation {

class TDispatcher;

// The main window's private message that runs a TMainThreadAction: the long
// parameter carries the action, the word parameter is 0.
inline constexpr uint32_t MainThreadActionMessage = 0x2408;

// Work handed to the main thread. Subclasses add fields for inputs and
// results and override Execute. The caller creates, fills, runs, reads and
// frees the action; nothing here queues, copies or frees it. Results keep the
// values the caller gave them when the action is dropped, so callers start
// them at a safe default.
class TMainThreadAction : public TBRObject {
public:
  virtual void Execute() = 0;
};

// Records the calling thread as the main thread. The program calls it first
// thing in main(), before anything may ask IsMainThread; test programs call it
// from a ::testing::Environment's SetUp, which runs on the main thread.
void RecordMainThread();
bool IsMainThread();

// The main thread's dispatcher, created on first use and kept until the
// process ends. The main window receives its messages through it; the GUI
// binds it to its event loop, tools and tests drive it with its plain loop.
// The main thread must be recorded first.
TDispatcher &MainDispatcher();

// Runs action.Execute on the main thread and returns when it has run.
// Dropped (returns at once, nothing run) while the main window does not exist
// or is closing, on every thread. On the main thread the action runs
// directly and its errors propagate; from other threads it is handed over
// with MainThreadActionMessage, its errors are shown by the dispatcher's
// error handler and the caller resumes.
// Threads: any.
void RunInMainThread(TMainThreadAction &action);

// Main thread: runs every handed-over action that waits, and nothing else.
// Elsewhere: nothing.
void ProcessPendingActions();
// Main thread: lets windows repaint without delivering user input.
void ProcessPaintMessages();

// The main window, as far as handing work over needs it; the shell's main
// window sets these, tools and tests set them in its place.
// Exists: set right after the main window is created, cleared when it is
// destroyed.
void SetMainWindowExists(bool exists);
bool MainWindowExists();
// Closing: cleared when the main window is created, set by its close handler
// once the desktop is saved. Setting it releases the waiting workers at once.
void SetMainWindowClosing(bool closing);
bool MainWindowClosing();
// Handle: the window receives MainThreadActionMessage through MainDispatcher
// while it has one. Workers wait for it while the window exists without one.
void SetMainWindowHasHandle(bool hasHandle);
bool MainWindowHasHandle();

} // namespace bravel::foundation
