// Start-up registrations and the inspector's property filters.
#include "controls/Splitter.h"
#include "controls/Startup.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

TEST(ControlsStartup, RegistersClassesAndFiltersInspectorProperties) {
  Initialize({});
  component::TClassRegistry &registry = component::TClassRegistry::Instance();
  for (const char *name : {"TBRControl", "TBRContainer", "TBRSplitter", "ContainerSplitter", "TBRTooltip",
                           "TBRWinContainer", "TBRMargins", "TWebControl", "TBRCoordContainer",
                           "THTMLBorderContainer", "TPrettyContainer", "TCompositeControl"})
    EXPECT_NE(registry.FindClass(name), nullptr) << name;
  TBRWinContainer root;
  auto *splitter = new ContainerSplitter(&root);
  auto *tip = new TBRTooltip(&root);
  struct TCase {
    const TBRControl *Control;
    const char *Property;
    bool Found;
  } cases[] = {
      {tip, "Caption", true},          {tip, "Left", true},           {tip, "Tag", true},
      {tip, "controlid", false},       {tip, "NeedsMovingHandle", false}, {tip, "NoSuchProperty", false},
      {splitter, "Left", false},       {splitter, "Opacity", false},  {splitter, "Position", true},
      {splitter, "SplitMode", true},   {splitter, "IsDesignVisible", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Property);
    EXPECT_EQ(FindPublishedProperty(*c.Control, c.Property) != nullptr, c.Found);
  }
  Finalize();
}

} // namespace
} // namespace bravel::controls
