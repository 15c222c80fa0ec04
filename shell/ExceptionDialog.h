// The exception dialog (`TExceptionDialogMail`): the message, the report's
// details, and the report sent to the crash-report service on request; and
// the start-up's offer of the reports a crash left behind.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <thread>

#include <QDialog>

#include "foundation/StartupStep.h"
#include "shell/CrashReport.h"

class QPlainTextEdit;
class QPushButton;

namespace bravel::shell {

// One exception or crash report; modal, main thread. Send is enabled only
// when the configuration names the service's endpoint.
class TExceptionDialogMail : public QDialog {
public:
  TExceptionDialogMail(QWidget *parent, const std::string &applicationTitle, TExceptionReportData data,
                       std::string endpoint);

  // "Exception class: ...", the sections, each closed by a separator line.
  std::string Details() const;
  std::string MessageText() const;
  QPushButton *SendButton() const { return FSendButton; }

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  void ToggleDetails();
  void Send();
  void SaveReport();
  void AppendToLog();

  TExceptionReportData FData;
  std::string FEndpoint;
  QPlainTextEdit *FMessage = nullptr;
  QPlainTextEdit *FDetails = nullptr;
  QPushButton *FDetailsButton = nullptr;
  QPushButton *FSendButton = nullptr;
};

// The message as the dialog shows it: a final "." ensured, line breaks CR LF.
std::string DialogMessageText(const std::string &message);
// 78 "-" and a line break.
std::string ReportSeparator();
// The simple log the dialog appends each report to.
std::string ExceptionLogFileName();

// At start: every report a crash left is offered (Yes shows it in the
// dialog, No sets it aside, Cancel keeps it for the next start); a damaged
// report is set aside with a note in the Output. Never throws.
void OfferCrashReports(QWidget *parent, const std::function<void(const std::string &)> &note);

// Shows an exception that reached the event loop in the dialog, with the
// stack where it was caught, the system and the loaded modules; while a
// dialog is already showing, in the standard error box. Main thread.
void ShowExceptionDialog(const std::exception &error);
// An exception caught on a background thread, as the main thread shows
// it: the thread's description, the class (demangled; for an object that is
// not a std::exception, its type's name), the message and the stack of the
// thread where it was caught.
struct TThreadException {
  std::string Thread, ExceptionClass, ExceptionMessage, Stack;
  bool IsException = false;
};
// Runs on the failing thread, inside its handler.
TThreadException CaptureThreadException(const std::string &thread, std::exception_ptr error);
// Main thread: the dialog with "Thread: <description>" in its details;
// while a dialog is already showing, an exception goes to the standard
// error box and any other object is not shown.
void ShowThreadException(const TThreadException &caught);
// A tracked background thread: what its body lets through is caught there
// and handed to the main thread's event loop, which shows it in the
// exception dialog. The caller joins the thread.
std::thread StartTrackedThread(std::string description, std::function<void()> body);
// "System   : ..." from uname.
std::string SystemSection();

// From here on a crash leaves a report that the next start offers: the
// fatal signals' handlers (CrashReport.h), and what an exception that
// reached no handler says written into the next crash report before the
// process aborts (std::set_terminate). Uninstalling removes the signals'
// handlers.
foundation::TStartupStep CrashReportsStep();

} // namespace bravel::shell
