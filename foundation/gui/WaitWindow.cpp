// The please-wait window and its thread.
#include "foundation/gui/WaitWindow.h"

#include "foundation/gui/ColorSchemes.h"
#include "foundation/gui/ConfigValues.h"
#include "foundation/gui/MessageDialogs.h"
#include "foundation/gui/Messages.h"

#include "foundation/BRClasses.h"
#include "foundation/CriticalSection.h"
#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"
#include "platform/windowing/Canvas.h"
#include "platform/windowing/WaitSurface.h"

#include <atomic>
#include <cassert>
#include <condition_variable>
#include <map>
#include <thread>
#include <vector>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QFontMetrics>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QWidget>

namespace bravel::foundation::gui {

using windowing::TPoint;
using windowing::TRect;
using Clock = std::chrono::steady_clock;

namespace {

// Runs the queued timers and input of the window thread on request.
constexpr uint32_t WaitSyncMessage = 0x8FFB;
// Repaints with the shared text.
constexpr uint32_t WaitRepaintMessage = 0x8FFA;

// Client coordinates as left, top, right, bottom. The area is fixed, while PaintWaitWindow places
// the mark from the client's right edge: with a frame of 1 the client is 348 wide and the mark
// spans x 332 to 342, inside the area. Move the two together.
constexpr TRect CancelArea = {320, 0, 351, 31};


// The text cut to the buffer's 1,024 bytes, never inside a character.
std::string CutText(const std::string &text) {
  if (text.size() <= WaitTextLimit)
    return text;
  size_t end = WaitTextLimit;
  // text[end] is the first byte to be dropped; while it is a UTF-8 continuation byte the cut would
  // split a character, so it moves back to the lead byte. A three-byte character at 1023 to 1025
  // is dropped whole and 1,023 bytes remain.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return text.substr(0, end);
}

// Wakes the window thread's poll when a message arrives.
class TEventFdBackend final : public TDispatcherBackend {
public:
  TEventFdBackend() : FFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~TEventFdBackend() override { ::close(FFd); }
  int Fd() const { return FFd; }
  void Wake() override {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(FFd, &one, sizeof one);
  }
  void Drain() {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(FFd, &count, sizeof count);
  }
  void ProcessEvents() override {}
  void ProcessPaintEvents() override {}

private:
  int FFd;
};

} // namespace

// The state the three parties share, read and written under FLock.
struct TWaitShared {
  TCriticalSection FLock;
  // The logical state: true from OnShow on, so also while a delayed showing still waits for its
  // timer and after a click on the mark has hidden the surface. Only a final hide clears it.
  bool FVisible = false;
  bool FCancelled = false;
  std::string FText;
  // A copy of the owner's geometry taken by the main thread, so that the window thread places its
  // window without touching a QWidget.
  bool FHasOwner = false;
  TRect FOwnerRect;
};

// The window thread: its dispatcher, surface, text stack and timers.
class TWaitWindowThread {
public:
  TWaitWindowThread(TWaitWindowOptions options, int placementMode)
      : FOptions(std::move(options)), FPlacementMode(placementMode) {
    // Blocks until Execute has published its dispatcher, since Dispatcher() dereferences the
    // pointer unchecked. The wait releases the mutex, which Execute needs for that.
    std::unique_lock lock(FReadyMutex);
    FThread = std::thread([this] { Execute(); });
    FReadyChanged.wait(lock, [this] { return FReady; });
  }

  ~TWaitWindowThread() {
    FDispatcher->Post(WaitQuitMessage);
    // The termination event: the thread ends after destroying its window.
    FThread.join();
  }

  TDispatcher &Dispatcher() { return *FDispatcher; }
  TWaitShared &Shared() { return FShared; }

private:
  void Execute() {
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_RR);
    // Time-critical where the process may raise priorities; else as is.
    pthread_setschedparam(pthread_self(), SCHED_RR, &param);
    // Declared before the dispatcher, which is given its address, so that it is destroyed after
    // it.
    TEventFdBackend backend;
    TDispatcher dispatcher;
    dispatcher.SetBackend(&backend);
    FSurface = FOptions.CreateSurface();
    assert(FSurface && "the wait window needs a surface");
    // The low byte of w is the immediate flag and the third byte the cancel flag; l is the address
    // of the caller's string. It stays valid because ShowWaitWindow sends the message and waits,
    // and OnShow copies the text.
    dispatcher.Bind(WaitShowMessage, [this](uint32_t, uintptr_t w, intptr_t l) {
      OnShow(*reinterpret_cast<const std::string *>(l), (w & 0xFF) != 0, ((w >> 16) & 0xFF) != 0);
      return intptr_t(0);
    });
    dispatcher.Bind(WaitHideMessage, [this](uint32_t, uintptr_t w, intptr_t) {
      OnHide((w & 0xFF) != 0);
      return intptr_t(0);
    });
    dispatcher.Bind(WaitQuitMessage, [this](uint32_t, uintptr_t, intptr_t) {
      FQuit = true;
      return intptr_t(0);
    });
    dispatcher.Bind(WaitSyncMessage, [this](uint32_t, uintptr_t, intptr_t) {
      HandleSurfaceEvents();
      CheckTimers();
      return intptr_t(0);
    });
    dispatcher.Bind(WaitRepaintMessage, [this](uint32_t, uintptr_t, intptr_t) {
      Repaint();
      return intptr_t(0);
    });
    {
      std::lock_guard lock(FReadyMutex);
      FDispatcher = &dispatcher;
      FReady = true;
    }
    FReadyChanged.notify_all();

    while (!FQuit) {
      dispatcher.ProcessMessages();
      if (FQuit)
        break;
      HandleSurfaceEvents();
      CheckTimers();
      WaitForWork(backend);
    }
    // Senders still waiting are released by the dispatcher's end.
    FSurface.reset();
  }

  void WaitForWork(TEventFdBackend &backend) {
    pollfd fds[2] = {{backend.Fd(), POLLIN, 0}, {FSurface->EventDescriptor(), POLLIN, 0}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    int timeout = -1;
    if (!FTimers.empty()) {
      Clock::time_point next = Clock::time_point::max();
      for (const auto &timer : FTimers)
        next = std::min(next, timer.second);
      // The cast cuts fractions of a millisecond, so one is added to keep poll from waking before
      // the timer is due: 400.6 ms left gives 401. A timer 5 ms overdue gives -4, raised to 0, and
      // poll returns at once.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - FOptions.Clock());
      timeout = int(std::max<int64_t>(0, left.count() + 1));
    }
    ::poll(fds, count, timeout);
    // Drained after the poll and before the loop's next ProcessMessages: a wake that came between
    // the last processing and the poll is still counted and ends the poll at once.
    backend.Drain();
  }

  void HandleSurfaceEvents() {
    std::vector<windowing::TSurfaceEvent> events;
    FSurface->TakeEvents(events);
    for (const windowing::TSurfaceEvent &event : events) {
      switch (event.Kind) {
      case windowing::TSurfaceEvent::TKind::Expose:
        Repaint();
        break;
      case windowing::TSurfaceEvent::TKind::KeyDown:
        if (event.Key == windowing::VirtualKeyEscape && FCancelAllowed) {
          TLockGuard lock(FShared.FLock);
          FShared.FCancelled = true;
        }
        break;
      case windowing::TSurfaceEvent::TKind::LeftButtonDown:
        if (FCancelAllowed && InCancelArea(event.Position)) {
          {
            TLockGuard lock(FShared.FLock);
            FShared.FCancelled = true;
          }
          // Hidden on the surface only: FVisible stays set until the final hide, and later nested
          // shows do not bring the window back, as Repaint skips a hidden surface.
          FSurface->Hide();
        }
        break;
      case windowing::TSurfaceEvent::TKind::MouseMove:
        FSurface->SetHandCursor(FCancelAllowed && InCancelArea(event.Position));
        break;
      }
    }
  }

  void CheckTimers() {
    const Clock::time_point now = FOptions.Clock();
    for (int id : {WaitTimerPlain, WaitTimerCancel}) {
      auto it = FTimers.find(id);
      if (it == FTimers.end() || it->second > now)
        continue;
      FTimers.erase(it);
      bool visible;
      {
        TLockGuard lock(FShared.FLock);
        visible = FShared.FVisible;
      }
      // OnHide leaves the timers alone, so a final hide within the second is caught here: with
      // FVisible clear the timer lapses unseen. The flag was copied in its own scope because
      // ShowNow takes FLock itself.
      if (visible)
        ShowNow(id == WaitTimerCancel);
    }
  }

  void OnShow(const std::string &text, bool immediately, bool cancel) {
    bool wasVisible;
    {
      TLockGuard lock(FShared.FLock);
      // Each show saves one text, the first one too, and each hide takes one back, so shows and
      // hides must pair up.
      FStack.push_back(FShared.FText);
      FShared.FText = CutText(text);
      wasVisible = FShared.FVisible;
      FShared.FVisible = true;
    }
    // A nested show changes just the text; its immediately and cancel arguments have no effect,
    // and a pending timer keeps its time.
    if (wasVisible) {
      Repaint();
      return;
    }
    if (immediately) {
      ShowNow(cancel);
      return;
    }
    // The timer's id carries the cancel flag to CheckTimers. A show at 0 ms is due at 1000; if its
    // final hide comes at 300, nothing appears.
    FTimers[cancel ? WaitTimerCancel : WaitTimerPlain] = FOptions.Clock() + std::chrono::milliseconds(WaitDelayMs);
  }

  void OnHide(bool final) {
    {
      TLockGuard lock(FShared.FLock);
      if (!FStack.empty()) {
        FShared.FText = FStack.back();
        FStack.pop_back();
      }
      if (final)
        FShared.FVisible = false;
    }
    if (final)
      FSurface->Hide();
    else
      Repaint();
  }

  void ShowNow(bool cancel) {
    TRect reference;
    {
      TLockGuard lock(FShared.FLock);
      const bool onDesktop = !FShared.FHasOwner || FPlacementMode == 2 || MainWindowClosing();
      reference = onDesktop ? FSurface->DesktopRect() : FShared.FOwnerRect;
    }
    FSurface->ShowAt(WaitWindowBounds(reference, FSurface->FrameWidth()));
    // Repaint comes last because it needs the surface visible and draws the mark from this flag,
    // which then holds until the next ShowNow.
    FCancelAllowed = cancel;
    Repaint();
  }

  void Repaint() {
    if (!FSurface->Visible())
      return;
    std::string text;
    {
      TLockGuard lock(FShared.FLock);
      text = FShared.FText;
    }
    QImage client(WaitWindowWidth - 2 * FSurface->FrameWidth(), WaitClientHeight, QImage::Format_RGB32);
    PaintWaitWindow(client, text, FCancelAllowed, FOptions.TextHeight);
    FSurface->Present(client);
  }

  TWaitWindowOptions FOptions;
  const int FPlacementMode;
  TWaitShared FShared;
  std::thread FThread;
  std::mutex FReadyMutex;
  std::condition_variable FReadyChanged;
  bool FReady = false;
  TDispatcher *FDispatcher = nullptr;
  // The window thread's own state.
  std::unique_ptr<windowing::TWaitSurface> FSurface;
  std::vector<std::string> FStack;
  std::map<int, Clock::time_point> FTimers;
  bool FCancelAllowed = false;
  bool FQuit = false;
};

namespace {

std::unique_ptr<TWaitWindowThread> GThread;
std::atomic<bool> GStarted{false};
// Main thread: the owner and the window that had the focus at the first show.
QPointer<QWidget> GOwner;
QPointer<QWidget> GFocus;

// GStarted is set after the thread object is complete and cleared before it is destroyed, so this
// yields nullptr outside that span.
TWaitWindowThread *Thread() { return GStarted.load() ? GThread.get() : nullptr; }

void RecordOwnerRect(TWaitShared &shared) {
  TLockGuard lock(shared.FLock);
  shared.FHasOwner = !GOwner.isNull();
  if (shared.FHasOwner)
    shared.FOwnerRect = windowing::FromQRect(GOwner->frameGeometry());
}

} // namespace

std::shared_ptr<windowing::TImageSurfaceProbe> WaitWindowImageProbe() {
  static const auto probe = std::make_shared<windowing::TImageSurfaceProbe>();
  return probe;
}

void StartWaitWindow() { StartWaitWindow({}); }

void StartWaitWindow(TWaitWindowOptions options) {
  assert(!GStarted.load() && "the wait window starts once");
  if (!options.Clock)
    options.Clock = [] { return Clock::now(); };
  if (!options.CreateSurface) {
    // Asked here and captured by value, because the factory itself runs on the window thread. When
    // no X11 surface can be made, the image surface takes its place.
    const bool x11 = QGuiApplication::instance() && QGuiApplication::platformName() == "xcb";
    options.CreateSurface = [x11]() -> std::unique_ptr<windowing::TWaitSurface> {
      if (x11)
        if (auto surface = windowing::CreateX11WaitSurface())
          return surface;
      return windowing::CreateImageWaitSurface(WaitWindowImageProbe());
    };
  }
  const int placementMode = ReadConfigInteger("General", "MDIMode", 1);
  // Read here, on the main thread, for the window thread: the initial font's
  // line height and the colour schemes, made before anything paints.
  options.TextHeight = QGuiApplication::instance() ? QFontMetrics(QGuiApplication::font()).height() : 0;
  ColorSchemeManager();
  GThread = std::make_unique<TWaitWindowThread>(std::move(options), placementMode);
  GStarted.store(true);
}

void StopWaitWindow() {
  // The exchange makes a second stop, or one without a start, do nothing.
  if (!GStarted.exchange(false))
    return;
  GThread.reset();
  GFocus = nullptr;
}

void StartWaitWindowWithStartingText() {
  StartWaitWindow();
  ShowWaitWindow(msg::StartingText, true, false);
}

bool ShowWaitWindow(const std::string &text, bool immediately, bool cancel) {
  TWaitWindowThread *thread = Thread();
  if (!IsMainThread() || !thread)
    return false;
  TWaitShared &shared = thread->Shared();
  bool wasVisible;
  {
    TLockGuard lock(shared.FLock);
    wasVisible = shared.FVisible;
    if (!wasVisible)
      shared.FCancelled = false;
  }
  RecordOwnerRect(shared);
  // The focus is noted before the owner's tree is disabled, which may take it away. Both happen at
  // the outermost show only, to match the single unlock of the final hide.
  if (!wasVisible && GOwner) {
    GFocus = QApplication::focusWidget();
    LockWindowSubtree(GOwner);
  }
  const uintptr_t flags = uintptr_t(immediately ? 1 : 0) | uintptr_t(cancel ? 1 : 0) << 16;
  thread->Dispatcher().Send(WaitShowMessage, flags, reinterpret_cast<intptr_t>(&text));
  return !wasVisible;
}

void HideWaitWindow(bool final, bool restoreFocus) {
  TWaitWindowThread *thread = Thread();
  if (!IsMainThread() || !thread)
    return;
  thread->Dispatcher().Send(WaitHideMessage, final ? 1 : 0);
  if (!final || !GOwner)
    return;
  UnlockWindowSubtree(GOwner);
  // Done after the unlock, since a disabled widget cannot take the focus; a widget destroyed
  // meanwhile has reset the QPointer to null.
  if (GFocus && restoreFocus)
    GFocus->setFocus();
  GFocus = nullptr;
}

std::string GetWaitWindowText() {
  TWaitWindowThread *thread = Thread();
  if (!thread)
    return {};
  TLockGuard lock(thread->Shared().FLock);
  return thread->Shared().FText;
}

void SetWaitWindowText(const std::string &text) {
  TWaitWindowThread *thread = Thread();
  if (!thread)
    return;
  {
    TLockGuard lock(thread->Shared().FLock);
    thread->Shared().FText = CutText(text);
  }
  // Sent after the lock is released: the window thread takes FLock in Repaint while this thread
  // waits for it, so holding it here could deadlock.
  thread->Dispatcher().Send(WaitRepaintMessage);
}

bool IsWaitWindowShown() {
  TWaitWindowThread *thread = Thread();
  if (!thread)
    return false;
  TLockGuard lock(thread->Shared().FLock);
  return thread->Shared().FVisible;
}

bool WaitWindowStarted() { return GStarted.load(); }

bool IsWaitWindowCancelled() {
  TWaitWindowThread *thread = Thread();
  if (!thread)
    return false;
  TLockGuard lock(thread->Shared().FLock);
  return thread->Shared().FCancelled;
}

void SetWaitWindowOwner(QWidget *owner) {
  assert(IsMainThread() && "the owner is set by the main window");
  GOwner = owner;
  if (TWaitWindowThread *thread = Thread())
    RecordOwnerRect(thread->Shared());
}

void WaitWindowSync() {
  if (TWaitWindowThread *thread = Thread())
    thread->Dispatcher().Send(WaitSyncMessage);
}

TRect WaitWindowBounds(const TRect &reference, int frameWidth) {
  const int height = WaitClientHeight + 2 * frameWidth;
  // For a reference of 0, 0, 1920, 1080 and a frame of 1 the height is 62 and the window goes to
  // 785, 509. A reference only 301 wide gives a negative offset, -49 / 2 = -24.
  const int left = reference.Left + (reference.Width() - WaitWindowWidth) / 2;
  const int top = reference.Top + (reference.Height() - height) / 2;
  return windowing::Bounds(left, top, WaitWindowWidth, height);
}

bool InCancelArea(TPoint clientPoint) { return CancelArea.Contains(clientPoint); }

void PaintWaitWindow(QImage &client, const std::string &text, bool cancelAllowed, int textHeight) {
  windowing::TCanvas canvas(&client);
  const TRect area = {0, 0, client.width(), client.height()};
  canvas.FillVerticalGradient(area, SchemeColor(SlotDocumentClientTop, vsNormal),
                              SchemeColor(SlotDocumentClientBottom, vsNormal));
  // Fonts need the GUI application; without one only the surface is painted.
  if (QGuiApplication::instance()) {
    const int h = textHeight;
    canvas.SetFont({"MS San Sarif", 16, windowing::TFontWeight::Normal});
    canvas.SetPenColor(SchemeColor(SlotDocumentClientText, vsActive));
    // A line height of 16 puts the text at y = (60 - 16) / 2 - 1 = 21. Its rectangle ends at x
    // 320, where CancelArea begins.
    canvas.TextOut(15, (WaitClientHeight - h) / 2 - 1, text, {15, 0, 320, area.Bottom});
  }
  if (!cancelAllowed)
    return;
  const int r = area.Right, t = area.Top;
  canvas.SetPenColor(SchemeColor(SlotDocumentClientText, vsNormal));
  // Offsets from the top right corner: three neighbouring strokes for each diagonal make the cross
  // thicker. In a client 348 wide the first runs from 332, 6 towards 342, 16.
  static constexpr int Lines[6][4] = {{-16, 6, -6, 16},  {-16, 7, -7, 16},  {-15, 6, -6, 15},
                                      {-16, 15, -6, 5}, {-16, 14, -7, 5}, {-15, 15, -6, 6}};
  for (const auto &line : Lines) {
    canvas.MoveTo(r + line[0], t + line[1]);
    canvas.LineTo(r + line[2], t + line[3]);
  }
}

} // namespace bravel::foundation::gui
