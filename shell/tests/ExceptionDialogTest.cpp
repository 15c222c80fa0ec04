/*
 * Checks the dialog for unexpected exceptions: its message, its details, the log entry and the
 * send button, and how exceptions reach it by a direct call or from a tracked thread. Showing the
 * dialog blocks the caller in a modal loop, so the tests answer it from timers that run inside
 * that loop, find it as the active modal widget and accept it. Such a timer must be set before the
 * dialog opens, or nothing would end the call.
 */
#include "shell/ExceptionDialog.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <vector>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "shell/tests/ShellFixture.h"

namespace bravel::shell {

TEST(ExceptionDialog, MessagesEndWithAFullStopAndCrLfBreaks) {
  // A full stop is added only where none ends the text, so an empty message becomes a lone one. A
  // single line feed becomes CR LF, while an existing CR LF is not doubled.
  const std::pair<const char *, const char *> cases[] = {
      {"Access denied", "Access denied."},
      {"Done.", "Done."},
      {"one\ntwo", "one\r\ntwo."},
      {"one\r\ntwo.", "one\r\ntwo."},
      {"", "."},
  };
  for (const auto &[message, shown] : cases) {
    SCOPED_TRACE(message);
    EXPECT_EQ(DialogMessageText(message), shown);
  }
}

class ExceptionDialogTest : public testing::TUserDataTest {};

TEST_F(ExceptionDialogTest, ShowsTheWholeMessageLogsTheReportAndSendsOnlyWithAnEndpoint) {
  TExceptionReportData data;
  data.ExceptionClass = "EAccessViolation";
  // Long enough to show that neither the message nor the details cut the text short.
  data.ExceptionMessage = std::string(300, 'x');
  data.Stack = "Stack:\nframe one";
  // Appears in the details as sixteen hexadecimal digits, padded with zeros.
  data.Address = 0x1234;
  TExceptionDialogMail dialog(nullptr, "Bravel WQ", data, "");
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Bravel WQ - application error");
  EXPECT_EQ(dialog.MessageText(), std::string(300, 'x') + ".");
  EXPECT_FALSE(dialog.SendButton()->isEnabled());
  const std::string details = dialog.Details();
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. What
  // follows the second separator is left open.
  EXPECT_EQ(details.rfind("Exception class: EAccessViolation\nException message: " + std::string(300, 'x') +
                              "\nException address: 0000000000001234\n" + ReportSeparator() +
                              "Stack:\nframe one\n" + ReportSeparator(),
                          0),
            0u);
  // The report is in the log, an absolute file in the user-data folder.
  EXPECT_EQ(ExceptionLogFileName().front(), '/');
  // The dialog was only constructed, never run, so the report must be logged during construction.
  std::ifstream log(ExceptionLogFileName());
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Exception class: EAccessViolation"), std::string::npos);

  // Only the button's state is read; it is not clicked, so the test asks for no sending.
  TExceptionDialogMail withService(nullptr, "Bravel WQ", data, "http://127.0.0.1:9/soap");
  EXPECT_TRUE(withService.SendButton()->isEnabled());
}

TEST_F(ExceptionDialogTest, AnExceptionThatReachesTheLoopShowsItsClassStackAndModules) {
  std::string details, message;
  QTimer::singleShot(0, [&] {
    auto *dialog = dynamic_cast<TExceptionDialogMail *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    details = dialog->Details();
    message = dialog->MessageText();
    dialog->accept();
  });
  // Blocks until the timer's handler accepts the dialog; the two strings are filled by then.
  ShowExceptionDialog(std::runtime_error("the index is out of range"));
  EXPECT_EQ(message, "the index is out of range.");
  EXPECT_NE(details.find("Exception class: std::runtime_error\n"), std::string::npos);
  EXPECT_NE(details.find("Stack list, generated "), std::string::npos);
  // TestBody is the method in which GoogleTest places a test's code, so finding it shows that the
  // stack names the calling function.
  EXPECT_NE(details.find("TestBody"), std::string::npos);
  EXPECT_NE(details.find("System   : Linux"), std::string::npos);
  EXPECT_NE(details.find("List of loaded modules:"), std::string::npos);
}

// Answers every exception dialog that comes up, recording its message and
// details, until the test ends.
class TDialogAnswerer {
public:
  TDialogAnswerer() {
    // An interval of zero fires whenever the running loop has handled its events, also in the
    // nested loop of a dialog.
    FTimer.setInterval(0);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      if (auto *dialog = dynamic_cast<TExceptionDialogMail *>(QApplication::activeModalWidget())) {
        Messages.push_back(dialog->MessageText());
        Details.push_back(dialog->Details());
        dialog->accept();
      }
    });
    FTimer.start();
  }
  std::vector<std::string> Messages, Details;

private:
  // Declared last and so destroyed first: the timer stops before the lists its handler fills are
  // gone.
  QTimer FTimer;
};

TEST_F(ExceptionDialogTest, ExceptionsOfTrackedThreadsReachTheDialogOnTheMainThread) {
  TDialogAnswerer answers;
  // Runs the main thread's loop until that many dialogs were answered.
  const auto serveUntil = [&answers](size_t count) {
    while (answers.Messages.size() < count)
      QCoreApplication::processEvents(QEventLoop::AllEvents);
  };
  // Ends without an exception and must bring up no dialog; otherwise the first message would not
  // be the failing thread's.
  std::thread fine = StartTrackedThread("Quiet thread", [] {});
  std::thread failing = StartTrackedThread("Compilation request", [] { throw std::logic_error("no project"); });
  fine.join();
  // The join returns although no event loop has run since the throw, so the failing thread does
  // not wait for its dialog to be answered.
  failing.join();
  // The hand-over waits in the event loop until the main thread runs it.
  EXPECT_TRUE(answers.Messages.empty());
  serveUntil(1);
  EXPECT_EQ(answers.Messages[0], "no project.");
  EXPECT_NE(answers.Details[0].find("Exception class: std::logic_error\nException message: no project\n"
                                    "Thread: Compilation request\n"),
            std::string::npos);
  // Here the report leaves out the address line altogether but still has a stack.
  EXPECT_EQ(answers.Details[0].find("Exception address"), std::string::npos);
  EXPECT_NE(answers.Details[0].find("Stack list, generated "), std::string::npos);

  // An object that is not an exception is shown by its type.
  std::thread odd = StartTrackedThread("Odd thread", [] { throw 42; });
  odd.join();
  serveUntil(2);
  // With no message to show, the type name takes its place and gets the usual full stop.
  EXPECT_EQ(answers.Messages[1], "int.");
  EXPECT_NE(answers.Details[1].find("Thread: Odd thread\n"), std::string::npos);
}

TEST_F(ExceptionDialogTest, AThreadsObjectThatIsNoExceptionIsNotShownWhileADialogShows) {
  TThreadException odd;
  odd.Thread = "Odd thread";
  // Filled in by hand, with a type name but no exception, to stand for a thread that threw an int.
  odd.ExceptionClass = "int";
  std::vector<std::string> shown;
  QTimer::singleShot(0, [&] {
    auto *dialog = dynamic_cast<TExceptionDialogMail *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shown.push_back(dialog->MessageText());
    // A second report while this one shows: nothing for an object that is
    // no exception (an exception would go to the standard box).
    ShowThreadException(odd);
    dialog->accept();
  });
  // The second report arrives from inside this dialog's loop, so both calls are nested on the main
  // thread.
  ShowExceptionDialog(std::runtime_error("first"));
  EXPECT_EQ(shown, std::vector<std::string>{"first."});
  // Once the first dialog is accepted no other box may be left open.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace bravel::shell
