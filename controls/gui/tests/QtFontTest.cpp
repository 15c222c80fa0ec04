// The Qt font follows the control's themed font.
#include "controls/gui/QtFont.h"

#include "controls/Container.h"
#include "controls/Registration.h"

#include <gtest/gtest.h>

namespace bravel::controls::gui {
namespace {

TEST(TQtFontLink, FollowsTheThemedFontOfTheShownState) {
  RegisterControlClasses();
  TBRWinContainer root;
  auto *panel = new TBRContainer(&root);
  panel->SetParentControl(&root);
  TQtFontLink link(*panel->Font());
  EXPECT_EQ(link.Font().pixelSize(), 11);
  SetSizeStored(*panel->Font(), 12);
  EXPECT_EQ(link.Font().pixelSize(), 16);
  panel->Font()->SetStyle(0x05);
  panel->Font()->SetName("DejaVu Sans");
  panel->Font()->SetColor(0x0000FF);
  EXPECT_TRUE(link.Font().bold());
  EXPECT_FALSE(link.Font().italic());
  EXPECT_TRUE(link.Font().underline());
  EXPECT_EQ(link.Font().family(), "DejaVu Sans");
  EXPECT_EQ(link.Color(), QColor(255, 0, 0));
  // Another state with a bigger size: the next sync gives it to Qt.
  panel->GetStyleItem("MouseOver")->Properties().FontPart()->SetValue("Size", "24");
  panel->ApplyState("MouseOver", true);
  SyncVCLFont(*panel->Font());
  EXPECT_EQ(link.Font().pixelSize(), 32);
}

} // namespace
} // namespace bravel::controls::gui
