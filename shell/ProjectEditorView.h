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
// again each time the view is shown.
class TProjectEditorView : public QWidget {
public:
  TProjectEditorView(project::TBRProject &project, QWidget *parent);
  void Refresh();
  QTreeWidget *Items() const { return FItems; }
  // Opens the item named in the list's row (a project item's name).
  void OpenItem(const std::string &name);

protected:
  void showEvent(QShowEvent *event) override;

private:
  project::TBRProject &FProject;
  QFormLayout *FProperties = nullptr;
  QTreeWidget *FItems = nullptr;
};

} // namespace bravel::shell
