// The form object of an open design, for loaded libraries (the function
// table of api/BravelIDE.h) and for scripts (the control's Owner the
// start-up's design hooks answer): a form's or report's document values
// read and written through it, what a report or page lacks.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include <gtest/gtest.h>

#include "apps/bravel/ScriptControls.h"
#include "apps/bravel/StartupSteps.h"
#include "apps/bravel/api/BravelIDE.h"
#include "controls/Control.h"
#include "controls/CustomControl.h"
#include "controls/Startup.h"
#include "designers/DesignedForm.h"
#include "designers/WebDocument.h"
#include "designers/WebForm.h"
#include "designers/gui/DesignerFrame.h"
#include "designers/gui/FormDesigner.h"
#include "platform/component/ClassRegistry.h"
#include "platform/script/ScriptEngine.h"
#include "project/ItemKinds.h"
#include "project/tests/ProjectFixture.h"

extern "C" IBRIDE *IDEAPI_GetBravelIDE(void);

namespace bravel::app {
namespace {

constexpr BRGUID IID_IBRForm = {0xBA4D9B23, 0x82FB, 0x48D4, {0xB4, 0x67, 0xCD, 0xEA, 0x88, 0x60, 0x1A, 0x73}};

// The table's order of GetColumnValue and SetColumnValue.
enum TColumnValue {
  cvColumnCount,
  cvRowSpacing,
  cvColumnSpacing,
  cvColumnWidth,
  cvColumnHeight,
  cvColumnLayout,
  cvColumnSameAsDetail,
  cvGroupKeepTogether,
  cvMaxRecordsPerGroup,
  cvMaxRecordsPerPage,
  cvViewMode,
  cvContentLayout
};

QApplication &FormApp() {
  static int argc = 1;
  static char name[] = "formobject";
  static char *argv[] = {name, nullptr};
  static QApplication *app = QApplication::instance() ? static_cast<QApplication *>(QApplication::instance()) : [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

std::vector<BRChar> Wide(const std::string &text) {
  std::vector<BRChar> wide(text.begin(), text.end());
  wide.push_back(0);
  return wide;
}
// "<null>" for NULL; ASCII texts only.
std::string Take(BRChar *text) {
  if (!text)
    return "<null>";
  std::string result;
  for (const BRChar *c = text; *c; ++c)
    result += char(*c);
  std::free(text);
  return result;
}

class FormObjectTest : public project::testing::ProjectFixture {
protected:
  void SetUp() override {
    FormApp();
    ProjectFixture::SetUp();
    setenv("XDG_DATA_HOME", (Folder + "data").c_str(), 1);
    static bool registered = false;
    if (!registered)
      controls::Initialize({});
    registered = true;
    designers::gui::DesignersStep().Install();
    FSteps.Add(ScriptControlsStep());
  }
  void TearDown() override {
    for (IBRForm *form : FForms)
      form->Vtbl->Release(form);
    FSteps.ShutDown();
    designers::gui::DesignersStep().Uninstall();
    ProjectFixture::TearDown();
  }

  designers::gui::TDesignedFormDesignerFrame &Open(const std::string &name, uint8_t kind) {
    project::TBRProjectItem &item = Project->AddItem(designers::MakeDesignedItem(Project.get(), name, kind));
    item.CreateEditor(nullptr);
    auto &frame = static_cast<designers::gui::TBRDesignedFormEditor &>(*item.Editor).DesignerFrame();
    frame.LoadFromRecord();
    frame.Designer().IsModified = false;
    return frame;
  }
  // The form object a library gets for the item (released with the test).
  IBRForm *FormObject(const std::string &name) {
    IBRIDE *root = IDEAPI_GetBravelIDE();
    IBRProject *project = root->Vtbl->GetCurrentProject(root);
    root->Vtbl->Release(root);
    EXPECT_NE(project, nullptr);
    if (!project)
      return nullptr;
    IBRProjectItem *item = project->Vtbl->FindItem(project, Wide(name).data(), 0);
    project->Vtbl->Release(project);
    EXPECT_NE(item, nullptr);
    if (!item)
      return nullptr;
    void *form = nullptr;
    item->Vtbl->QueryInterface(item, &IID_IBRForm, &form);
    item->Vtbl->Release(item);
    EXPECT_NE(form, nullptr);
    if (form)
      FForms.push_back(static_cast<IBRForm *>(form));
    return static_cast<IBRForm *>(form);
  }
  std::vector<int32_t> Values(IBRForm *form) {
    std::vector<int32_t> values;
    for (auto *get : form->Vtbl->GetColumnValue)
      values.push_back(get(form));
    return values;
  }
  std::vector<std::string> Texts(IBRForm *form) {
    return {Take(form->Vtbl->GetDataSource(form)), Take(form->Vtbl->GetSQLFilter(form)),
            Take(form->Vtbl->GetParameters(form))};
  }

  TStartupSequence FSteps;
  std::vector<IBRForm *> FForms;
};

// What the document holds, read through the form object: a form answers
// every value, a report its column values and 0 for the form's own ones,
// a page (which has none) 0 and NULL.
TEST_F(FormObjectTest, ReadsTheOpenDocumentsValues) {
  designers::gui::TDesignedFormDesignerFrame &formFrame = Open("Orders", project::ikForm);
  designers::gui::TDesignedFormDesignerFrame &reportFrame = Open("Invoice", project::ikReport);
  Open("Home", project::ikPage);
  for (designers::gui::TDesignedFormDesignerFrame *frame : {&formFrame, &reportFrame}) {
    designers::TWebDocument &document = *frame->WebDocument();
    document.SetDataSource("Orders");
    document.SetSQLFilter("AMOUNT > 10");
    document.SetColumnCount(4);
    document.SetRowSpacing(250);
    document.SetColumnSpacing(3000);
    document.SetColumnWidth(40000);
    document.SetColumnHeight(20000);
    document.SetColumnLayout(designers::TDocumentColumnLayout::clAcrossThenDown);
    document.SetGroupKeepTogether(designers::TDocumentGroupKeepTogether::rktPerColumn);
  }
  auto &form = dynamic_cast<designers::TWebForm &>(*formFrame.WebDocument());
  form.SetMaxRecordsPerGroup(9);
  form.SetMaxRecordsPerPage(30);
  form.SetViewMode(designers::TPageViewMode::vmContinuous);
  form.SetContentLayout(designers::TContentLayout::clVertical);

  const struct {
    const char *Item;
    std::vector<std::string> Texts;
    std::vector<int32_t> Values;
  } cases[] = {
      {"Orders", {"Orders", "AMOUNT > 10", ""}, {4, 250, 3000, 40000, 20000, 1, 0, 0, 9, 30, 1, 2}},
      {"Invoice", {"Orders", "AMOUNT > 10", ""}, {4, 250, 3000, 40000, 20000, 1, 0, 0, 0, 0, 0, 0}},
      {"Home", {"<null>", "<null>", "<null>"}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Item);
    IBRForm *object = FormObject(c.Item);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Texts(object), c.Texts);
    EXPECT_EQ(Values(object), c.Values);
  }
}

// Writes through the form object reach the document (a column size of
// its own leaves the detail band's, the view mode is the form's); an
// ordinal of no value, a value the document lacks and the parameters
// (kept with the item) change nothing. Only a change marks the design
// modified.
TEST_F(FormObjectTest, WritesReachTheDocumentAndMarkTheDesignModified) {
  designers::gui::TDesignedFormDesignerFrame &formFrame = Open("Orders", project::ikForm);
  designers::gui::TDesignedFormDesignerFrame &reportFrame = Open("Invoice", project::ikReport);
  designers::gui::TDesignedFormDesignerFrame &pageFrame = Open("Home", project::ikPage);
  auto &form = dynamic_cast<designers::TWebForm &>(*formFrame.WebDocument());
  designers::TWebDocument &report = *reportFrame.WebDocument();

  struct TCase {
    const char *Case;
    const char *Item;
    int Index; // a column value, or -1 the data source, -2 the filter, -3 the parameters
    int32_t Value;
    const char *Text;
    bool Modified;
    const char *Expected;
    std::function<std::string()> Read; // the document's value afterwards; none: nothing to read
  };
  auto number = [](auto value) { return std::to_string(int64_t(value)); };
  const TCase cases[] = {
      {"data source", "Orders", -1, 0, "Customers", true, "Customers", [&] { return form.DataSource(); }},
      {"same data source", "Orders", -1, 0, "Customers", false, "Customers", [&] { return form.DataSource(); }},
      {"filter", "Invoice", -2, 0, "CITY = 'Oslo'", true, "CITY = 'Oslo'", [&] { return report.SQLFilter(); }},
      {"parameters", "Orders", -3, 0, "Region=North", false, "", [&] { return form.Parameters(); }},
      {"column count", "Orders", cvColumnCount, 3, "", true, "3", [&] { return number(form.ColumnCount()); }},
      {"report column count", "Invoice", cvColumnCount, 2, "", true, "2",
       [&] { return number(report.ColumnCount()); }},
      {"row spacing", "Orders", cvRowSpacing, 500, "", true, "500", [&] { return number(form.RowSpacing()); }},
      {"column spacing", "Invoice", cvColumnSpacing, 2000, "", true, "2000",
       [&] { return number(report.ColumnSpacing()); }},
      {"column width", "Orders", cvColumnWidth, 50000, "", true, "50000 own",
       [&] { return number(form.ColumnWidth()) + (form.ColumnSameAsDetail() ? " same" : " own"); }},
      {"column height", "Invoice", cvColumnHeight, 7000, "", true, "7000 own",
       [&] { return number(report.ColumnHeight()) + (report.ColumnSameAsDetail() ? " same" : " own"); }},
      {"column layout", "Orders", cvColumnLayout, 1, "", true, "1", [&] { return number(form.ColumnLayout()); }},
      {"no column layout", "Orders", cvColumnLayout, 2, "", false, "1", [&] { return number(form.ColumnLayout()); }},
      {"keep together", "Invoice", cvGroupKeepTogether, 0, "", true, "0",
       [&] { return number(report.GroupKeepTogether()); }},
      {"no keep together", "Invoice", cvGroupKeepTogether, -1, "", false, "0",
       [&] { return number(report.GroupKeepTogether()); }},
      {"records per group", "Orders", cvMaxRecordsPerGroup, 8, "", true, "8",
       [&] { return number(form.MaxRecordsPerGroup()); }},
      {"records per page", "Orders", cvMaxRecordsPerPage, 25, "", true, "25",
       [&] { return number(form.MaxRecordsPerPage()); }},
      {"view mode", "Orders", cvViewMode, 1, "", true, "1", [&] { return number(form.ViewMode()); }},
      {"no view mode", "Orders", cvViewMode, 3, "", false, "1", [&] { return number(form.ViewMode()); }},
      {"content layout", "Orders", cvContentLayout, 4, "", true, "4", [&] { return number(form.ContentLayout()); }},
      {"no content layout", "Orders", cvContentLayout, 5, "", false, "4",
       [&] { return number(form.ContentLayout()); }},
      {"report view mode", "Invoice", cvViewMode, 1, "", false, "", nullptr},
      {"report records per group", "Invoice", cvMaxRecordsPerGroup, 8, "", false, "", nullptr},
      {"report content layout", "Invoice", cvContentLayout, 4, "", false, "", nullptr},
      {"page columns", "Home", cvColumnCount, 3, "", false, "", nullptr},
      {"page data source", "Home", -1, 0, "Customers", false, "", nullptr},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Case);
    designers::gui::TDesignedFormDesignerFrame &frame =
        std::strcmp(c.Item, "Orders") == 0 ? formFrame : std::strcmp(c.Item, "Invoice") == 0 ? reportFrame : pageFrame;
    IBRForm *object = FormObject(c.Item);
    ASSERT_NE(object, nullptr);
    frame.Designer().IsModified = false;
    const std::vector<int32_t> before = Values(object);
    if (c.Index == -1)
      object->Vtbl->SetDataSource(object, Wide(c.Text).data());
    else if (c.Index == -2)
      object->Vtbl->SetSQLFilter(object, Wide(c.Text).data());
    else if (c.Index == -3)
      object->Vtbl->SetParameters(object, Wide(c.Text).data());
    else
      object->Vtbl->SetColumnValue[c.Index](object, c.Value);
    if (c.Read) {
      EXPECT_EQ(c.Read(), c.Expected);
    }
    EXPECT_EQ(frame.Designer().IsModified, c.Modified);
    if (!c.Modified) {
      EXPECT_EQ(Values(object), before);
    }
  }
  // A page answers nothing after its writes.
  EXPECT_EQ(Texts(FormObject("Home")), (std::vector<std::string>{"<null>", "<null>", "<null>"}));
}

// The column following the detail band is written through the document:
// turned on again it takes the report's detail band's size.
TEST_F(FormObjectTest, TheColumnFollowsTheDetailBandAgain) {
  designers::gui::TDesignedFormDesignerFrame &frame = Open("Invoice", project::ikReport);
  int32_t width = 0, height = 0;
  ASSERT_TRUE(frame.DetailBandSize(width, height));
  ASSERT_GT(width, 0);
  IBRForm *object = FormObject("Invoice");
  ASSERT_NE(object, nullptr);
  object->Vtbl->SetColumnValue[cvColumnWidth](object, 1234);
  EXPECT_EQ(object->Vtbl->GetColumnValue[cvColumnSameAsDetail](object), 0);
  object->Vtbl->SetColumnValue[cvColumnSameAsDetail](object, 1);
  EXPECT_EQ(object->Vtbl->GetColumnValue[cvColumnSameAsDetail](object), 1);
  EXPECT_EQ(object->Vtbl->GetColumnValue[cvColumnWidth](object), width);
  EXPECT_EQ(object->Vtbl->GetColumnValue[cvColumnHeight](object), height);
}

// Width and height written through the form object size the surface as
// its size grip does: a page takes both, a report's height goes to its
// bands (the surface follows them) and its width to the surface; a size
// below 1 and Left or Top change nothing.
TEST_F(FormObjectTest, WidthAndHeightSizeTheSurface) {
  struct TCase {
    const char *Name;
    uint8_t Kind;
  };
  for (const TCase &c : {TCase{"Home", project::ikPage}, TCase{"Invoice", project::ikReport}}) {
    SCOPED_TRACE(c.Name);
    designers::gui::TDesignedFormDesignerFrame &frame = Open(c.Name, c.Kind);
    IBRForm *object = FormObject(c.Name);
    ASSERT_NE(object, nullptr);
    const int32_t width = object->Vtbl->GetWidth(object), height = object->Vtbl->GetHeight(object);
    object->Vtbl->SetWidth(object, 0);
    object->Vtbl->SetHeight(object, -5);
    object->Vtbl->SetLeft(object, 100);
    EXPECT_EQ(object->Vtbl->GetWidth(object), width);
    EXPECT_EQ(object->Vtbl->GetHeight(object), height);
    EXPECT_EQ(object->Vtbl->GetLeft(object), 0);
    EXPECT_FALSE(frame.Designer().IsModified);
    object->Vtbl->SetWidth(object, width + 50000);
    object->Vtbl->SetHeight(object, height + 20000);
    EXPECT_EQ(object->Vtbl->GetWidth(object), width + 50000);
    EXPECT_EQ(frame.ContentWidth(), width + 50000);
    // A band's height is whole pixels.
    EXPECT_NEAR(object->Vtbl->GetHeight(object), height + 20000, 300);
    EXPECT_GT(object->Vtbl->GetHeight(object), height);
    EXPECT_TRUE(frame.Designer().IsModified);
  }
}

// A script's Owner (the form object the start-up's hooks answer for a
// control of the design) reads the document's values as numbers, a
// Boolean and texts, and its writes reach the document.
TEST_F(FormObjectTest, AScriptsOwnerReadsAndWritesTheDocument) {
  designers::gui::TDesignedFormDesignerFrame &frame = Open("Orders", project::ikForm);
  auto &form = dynamic_cast<designers::TWebForm &>(*frame.WebDocument());
  form.SetDataSource("Orders");
  form.SetMaxRecordsPerGroup(9);
  const component::TClassInfo *cls = component::TClassRegistry::Instance().FindClass("Button");
  ASSERT_NE(cls, nullptr);
  controls::TBRControl *button = frame.Designer().CreateControlIn(frame.DesignRoot(), *cls, {}, false, {});
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(controls::ControlDesignHooks().Form);
  std::shared_ptr<script::TScriptObject> owner = controls::ControlDesignHooks().Form(*button);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(owner->GetProperty("DataSource"), script::TScriptValue(std::string("Orders")));
  EXPECT_EQ(owner->GetProperty("MaxRecordsPerGroup"), script::TScriptValue(9.0));
  EXPECT_EQ(owner->GetProperty("ColumnSameAsDetail"), script::TScriptValue(true));

  owner->SetProperty("SQLFilter", std::string("CITY = 'Oslo'"));
  owner->SetProperty("ViewMode", 2.0);
  owner->SetProperty("ColumnSameAsDetail", false);
  owner->SetProperty("ColumnCount", 3.0);
  EXPECT_EQ(form.SQLFilter(), "CITY = 'Oslo'");
  EXPECT_EQ(form.ViewMode(), designers::TPageViewMode::vmContinuousEditable);
  EXPECT_FALSE(form.ColumnSameAsDetail());
  EXPECT_EQ(form.ColumnCount(), 3);
  EXPECT_EQ(owner->GetProperty("ViewMode"), script::TScriptValue(2.0));
  EXPECT_TRUE(frame.Designer().IsModified);
}

} // namespace
} // namespace bravel::app
