// The report page break: its only free coordinate is its top, it belongs
// to reports and writes no setup line.
#include "controls/PageBreak.h"

#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "controls/tests/ControlTestSupport.h"
#include "platform/component/ClassRegistry.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

TEST(TWebPageBreak, KeepsLeftZeroAndItsSizeWhateverBoundsAreAsked) {
  RegisterPageBreakClasses();
  test::TDesign d;
  // Created by its registered name, the way that needs RegisterPageBreakClasses to have run.
  auto *pageBreak = dynamic_cast<TWebPageBreak *>(
      component::TClassRegistry::Instance().FindClass("PageBreak")->Create(d.Root.get()));
  ASSERT_NE(pageBreak, nullptr);
  EXPECT_EQ(pageBreak->BoundsRect(), BoundsRect(0, 0, 50, 3));
  // Each case asks for a left or a size that must be ignored, with a different top each time, so a
  // top left over from the case before would fail.
  const struct {
    const char *Name;
    int Left, Top, Width, Height;
  } cases[] = {{"dragged sideways", 120, 40, 50, 3}, {"resized", 0, 75, 300, 30}, {"moved up", -8, 5, 50, 3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    pageBreak->SetBounds(c.Left, c.Top, c.Width, c.Height);
    EXPECT_EQ(pageBreak->BoundsRect(), BoundsRect(0, c.Top, 50, 3));
  }
}

TEST(TWebPageBreak, IsAReportControlWithAPlainNode) {
  RegisterPageBreakClasses();
  // A variable and not a literal, because FindControlClass may write the registered name back into
  // it.
  std::string name = "PageBreak";
  const TWebControlInfo *info = WebControlFactory().FindControlClass(name);
  ASSERT_NE(info, nullptr);
  // Compared as a whole, so a further document kind beside reports would fail.
  EXPECT_EQ(info->DocumentKinds, dkReports);
  const std::unique_ptr<TDFMObject> node = WebControlFactory().CreateEmitter(name);
  ASSERT_NE(node, nullptr);
  std::vector<std::string> lines;
  node->WriteSetupCode(lines, "  ");
  EXPECT_TRUE(lines.empty());
  // Left, Width and Height are hidden because SetBounds keeps them fixed; Top is the one that can
  // be changed.
  for (const char *property : {"Cursor", "Width", "Height", "Left"})
    EXPECT_TRUE(IsPropertyHidden(*info->ControlClass, property)) << property;
  EXPECT_FALSE(IsPropertyHidden(*info->ControlClass, "Top"));
}

} // namespace
} // namespace bravel::controls
