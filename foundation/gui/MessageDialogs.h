// Message boxes, confirmations and one-line prompts of the environment, the
// base of its dialogs, the disabling of window trees while the please-wait
// window is up, and two focus routines.
#pragma once

#include "foundation/StartupStep.h"

#include <cstdint>
#include <functional>
#include <string>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace bravel::rtl {
class TStrings;
}

namespace bravel::foundation::gui {

// Dialog types, as the message box knows them.
enum TMsgDlgType : int { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3 };

// Button sets: any combination.
enum TMsgDlgButton : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbIgnore = 16 };
using TMsgDlgButtons = unsigned;

// Modal results; 0 means no box was shown.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrIgnore = 5;

// Any thread. Off the main thread no box is shown: the text goes to the
// off-thread message hook and the answer is 0, a refusal.
int ShowMessageDialog(const std::string &text, TMsgDlgType type, TMsgDlgButtons buttons);
int ConfirmSaveChanges(const std::string &itemName);
bool ConfirmYesNo(const std::string &text);
bool ConfirmOKCancel(const std::string &text);
int ConfirmYesNoCancel(const std::string &text);
int ShowError(const std::string &text);
int ShowWarning(const std::string &text);
int ShowInformation(const std::string &text);
int InformationMessage(const std::string &text);
// The plain message box with the program's title and OK.
void ShowPlainMessage(const std::string &text);

// The route of boxes asked for off the main thread (the compilation driver
// puts the text on the Output panel), registered at start-up
// (foundation/ServiceRegistry.h). Without one their texts are dropped. Any
// thread.
class TOffThreadMessages {
public:
  virtual ~TOffThreadMessages() = default;
  virtual void ShowOffThread(const std::string &text) = 0;
};
// Makes ShowError the target of the foundation's ReportError, and standard
// error again when taken out; the program's start-up runs it.
TStartupStep ErrorDialogStep();

// Decides whether an input form may close with OK.
using TInputQueryCallback = bool (*)(void *userData, const std::string &text);

// The one-line prompt, built in code. Main thread.
class TInputQueryForm : public QDialog {
public:
  TInputQueryForm(QWidget *parent, const std::string &caption, const std::string &prompt, const std::string &text);

  std::string Text() const;
  void SetText(const std::string &text);
  void SetValidation(TInputQueryCallback callback, void *userData);
  // Closes with the result unless it is OK and the validation refuses; true
  // when the form closed.
  bool TryClose(int modalResult);

  QLineEdit *Edit() const { return FEdit; }
  QLabel *Prompt() const { return FLabel; }
  QPushButton *OKButton() const { return FOK; }
  QPushButton *CancelButton() const { return FCancel; }
  QTabWidget *Frame() const { return FFrame; }
  // Average width of the 52 letters and their height in the form's font.
  int CharWidth() const { return FCharWidth; }
  int CharHeight() const { return FCharHeight; }

  void done(int result) override;

private:
  QTabWidget *FFrame;
  QLabel *FLabel;
  QLineEdit *FEdit;
  QPushButton *FOK;
  QPushButton *FCancel;
  int FCharWidth = 0;
  int FCharHeight = 0;
  TInputQueryCallback FCallback = nullptr;
  void *FUserData = nullptr;
};

int MulDiv(int number, int numerator, int denominator);

// Main thread.
bool InputQueryEx(const std::string &caption, const std::string &prompt, std::string &text, void *userData,
                  TInputQueryCallback callback);
bool InputQueryBox(const std::string &caption, const std::string &prompt, std::string &text);
std::string InputTextBox(const std::string &caption, const std::string &prompt, const std::string &defaultText);
// Asks for a file name and saves the lines there; false when cancelled.
bool SaveStringsAs(rtl::TStrings &lines);

// What a scripted answer sees of a dialog about to be shown modally.
struct TDialogRequest {
  enum class TKind { MessageBox, InputForm, SaveFile };
  TKind Kind = TKind::MessageBox;
  std::string Text;             // the message, the prompt, or the dialog's title
  TMsgDlgType Type = mtInformation;
  TMsgDlgButtons Buttons = 0;
  TInputQueryForm *Form = nullptr;
  // SaveFile: the chosen path goes here.
  std::string *FileName = nullptr;
};

// Answers dialogs in place of the user (tests and scripted runs): called for
// each modal showing, it returns the modal result. An input form asks again
// while it refuses to close. Main thread; an empty script shows the dialogs.
using TDialogScript = std::function<int(TDialogRequest &request)>;
void SetDialogScript(TDialogScript script);

// Window trees disabled while the please-wait window is up. Main thread.
void LockWindowSubtree(QWidget *window);
void UnlockWindowSubtree(QWidget *window);
void EnableFormControls(QWidget *form);
void DisableFormControls(QWidget *form);

// The main window's active control, recorded without moving the focus.
void SafeSetFocus(QWidget *control);
void SetMainActiveControl(QWidget *control);
QWidget *MainActiveControl();
// The main window dialogs are centred on.
void SetMainForm(QWidget *form);
QWidget *MainForm();

// Forwarders of the please-wait window.
bool ShowWaitMessage(const std::string &text, bool immediately, bool cancel);
void HideWaitMessage(bool final, bool restoreFocus);
bool WaitWindowCancelled();
bool IsWaitWindowVisible();

// The base of the environment's dialogs: F1 opens the dialog's help topic.
class TDialogForm : public QDialog {
public:
  explicit TDialogForm(QWidget *parent = nullptr);

protected:
  bool event(QEvent *e) override;
};

// Opens a dialog's help topic on F1; the shell registers it
// (foundation/ServiceRegistry.h). Main thread.
class TDialogHelp {
public:
  virtual ~TDialogHelp() = default;
  virtual void ShowHelp(TDialogForm *dialog) = 0;
};

} // namespace bravel::foundation::gui
