// The web action editor offscreen: the value typed on its page goes into
// the first action, OK writes every action's statement, each further one
// on a line of its own indented to the statement's column, and Cancel
// leaves the actions as they were.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include "designers/WebMethod.h"
#include "designers/gui/WebActionWizard.h"
#include "foundation/WebParameterList.h"

namespace bravel::designers::gui {
namespace {

QApplication &App() {
  static int argc = 1;
  static char name[] = "webactioneditor";
  static char *argv[] = {name, nullptr};
  static QApplication *app = QApplication::instance() ? static_cast<QApplication *>(QApplication::instance()) : [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

std::unique_ptr<TWebAction> Action(const char *name, const char *parameter, const char *value) {
  auto action = std::make_unique<TWebAction>();
  action->SetActionName(name);
  action->Parameters.AddParameter(foundation::wpkMethod, parameter, "String", "In", value, "", "");
  return action;
}

// Answers the editor once it shows: the first action's parameter typed,
// then OK or Cancel.
void WhenShown(const char *edit, const char *text, bool ok) {
  QTimer::singleShot(0, [edit, text, ok] {
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Web Actions Editor");
    if (auto *field = dialog->findChild<QLineEdit *>(edit))
      field->setText(text);
    ok ? dialog->accept() : dialog->reject();
  });
}

TEST(WebActionEditor, OKWritesEveryActionsStatementIndentedToTheColumn) {
  App();
  TWebActionList actions;
  actions.Add(Action("OpenForm", "FormName", "Orders"));
  actions.Add(Action("Log", "Text", "it's"));
  std::string code;
  WhenShown("Param_FormName", "Customers", true);
  ASSERT_TRUE(EditWebActions(nullptr, actions, wlPascal, 4, code));
  EXPECT_EQ(code, "OpenForm('Customers');\r\n    Log('it''s');");
  ASSERT_EQ(actions.Count(), 2);
  EXPECT_EQ(actions.Items(0)->Parameters.FindByName("FormName")->DefaultValue(), "Customers");

  // Basic writes no ";" and its quotes; a column of 0 adds no blanks.
  WhenShown("Param_FormName", "Orders", true);
  ASSERT_TRUE(EditWebActions(nullptr, actions, wlBasic, 0, code));
  EXPECT_EQ(code, "OpenForm(\"Orders\")\r\nLog(\"it's\")");
}

TEST(WebActionEditor, CancelLeavesTheActionsAndWritesNothing) {
  App();
  TWebActionList actions;
  actions.Add(Action("OpenForm", "FormName", "Orders"));
  std::string code = "old";
  WhenShown("Param_FormName", "Customers", false);
  EXPECT_FALSE(EditWebActions(nullptr, actions, wlPascal, 2, code));
  EXPECT_EQ(code, "");
  ASSERT_EQ(actions.Count(), 1);
  EXPECT_EQ(actions.Items(0)->Parameters.FindByName("FormName")->DefaultValue(), "Orders");
}

} // namespace
} // namespace bravel::designers::gui
