// The exception dialog and the start-up's offer of crash reports.
#include "shell/ExceptionDialog.h"

#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/Stream.h"
#include "shell/Messages.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cxxabi.h>
#include <exception>
#include <fcntl.h>
#include <sys/utsname.h>
#include <filesystem>
#include <fstream>
#include <typeinfo>
#include <unistd.h>

namespace fs = std::filesystem;

namespace bravel::shell {

namespace gui = foundation::gui;

namespace {

// Shows an exception as a short message with a folding report that can be copied, saved or sent.
// Exceptions on the main thread enter through ShowExceptionDialog, those of tracked threads
// through CaptureThreadException and then ShowThreadException; both ways end in ShowReport, which
// adds the system, module and focus sections. Building the dialog already appends the report to
// the log, whatever the user does next. A crash that ends the process is recorded by the handlers
// set in CrashReportsStep, and OfferCrashReports shows it from the saved files.
constexpr int ReportWidth = 78;

QString Q(const std::string &text) { return QString::fromStdString(text); }

// A configuration that cannot be read counts as having no endpoint, which leaves the Send button
// disabled.
std::string ConfiguredEndpoint() {
  try {
    const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
    return ini->ReadString(CrashReportSection, CrashReportEndpointKey, "");
  } catch (const std::exception &) {
    return {};
  }
}

std::string StampLine() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, " %Y-%m-%d %H:%M:%S ", &local);
  std::string line(ReportWidth, '=');
  const std::string stamp = text;
  // The stamp replaces as many signs as it has, so the line stays 78 wide. Its 21 characters start
  // at (78 - 21) / 2 = 28, with 28 signs before and 29 after.
  line.replace((ReportWidth - stamp.size()) / 2, stamp.size(), stamp);
  return line + "\n";
}

} // namespace

std::string DialogMessageText(const std::string &message) {
  std::string text;
  for (size_t i = 0; i < message.size(); ++i) {
    // Only a bare line feed gets a carriage return; an existing pair is left alone. "a\nb" becomes
    // "a\r\nb." with the closing full stop, and an empty message becomes ".".
    if (message[i] == '\n' && (i == 0 || message[i - 1] != '\r'))
      text += '\r';
    text += message[i];
  }
  if (text.empty() || text.back() != '.')
    text += '.';
  return text;
}

std::string ReportSeparator() { return std::string(ReportWidth, '-') + "\n"; }

std::string ExceptionLogFileName() { return CrashReportsFolder() + "Exceptions.log"; }

TExceptionDialogMail::TExceptionDialogMail(QWidget *parent, const std::string &applicationTitle,
                                           TExceptionReportData data, std::string endpoint)
    : QDialog(parent), FData(std::move(data)), FEndpoint(std::move(endpoint)) {
  setObjectName("ExceptionDialogMail");
  setWindowTitle(Q(applicationTitle + " - application error"));
  auto *layout = new QVBoxLayout(this);
  FMessage = new QPlainTextEdit(this);
  FMessage->setObjectName("TextLabel");
  FMessage->setReadOnly(true);
  FMessage->setFrameShape(QFrame::NoFrame);
  FMessage->setPlainText(Q(DialogMessageText(FData.ExceptionMessage)));
  FMessage->setMaximumHeight(90);
  layout->addWidget(FMessage);

  auto *buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto *ok = new QPushButton("&OK", this);
  ok->setObjectName("OKButton");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  FDetailsButton = new QPushButton("&Details >>", this);
  FDetailsButton->setObjectName("DetailsButton");
  connect(FDetailsButton, &QPushButton::clicked, this, [this] { ToggleDetails(); });
  auto *save = new QPushButton("Sa&ve...", this);
  save->setObjectName("SaveButton");
  connect(save, &QPushButton::clicked, this, [this] { SaveReport(); });
  FSendButton = new QPushButton("&Send", this);
  FSendButton->setObjectName("SendButton");
  FSendButton->setEnabled(!FEndpoint.empty());
  if (FEndpoint.empty())
    FSendButton->setToolTip(Q(messages::NoCrashReportService));
  connect(FSendButton, &QPushButton::clicked, this, [this] { Send(); });
  for (QPushButton *button : {ok, FDetailsButton, save, FSendButton})
    buttons->addWidget(button);
  layout->addLayout(buttons);

  FDetails = new QPlainTextEdit(this);
  FDetails->setObjectName("DetailsMemo");
  FDetails->setReadOnly(true);
  FDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
  FDetails->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  FDetails->setPlainText(Q(Details()));
  FDetails->hide();
  layout->addWidget(FDetails, 1);
  resize(560, sizeHint().height());
  // Comes last because the log entry takes its message from the FMessage widget, which must be
  // filled by then.
  AppendToLog();
}

std::string TExceptionDialogMail::Details() const {
  std::string text = "Exception class: " + FData.ExceptionClass + "\n";
  text += "Exception message: " + FData.ExceptionMessage + "\n";
  // A report names either its thread or its address. The address is padded to 16 hex digits, so
  // 4096 is written as 0000000000001000.
  if (!FData.Thread.empty()) {
    text += "Thread: " + FData.Thread + "\n";
  } else {
    char address[32];
    std::snprintf(address, sizeof address, "%016llx", static_cast<unsigned long long>(FData.Address));
    text += std::string("Exception address: ") + address + "\n";
  }
  text += ReportSeparator();
  // An empty section is left out together with its separator. A section without a final line break
  // gets one, so the separator starts on a line of its own.
  for (const std::string *section : {&FData.Stack, &FData.System, &FData.Modules, &FData.ActiveControls}) {
    if (section->empty())
      continue;
    text += *section;
    if (text.back() != '\n')
      text += '\n';
    text += ReportSeparator();
  }
  return text;
}

std::string TExceptionDialogMail::MessageText() const { return FMessage->toPlainText().toStdString(); }

void TExceptionDialogMail::ToggleDetails() {
  // isHidden tells whether the memo itself was hidden, so the answer is right even while the
  // dialog is not on the screen; isVisible would be false then.
  const bool show = FDetails->isHidden();
  FDetails->setVisible(show);
  FDetailsButton->setText(show ? "<< &Details" : "&Details >>");
  adjustSize();
}

void TExceptionDialogMail::keyPressEvent(QKeyEvent *event) {
  if (event->matches(QKeySequence::Copy)) {
    std::string message = MessageText();
    // The size is tested first because size() - 2 would wrap round for a one-character message
    // such as ".", and compare would throw.
    if (message.size() < 2 || message.compare(message.size() - 2, 2, "\r\n") != 0)
      message += "\r\n";
    QApplication::clipboard()->setText(Q(message + Details()));
    QApplication::beep();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TExceptionDialogMail::Send() {
  if (FEndpoint.empty())
    return;
  const QString caption = FSendButton->text();
  FSendButton->setText("Sending...");
  FSendButton->setEnabled(false);
  // A copy gets the time of sending, and FData stays as it was, so a second try is stamped anew.
  TExceptionReportData data = FData;
  data.When = std::time(nullptr);
  try {
    SendExceptionReport(FEndpoint, data);
  } catch (const std::exception &error) {
    // The button is restored before the error box opens, and the return skips accept(), which
    // closes the dialog only after a successful send.
    FSendButton->setText(caption);
    FSendButton->setEnabled(true);
    // The dialog stays open for another try.
    gui::ShowError(error.what());
    return;
  }
  FSendButton->setText(caption);
  FSendButton->setEnabled(true);
  gui::ShowInformation(messages::ReportSent);
  accept();
}

void TExceptionDialogMail::SaveReport() {
  const QString name = QFileDialog::getSaveFileName(this, "Save Crash Report", QString(), "Text files (*.txt)");
  if (name.isEmpty())
    return;
  try {
    rtl::WriteFileBytes(name.toStdString(), MessageText() + "\n" + Details());
  } catch (const std::exception &) {
    gui::ShowError(messages::CannotSaveReportHead + name.toStdString());
  }
}

void TExceptionDialogMail::AppendToLog() {
  std::error_code error;
  fs::create_directories(CrashReportsFolder(), error);
  // The log grows by whole entries, saved through the one save path.
  try {
    // The old log is read whole and written back with the new entry behind it. When reading
    // throws, the write is not reached, so the old entries are not replaced by the new one alone.
    std::string text;
    if (fs::exists(ExceptionLogFileName(), error))
      text = rtl::ReadFileBytes(ExceptionLogFileName());
    rtl::WriteFileBytes(ExceptionLogFileName(), text + StampLine() + MessageText() + "\r\n" + Details());
  } catch (const std::exception &) {
    // A log that cannot be written must not hide the report itself.
  }
}

void OfferCrashReports(QWidget *parent, const std::function<void(const std::string &)> &note) {
  try {
    for (const std::string &file : PendingCrashReports(CrashReportsFolder())) {
      TCrashReport report;
      if (!ReadCrashReport(file, report)) {
        // Marked also when it cannot be read, and the loop goes on, so one damaged file does not
        // hold back the reports after it.
        SetCrashReportSeen(file);
        if (note)
          note(messages::DamagedCrashReportHead + file + messages::DamagedCrashReportTail);
        continue;
      }
      const int answer = gui::ConfirmYesNoCancel(std::string(messages::CrashOfferHead) + report.SignalName +
                                                 messages::CrashOfferTail);
      // Cancel leaves before the mark is set, so this report and the ones after it stay pending.
      // Yes and No both mark it, and Yes does so before the dialog opens.
      if (answer == gui::mrCancel)
        return;
      SetCrashReportSeen(file);
      if (answer != gui::mrYes) {
        std::error_code error;
        // The side file is used only by the dialog, so a declined report loses it here. The error
        // code keeps a missing file from throwing.
        fs::remove(fs::path(file).replace_extension(".exception"), error);
        continue;
      }
      TExceptionReportData data;
      data.ExceptionClass = report.SignalName;
      data.ExceptionMessage = std::string(messages::CrashMessageHead) + report.SignalName + " at " +
                              (report.Address.empty() ? "0x0" : report.Address);
      // An exception no handler took names itself beside the report.
      const fs::path side = fs::path(file).replace_extension(".exception");
      std::error_code error;
      if (fs::exists(side, error)) {
        std::ifstream in(side, std::ios::binary);
        // At most the first 4096 bytes are taken. A shorter file makes read() fail, but gcount()
        // still tells what arrived: 100 bytes give a text of 100 characters.
        std::string text(4096, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
        data.ExceptionClass = "Uncaught exception";
        data.ExceptionMessage = text;
        fs::remove(side, error);
      }
      const size_t stack = report.Text.find("Stack:\n");
      // The part before the "Stack:" heading is cut off; a report without that heading is shown
      // whole.
      data.Stack = stack == std::string::npos ? report.Text : report.Text.substr(stack);
      data.System = SystemSection();
      data.Version = foundation::BravelVersionInfo::ProgramVersionShort();
      TExceptionDialogMail dialog(parent, messages::ProductName, data, ConfiguredEndpoint());
      dialog.exec();
    }
  } catch (const std::exception &error) {
    // A report is never worth a start.
    if (note)
      note(error.what());
  }
}

std::string SystemSection() {
  utsname names{};
  // An empty result makes Details leave the section out.
  if (::uname(&names) != 0)
    return {};
  return std::string("System   : ") + names.sysname + " " + names.release + ", Version: " + names.version +
         "\nProcessor: " + names.machine + "\n";
}

namespace {

// Set while ShowReport runs. The dialog's own event loop can deliver another exception, which then
// gets a plain message box and no second dialog. It is a plain bool, so both entry points belong
// on the main thread.
bool GShowingException = false;

std::string Demangled(const char *name) {
  int status = 0;
  char *demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  // "St13runtime_error" becomes "std::runtime_error"; a name that cannot be converted is kept as
  // it is. The converted text is allocated with malloc, hence the free below.
  std::string text = status == 0 && demangled ? demangled : name;
  std::free(demangled);
  return text;
}

// Fills the sections the main thread knows and shows the dialog; the flag
// is cleared also on failure.
void ShowReport(TExceptionReportData data) {
  GShowingException = true;
  try {
    data.System = SystemSection();
    data.Modules = LoadedModulesSection();
    if (QWidget *focus = QApplication::focusWidget()) {
      data.ActiveControls = "Active Controls hierarchy:\n";
      // Lists the focused widget first and then each parent up to the window. Without a focused
      // widget the section stays empty and is left out of the report.
      for (QWidget *control = focus; control; control = control->parentWidget())
        data.ActiveControls += std::string(control->metaObject()->className()) + " \"" +
                               control->objectName().toStdString() + "\"\n";
    }
    data.Version = foundation::BravelVersionInfo::ProgramVersionShort();
    TExceptionDialogMail dialog(gui::MainForm(), messages::ProductName, data, ConfiguredEndpoint());
    dialog.exec();
  } catch (const std::exception &inner) {
    gui::ShowError(inner.what());
  }
  GShowingException = false;
}

} // namespace

void ShowExceptionDialog(const std::exception &error) {
  if (GShowingException) {
    gui::ShowError(error.what());
    return;
  }
  TExceptionReportData data;
  // The reference is to a polymorphic type, so typeid gives the class that was really thrown and
  // not std::exception.
  data.ExceptionClass = Demangled(typeid(error).name());
  data.ExceptionMessage = error.what();
  data.Stack = "Stack list, generated " + XmlUtcDateTime(std::time(nullptr)) + "\n" + SymbolizedStack(1);
  ShowReport(std::move(data));
}

TThreadException CaptureThreadException(const std::string &thread, std::exception_ptr error) {
  TThreadException caught;
  caught.Thread = thread;
  // The stack text is made here, on the calling thread, because ShowThreadException runs later on
  // the main thread, which has a different stack.
  caught.Stack = "Stack list, generated " + XmlUtcDateTime(std::time(nullptr)) + "\n" + SymbolizedStack(1);
  try {
    // Throwing the exception again is how its type is reached from the pointer, which must not be
    // null.
    std::rethrow_exception(error);
  } catch (const std::exception &e) {
    caught.IsException = true;
    caught.ExceptionClass = Demangled(typeid(e).name());
    caught.ExceptionMessage = e.what();
  } catch (...) {
    // The type can be asked for only while the exception is being handled. A thrown 5 is recorded
    // as class "int" with IsException left unset.
    const std::type_info *type = abi::__cxa_current_exception_type();
    caught.ExceptionClass = type ? Demangled(type->name()) : std::string("unknown");
  }
  return caught;
}

void ShowThreadException(const TThreadException &caught) {
  if (GShowingException) {
    // Only an exception has something to say in the standard box.
    if (caught.IsException)
      gui::ShowError(caught.ExceptionMessage);
    return;
  }
  TExceptionReportData data;
  data.ExceptionClass = caught.ExceptionClass;
  // An object that is not an exception is shown by its class name.
  data.ExceptionMessage = caught.IsException ? caught.ExceptionMessage : caught.ExceptionClass;
  data.Thread = caught.Thread;
  data.Stack = caught.Stack;
  ShowReport(std::move(data));
}

// The caller must join or detach the returned thread, since destroying a joinable one ends the
// process. The body's exceptions are caught inside, because one that left the thread function
// would call std::terminate.
std::thread StartTrackedThread(std::string description, std::function<void()> body) {
  return std::thread([description = std::move(description), body = std::move(body)] {
    try {
      body();
    } catch (...) {
      // Everything is copied into a value that the queued call owns, so it outlives this thread.
      // Without an application object there is no event loop to take it, and the exception is
      // dropped.
      TThreadException caught = CaptureThreadException(description, std::current_exception());
      // Handed to the main thread's event loop; the thread goes on ending.
      if (QCoreApplication *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application, [caught = std::move(caught)] { ShowThreadException(caught); }, Qt::QueuedConnection);
    }
  });
}

namespace {

void TerminateHandler() {
  // Named in the report the abort leaves behind, beside the stack.
  std::string text = "Uncaught exception";
  // Null when terminate was called with no exception active; the text then stays "Uncaught
  // exception". An object that is not a std::exception gives that same text.
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception &error) {
      text += std::string(" (") + typeid(error).name() + "): " + error.what();
    } catch (...) {
    }
  }
  const std::string file = FatalReportFileName();
  if (!file.empty()) {
    // Cuts the last four characters, a dot and a three-letter extension: "crash.txt" gives
    // "crash.exception". OfferCrashReports builds the same name with replace_extension, so the two
    // must stay in step.
    const std::string side = file.substr(0, file.size() - 4) + ".exception";
    if (FILE *out = std::fopen(side.c_str(), "w")) {
      std::fputs(text.c_str(), out);
      std::fclose(out);
    }
  }
  // A terminate handler must not return. The side file is closed before this, so it is complete
  // when the process ends.
  std::abort();
}

} // namespace

foundation::TStartupStep CrashReportsStep() {
  return {"CrashReports",
          [] {
            // The signal handlers are set up first, since TerminateHandler asks for the fatal
            // report's file name and then aborts. With an empty name it writes no side file.
            InstallFatalSignalHandlers(CrashReportsFolder());
            std::set_terminate(TerminateHandler);
          },
          RemoveFatalSignalHandlers, {}};
}

} // namespace bravel::shell
