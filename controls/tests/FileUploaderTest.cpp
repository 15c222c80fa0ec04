// The file uploader: its three parts made with it and laid out from the
// right edge inside its border, the submit button shown or hidden, parts
// stored as design-time only read back as run-time controls.
#include "controls/FileUploader.h"

#include "controls/LengthUnits.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "controls/tests/ControlTestSupport.h"
#include "platform/component/ClassRegistry.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

// Builds uploaders through the class registry, as a design would, and checks where their edit,
// select and submit parts end up. NewUploader registers the classes, creates the control with the
// design's root as owner and parent, and removes its colour and border so that positions start
// from 0. Tests then set what they need and call ArrangePartsGuarded before they read part
// positions in pixels. The last test sends an uploader through saving and loading instead.
TWebFileUploader &NewUploader(test::TDesign &d) {
  RegisterFileUploaderClasses();
  auto *uploader = dynamic_cast<TWebFileUploader *>(
      component::TClassRegistry::Instance().FindClass("FileUploader")->Create(d.Root.get()));
  uploader->SetName("Upload1");
  uploader->SetParentControl(d.Root.get());
  // As the designer places it: no colour, no border.
  uploader->SetDefaultThemedValues();
  return *uploader;
}

TEST(TWebFileUploader, ANewUploaderHasItsPartsFromTheRight) {
  test::TDesign d;
  TWebFileUploader &uploader = NewUploader(d);
  uploader.ArrangePartsGuarded();
  EXPECT_EQ(uploader.TBRControl::Width(), 324);
  EXPECT_EQ(uploader.TBRControl::Height(), 24);
  TBRControl *edit = uploader.EditPart(), *select = uploader.SelectPart(), *submit = uploader.SubmitPart();
  ASSERT_TRUE(edit && select && submit);
  EXPECT_EQ(select->GetCaption(), "Browse...");
  EXPECT_EQ(submit->GetCaption(), "Submit");
  // The parts join without gaps: submit ends at the full width of 324, select ends where submit
  // starts, and the edit fills the rest from 0.
  EXPECT_EQ(submit->TBRControl::Left() + submit->TBRControl::Width(), 324);
  EXPECT_EQ(select->TBRControl::Left() + select->TBRControl::Width(), submit->TBRControl::Left());
  EXPECT_EQ(edit->BoundsRect(), BoundsRect(0, 0, select->TBRControl::Left(), 24));
  EXPECT_TRUE(dynamic_cast<TWebEdit *>(edit)->ReadOnly());
  EXPECT_EQ(edit->ControlID(), "FileEdit");
  EXPECT_EQ(select->ControlID(), "FileSelect");
  EXPECT_EQ(submit->ControlID(), "Submit");

  // Without the submit button the select button takes the right edge and
  // the edit widens by the submit button's width.
  const int editWidth = edit->TBRControl::Width(), submitWidth = submit->TBRControl::Width();
  // No arrange call follows: changing this property has to lay the parts out again by itself.
  uploader.SetShowSubmitButton(false);
  EXPECT_FALSE(submit->IsDesignVisible());
  EXPECT_EQ(select->TBRControl::Left() + select->TBRControl::Width(), 324);
  EXPECT_EQ(edit->TBRControl::Width(), editWidth + submitWidth);
  EXPECT_EQ(uploader.IndexOfChild(submit) >= 0, true) << "the part stays, invisible";
}

TEST(TWebFileUploader, PartsLieInsideTheBorderOnTheBorderedSides) {
  const struct {
    const char *Name;
    THTMLBorderSides Sides;
    // Gap is the room in pixels left between the edit's right side and the select button.
    int EditLeft, Gap;
  } cases[] = {{"all sides", AllBorderSides, 2, 0},
               {"top and bottom", THTMLBorderSides(bsTop | bsBottom), 0, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    test::TDesign d;
    TWebFileUploader &uploader = NewUploader(d);
    uploader.SetBorderStyle(THTMLBorderStyle::bsSingle);
    // The border width is in design units, so the 2 pixels are converted first.
    uploader.SetBorderWidth(PixelsToUnits(2));
    uploader.SetBorderSides(c.Sides);
    uploader.ArrangePartsGuarded();
    TBRControl *edit = uploader.EditPart(), *select = uploader.SelectPart();
    EXPECT_EQ(edit->TBRControl::Left(), c.EditLeft);
    // The top side is bordered in both cases, so the edit always starts 2 pixels down, while its
    // left moves only when the left side has a border.
    EXPECT_EQ(edit->TBRControl::Top(), 2);
    EXPECT_EQ(edit->TBRControl::Left() + edit->TBRControl::Width() + c.Gap, select->TBRControl::Left());
  }
}

TEST(TWebFileUploader, AStoredDesignTimeOnlyPartLoadsAsARunTimeControl) {
  test::TDesign d;
  TWebFileUploader &uploader = NewUploader(d);
  // Set on the part before saving, so that the flag is in the stored text and loading has
  // something to clear.
  uploader.SelectPart()->SetDesignTimeOnly(true);
  const std::string saved = test::Save(*d.Root);
  std::unique_ptr<TBRWinContainer> loaded = test::Load(saved);
  auto *copy = dynamic_cast<TWebFileUploader *>(loaded->FindComponent("Upload1"));
  ASSERT_NE(copy, nullptr);
  // The stored select button must be taken up again as the uploader's own part, not just as some
  // child.
  ASSERT_NE(copy->SelectPart(), nullptr);
  EXPECT_FALSE(copy->SelectPart()->DesignTimeOnly());
  std::string name = "FileSelectButton";
  const std::unique_ptr<TDFMObject> node = WebControlFactory().CreateEmitter(name);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->IsCompositePart());
}

} // namespace
} // namespace bravel::controls
