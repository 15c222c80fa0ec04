// The page's script dialogs in the environment's look: alert, confirm,
// prompt and the sign-in a server asks for, as modal message dialogs of the
// library instead of the engine's own.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWebEnginePage>

#include <functional>
#include <vector>

class QAuthenticator;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace bravel::browserhost {

enum class TMessageKind { Warning, Confirmation, Custom };

// A message dialog: caption, icon by kind, the text in the label "Message",
// controls added under it, and a row of buttons. Ctrl+C copies the dialog as
// text.
class TMessageFormEx : public QDialog {
public:
  TMessageFormEx(QWidget *parent, TMessageKind kind, const QString &caption, const QString &text,
                 const QStringList &buttons, int defaultButton);

  // The pressed button's position; -1 while none was pressed.
  int PressedIndex() const { return FPressed; }
  QPushButton *Button(int index) const { return FButtons.at(static_cast<size_t>(index)); }
  int ButtonCount() const { return static_cast<int>(FButtons.size()); }
  // Adds a label and an edit named name under the last control.
  QLineEdit *AddEdit(const QString &name, const QString &label, const QString &text, bool password);
  // Adds a check box under the last control.
  QCheckBox *AddCheckBox(const QString &label, bool checked);
  // The dialog as Ctrl+C copies it.
  QString CopyText() const;

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  QVBoxLayout *FControls = nullptr;
  QLabel *FMessage = nullptr;
  std::vector<QPushButton *> FButtons;
  int FPressed = -1;
};

// The text of a prompt-like dialog: the first line padded with blanks to
// 80 characters, trailing line ends removed.
QString PromptText(const QString &text);

// The page of the browser window: its script dialogs are the library's.
class TBrowserPage : public QWebEnginePage {
public:
  TBrowserPage(QWebEngineProfile *profile, QObject *parent);

  // Called with the page's script errors: message, 1-based line, script URL.
  std::function<void(const QString &, int, const QString &)> OnScriptError;

protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                const QString &source) override;
  void javaScriptAlert(const QUrl &origin, const QString &message) override;
  bool javaScriptConfirm(const QUrl &origin, const QString &message) override;
  bool javaScriptPrompt(const QUrl &origin, const QString &message, const QString &defaultValue,
                        QString *result) override;

private:
  void Authenticate(const QUrl &url, QAuthenticator *authenticator);
  QWidget *Owner() const;
};

} // namespace bravel::browserhost
