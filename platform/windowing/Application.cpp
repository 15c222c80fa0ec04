// The GUI application object.
#include "platform/windowing/Application.h"

#include "foundation/MainThread.h"
#include "platform/windowing/DispatcherBinding.h"

#include <atomic>
#include <cassert>
#include <map>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

namespace bravel::windowing {

namespace {

// Ties Qt's application object, the idle-time handlers and the dispatcher binding to one
// TApplication, whose constructor and destructor fix the order in which they come and go. Idle
// handlers pass through TApplication to the runner, which calls them from a signal of Qt's event
// dispatcher. Window messages travel as a custom Qt event, with the answer carried back in the
// event itself.
TApplication *GInstance = nullptr;

} // namespace

// Idle handlers run when Qt's dispatcher is about to block; a handler that
// wants more queues one zero timer, so the loop comes round once more
// instead of spinning.
class TApplication::TIdleRunner final : public QObject {
public:
  TIdleRunner() {
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TIdleRunner::RunHandlers);
  }
  int Add(TIdleHandler handler) {
    FHandlers[++FLastId] = std::move(handler);
    return FLastId;
  }
  void Remove(int id) { FHandlers.erase(id); }

private:
  void RunHandlers() {
    // A handler that runs a nested event loop can bring the signal here again; the inner call
    // returns at once.
    if (FRunning)
      return;
    FRunning = true;
    bool more = false;
    // Iterates over a copy, so a handler may add or remove handlers during the pass. One removed
    // midway is still called in this pass, and one added waits for the next.
    const auto handlers = FHandlers;
    // Each handler is called before more is tested, so an earlier true never short-circuits a
    // later handler.
    for (const auto &entry : handlers)
      more = entry.second() || more;
    FRunning = false;
    if (more && !FRequeued) {
      FRequeued = true;
      QTimer::singleShot(0, this, [this] { FRequeued = false; });
    }
  }

  std::map<int, TIdleHandler> FHandlers;
  int FLastId = 0;
  bool FRunning = false;
  bool FRequeued = false;
};

TApplication::TApplication(int &argc, char **argv) {
  assert(foundation::IsMainThread() && "the application is created on the recorded main thread");
  assert(!GInstance && "one application per process");
  // The runner connects to the event dispatcher, which exists only once QApplication does.
  FApp = std::make_unique<QApplication>(argc, argv);
  FIdle = std::make_unique<TIdleRunner>();
  GInstance = this;
  FDispatcherBinding = std::make_unique<TDispatcherBinding>();
}

TApplication::~TApplication() {
  // Reverse of construction: Instance() keeps answering while the binding is torn down, and the
  // runner goes before the Qt application it is connected to.
  FDispatcherBinding.reset();
  GInstance = nullptr;
  FIdle.reset();
  FApp.reset();
}

TApplication *TApplication::Instance() { return GInstance; }

int TApplication::Run() { return FApp->exec(); }

void TApplication::Terminate() { FApp->quit(); }

int TApplication::AddIdleHandler(TIdleHandler handler) { return FIdle->Add(std::move(handler)); }

void TApplication::RemoveIdleHandler(int id) { FIdle->Remove(id); }

TMessageEvent::TMessageEvent(uint32_t msg, uintptr_t wParam, intptr_t lParam)
    : QEvent(EventType()), Msg(msg), WParam(wParam), LParam(lParam) {
  // Qt events start out accepted; clearing the flag lets an accepted event mean that a handler
  // took it.
  setAccepted(false);
}

QEvent::Type TMessageEvent::EventType() {
  static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
  return type;
}

intptr_t SendWindowMessage(QObject *window, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  assert(window && "a message needs a window");
  // The event can live on the stack because sendEvent returns only after delivery and takes no
  // ownership. Result stays 0 when no handler sets it.
  TMessageEvent event(msg, wParam, lParam);
  QCoreApplication::sendEvent(window, &event);
  return event.Result;
}

std::vector<QWidget *> ApplicationForms() {
  std::vector<QWidget *> forms;
  if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
    return forms;
  for (QWidget *widget : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = widget->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
      continue;
    forms.push_back(widget);
  }
  return forms;
}

} // namespace bravel::windowing
