// The hold on the user's input while the main thread waits for the
// intellisense worker.
#include "apps/bravel/Intellisense.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

using bravel::app::TInputHold;

// Records the keys it receives and counts other events of its own type.
class TKeyRecorder : public QWidget {
public:
  std::string Keys;
  int Custom = 0;

protected:
  void keyPressEvent(QKeyEvent *event) override { Keys += event->text().toStdString(); }
  void keyReleaseEvent(QKeyEvent *event) override { Keys += "^" + event->text().toStdString(); }
  bool event(QEvent *event) override {
    if (event->type() == QEvent::User) {
      ++Custom;
      return true;
    }
    return QWidget::event(event);
  }
};

QApplication &App() {
  static int argc = 1;
  static char name[] = "bravel";
  static char *argv[] = {name, nullptr};
  if (!QApplication::instance()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives until the process ends: Qt cannot be torn down by static
    // destructors.
    new QApplication(argc, argv);
  }
  return *static_cast<QApplication *>(QApplication::instance());
}

void PostKey(QWidget &target, QEvent::Type type, Qt::Key key, const char *text) {
  QCoreApplication::postEvent(&target, new QKeyEvent(type, key, Qt::NoModifier, QString::fromLatin1(text)));
}

TEST(TInputHold, AKeyEndsTheWaitAndArrivesAfterTheHoldInItsOrder) {
  App();
  TKeyRecorder widget;
  TInputHold hold;
  hold.Begin();
  EXPECT_FALSE(hold.KeyWaiting());
  PostKey(widget, QEvent::KeyPress, Qt::Key_A, "a");
  PostKey(widget, QEvent::KeyRelease, Qt::Key_A, "a");
  PostKey(widget, QEvent::KeyPress, Qt::Key_B, "b");
  QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
  EXPECT_TRUE(hold.KeyWaiting());
  // Other events flow while the input waits.
  EXPECT_EQ(widget.Custom, 1);
  EXPECT_EQ(widget.Keys, "");
  hold.End();
  EXPECT_FALSE(hold.Holding());
  QCoreApplication::processEvents();
  EXPECT_EQ(widget.Keys, "a^ab");
  // Not holding: input goes straight through and nothing is reported.
  PostKey(widget, QEvent::KeyPress, Qt::Key_C, "c");
  EXPECT_FALSE(hold.KeyWaiting());
  QCoreApplication::processEvents();
  EXPECT_EQ(widget.Keys, "a^abc");
}

TEST(TInputHold, InputHeldForAWidgetThatIsGoneIsDropped) {
  App();
  TInputHold hold;
  hold.Begin();
  {
    TKeyRecorder widget;
    PostKey(widget, QEvent::KeyPress, Qt::Key_A, "a");
    EXPECT_TRUE(hold.KeyWaiting());
  }
  hold.End();
  QCoreApplication::processEvents();
  SUCCEED();
}

} // namespace
