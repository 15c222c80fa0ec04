// The window of the project's own document: its application object's
// texts and the project's items by kind, each opened by a double click.
#pragma once

#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;
class QFormLayout;

namespace bravel::project {
class TBRProject;
}

namespace bravel::shell {

// Lives in the project's editor window; main thread. The lists are read
// again each time the view is shown, and when the project's number of
// items has changed since (the project loads its items after its window
// exists).
class TProjectEditorView : public QWidget {
public:
  TProjectEditorView(project::TBRProject &project, QWidget *parent);
  void Refresh();
  QTreeWidget *Items() const { return FItems; }
  // Opens the item named in the list's row (a project item's name).
  void OpenItem(const std::string &name);

protected:
  void showEvent(QShowEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  int ItemCount() const;

  project::TBRProject &FProject;
  int FShownCount = -1;
  QFormLayout *FProperties = nullptr;
  QTreeWidget *FItems = nullptr;
};

} // namespace bravel::shell
