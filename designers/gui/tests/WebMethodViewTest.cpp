// The web method's window: what is typed and clicked there reaches the
// item's record, an edit still open in the grid included.
#include <algorithm>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableWidget>
#include <QtTest/QTest>

#include "designers/DesignedForm.h"
#include "designers/WebMethod.h"
#include "designers/gui/DesignerFrame.h"
#include "designers/gui/WebMethodView.h"
#include "foundation/XMLIniFile.h"
#include "project/ItemEditorHost.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::designers::gui {
namespace {

// Drives a web method's editor with simulated keys and direct calls, then checks the stored
// record, the frame's parameters and the answer to a close request. Both tests add an item to the
// fixture's project, open it, take its frame and make a parentless view on that frame. Edits pass
// from the view to the frame, and saving carries them to the record. The view is destroyed before
// the item is closed, because it works on the frame that the open item hands out.
class WebMethodViewTest : public project::testing::ProjectFixture {};

// Answers the save question as told and records the item events.
class TAnsweringHost : public project::TItemEditorHost {
public:
  void CreateEditorView(project::TBRProjectItem &) override {}
  void AddEditorTab(project::TBRProjectItem &, int) override {}
  bool HasEditorTab(project::TBRProjectItem &, int) override { return false; }
  void SelectEditorTab(project::TBRProjectItem &, int) override {}
  void EmbedEditor(project::TBRProjectItem &) override {}
  void RemoveEditorTabs(project::TBRProjectItem &, int) override {}
  void FrameShown(project::TBRProjectItem &, project::TItemEditorFrame &) override {}
  void PostEditorFocus(project::TBRProjectItem &) override {}
  int ConfirmSaveChanges(const std::string &) override { return Answer; }
  // Other event kinds are dropped, so Events can be compared with an exact list: empty when the
  // close goes through, a single CloseRefused when it does not.
  void SendItemEvent(int kind, project::TBRProjectItem *) override {
    if (kind == project::ie::CloseRefused)
      Events.push_back(kind);
  }
  void ItemActivated(project::TBRProjectItem *, project::TBRProjectItem *) override {}
  void ItemDeactivated(project::TBRProjectItem *, project::TBRProjectItem *) override {}
  void ShowWaitMessage(const std::string &) override {}
  void HideWaitMessage() override {}
  int Answer = project::sq::Yes;
  std::vector<int> Events;
};

TEST_F(WebMethodViewTest, TypedValuesAndAnOpenCellEditAreSaved) {
  auto &method = dynamic_cast<TBRWebMethod &>(
      Project->AddItem(MakeDesignedItem(Project.get(), "Quote", project::ikWebMethod)));
  method.Open(false, 0);
  TWebMethodDesignerFrame *frame = method.DesignerFrame();
  ASSERT_NE(frame, nullptr);
  std::unique_ptr<QWidget> widget(CreateDesignerView(*frame, nullptr));
  auto *view = dynamic_cast<TWebMethodView *>(widget.get());
  ASSERT_NE(view, nullptr);
  view->show();

  QTest::keyClicks(view->RemoteHost(), "rates.test");
  EXPECT_TRUE(frame->Modified);
  view->AddParameter();
  view->AddParameter();
  ASSERT_EQ(view->Grid()->rowCount(), 2);
  EXPECT_EQ(view->Grid()->item(1, TWebMethodView::colName)->text(), "Param2");
  // The second row's value is being typed when the item is saved.
  view->Grid()->setCurrentCell(1, TWebMethodView::colValue);
  view->Grid()->editItem(view->Grid()->item(1, TWebMethodView::colValue));
  auto *editor = view->Grid()->findChild<QLineEdit *>();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "[Edit1.Text]");
  // No Enter is sent to the cell editor first, so saving itself has to end the open edit for the
  // typed text to reach the record.
  ASSERT_TRUE(method.Save());
  method.Data->Load(false);
  foundation::TXMLIniFile &header = *method.Data->GetHeader();
  EXPECT_EQ(header.ReadString("FastLookup", "RemoteHost", ""), "rates.test");
  EXPECT_EQ(header.ReadString("WebMethods", "WSParameterCount", ""), "2");
  // Parameter sections count from 0, so WebMethodParam1 is the second row, the one typed into.
  EXPECT_EQ(header.ReadString("WebMethodParam1", "DefaultValue", ""), "[Edit1.Text]");

  // Removing the current row; a reload shows the stored parameters again.
  view->Grid()->setCurrentCell(0, 0);
  view->RemoveParameter();
  // The removal reaches the frame at once but is not saved. The record still holds two parameters,
  // so the reload takes the grid from one row back to two.
  EXPECT_EQ(frame->Parameters.Count(), 1);
  method.Reload();
  EXPECT_EQ(view->Grid()->rowCount(), 2);
  EXPECT_EQ(view->RemoteHost()->text(), "rates.test");
  widget.reset();
  method.Close(true);
}

// Closing ends the grid's open edit first; a name the grid refuses keeps
// the editor open, unless the changes are dropped.
TEST_F(WebMethodViewTest, ClosingIsRefusedWhileTheGridRefusesAnOpenEdit) {
  // The first row is already named Param1, so "param1" is refused although its case differs. An
  // empty name is refused too. The last case repeats the duplicate with the answer No, which lets
  // the editor close.
  const struct {
    const char *Typed;
    int Answer;
    bool Closes;
    const char *SecondName;
  } cases[] = {
      {"Days", project::sq::Yes, true, "Days"},
      {"param1", project::sq::Yes, false, "Param2"},
      {"", project::sq::Yes, false, "Param2"},
      {"param1", project::sq::No, true, "Param2"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.Typed) + " " + std::to_string(c.Answer));
    TAnsweringHost host;
    host.Answer = c.Answer;
    // The host is registered by address and lives for one pass of the loop, so it is unregistered
    // at the end of the pass, before it is destroyed.
    foundation::RegisterService<project::TItemEditorHost>(&host);
    // Items from earlier passes stay in the project, so the case's index, &c - cases, gives
    // distinct names: Quote0 to Quote3.
    auto &method = dynamic_cast<TBRWebMethod &>(
        Project->AddItem(MakeDesignedItem(Project.get(), "Quote" + std::to_string(&c - cases), project::ikWebMethod)));
    method.Open(false, 0);
    TWebMethodDesignerFrame *frame = method.DesignerFrame();
    ASSERT_NE(frame, nullptr);
    std::unique_ptr<QWidget> widget(CreateDesignerView(*frame, nullptr));
    auto *view = dynamic_cast<TWebMethodView *>(widget.get());
    ASSERT_NE(view, nullptr);
    // Qt reports a child as visible only while its ancestors are shown, so the check for an open
    // cell editor below depends on this call.
    view->show();
    view->AddParameter();
    view->AddParameter();
    QTableWidgetItem *cell = view->Grid()->item(1, TWebMethodView::colName);
    view->Grid()->setCurrentItem(cell);
    view->Grid()->editItem(cell);
    auto *editor = view->Grid()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, c.Typed);
    // keyClicks sends nothing for an empty text, so Delete clears the selected name instead.
    if (!*c.Typed)
      QTest::keyClick(editor, Qt::Key_Delete);

    EXPECT_EQ(method.Editor->QueryCloseSaveAction(), c.Closes);
    EXPECT_EQ(host.Events, c.Closes ? std::vector<int>{} : std::vector<int>{project::ie::CloseRefused});
    if (c.Answer == project::sq::Yes) {
      EXPECT_EQ(frame->Parameters[1]->Name(), c.SecondName);
    }
    // Refused: the name cell is being edited again; dropped changes leave
    // the edit alone.
    const QList<QLineEdit *> editors = view->Grid()->findChildren<QLineEdit *>();
    const bool editing =
        std::any_of(editors.begin(), editors.end(), [](QLineEdit *open) { return open->isVisible(); });
    EXPECT_EQ(editing, !c.Closes || c.Answer == project::sq::No);
    widget.reset();
    method.Close(true);
    foundation::UnregisterService<project::TItemEditorHost>();
  }
}

} // namespace
} // namespace bravel::designers::gui
