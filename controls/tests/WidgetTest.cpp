// The widget designer root: the revision read from stored designs (found at
// any depth, exact class name, integers only, not XML refused by the XML
// reader) and raised by saves.
#include "controls/Widget.h"

#include "controls/tests/ControlTestSupport.h"
#include "foundation/XMLTextSerializer.h"

#include <gtest/gtest.h>

#include <clocale>

namespace bravel::controls {
namespace {

// Runs a table of small designs through GetWidgetRevision. The designer is found at the root and
// one level down. A class name in another letter case, another class, a missing _Revision and the
// value "7.5" each give 0, not an error or a truncated 7.
TEST(Widget, RevisionComesFromTheDesignerRoot) {
  struct TCase {
    const char *Name;
    const char *Xml;
    int Revision;
  };
  const TCase cases[] = {
      {"root", R"(<brn:object brn:name="W" brn:class="TWidgetDesigner" _Revision="7"/>)", 7},
      {"nested", R"(<brn:object brn:class="TWidgetDocument"><brn:object brn:class="TWidgetDesigner" _Revision="12"/></brn:object>)", 12},
      {"class name case", R"(<brn:object brn:class="twidgetdesigner" _Revision="7"/>)", 0},
      {"no designer", R"(<brn:object brn:class="Container" _Revision="7"/>)", 0},
      {"not a number", R"(<brn:object brn:class="TWidgetDesigner" _Revision="7.5"/>)", 0},
      {"missing", R"(<brn:object brn:class="TWidgetDesigner"/>)", 0},
  };
  for (const TCase &c : cases) {
    // Names the row in a failure report, since the rows share one expectation.
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(GetWidgetRevision(c.Xml), c.Revision);
  }
}

TEST(Widget, DesignThatIsNotXmlFailsAsTheReaderReports) {
  const char *locale = std::setlocale(LC_NUMERIC, nullptr);
  // Copied into a string, because a later setlocale call may overwrite the buffer it returned. A
  // null argument only asks for the locale and changes nothing.
  const std::string before = locale ? locale : "C";
  EXPECT_THROW(GetWidgetRevision("this is no design"), foundation::EXMLParseError);
  // Nothing process-wide changed on the way.
  EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), before);
}

// Two increments on a new designer give 2, so the count starts at 0, and the value must live
// through a save and a load.
TEST(Widget, SavesRaiseTheRevision) {
  RegisterWidgetClasses();
  test::TDesign design;
  auto *root = new TWidgetDesigner(design.Root.get());
  root->SetName("Widget1");
  root->SetParentControl(design.Root.get());
  root->IncrementRevision();
  root->IncrementRevision();
  EXPECT_EQ(root->Revision(), 2);
  const std::unique_ptr<TBRWinContainer> copy = test::Load(test::Save(*design.Root));
  auto *read = dynamic_cast<TWidgetDesigner *>(copy->FindComponent("Widget1"));
  // Stops the test on a null pointer, which the lines below would dereference.
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Revision(), 2);
  EXPECT_TRUE(read->ShrinkOnHide());
  EXPECT_FALSE(read->CanShrink());
}

} // namespace
} // namespace bravel::controls
