#include "shell/ExceptionDialog.h"

#include <fstream>
#include <iterator>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "shell/tests/ShellFixture.h"

namespace bravel::shell {

TEST(ExceptionDialog, MessagesEndWithAFullStopAndCrLfBreaks) {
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
  data.ExceptionMessage = std::string(300, 'x');
  data.Stack = "Stack:\nframe one";
  data.Address = 0x1234;
  TExceptionDialogMail dialog(nullptr, "Bravel WQ", data, "");
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Bravel WQ - application error");
  EXPECT_EQ(dialog.MessageText(), std::string(300, 'x') + ".");
  EXPECT_FALSE(dialog.SendButton()->isEnabled());
  const std::string details = dialog.Details();
  EXPECT_EQ(details.rfind("Exception class: EAccessViolation\nException message: " + std::string(300, 'x') +
                              "\nException address: 0000000000001234\n" + ReportSeparator() +
                              "Stack:\nframe one\n" + ReportSeparator(),
                          0),
            0u);
  // The report is in the log, an absolute file in the user-data folder.
  EXPECT_EQ(ExceptionLogFileName().front(), '/');
  std::ifstream log(ExceptionLogFileName());
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Exception class: EAccessViolation"), std::string::npos);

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
  ShowExceptionDialog(std::runtime_error("the index is out of range"));
  EXPECT_EQ(message, "the index is out of range.");
  EXPECT_NE(details.find("Exception class: std::runtime_error\n"), std::string::npos);
  EXPECT_NE(details.find("Stack list, generated "), std::string::npos);
  EXPECT_NE(details.find("TestBody"), std::string::npos);
  EXPECT_NE(details.find("System   : Linux"), std::string::npos);
  EXPECT_NE(details.find("List of loaded modules:"), std::string::npos);
}

} // namespace bravel::shell
