// The "QuerySQL" frame's window: the query's statement in the code editor.
// A visual query's text is read-only; typing, cutting or pasting into it
// offers a new SQL query holding the text.
#pragma once

#include "foundation/StartupStep.h"

#include <QWidget>

#include "editor/gui/Memo.h"

namespace bravel::project {
class TItemEditorFrame;
}
namespace bravel::dbdesign {
class TQuerySQLDesignerFrame;
}

namespace bravel::dbdesign::gui {

// The editor control of the SQL view. Main thread.
class TQueryBRMemo : public editor::gui::TBRMemo {
public:
  TQueryBRMemo(TQuerySQLDesignerFrame &frame, QWidget *parent);
  void cut() override;
  void paste() override;

  // Whether a key would change the text: a letter or digit without Ctrl
  // or Alt, or Space, Tab, Enter, Backspace or Delete without modifiers;
  // the cut and paste keys count as cut and paste.
  static bool KeyEdits(int key, Qt::KeyboardModifiers modifiers, const QString &text);

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  void OfferWhenReadOnly();
  TQuerySQLDesignerFrame &FFrame;
};

// The frame outlives the window.
class TQuerySQLView : public QWidget {
public:
  TQuerySQLView(TQuerySQLDesignerFrame &frame, QWidget *parent);
  ~TQuerySQLView() override;

  TQueryBRMemo &Memo() const { return *FMemo; }
  // The frame's text and read-only state into the editor.
  void Refresh();

private:
  TQuerySQLDesignerFrame &FFrame;
  editor::gui::TBRMemoSource *FSource;
  TQueryBRMemo *FMemo;
  bool FLoading = false;
  bool FFrameFreed = false;
};

// The window of a query's SQL frame; nullptr for any other frame.
QWidget *CreateQuerySQLView(project::TItemEditorFrame &frame, QWidget *parent);

// Start-up: the syntax error box and the new SQL query the read-only text
// offers, and the parameters dialog of queries, forms and reports.
foundation::TStartupStep QueryViewsStep();

} // namespace bravel::dbdesign::gui
