// The binding of the main thread's dispatcher to Qt's event loop.
#include "platform/windowing/DispatcherBinding.h"

#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"

#include <atomic>
#include <cassert>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace bravel::windowing {

namespace {

QEvent::Type DispatchEventType() {
  static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
  return type;
}

} // namespace

// Runs the main dispatcher's messages from Qt's loop: a wake posts one event
// (at most one waits at a time) whose handling drains the queue.
class TDispatcherBinding::TBackend final : public QObject, public foundation::TDispatcherBackend {
public:
  void Wake() override {
    if (FPending.exchange(true))
      return;
    QCoreApplication::postEvent(this, new QEvent(DispatchEventType()));
  }
  void ProcessEvents() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }
  void ProcessPaintEvents() override { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

  bool event(QEvent *e) override {
    if (e->type() != DispatchEventType())
      return QObject::event(e);
    FPending.store(false);
    foundation::MainDispatcher().ProcessMessages();
    return true;
  }

private:
  std::atomic<bool> FPending{false};
};

TDispatcherBinding::TDispatcherBinding() : FBackend(std::make_unique<TBackend>()) {
  assert(foundation::IsMainThread() && "the dispatcher is bound on the recorded main thread");
  foundation::MainDispatcher().SetBackend(FBackend.get());
  // Messages queued before the binding existed.
  FBackend->Wake();
}

TDispatcherBinding::~TDispatcherBinding() { foundation::MainDispatcher().SetBackend(nullptr); }

} // namespace bravel::windowing
