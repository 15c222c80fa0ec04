// The find, replace and go-to-line dialogs of the code editor. Each edits a
// private copy of the editor-wide search settings and copies it back on OK.
#pragma once

#include "editor/TextSearch.h"

#include <QDialog>

#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace bravel::editor::gui {

// The name the find dialog's text history is kept under; the replace
// dialog's two histories are kept under its combos' names.
inline constexpr const char FindHistoryName[] = "BravelFindHisoty";
// A history by name, shared by every dialog of the process (main thread).
// The first use loads it from the section of that name in the
// configuration file.
TFindHistory &NamedFindHistory(const std::string &name);
// Writes the history into its section of the configuration file; a failure
// is reported and leaves the file as it was.
void SaveFindHistory(const std::string &name);

// Modal result of "Replace &All".
inline constexpr int ModalResultAll = 8;

// A titled group of radio buttons with an item index, as the dialogs use.
class TRadioGroup : public QWidget {
public:
  TRadioGroup(const QString &title, const std::vector<QString> &items, QWidget *parent);
  int ItemIndex() const;
  void SetItemIndex(int index);
  QRadioButton *Item(int index) const { return FItems[size_t(index)]; }

private:
  QButtonGroup *FGroup;
  std::vector<QRadioButton *> FItems;
};

// "Find Text". Main thread only.
class TSrchDialog : public QDialog {
public:
  explicit TSrchDialog(QWidget *parent = nullptr,
                       TEditorSearchSettings &settings = EditorSearchSettings());

  // Stores the controls into the copy and the copy into the settings; false
  // (nothing stored) while the find text is empty.
  bool Store();
  void accept() override;
  const TEditorSearchSettings &Copy() const { return FCopy; }

  QComboBox *SearText;
  QCheckBox *CaseSens;
  QCheckBox *WholeWord;
  QCheckBox *RegExpr;
  TRadioGroup *ScopeGroup;
  QRadioButton *dirForward;
  QRadioButton *dirBackward;
  TRadioGroup *OriginGroup;
  QPushButton *OKBtn;
  QPushButton *CancelBtn;

protected:
  TSrchDialog(QWidget *parent, TEditorSearchSettings &settings, const QString &caption,
              const std::vector<QString> &scopeItems, const std::string &historyName);
  void StoreCommon();

  TEditorSearchSettings &FSettings;
  TEditorSearchSettings FCopy;
  std::string FHistoryName;
};

// "Replace Text". Main thread only.
class TReplDialog : public TSrchDialog {
public:
  explicit TReplDialog(QWidget *parent = nullptr,
                       TEditorSearchSettings &settings = EditorSearchSettings());

  // Stores with replace-all off or on.
  bool StoreReplace(bool replaceAll);
  void accept() override;
  // "Replace &All": stores with replace-all on and closes with result 8.
  void ReplaceAllClicked();

  QComboBox *ReplText;
  QCheckBox *PromptRepl;
  QPushButton *ReplaceAllBtn;
};

// "Go to line Number". Main thread only.
class TFrmGotoLineDlg : public QDialog {
public:
  explicit TFrmGotoLineDlg(QWidget *parent = nullptr,
                           TEditorSearchSettings &settings = EditorSearchSettings());

  // Stores the typed whole number; raises EConvertError (the settings keep
  // their number) when it is not one.
  void StoreNumber();
  // A bad number is reported (the environment's error report) and the
  // dialog stays open.
  void accept() override;

  QLineEdit *PropEdit;

private:
  TEditorSearchSettings &FSettings;
};


class TBRMemo;

// The editor's dialog commands.
enum class TSearchCommand { Find, FindAgain, Replace, GotoLine };
// What a command came to: the dialog was cancelled, the search matched (or
// handed over to the global search, or the caret moved), or nothing matched.
enum class TSearchOutcome { Cancelled, Done, NotFound };

// Runs a command on the memo: the dialog, parented to parent, edits the
// editor-wide settings, then the memo searches, replaces or moves its caret.
// Find again repeats the last search from the caret (the find dialog when
// nothing was searched yet). "Not found" is the caller's to report.
TSearchOutcome RunSearchCommand(TBRMemo &memo, TSearchCommand command, QWidget *parent,
                                TEditorSearchSettings &settings = EditorSearchSettings());

} // namespace bravel::editor::gui
