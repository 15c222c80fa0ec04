// The library's script dialogs.
#include "browserhost/PromptService.h"

#include <QApplication>
#include <QAuthenticator>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

namespace bravel::browserhost {
namespace {

constexpr int MinimumAlertWidth = 200;
constexpr int PromptLineWidth = 80;
const char StopDialogsText[] = "Prevent this page from creating additional dialogs";

QString Divider() { return QString(27, QLatin1Char('-')); }

// Path, query and fragment are dropped, so a page at /a/b?c=1 is captioned by its scheme, host and
// port alone; a URL with nothing left gets the fixed caption.
QString Caption(const QUrl &origin) {
  const QString text = origin.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
  return text.isEmpty() ? QStringLiteral("[JavaScript Application]") : text;
}

// The page's dialog bookkeeping since it last started loading: whether the
// user stopped its dialogs and how many were shown. From the second one on a
// dialog offers to stop them, so that a page opening them in a loop lets the
// user go.
struct TDialogState {
  bool Stopped = false;
  int Shown = 0;
};

// The state lives on the heap, and the page carries its pointer in a dynamic property, created at
// the first dialog. Callers get a reference to that one object, so what they change is seen by the
// page's next dialog.
TDialogState &StateOf(QWebEnginePage *page) {
  static const char Key[] = "bravelDialogState";
  auto *state = page->property(Key).value<TDialogState *>();
  if (!state) {
    state = new TDialogState();
    page->setProperty(Key, QVariant::fromValue(state));
    // The property holds a bare pointer, which the QVariant does not free, so the page's end has
    // to.
    QObject::connect(page, &QObject::destroyed, [state] { delete state; });
    // A new load resets the object in place instead of replacing it, so a reference held while a
    // dialog is open still points to the live state.
    QObject::connect(page, &QWebEnginePage::loadStarted, page, [state] { *state = TDialogState(); });
  }
  return *state;
}

} // namespace
} // namespace bravel::browserhost

// The macro specializes a Qt template and has to stand at global scope, hence the namespace closed
// before it and reopened after it.
Q_DECLARE_METATYPE(bravel::browserhost::TDialogState *)

namespace bravel::browserhost {

// Builds icon and text on top and the button row below. Every button closes the form through
// accept(), so the result of exec() does not tell them apart: callers read PressedIndex(), which
// stays -1 when the form is closed by Escape or its frame.
TMessageFormEx::TMessageFormEx(QWidget *parent, TMessageKind kind, const QString &caption, const QString &text,
                               const QStringList &buttons, int defaultButton)
    : QDialog(parent) {
  setObjectName("MessageFormEx");
  setWindowTitle(caption);
  setModal(true);
  setFont(QApplication::font("QMessageBox"));
  auto *outer = new QVBoxLayout(this);
  auto *top = new QHBoxLayout();
  if (kind != TMessageKind::Custom) {
    auto *icon = new QLabel(this);
    icon->setObjectName("Image");
    const QStyle::StandardPixmap pixmap =
        kind == TMessageKind::Warning ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxQuestion;
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
  }
  // Controls added later go into this layout too, so they land under the message but above the
  // buttons, though the row is already in place by then.
  FControls = new QVBoxLayout();
  FControls->setSpacing(10);
  FMessage = new QLabel(text, this);
  FMessage->setObjectName("Message");
  // The text comes from the page or server; as plain text, any markup in it is shown literally
  // instead of being rendered.
  FMessage->setTextFormat(Qt::PlainText);
  FControls->addWidget(FMessage);
  top->addLayout(FControls, 1);
  outer->addLayout(top);
  auto *row = new QHBoxLayout();
  row->addStretch(1);
  for (int i = 0; i < buttons.size(); ++i) {
    auto *button = new QPushButton(buttons.at(i), this);
    button->setObjectName(QString("Button%1").arg(i));
    FButtons.push_back(button);
    row->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, i] {
      FPressed = i;
      accept();
    });
  }
  row->addStretch(1);
  outer->addLayout(row);
  // An index outside the list, such as -1, selects no button here.
  if (defaultButton >= 0 && defaultButton < buttons.size()) {
    FButtons[static_cast<size_t>(defaultButton)]->setDefault(true);
    FButtons[static_cast<size_t>(defaultButton)]->setFocus();
  }
  if (kind == TMessageKind::Warning)
    setMinimumWidth(MinimumAlertWidth);
}

// The edit belongs to the form, so the returned pointer is good only as long as the form lives. An
// empty label adds no label row.
QLineEdit *TMessageFormEx::AddEdit(const QString &name, const QString &label, const QString &text, bool password) {
  if (!label.isEmpty()) {
    auto *caption = new QLabel(label, this);
    FControls->addWidget(caption);
  }
  auto *edit = new QLineEdit(text, this);
  edit->setObjectName(name);
  if (password)
    edit->setEchoMode(QLineEdit::Password);
  FControls->addWidget(edit);
  return edit;
}

QCheckBox *TMessageFormEx::AddCheckBox(const QString &label, bool checked) {
  auto *box = new QCheckBox(label, this);
  box->setObjectName("CheckBox");
  box->setChecked(checked);
  FControls->addWidget(box);
  return box;
}

QString TMessageFormEx::CopyText() const {
  const QString end = QStringLiteral("\r\n");
  QString buttons;
  // The ampersands that mark shortcut keys are removed, and each caption is followed by three
  // blanks: "&OK" and "Cancel" give "OK   Cancel   ".
  for (const QPushButton *button : FButtons)
    buttons += QString(button->text()).remove(QLatin1Char('&')) + QStringLiteral("   ");
  return Divider() + end + windowTitle() + end + Divider() + end + FMessage->text() + end + Divider() + end +
         buttons + end + Divider() + end;
}

void TMessageFormEx::keyPressEvent(QKeyEvent *event) {
  if (event->matches(QKeySequence::Copy)) {
    QApplication::clipboard()->setText(CopyText());
    return;
  }
  QDialog::keyPressEvent(event);
}

// For "Name?\nAge?\n" the last line end goes, the first line ends at 5, and 75 blanks are inserted
// there, before the remaining line end. A first line of 80 characters or more is left as it is,
// and an empty text becomes 80 blanks.
QString PromptText(const QString &text) {
  QString result = text;
  while (result.endsWith(QLatin1Char('\n')) || result.endsWith(QLatin1Char('\r')))
    result.chop(1);
  qsizetype end = result.indexOf(QLatin1Char('\n'));
  if (end < 0)
    end = result.size();
  if (end < PromptLineWidth)
    result.insert(end, QString(PromptLineWidth - end, QLatin1Char(' ')));
  return result;
}

TBrowserPage::TBrowserPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent) {
  connect(this, &QWebEnginePage::authenticationRequired, this, &TBrowserPage::Authenticate);
  // The proxy signal carries a third argument, the proxy host, which the lambda drops so that both
  // kinds of sign-in share one handler.
  connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
          [this](const QUrl &url, QAuthenticator *authenticator, const QString &) { Authenticate(url, authenticator); });
}

// Climbs from the page to the nearest widget among its parents and takes that widget's top-level
// window as the dialog's parent; without one the dialog has no parent.
QWidget *TBrowserPage::Owner() const {
  const QObject *object = parent();
  while (object && !object->isWidgetType())
    object = object->parent();
  return object ? const_cast<QWidget *>(static_cast<const QWidget *>(object))->window() : nullptr;
}

namespace {

// Runs a dialog of the page: none once the user stopped them, else with the
// check box that stops them when it is not the first. False when the dialog
// was not shown.
template <typename TSetUp>
bool RunDialog(QWebEnginePage *page, TMessageFormEx &form, TSetUp setUp) {
  TDialogState &state = StateOf(page);
  if (state.Stopped)
    return false;
  // Runs before the check box is added, so that a dialog's edits stand above it, and not at all
  // for a suppressed dialog.
  setUp(form);
  QCheckBox *stop = nullptr;
  // The count is read before it is raised: the first dialog sees 0 and gets no check box, the
  // second sees 1 and does.
  if (state.Shown++ > 0)
    stop = form.AddCheckBox(QString::fromUtf8(StopDialogsText), false);
  form.exec();
  // The tick counts however the dialog was closed, Cancel and Escape included.
  if (stop && stop->isChecked())
    state.Stopped = true;
  return true;
}

} // namespace

void TBrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                            const QString &source) {
  // Text the page writes with console.error arrives at this level as well, not only uncaught
  // exceptions.
  if (level == ErrorMessageLevel && OnScriptError)
    OnScriptError(message, line, source);
}

void TBrowserPage::javaScriptAlert(const QUrl &origin, const QString &message) {
  TMessageFormEx form(Owner(), TMessageKind::Warning, Caption(origin), message, {"OK"}, 0);
  RunDialog(this, form, [](TMessageFormEx &) {});
}

// True only for OK: Cancel gives 1, closing the dialog gives -1, and a suppressed dialog answers
// false without being shown.
bool TBrowserPage::javaScriptConfirm(const QUrl &origin, const QString &message) {
  TMessageFormEx form(Owner(), TMessageKind::Confirmation, Caption(origin), message, {"OK", "Cancel"}, 0);
  return RunDialog(this, form, [](TMessageFormEx &) {}) && form.PressedIndex() == 0;
}

bool TBrowserPage::javaScriptPrompt(const QUrl &origin, const QString &message, const QString &defaultValue,
                                    QString *result) {
  TMessageFormEx form(Owner(), TMessageKind::Confirmation, Caption(origin), PromptText(message), {"OK", "Cancel"},
                      0);
  // Set by the set-up function, so it is null until RunDialog has shown the form, and is read only
  // after that.
  QLineEdit *edit = nullptr;
  if (!RunDialog(this, form, [&](TMessageFormEx &f) {
        edit = f.AddEdit("Edit1", QString(), defaultValue, false);
        edit->setFocus();
      }))
    return false;
  if (form.PressedIndex() != 0)
    return false;
  // An edit left empty and confirmed with OK still returns true with an empty text, which the
  // script can tell from a cancelled prompt.
  if (result)
    *result = edit->text();
  return true;
}

// Sign-ins go through RunDialog like the script dialogs, so they share its count, and a page whose
// dialogs were stopped has its sign-ins refused without a question.
void TBrowserPage::Authenticate(const QUrl &url, QAuthenticator *authenticator) {
  // A realm "Staff" on host "intranet" is shown as "Staff (intranet)"; without a realm the host
  // stands alone.
  const QString text = authenticator->realm().isEmpty()
                           ? url.host()
                           : QStringLiteral("%1 (%2)").arg(authenticator->realm(), url.host());
  TMessageFormEx form(Owner(), TMessageKind::Confirmation, Caption(url), PromptText(text), {"OK", "Cancel"}, 0);
  QLineEdit *user = nullptr, *password = nullptr;
  const bool shown = RunDialog(this, form, [&](TMessageFormEx &f) {
    user = f.AddEdit("Edit1", "User Name:", authenticator->user(), false);
    password = f.AddEdit("Edit2", "Password:", QString(), true);
    user->setFocus();
  });
  if (!shown || form.PressedIndex() != 0) {
    // The engine takes a null authenticator as a refusal.
    *authenticator = QAuthenticator();
    return;
  }
  authenticator->setUser(user->text());
  authenticator->setPassword(password->text());
}

} // namespace bravel::browserhost
