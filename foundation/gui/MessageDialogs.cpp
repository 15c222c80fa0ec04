// Message boxes, prompts, window-tree locks and focus routines.
#include "foundation/gui/MessageDialogs.h"

#include "foundation/ServiceRegistry.h"
#include "foundation/gui/Messages.h"
#include "foundation/gui/WaitWindow.h"

#include "foundation/Hooks.h"
#include "foundation/MainThread.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"

#include <atomic>
#include <cstring>
#include <memory>

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

namespace bravel::foundation::gui {

namespace {

// While set, it answers the dialogs here in place of a real box; an empty function means real
// dialogs.
TDialogScript GScript;
// Guarded pointers: they turn null when the widget is destroyed, so MainForm and MainActiveControl
// never return a deleted widget.
QPointer<QWidget> GMainForm;
QPointer<QWidget> GActiveControl;

constexpr const char LockMark[] = "bravelLockMark";

QString Q(const std::string &text) { return QString::fromStdString(text); }

// The please-wait window hidden while a modal box is up, then shown again
// with its text on the normal path.
class TWaitWindowPause {
public:
  // Hides the window on construction, so the object has to be made before the box runs. The text
  // is taken first, for Resume to show again.
  TWaitWindowPause() {
    if (!IsWaitWindowVisible())
      return;
    FHidden = true;
    FText = GetWaitWindowText();
    HideWaitWindow(true, true);
  }
  // Called by hand, not from a destructor: when the box raises, the wait window stays hidden. Does
  // nothing if no window was visible at the start.
  void Resume() {
    if (FHidden)
      ShowWaitWindow(FText, true, false);
  }

private:
  bool FHidden = false;
  std::string FText;
};

QMessageBox::Icon IconOf(TMsgDlgType type) {
  switch (type) {
  case mtWarning:
    return QMessageBox::Warning;
  case mtError:
    return QMessageBox::Critical;
  case mtInformation:
    return QMessageBox::Information;
  case mtConfirmation:
    return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

const char *TitleOf(TMsgDlgType type) {
  switch (type) {
  case mtWarning:
    return msg::TitleWarning;
  case mtError:
    return msg::TitleError;
  case mtInformation:
    return msg::TitleInformation;
  case mtConfirmation:
    return msg::TitleConfirm;
  }
  return "";
}

int ModalResultOf(int standardButton) {
  switch (standardButton) {
  case QMessageBox::Yes:
    return mrYes;
  case QMessageBox::No:
    return mrNo;
  case QMessageBox::Ok:
    return mrOk;
  case QMessageBox::Cancel:
    return mrCancel;
  case QMessageBox::Ignore:
    return mrIgnore;
  default:
    return mrCancel;
  }
}

int RunMessageBox(const std::string &text, TMsgDlgType type, TMsgDlgButtons buttons) {
  // The script is asked before any widget is made, so it also works without a GUI application.
  if (GScript) {
    TDialogRequest request;
    request.Kind = TDialogRequest::TKind::MessageBox;
    request.Text = text;
    request.Type = type;
    request.Buttons = buttons;
    return GScript(request);
  }
  auto box = std::make_unique<QMessageBox>(IconOf(type), TitleOf(type), Q(text), QMessageBox::NoButton,
                                           MainForm());
  if (buttons & mbYes)
    box->addButton(QMessageBox::Yes);
  if (buttons & mbNo)
    box->addButton(QMessageBox::No);
  if (buttons & mbOK)
    box->addButton(QMessageBox::Ok);
  if (buttons & mbIgnore)
    box->addButton(QMessageBox::Ignore);
  if (buttons & mbCancel)
    box->addButton(QMessageBox::Cancel);
  box->exec();
  QAbstractButton *clicked = box->clickedButton();
  // A box closed without a clicked button counts as cancelled.
  return clicked ? ModalResultOf(box->standardButton(clicked)) : mrCancel;
}

// The listed names must match the class exactly, while the Qt classes also match through
// inheritance. LockNode returns at such a widget, so its children are not locked one by one
// either.
bool Skipped(const QWidget *widget) {
  static const char *const names[] = {"TTreeView", "TListView", "TBRMemo", "TButton", "TPreviewFrame"};
  const char *className = widget->metaObject()->className();
  for (const char *name : names)
    if (std::strcmp(className, name) == 0)
      return true;
  return widget->inherits("QTreeView") || widget->inherits("QListView") || widget->inherits("QPushButton");
}

// Child windows: the direct child widgets that are not windows of their own.
template <typename F> void ForEachChild(QWidget *widget, F f) {
  // The cast leaves out layouts and other objects that are not widgets. The loop walks the
  // widget's live child list, so f must not add or remove children.
  for (QObject *child : widget->children())
    if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
      f(w);
}

// Disabled by the lock (not by the program, before or while it held).
bool Marked(const QWidget *widget) { return widget->property(LockMark).toInt() == 1; }

void ClearMarks(QWidget *widget) {
  // Setting an invalid variant removes the dynamic property altogether.
  widget->setProperty(LockMark, QVariant());
  ForEachChild(widget, ClearMarks);
}

// Disabled by itself, not through a parent.
bool OwnDisabled(const QWidget *widget) { return widget->testAttribute(Qt::WA_ForceDisabled); }

void LockNode(QWidget *widget) {
  if (Skipped(widget))
    return;
  // isEnabled() would not do here: the parent has usually just been disabled, which makes its
  // children report disabled as well, while their own flag is still clear. A control with its own
  // flag set gets no mark, so unlocking leaves it disabled.
  if (widget->isVisible() && !OwnDisabled(widget)) {
    widget->setEnabled(false);
    widget->setProperty(LockMark, 1);
  }
  ForEachChild(widget, LockNode);
}

// Only what the lock disabled is enabled again: a control the program
// disabled while the lock held (one made then, say) stays disabled.
void UnlockNode(QWidget *widget) {
  if (Marked(widget))
    widget->setEnabled(true);
  // Goes into the classes that LockNode skips as well; they carry no mark, so nothing changes
  // there.
  ForEachChild(widget, UnlockNode);
}

// Uses no marks: enabling also enables controls that the program had disabled for its own reasons.
// The widget must not be null.
void SetControlsEnabled(QWidget *widget, bool enabled) {
  widget->setEnabled(enabled);
  ForEachChild(widget, [enabled](QWidget *child) { SetControlsEnabled(child, enabled); });
}

} // namespace

namespace {

// The cast gives null when there is no application object and when it is not a QApplication, which
// widgets need.
bool HasApplication() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }

// Off the main thread the text goes to the hook; on the main thread of a tool
// without a GUI application, to the hook or else to standard error. True when
// no box can be shown.
bool PassOnWithoutBox(const std::string &text) {
  const bool offThread = !IsMainThread();
  // On the main thread a script is enough to go on without an application; off it, the text is
  // passed on even when a script is set.
  if (!offThread && (HasApplication() || GScript))
    return false;
  if (TOffThreadMessages *messages = FindService<TOffThreadMessages>())
    messages->ShowOffThread(text);
  else if (!offThread)
    hooks::WriteErrorToStandardError(text);
  return true;
}

} // namespace

int ShowMessageDialog(const std::string &text, TMsgDlgType type, TMsgDlgButtons buttons) {
  // Nobody was asked, so the result is mrNone; ConfirmYesNo and ConfirmOKCancel then report false.
  if (PassOnWithoutBox(text))
    return mrNone;
  TWaitWindowPause pause;
  const int result = RunMessageBox(text, type, buttons);
  pause.Resume();
  return result;
}

int ConfirmSaveChanges(const std::string &itemName) {
  return ShowMessageDialog(rtl::Format(msg::SaveChangesTo, itemName), mtConfirmation, mbYes | mbNo | mbCancel);
}
bool ConfirmYesNo(const std::string &text) { return ShowMessageDialog(text, mtConfirmation, mbYes | mbNo) == mrYes; }
bool ConfirmOKCancel(const std::string &text) {
  return ShowMessageDialog(text, mtConfirmation, mbOK | mbCancel) == mrOk;
}
int ConfirmYesNoCancel(const std::string &text) {
  return ShowMessageDialog(text, mtConfirmation, mbYes | mbNo | mbCancel);
}
int ShowError(const std::string &text) { return ShowMessageDialog(text, mtError, mbOK); }
int ShowWarning(const std::string &text) { return ShowMessageDialog(text, mtWarning, mbOK); }
int ShowInformation(const std::string &text) { return ShowMessageDialog(text, mtInformation, mbOK); }
int InformationMessage(const std::string &text) { return ShowInformation(text); }

void ShowPlainMessage(const std::string &text) {
  if (PassOnWithoutBox(text))
    return;
  if (GScript) {
    TDialogRequest request;
    request.Text = text;
    request.Buttons = mbOK;
    GScript(request);
    return;
  }
  // Unlike ShowMessageDialog, this titles the box with the application's name and does not pause
  // the wait window.
  QMessageBox::information(MainForm(), QApplication::applicationName(), Q(text));
}

TStartupStep ErrorDialogStep() {
  // The first function routes reported errors to a message box; the second puts the standard error
  // writer back.
  return {"ErrorDialog", [] { hooks::ReportError = [](const std::string &message) { ShowError(message); }; },
          [] { hooks::ReportError = hooks::WriteErrorToStandardError; }, {}};
}

int MulDiv(int number, int numerator, int denominator) {
  // The product is formed in 64 bits so that it cannot overflow before the division. The
  // denominator must be positive. MulDiv(19, 13, 8) is (247 + 4) / 8 = 31, and with -19 it is -31.
  const int64_t product = int64_t(number) * numerator;
  // Rounded half away from zero.
  const int64_t half = denominator / 2;
  return int(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

TInputQueryForm::TInputQueryForm(QWidget *parent, const std::string &caption, const std::string &prompt,
                                 const std::string &text)
    : QDialog(parent) {
  setWindowTitle(Q(caption));
  QFont font(QStringLiteral("Segoe UI"));
  font.setPixelSize(11);
  setFont(font);
  const QFontMetrics metrics(font);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The layout scales with the font: horizontal measures are quarters of the average letter width,
  // vertical ones eighths of the font height. With a width of 6 and a height of 13 the client area
  // is 270 + 16 = 286 by 117 + 16 = 133.
  FCharWidth = metrics.horizontalAdvance(letters) / 52;
  FCharHeight = metrics.height();
  const int w = FCharWidth, h = FCharHeight;
  const int clientWidth = MulDiv(180, w, 4) + 16;
  const int clientHeight = MulDiv(72, h, 8) + 16;
  setFixedSize(clientWidth, clientHeight);

  FFrame = new QTabWidget(this);
  // The frame ends 50 pixels above the bottom edge, which leaves the strip for the buttons: at a
  // client height of 133 it ends at 83 and the buttons start at 93.
  FFrame->setGeometry(8, 8, clientWidth - 16, clientHeight - 58);
  auto *page = new QWidget;
  FFrame->addTab(page, QString());
  FLabel = new QLabel(Q(prompt), page);
  FLabel->move(MulDiv(8, w, 4), MulDiv(8, h, 8));
  FLabel->adjustSize();
  FEdit = new QLineEdit(Q(text), page);
  // Also cuts an initial text longer than 255 characters.
  FEdit->setMaxLength(255);
  FEdit->setGeometry(FLabel->x(), MulDiv(19, h, 8), MulDiv(164, w, 4), FEdit->sizeHint().height());
  FEdit->selectAll();

  const int b = MulDiv(50, w, 4), bh = MulDiv(14, h, 8), top = MulDiv(57, h, 8);
  FOK = new QPushButton(msg::ButtonOK, this);
  // Placed from the right edge: with a client width of 286 and b = 75, OK starts at 119 and Cancel
  // at 202, which leaves 8 pixels between them and 9 after Cancel.
  FOK->setGeometry(clientWidth - 2 * b - 17, top, b, bh);
  FOK->setDefault(true);
  FCancel = new QPushButton(msg::ButtonCancel, this);
  FCancel->setGeometry(clientWidth - b - 9, top, b, bh);
  // Both buttons end in done, so the validation there cannot be bypassed by a click or by Enter on
  // the default button.
  connect(FOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(FCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  FEdit->setFocus();
}

std::string TInputQueryForm::Text() const { return FEdit->text().toStdString(); }

void TInputQueryForm::SetText(const std::string &text) { FEdit->setText(Q(text)); }

// The callback gets userData and the text when OK is chosen; returning false refuses the text.
// Without a callback every text is accepted. userData is kept as a bare pointer, so what it points
// to must live as long as the form may call back.
void TInputQueryForm::SetValidation(TInputQueryCallback callback, void *userData) {
  FCallback = callback;
  FUserData = userData;
}

// Shared by done and the script loop in InputQueryEx, so both follow the same validation. Any
// result other than mrOk closes without asking the callback.
bool TInputQueryForm::TryClose(int modalResult) {
  if (modalResult == mrOk && FCallback && !FCallback(FUserData, Text()))
    return false;
  setResult(modalResult);
  return true;
}

void TInputQueryForm::done(int result) {
  // Escape and the window's close button arrive as a rejection.
  if (result == QDialog::Rejected)
    result = mrCancel;
  // Without the call to QDialog::done the dialog stays open, and the user can correct the text or
  // cancel.
  if (!TryClose(result))
    return;
  QDialog::done(result);
}

bool InputQueryEx(const std::string &caption, const std::string &prompt, std::string &text, void *userData,
                  TInputQueryCallback callback) {
  // The form is built for a script too, which reaches it through request.Form, so a QApplication
  // must exist in either case.
  auto form = std::make_unique<TInputQueryForm>(MainForm(), caption, prompt, text);
  form->SetValidation(callback, userData);
  TWaitWindowPause pause;
  int result;
  if (GScript) {
    TDialogRequest request;
    request.Kind = TDialogRequest::TKind::InputForm;
    request.Text = prompt;
    request.Form = form.get();
    // A refused OK asks the script again, as the open dialog would ask the user. The script has to
    // change the text or return another result for the loop to end.
    do
      result = GScript(request);
    while (!form->TryClose(result));
  } else {
    result = form->exec();
  }
  const bool ok = result == mrOk;
  // On cancel the caller's text keeps its old value.
  if (ok)
    text = form->Text();
  pause.Resume();
  return ok;
}

bool InputQueryBox(const std::string &caption, const std::string &prompt, std::string &text) {
  return InputQueryEx(caption, prompt, text, nullptr, nullptr);
}

std::string InputTextBox(const std::string &caption, const std::string &prompt, const std::string &defaultText) {
  std::string text = defaultText;
  // Cancelling gives an empty string, which the caller cannot tell from an empty entry;
  // InputQueryBox reports the two apart.
  return InputQueryBox(caption, prompt, text) ? text : std::string();
}

bool SaveStringsAs(rtl::TStrings &lines) {
  std::string fileName;
  if (GScript) {
    TDialogRequest request;
    request.Kind = TDialogRequest::TKind::SaveFile;
    request.Text = msg::SaveAsTitle;
    // The script writes the chosen name through this pointer, which is valid only during the call.
    request.FileName = &fileName;
    if (GScript(request) != mrOk)
      return false;
  } else {
    QFileDialog dialog(MainForm(), msg::SaveAsTitle);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Text files (*.txt *.TXT)"));
    // A name typed without an extension gets .txt.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return false;
    fileName = dialog.selectedFiles().first().toStdString();
  }
  // A script may answer mrOk without setting a name; that counts as cancelled.
  if (fileName.empty())
    return false;
  lines.SaveToFile(fileName);
  return true;
}

void SetDialogScript(TDialogScript script) { GScript = std::move(script); }

void LockWindowSubtree(QWidget *window) {
  if (!window)
    return;
  // Marks left from an earlier lock would make the unlock enable controls that the program has
  // disabled since. Locks must not be nested: a second one clears the marks, finds the controls
  // already disabled and marks none, so unlocking would enable nothing.
  ClearMarks(window);
  LockNode(window);
}

void UnlockWindowSubtree(QWidget *window) {
  if (!window)
    return;
  UnlockNode(window);
  ClearMarks(window);
}

void EnableFormControls(QWidget *form) { SetControlsEnabled(form, true); }
void DisableFormControls(QWidget *form) { SetControlsEnabled(form, false); }

void SafeSetFocus(QWidget *control) {
  if (!control || control->focusPolicy() == Qt::NoFocus || !control->isEnabled())
    return;
  QWidget *form = control->window();
  // A control in a hidden or disabled window is left alone and is not remembered as the active one
  // either.
  if (!form->isVisible() || !form->isEnabled())
    return;
  control->setFocus();
  SetMainActiveControl(control);
}

void SetMainActiveControl(QWidget *control) {
  // Ignored while there is no main form, so the previous value stays.
  if (GMainForm)
    GActiveControl = control;
}

QWidget *MainActiveControl() { return GActiveControl; }

void SetMainForm(QWidget *form) { GMainForm = form; }

QWidget *MainForm() { return GMainForm; }

bool ShowWaitMessage(const std::string &text, bool immediately, bool cancel) {
  return ShowWaitWindow(text, immediately, cancel);
}
void HideWaitMessage(bool final, bool restoreFocus) { HideWaitWindow(final, restoreFocus); }
bool WaitWindowCancelled() { return IsWaitWindowCancelled(); }
// The order matters: the window is asked whether it is shown only once it has been started.
bool IsWaitWindowVisible() { return WaitWindowStarted() && IsWaitWindowShown(); }

TDialogForm::TDialogForm(QWidget *parent) : QDialog(parent) {}

bool TDialogForm::event(QEvent *e) {
  // F1 is consumed even when no help service is registered, so it does not travel on to the parent
  // window.
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F1) {
    if (TDialogHelp *help = FindService<TDialogHelp>())
      help->ShowHelp(this);
    e->accept();
    return true;
  }
  return QDialog::event(e);
}

} // namespace bravel::foundation::gui
