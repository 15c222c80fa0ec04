// The GUI application object: Qt's application, the main thread's dispatcher
// bound to Qt's event loop, idle-time work, and private window messages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QEvent>

class QApplication;
class QObject;
class QWidget;

namespace bravel::windowing {

class TDispatcherBinding;

// Idle work: runs when the event loop is about to block. Answers true when
// it has more to do, so the loop runs it again before blocking.
using TIdleHandler = std::function<bool()>;

// One per process, created on the main thread after RecordMainThread and
// before any window. While it lives, the main dispatcher's messages run from
// Qt's event loop and ProcessPaintMessages repaints the windows.
class TApplication {
public:
  TApplication(int &argc, char **argv);
  ~TApplication();
  TApplication(const TApplication &) = delete;
  TApplication &operator=(const TApplication &) = delete;

  static TApplication *Instance();
  QApplication &Qt() { return *FApp; }

  // Runs the event loop until Terminate.
  int Run();
  void Terminate();

  int AddIdleHandler(TIdleHandler handler);
  void RemoveIdleHandler(int id);

private:
  class TIdleRunner;
  std::unique_ptr<QApplication> FApp;
  std::unique_ptr<TIdleRunner> FIdle;
  std::unique_ptr<TDispatcherBinding> FDispatcherBinding;
};

// A private window message (number, word and long parameter) delivered
// synchronously to a window's event handler; the handler sets Result and
// accepts the event.
class TMessageEvent : public QEvent {
public:
  TMessageEvent(uint32_t msg, uintptr_t wParam, intptr_t lParam);
  static QEvent::Type EventType();

  uint32_t Msg;
  uintptr_t WParam;
  intptr_t LParam;
  intptr_t Result = 0;
};

// Main thread: delivers the message to the window at once; its result.
intptr_t SendWindowMessage(QObject *window, uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);

// The application's forms (top-level windows other than pop-ups and tool
// tips), shown or hidden, in creation order; none without an application.
std::vector<QWidget *> ApplicationForms();

} // namespace bravel::windowing
