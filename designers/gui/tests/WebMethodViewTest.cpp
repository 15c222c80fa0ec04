// The web method's window: what is typed and clicked there reaches the
// item's record, an edit still open in the grid included.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableWidget>
#include <QtTest/QTest>

#include "designers/DesignedForm.h"
#include "designers/WebMethod.h"
#include "designers/gui/DesignerFrame.h"
#include "designers/gui/WebMethodView.h"
#include "foundation/XMLIniFile.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::designers::gui {
namespace {

class WebMethodViewTest : public project::testing::ProjectFixture {};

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
  ASSERT_TRUE(method.Save());
  method.Data->Load(false);
  foundation::TXMLIniFile &header = *method.Data->GetHeader();
  EXPECT_EQ(header.ReadString("FastLookup", "RemoteHost", ""), "rates.test");
  EXPECT_EQ(header.ReadString("WebMethods", "WSParameterCount", ""), "2");
  EXPECT_EQ(header.ReadString("WebMethodParam1", "DefaultValue", ""), "[Edit1.Text]");

  // Removing the current row; a reload shows the stored parameters again.
  view->Grid()->setCurrentCell(0, 0);
  view->RemoveParameter();
  EXPECT_EQ(frame->Parameters.Count(), 1);
  method.Reload();
  EXPECT_EQ(view->Grid()->rowCount(), 2);
  EXPECT_EQ(view->RemoteHost()->text(), "rates.test");
  widget.reset();
  method.Close(true);
}

} // namespace
} // namespace bravel::designers::gui
