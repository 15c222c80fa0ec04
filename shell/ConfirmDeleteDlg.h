// The question asked before project items are deleted: a plain Yes/No box
// when nothing depends on them, else the "Confirm Delete" dialog with the
// dependent items and the "Clear References" choice.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace bravel::project {
class TBRProjectItem;
}

namespace bravel::shell {

// One row of the dependency list.
struct TDependentRow {
  std::string Caption, Reason;
  int Kind = 0; // the dependent's item kind
  bool operator==(const TDependentRow &) const = default;
};

// What the question says and lists for the items: the dependents of all
// of them, each (dependent, reason) once, ordered by kind then caption;
// DependentCount counts each dependent item once.
struct TDeleteQuestion {
  std::string Text;
  std::vector<TDependentRow> Rows;
  int DependentCount = 0;
};
TDeleteQuestion BuildDeleteQuestion(const std::vector<project::TBRProjectItem *> &items);

// The dialog; main thread. Shown modally by ConfirmDelete.
class TConfirmDeleteForm : public QDialog {
public:
  TConfirmDeleteForm(const TDeleteQuestion &question, QWidget *parent);
  bool ClearReferences() const;
  bool DetailsShown() const { return FDetailsShown; }
  void ToggleDetails();
  QTreeWidget *DependencyView() const { return FView; }
  QLabel *Warning() const { return FWarning; }
  QCheckBox *ClearReferencesBox() const { return FClear; }
  QPushButton *DetailsButton() const { return FDetails; }

private:
  QLabel *FWarning = nullptr;
  QWidget *FDependencyPanel = nullptr;
  QTreeWidget *FView = nullptr;
  QCheckBox *FClear = nullptr;
  QPushButton *FDetails = nullptr;
  bool FDetailsShown = false;
};

// True when the user agrees to the deletion; clearReferences tells whether
// the references to the items are to be cleared (true unless the user
// unchecked it in the dialog). An empty list answers true.
bool ConfirmDelete(const std::vector<project::TBRProjectItem *> &items, bool &clearReferences);

// Answers the dialog in place of the user (the test driver): given the
// shown dialog, returns its result. Empty: the dialog runs modally.
using TConfirmDeleteScript = std::function<int(TConfirmDeleteForm &form)>;
void SetConfirmDeleteScript(TConfirmDeleteScript script);

} // namespace bravel::shell
