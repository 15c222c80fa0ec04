// The please-wait window: a text (optionally with a cancel mark) shown by its
// own thread, so it keeps painting while the main thread is busy. The main
// thread drives it with sent messages; texts nest; a showing that is not
// immediate waits one second, so short operations never flash it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/windowing/Geometry.h"

class QImage;
class QWidget;

namespace bravel::windowing {
class TWaitSurface;
class TImageSurfaceProbe;
} // namespace bravel::windowing

namespace bravel::foundation::gui {

// Private messages of the window thread; their values are fixed.
inline constexpr uint32_t WaitHideMessage = 0x8FFC;
inline constexpr uint32_t WaitShowMessage = 0x8FFD;
inline constexpr uint32_t WaitQuitMessage = 0x8FFE;

inline constexpr int WaitWindowWidth = 350;
inline constexpr int WaitClientHeight = 60;
inline constexpr size_t WaitTextLimit = 1024;
inline constexpr int WaitDelayMs = 1000;
// Timers of the delayed showing, without and with the cancel mark.
inline constexpr int WaitTimerPlain = 1;
inline constexpr int WaitTimerCancel = 3;

using TWaitClock = std::function<std::chrono::steady_clock::time_point()>;
using TWaitSurfaceFactory = std::function<std::unique_ptr<windowing::TWaitSurface>()>;

// How StartWaitWindow sets up the window thread. Empty members take the
// defaults: the real clock, and the X11 surface when Qt runs on X11 (else an
// image surface reporting to WaitWindowImageProbe).
struct TWaitWindowOptions {
  TWaitSurfaceFactory CreateSurface;
  TWaitClock Clock;
  // Set by StartWaitWindow.
  int TextHeight = 0;
};

// Main thread, during start-up and shut-down.
void StartWaitWindow();
void StartWaitWindow(TWaitWindowOptions options);
void StopWaitWindow();
// Start-up: StartWaitWindow, then "Starting Bravel..." at once.
void StartWaitWindowWithStartingText();

// Main thread only; elsewhere nothing happens and ShowWaitWindow answers
// false. ShowWaitWindow answers true when the window was not shown before;
// the caller passes that as the final flag of its matching hide.
bool ShowWaitWindow(const std::string &text, bool immediately, bool cancel);
void HideWaitWindow(bool final, bool restoreFocus);

// Any thread.
std::string GetWaitWindowText();
// Replaces the current text without saving it and repaints at once.
void SetWaitWindowText(const std::string &text);
bool IsWaitWindowShown();
bool WaitWindowStarted();
bool IsWaitWindowCancelled();

// Main thread: the main window, or nullptr when it is destroyed.
void SetWaitWindowOwner(QWidget *owner);

// Returns once the window thread has handled everything sent to it so far,
// its surface's input and the timers that are due by its clock.
void WaitWindowSync();

// The image surface of runs without a display.
std::shared_ptr<windowing::TImageSurfaceProbe> WaitWindowImageProbe();

// The client area's look: the scheme's gradient, the text and, when
// allowed, the cancel mark. textHeight is the height of a line in the
// application's initial font, which places the text. Any thread (the window
// thread paints with it); the text needs the GUI application to exist.
void PaintWaitWindow(QImage &client, const std::string &text, bool cancelAllowed, int textHeight);

// Where the window goes: centred on reference (integer halves towards zero).
windowing::TRect WaitWindowBounds(const windowing::TRect &reference, int frameWidth);
bool InCancelArea(windowing::TPoint clientPoint);

} // namespace bravel::foundation::gui
