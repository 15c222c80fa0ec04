// The main dispatcher on Qt's event loop, idle work, window messages and the
// canvas's pixel rules.
#include "platform/windowing/Application.h"

#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"
#include "platform/windowing/Canvas.h"

#include <atomic>
#include <thread>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace bravel::windowing {
namespace {

// Checks the application's message paths and the canvas against a live TApplication, which must
// exist before these tests run. The first two tests enter the real event loop and rely on their
// own callbacks to call Terminate, or Run would not return. The other two call straight into
// windows and an in-memory image, without running the loop.
constexpr uint32_t TestMessage = 0x9100;

TEST(Application, AWorkersSendRunsOnTheMainThreadFromQtsLoop) {
  foundation::TDispatcher &dispatcher = foundation::MainDispatcher();
  std::thread::id ranOn;
  dispatcher.Bind(TestMessage, [&](uint32_t, uintptr_t w, intptr_t l) {
    ranOn = std::this_thread::get_id();
    return intptr_t(w) + l;
  });
  intptr_t result = 0;
  std::thread worker([&] {
    result = dispatcher.Send(TestMessage, 40, 2);
    // Queued to qApp's thread, so Terminate runs on the main thread, and only after Send has
    // returned its result.
    QMetaObject::invokeMethod(qApp, [] { TApplication::Instance()->Terminate(); }, Qt::QueuedConnection);
  });
  // Nothing drains the dispatcher here but Qt's loop.
  TApplication::Instance()->Run();
  // The join makes the worker's write to result visible here, and the handler is unbound before
  // the locals it captures go away.
  worker.join();
  dispatcher.Unbind(TestMessage);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(Application, IdleWorkRunsWhenTheLoopWouldBlockAndAsksForMore) {
  int calls = 0;
  const int id = TApplication::Instance()->AddIdleHandler([&] {
    ++calls;
    if (calls == 3)
      TApplication::Instance()->Terminate();
    // Calls 1 and 2 return true to be called again; call 3 ends the loop and returns false.
    return calls < 3;
  });
  TApplication::Instance()->Run();
  TApplication::Instance()->RemoveIdleHandler(id);
  EXPECT_EQ(calls, 3);
}

class TAnsweringWindow : public QWidget {
protected:
  bool event(QEvent *e) override {
    if (e->type() != TMessageEvent::EventType())
      return QWidget::event(e);
    auto *message = static_cast<TMessageEvent *>(e);
    message->Result = intptr_t(message->Msg) + intptr_t(message->WParam) * 2 + message->LParam;
    message->accept();
    return true;
  }
};

TEST(Application, WindowMessagesReachFormsAndReturnResults) {
  TAnsweringWindow form;
  // Declared after its parent so that it is destroyed first; otherwise the form would delete an
  // object on the stack.
  QWidget child(&form);
  QWidget popup(nullptr, Qt::Popup);
  // 0x2435 + 1 * 2 + 10, the sum TAnsweringWindow computes. The plain child doesn't answer, so its
  // result is 0.
  EXPECT_EQ(SendWindowMessage(&form, 0x2435, 1, 10), 0x2435 + 12);
  EXPECT_EQ(SendWindowMessage(&child, 0x2435), 0);
  const std::vector<QWidget *> forms = ApplicationForms();
  EXPECT_NE(std::find(forms.begin(), forms.end(), &form), forms.end());
  EXPECT_EQ(std::find(forms.begin(), forms.end(), &child), forms.end());
  EXPECT_EQ(std::find(forms.begin(), forms.end(), &popup), forms.end());
}

TEST(Canvas, LinesLeaveOutTheirEndPointAndGradientsHitBothColours) {
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TCanvas canvas(&image);
    canvas.SetPenColor(0x0000FF);
    canvas.MoveTo(2, 2);
    canvas.LineTo(12, 12);
    canvas.MoveTo(2, 15);
    canvas.LineTo(10, 15);
    // Bottom is exclusive, so the rows are 0 to 9: row 0 must be pure black and row 9 pure white.
    canvas.FillVerticalGradient({14, 0, 20, 10}, 0x000000, 0xFFFFFF);
  }
  EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(11, 11), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(12, 12), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(9, 15), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(10, 15), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(15, 0), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(15, 9), qRgb(255, 255, 255));
  // Red is 0x56 and blue 0x12, so swapping them in just one of the two conversions would show.
  EXPECT_EQ(FromQColor(ToQColor(0x123456)), 0x123456);
}

} // namespace
} // namespace bravel::windowing
