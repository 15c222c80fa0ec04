// The sub-report and the repeater: a repeater refused inside a repeater at
// any depth with the design unchanged, the repeater a control finds, and
// renaming the reports that sub-reports show.
#include "controls/SubReport.h"

#include "controls/TextControls.h"
#include "controls/tests/ControlTestSupport.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

// Builds small designs of repeaters, sub-reports and labels, then checks the rule against nested
// repeaters, the search for the repeater around a control, and the renaming of reports. Add
// creates a control with the root as its owner and places it under any parent, so ownership and
// position in the design are separate: a control can be moved to another parent while the root
// goes on owning it.
struct TRepeaterDesign : test::TDesign {
  TRepeaterDesign() { RegisterSubReportClasses(); }
  template <class T> T &Add(const std::string &name, component::TComponent *parent) {
    auto *control = new T(Root.get());
    control->SetName(name);
    control->SetParentControl(parent);
    return *control;
  }
};

TEST(Repeater, RefusedInsideAnotherRepeaterAtAnyDepth) {
  TRepeaterDesign design;
  Repeater &outer = design.Add<Repeater>("Repeater1", design.Root.get());
  Container &panel = design.Add<Container>("Container1", &outer);
  // Starts out on the root, so that a refused move has an earlier parent to keep.
  Repeater &inner = design.Add<Repeater>("Repeater2", design.Root.get());
  // The first target is the repeater itself and the second a panel inside it, so looking at the
  // direct parent alone wouldn't be enough to refuse both. The casts give the list a single
  // element type.
  for (component::TComponent *target : {static_cast<component::TComponent *>(&outer),
                                        static_cast<component::TComponent *>(&panel)}) {
    SCOPED_TRACE(target->Name());
    try {
      inner.SetParentControl(target);
      FAIL() << "no error";
    } catch (const rtl::Exception &error) {
      EXPECT_STREQ(error.what(), "Repeater control cannot be used inside another Repeater");
    }
    EXPECT_EQ(inner.DesignParent(), design.Root.get());
  }
  // Any other control may go in.
  TextLabel &label = design.Add<TextLabel>("Label1", &panel);
  // The label is reached through the panel, so the search climbs more than one level. It begins
  // with the control itself: each repeater finds itself, and a label directly on the root finds
  // none.
  EXPECT_EQ(FindParentRepeater(&label), &outer);
  EXPECT_EQ(FindParentRepeater(&outer), &outer);
  EXPECT_EQ(FindParentRepeater(&inner), &inner);
  EXPECT_EQ(FindParentRepeater(&design.Add<TextLabel>("Label2", design.Root.get())), nullptr);
}

TEST(SubReport, NewPlaceholderAndRenamedReports) {
  TRepeaterDesign design;
  SubReport &first = design.Add<SubReport>("SubReport1", design.Root.get());
  SubReport &second = design.Add<SubReport>("SubReport2", design.Root.get());
  SubReport &third = design.Add<SubReport>("SubReport3", design.Root.get());
  EXPECT_EQ(first.TBRControl::Width(), 400);
  EXPECT_EQ(first.TBRControl::Height(), 80);
  EXPECT_FALSE(first.AcceptsChildren());
  EXPECT_EQ(first.PlaceholderText(), "SubReport1 (Empty)");
  // The three names probe the comparison used for renaming R2: r2 must match despite its letter
  // case, while R22 must not match although it begins with R2.
  first.SetReport("r2");
  second.SetReport("R2");
  third.SetReport("R22");
  RenameSubReports(*design.Root, "R2", "R3");
  EXPECT_EQ(first.Report(), "R3");
  EXPECT_EQ(second.Report(), "R3");
  EXPECT_EQ(third.Report(), "R22");
}

} // namespace
} // namespace bravel::controls
