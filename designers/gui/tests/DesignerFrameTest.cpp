// The design surface's zoom rules and the designer frame's load and save
// through a folder store.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include <gtest/gtest.h>

#include "controls/Band.h"
#include "controls/Container.h"
#include "controls/Control.h"
#include "controls/ControlImageEffect.h"
#include "controls/SimpleControls.h"
#include "controls/TextControls.h"
#include "controls/Startup.h"
#include "designers/DesignedForm.h"
#include "designers/WebForm.h"
#include "designers/gui/DesignedFormDocument.h"
#include "designers/gui/BackgroundPainter.h"
#include "designers/gui/DesignerFrame.h"
#include "designers/gui/ThumbnailPainter.h"
#include "foundation/Hooks.h"
#include "foundation/XMLIniFile.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Stream.h"
#include "platform/windowing/Canvas.h"
#include "platform/windowing/tests/OffscreenApplication.h"
#include "project/ItemEditor.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "project/ProjectItemMetaContent.h"
#include "project/Vapp.h"
#include "project/tests/ProjectFixture.h"
#include "themes/GraphicTransforms.h"
#include "foundation/ServiceRegistry.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QMimeData>
#include <QPicture>
#include <QUrl>
#include <QWidget>
#include <QWheelEvent>

namespace bravel::designers::gui {
namespace {

// A surface inside a plain widget that stands for the window around it, for zoom rules that need
// no scroll bars. Sizes are given in pixels and converted, since the surface takes its content
// size in microns. The surface is handed the frame as its parent, which deletes it; the struct
// itself never does.
struct TSurfaceInFrame {
  TSurfaceInFrame(int frameWidth, int frameHeight, int contentWidth, int contentHeight) {
    Frame.resize(frameWidth, frameHeight);
    Surface = new TDesignedFormDocument(-1, &Frame);
    Surface->SetContentSize(PixelsToMicrons(contentWidth), PixelsToMicrons(contentHeight));
    // A known start position. The zoom test below works out its expected place from these 25
    // pixels.
    Surface->move(25, 25);
  }
  QWidget Frame;
  TDesignedFormDocument *Surface;
};

TEST(TDesignedFormDocument, ZoomStaysWithinItsRange) {
  struct TCase {
    double Set, Expected;
  };
  // The range is 0.25 to 8: values outside are moved to the nearer end rather than refused, so 10
  // becomes 8 and 0.1 becomes 0.25. Both ends themselves are allowed.
  const TCase cases[] = {{10, 8.0}, {8, 8.0}, {0.1, 0.25}, {0.25, 0.25}, {2, 2.0}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Set);
    // A new view for each case, so that the result cannot depend on the zoom the case before left
    // behind.
    TSurfaceInFrame view(800, 600, 200, 100);
    view.Surface->SetZoomFactor(c.Set);
    EXPECT_EQ(view.Surface->ZoomFactor(), c.Expected);
    // The widget grows with the zoom: 200 pixels become 1600 at 8 and 50 at 0.25.
    EXPECT_EQ(view.Surface->width(), int(std::lround(200 * c.Expected)));
  }
  TSurfaceInFrame view(800, 600, 200, 100);
  view.Surface->SetZoomFactor(8);
  // A step in at the upper end and a step out at the lower end leave the factor unchanged, so
  // stepping keeps the same limits as setting.
  view.Surface->ZoomStep(true, QPoint(10, 10));
  EXPECT_EQ(view.Surface->ZoomFactor(), 8.0);
  view.Surface->SetZoomFactor(0.25);
  view.Surface->ZoomStep(false, QPoint(10, 10));
  EXPECT_EQ(view.Surface->ZoomFactor(), 0.25);
}

TEST(TDesignedFormDocument, ZoomAtKeepsThePointUnderTheMouse) {
  TSurfaceInFrame view(800, 600, 200, 100);
  // The point 40 pixels right of and 20 below the surface's corner.
  view.Surface->ZoomAt(QPoint(65, 45), 2);
  // The mouse position is in the frame's coordinates: 65 - 25 = 40 pixels into the surface. At
  // twice the size that design point lies 80 pixels in, so the surface has to start at 65 - 80 =
  // -15, which is 25 - 40. Downwards it is 45 - 40 = 5, which is 25 - 20.
  EXPECT_EQ(view.Surface->pos(), QPoint(25 - 40, 25 - 20));
  EXPECT_EQ(view.Surface->size(), QSize(400, 200));
}

TEST(TDesignedFormScrollBox, BarsShowWhenTheSurfaceIsLargerThanTheViewAndScrollIt) {
  struct TCase {
    int Width, Height;
    bool Horz, Vert;
  };
  // The surface with a margin of 25 each side against a 400 x 300 view; a
  // bar shown takes 17 from the other axis.
  const TCase cases[] = {
      {300, 200, false, false}, {351, 200, true, false}, {300, 251, false, true},
      {340, 240, false, false}, {340, 251, true, true}, {351, 240, true, true}, {800, 600, true, true}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
    TDesignedFormScrollBox box;
    box.resize(400, 300);
    auto *surface = new TDesignedFormDocument(-1);
    surface->SetContentSize(PixelsToMicrons(c.Width), PixelsToMicrons(c.Height));
    box.SetSurface(surface);
    EXPECT_EQ(!box.HorzScrollBar().isHidden(), c.Horz);
    EXPECT_EQ(!box.VertScrollBar().isHidden(), c.Vert);
    if (c.Horz) {
      // The range is what does not fit: 351 + 50 - 400 = 1 without a vertical bar, 340 + 50 - 383
      // = 7 with one.
      EXPECT_EQ(box.HorzScrollBar().maximum(), c.Width + 50 - (c.Vert ? 383 : 400));
    } else {
      // Without a horizontal bar the surface is centred in the width left to it, but never closer
      // to the edge than the margin: (400 - 300) / 2 = 50, or (383 - 300) / 2 = 41 beside a
      // vertical bar.
      EXPECT_EQ(surface->x(), std::max(((c.Vert ? 383 : 400) - c.Width) / 2, 25));
    }
  }
}

TEST(TDesignedFormScrollBox, ScrolledPlaceHoldsAndMapsToTheSameDesignPoint) {
  TDesignedFormScrollBox box;
  box.resize(400, 300);
  auto *surface = new TDesignedFormDocument(-1);
  surface->SetContentSize(PixelsToMicrons(200), PixelsToMicrons(150));
  box.SetSurface(surface);
  box.show();
  // At 4 the 200 x 150 design is 800 x 600 on screen, larger than the view both ways, so both bars
  // have a range to scroll in.
  surface->SetZoomFactor(4);
  ASSERT_EQ(surface->size(), QSize(800, 600));
  ASSERT_FALSE(box.VertScrollBar().isHidden());
  // The wheel: a step down is a line; a sideways turn to the left is a
  // line back on the horizontal bar.
  const QPoint before = surface->pos();
  // An angle of 120 is one notch, so -240 is two notches down. At 20 pixels a notch the surface
  // moves up by 40.
  QWheelEvent down(QPointF(200, 150), QPointF(box.mapToGlobal(QPoint(200, 150))), QPoint(), QPoint(0, -240),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&box, &down);
  EXPECT_EQ(surface->pos(), before - QPoint(0, 40));
  QWheelEvent left(QPointF(200, 150), QPointF(box.mapToGlobal(QPoint(200, 150))), QPoint(), QPoint(120, 0),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&box, &left);
  // Subtracting -20 moves the surface 20 to the right, which is the line back, while the 40 pixels
  // of the first event remain.
  EXPECT_EQ(surface->pos(), before - QPoint(-20, 40));
  // The rule that ties bars and surface together: a bar at 0 leaves the margin of 25 before the
  // surface, and each pixel on the bar moves the surface one pixel back.
  EXPECT_EQ(box.HorzScrollBar().value(), 25 - surface->x());
  EXPECT_EQ(box.VertScrollBar().value(), 25 - surface->y());
  // The view's point (100, 100) names one design point, before and after a
  // relayout that keeps the surface's size.
  const QPoint design = surface->mapFrom(&box, QPoint(100, 100)) / 4;
  const QPoint scrolled = surface->pos();
  // Neither a layout pass nor setting the same size again may throw the scrolled place away, as
  // would happen if the layout centred the surface or went back to the start.
  box.UpdateSurfaceLayout();
  surface->SetContentSize(PixelsToMicrons(200), PixelsToMicrons(150));
  EXPECT_EQ(surface->pos(), scrolled);
  EXPECT_EQ(surface->mapFrom(&box, QPoint(100, 100)) / 4, design);
  // Scrolled to the end no more than the margin shows after the surface;
  // a surface that shrinks comes back within its bars.
  box.ScrollLines(Qt::Vertical, 1000);
  // The view's height of 300 less the 17 of the horizontal bar and the margin of 25 puts the
  // surface's lower edge at 258.
  EXPECT_EQ(surface->y() + surface->height(), 300 - 17 - 25);
  surface->SetZoomFactor(2);
  // At zoom 2 the surface is 300 high and the range shrinks to 300 + 50 - 283 = 67. The old value
  // lies beyond it and is pulled back to 67, which puts the top at 25 - 67 = -42 and the lower
  // edge at 258 again.
  EXPECT_EQ(surface->y() + surface->height(), 300 - 17 - 25);
  EXPECT_EQ(box.VertScrollBar().value(), box.VertScrollBar().maximum());
}

TEST(TDesignedFormScrollBox, WheelScrollsALineDownAndShiftAPageTheOtherWay) {
  // A 1600 x 1200 surface in a 400 x 300 view: client 383 x 283, the bars'
  // ranges 1267 and 967; both start at 500.
  struct TCase {
    const char *Name;
    QPoint Angle;
    Qt::KeyboardModifiers Modifiers;
    int Horz, Vert;
  };
  // A notch of 120 scrolls 20 pixels, and smaller turns scroll their share: 30 gives 5. A turn of
  // 1 would come to less than a pixel and still moves one, so slow touchpads are not ignored. With
  // Shift a notch is a page, the 383 pixels of the client width, on the horizontal bar and in the
  // opposite direction: 500 - 383 = 117 for down, 500 + 383 = 883 for up. A quarter page is 95.75,
  // cut to 95, and three pages end at the maximum.
  const TCase cases[] = {
      {"notch down", {0, -120}, Qt::NoModifier, 500, 520},
      {"two notches up", {0, 240}, Qt::NoModifier, 500, 460},
      {"touchpad's quarter notch down", {0, -30}, Qt::NoModifier, 500, 505},
      {"smallest turn up", {0, 1}, Qt::NoModifier, 500, 499},
      {"sideways to the right", {-120, 0}, Qt::NoModifier, 520, 500},
      {"Shift, down: a page back", {0, -120}, Qt::ShiftModifier, 117, 500},
      {"Shift, up: a page forward", {0, 120}, Qt::ShiftModifier, 883, 500},
      {"Shift, quarter notch down", {0, -30}, Qt::ShiftModifier, 405, 500},
      {"Shift, three pages up stop at the end", {0, 360}, Qt::ShiftModifier, 1267, 500},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TDesignedFormScrollBox box;
    box.resize(400, 300);
    auto *surface = new TDesignedFormDocument(-1);
    surface->SetContentSize(PixelsToMicrons(1600), PixelsToMicrons(1200));
    box.SetSurface(surface);
    // Checked first, because the expected values in the table hold only for these ranges: 1600 +
    // 50 - 383 and 1200 + 50 - 283.
    ASSERT_EQ(box.HorzScrollBar().maximum(), 1267);
    ASSERT_EQ(box.VertScrollBar().maximum(), 967);
    // Both bars start away from their ends, so a movement in either direction shows and is not cut
    // off.
    box.HorzScrollBar().setValue(500);
    box.VertScrollBar().setValue(500);
    QWheelEvent wheel(QPointF(200, 150), QPointF(box.mapToGlobal(QPoint(200, 150))), QPoint(), c.Angle, Qt::NoButton,
                      c.Modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&box, &wheel);
    // An accepted event is not passed on to the widgets around the box, which could otherwise
    // scroll as well.
    EXPECT_TRUE(wheel.isAccepted());
    EXPECT_EQ(box.HorzScrollBar().value(), c.Horz);
    EXPECT_EQ(box.VertScrollBar().value(), c.Vert);
    EXPECT_EQ(surface->pos(), QPoint(25 - c.Horz, 25 - c.Vert));
  }
}

TEST(TDesignedFormScrollBox, TakesItsBarsAndCornerFromTheRegisteredMaker) {
  // Notes what it makes in the order it is asked. The pointers are only for comparison: the
  // widgets are children of the owner they are given and go with it.
  struct TMaker final : TDesignScrollBars {
    std::vector<QWidget *> Made;
    QScrollBar *MakeBar(Qt::Orientation kind, QWidget *owner) override {
      auto *bar = new QScrollBar(kind, owner);
      Made.push_back(bar);
      return bar;
    }
    QWidget *MakeCorner(QWidget *owner) override {
      auto *corner = new QWidget(owner);
      Made.push_back(corner);
      return corner;
    }
  } maker;
  // The box looks its maker up while it is constructed, so the maker has to be registered before
  // the first box below is made.
  foundation::TServiceRegistry services;
  services.Register<TDesignScrollBars>(maker);
  // The corner shows where both bars end, only while both show.
  struct TCase {
    int Width, Height;
    bool Corner;
  };
  for (const TCase &c : {TCase{800, 600, true}, TCase{351, 200, false}, TCase{300, 200, false}}) {
    SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
    // The widgets of the case before were deleted with its box, so their pointers must not stay in
    // the list.
    maker.Made.clear();
    TDesignedFormScrollBox box;
    box.resize(400, 300);
    auto *surface = new TDesignedFormDocument(-1);
    surface->SetContentSize(PixelsToMicrons(c.Width), PixelsToMicrons(c.Height));
    box.SetSurface(surface);
    // The box asks for the horizontal bar first, then the vertical one, then the corner. The
    // checks by index depend on this order.
    ASSERT_EQ(maker.Made.size(), 3u);
    EXPECT_EQ(&box.HorzScrollBar(), maker.Made[0]);
    EXPECT_EQ(box.HorzScrollBar().orientation(), Qt::Horizontal);
    EXPECT_EQ(&box.VertScrollBar(), maker.Made[1]);
    ASSERT_EQ(box.CornerPanel(), maker.Made[2]);
    EXPECT_EQ(!box.CornerPanel()->isHidden(), c.Corner);
    if (c.Corner) {
      // The square left free by both bars: it starts at 400 - 17 = 383 and 300 - 17 = 283.
      EXPECT_EQ(box.CornerPanel()->geometry(), QRect(383, 283, 17, 17));
    }
  }
  // With no maker registered a box still gets its bars but no corner, so code using CornerPanel
  // has to expect a null pointer.
  services.Clear();
  TDesignedFormScrollBox plain;
  EXPECT_EQ(plain.CornerPanel(), nullptr);
}

TEST(TDesignedFormDocument, FitToWindowNeverZoomsAboveOne) {
  // A 200 x 100 design would still fit at three times its size, but fitting only makes a design
  // smaller.
  TSurfaceInFrame fits(800, 600, 200, 100);
  fits.Surface->FitToWindow();
  EXPECT_EQ(fits.Surface->ZoomFactor(), 1.0);

  TSurfaceInFrame large(400, 300, 750, 250);
  large.Surface->FitToWindow();
  // The margins count too: 750 + 50 = 800 in a view 400 wide gives one half. The height, 250 + 50
  // in 300, would allow 1, so the smaller of the two ratios decides.
  EXPECT_DOUBLE_EQ(large.Surface->ZoomFactor(), 400.0 / 800);

  TSurfaceInFrame zoomed(800, 600, 200, 100);
  // The factor is worked out from the content's size and not from the current zoom, so a design
  // zoomed out before comes back to 1.
  zoomed.Surface->SetZoomFactor(0.5);
  zoomed.Surface->FitToWindow();
  EXPECT_EQ(zoomed.Surface->ZoomFactor(), 1.0);
}

// The "Display Background" option as a test sets it.
struct TFixedBackgroundOption : TBackgroundOption {
  explicit TFixedBackgroundOption(bool on) : On(on) {}
  bool DrawBackground() override { return On; }
  bool On;
};

// Adds the designer's own set-up to the project fixture, and helpers that take an item through its
// life: add it, open its editor without a window, change its design, save, and read back what was
// stored.
class DesignerFrameTest : public project::testing::ProjectFixture {
protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    // The control classes are registered once for the whole test program, while the designers'
    // step is installed and removed again around each test.
    static bool registered = false;
    if (!registered)
      controls::Initialize({});
    registered = true;
    DesignersStep().Install();
  }
  void TearDown() override {
    // Cleared here as well, because a test that stops at a failed ASSERT would otherwise leave its
    // hook to break the saves of the next test.
    rtl::SetSaveFaultHook(nullptr);
    // Taken down in the reverse order of SetUp: the designers' step goes before the project it
    // works with.
    DesignersStep().Uninstall();
    ProjectFixture::TearDown();
  }
  // The project takes over the item. The reference is for the test's use and must not be deleted.
  TBRDesignedForm &AddPage(const std::string &name) {
    return static_cast<TBRDesignedForm &>(
        Project->AddItem(std::make_unique<TBRDesignedForm>(Project.get(), name, project::ikPage)));
  }
  // Opens the item's editor without windows and loads its design.
  TDesignedFormDesignerFrame &Open(TBRDesignedForm &item) {
    // The editor has to exist before its frame can be asked for. After Close the tests call Open
    // again for a new frame and no longer use the earlier reference.
    item.CreateEditor(nullptr);
    auto &frame = static_cast<TBRDesignedFormEditor &>(*item.Editor).DesignerFrame();
    frame.LoadFromRecord();
    return frame;
  }
  // Puts the label into the design directly and not through the designer, so callers that want it
  // saved call SetModified themselves.
  void AddLabel(TDesignedFormDesignerFrame &frame, const std::string &name) {
    controls::TBRWinContainer &root = *frame.DesignRoot();
    // Created with the root as its owner, which is how FindComponent on the root finds it by name
    // afterwards.
    auto *label = static_cast<controls::TBRControl *>(
        component::TClassRegistry::Instance().FindClass("TextLabel")->Create(&root));
    label->SetName(name);
    label->SetParentControl(&root);
    label->SetBounds(2646, 2646, 26458, 5292);
  }
  // The stored design as text, or an empty string when the item has none. The check-out is matched
  // by a check-in on both paths.
  std::string Stream(TBRDesignedForm &item) {
    item.Data->Load(false);
    item.Data->CheckOut(false, true);
    foundation::TBRMemoryStream bytes;
    // An empty stream is not copied; the result then stays an empty string.
    if (!item.Data->IsStreamEmpty(DesignStream))
      item.Data->CopyStream(bytes, DesignStream);
    item.Data->CheckIn(false);
    return std::string(bytes.Bytes());
  }
};

TEST_F(DesignerFrameTest, SavedDesignReadsBackAndKeepsItsBytes) {
  TBRDesignedForm &item = AddPage("Home");
  TDesignedFormDesignerFrame &frame = Open(item);
  AddLabel(frame, "Title");
  frame.SetModified(true);
  ASSERT_TRUE(item.Editor->Save());
  const std::string stored = Stream(item);
  ASSERT_NE(stored.find("brn:name=\"Title\""), std::string::npos);
  // Taken as well as the design stream, so that the comparison below covers whatever else the file
  // holds.
  const std::string file = project::testing::FileBytes(StoredFile(item));
  item.Close(false);

  TDesignedFormDesignerFrame &again = Open(item);
  ASSERT_NE(again.DesignRoot()->FindComponent("Title"), nullptr);
  EXPECT_EQ(again.DesignRoot()->Name(), "Home");
  // Saved again right after loading with nothing changed. Reading and writing must round-trip
  // exactly, or opening an item would be enough to alter its file.
  ASSERT_TRUE(item.Editor->Save());
  EXPECT_EQ(Stream(item), stored);
  EXPECT_EQ(project::testing::FileBytes(StoredFile(item)), file);
  int32_t width = 0, height = 0;
  item.GetContentSize(width, height);
  // The size is given in microns; a new page is 800 pixels wide.
  EXPECT_EQ(width, PixelsToMicrons(800));
  item.Close(false);
  // Closed, the facts come from the record.
  item.GetContentSize(width, height);
  EXPECT_EQ(width, PixelsToMicrons(800));
  EXPECT_EQ(height, PixelsToMicrons(600));
}

TEST_F(DesignerFrameTest, NewDesignsTakeTheirKindsSize) {
  struct TCase {
    uint8_t Kind;
    int Width, Height;
  };
  const TCase cases[] = {{project::ikPage, 800, 600},
                         {project::ikForm, 850, 400},
                         // A report is as high as its bands: page header
                         // and footer of 60 pixels, a detail band of 100.
                         {project::ikReport, 600, 220},
                         {project::ikWidget, 700, 400}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(int(c.Kind));
    // The kind's number is part of the name, so the four items have different names in one
    // project.
    auto &item = static_cast<TBRDesignedForm &>(Project->AddItem(
        std::make_unique<TBRDesignedForm>(Project.get(), "Item" + std::to_string(c.Kind), c.Kind)));
    TDesignedFormDesignerFrame &frame = Open(item);
    EXPECT_EQ(frame.Surface().size(), QSize(c.Width, c.Height));
    // The same height twice in different units: the surface measures in pixels, the frame's
    // content height in microns.
    EXPECT_EQ(frame.ContentHeight(), PixelsToMicrons(c.Height));
    item.Close(false);
  }
}

TEST_F(DesignerFrameTest, FailingSaveKeepsTheStoredDesignAndSaysWhy) {
  TBRDesignedForm &item = AddPage("Home");
  TDesignedFormDesignerFrame &frame = Open(item);
  AddLabel(frame, "Title");
  frame.SetModified(true);
  ASSERT_TRUE(item.Editor->Save());
  // The good file, against which the file is compared after each failing save.
  const std::string file = project::testing::FileBytes(StoredFile(item));

  AddLabel(frame, "Second");
  frame.SetModified(true);
  // Every write, flush or rename of the save fails in turn.
  static int failAt, step;
  for (failAt = 1; failAt <= 3; ++failAt) {
    SCOPED_TRACE(failAt);
    // Counted anew for each save: with failAt at 2 the first step passes and the second one fails.
    step = 0;
    rtl::SetSaveFaultHook([](std::string_view) { return ++step == failAt; });
    Services.Errors.clear();
    // A failing save has to do three things: return false, report an error and leave the earlier
    // file byte for byte as it was.
    EXPECT_FALSE(item.Editor->Save());
    EXPECT_FALSE(Services.Errors.empty());
    EXPECT_EQ(project::testing::FileBytes(StoredFile(item)), file);
  }
  rtl::SetSaveFaultHook(nullptr);
  // SetModified is not called again. The frame must still hold the edit as unsaved after three
  // failures, or this save would not store the second label.
  EXPECT_TRUE(item.Editor->Save());
  EXPECT_NE(Stream(item).find("brn:name=\"Second\""), std::string::npos);
}

TEST_F(DesignerFrameTest, DamagedDesignShowsWhatCouldBeRead) {
  TBRDesignedForm &item = AddPage("Home");
  TDesignedFormDesignerFrame &frame = Open(item);
  AddLabel(frame, "Title");
  frame.SetModified(true);
  ASSERT_TRUE(item.Editor->Save());
  item.Close(false);
  std::string bytes = project::testing::FileBytes(StoredFile(item));
  // Swapping the label's class for an unknown one leaves the file readable as a whole and damages
  // a single control.
  const std::string known = "brn:class=\"TextLabel\"";
  const size_t cut = bytes.find(known);
  ASSERT_NE(cut, std::string::npos);
  bytes.replace(cut, known.size(), "brn:class=\"TNoSuchControl\"");
  project::testing::WriteFile(StoredFile(item), bytes);
  // The file was changed behind the record's back, so the record is loaded again before the design
  // is opened.
  item.Data->Load(false);

  // Creating this object is enough for the frame to report to it; the test registers nothing
  // itself before opening the item.
  struct TInfo : project::testing::TRecordingProjectServices {
    void ShowInformation(const std::string &text) override { Infos.push_back(text); }
    std::vector<std::string> Infos;
  } services;
  TDesignedFormDesignerFrame &damaged = Open(item);
  // One message for the damaged design, and it names the item.
  ASSERT_EQ(services.Infos.size(), 1u);
  // A search backwards limited to position 0 finds the text only at the very beginning, so this
  // tests how the message starts.
  EXPECT_EQ(services.Infos[0].rfind("The design of \"Home\" is damaged", 0), 0u);
  // The root is still built and named, so the rest of the design can be shown.
  EXPECT_EQ(damaged.DesignRoot()->Name(), "Home");
  item.Close(false);
  // The local object ends with this test, so the fixture's own services are put back before a
  // pointer to it could be left registered.
  foundation::RegisterService<project::TProjectServices>(&Services);
}

// A design may name handlers for the document itself (a form printed on
// the server, a report's execution, a page's browser events): the root
// reads them without calling the design damaged and a save writes them
// back, also after an edit.
TEST_F(DesignerFrameTest, HandlersOfTheDocumentItselfAreReadAndKept) {
  // One case for each kind of document that has events of its own, written as the attributes
  // appear in the stored design.
  struct TCase {
    const char *Name;
    uint8_t Kind;
    std::vector<std::string> Handlers;
  } cases[] = {
      {"ShopForm", project::ikForm, {"OnBeforePrint=\"ShopFormBeforePrint\""}},
      {"Sales", project::ikReport, {"OnBeforeExecute=\"SalesBeforeExecute\"", "OnFirstRecord=\"SalesFirst\""}},
      {"Start", project::ikPage, {"OnCreate=\"StartCreate\"", "OnClick=\"StartClick\""}},
  };
  // Lives across all cases and is registered only while a design is being opened, so its messages
  // come from reading alone.
  struct TInfo : project::testing::TRecordingProjectServices {
    void ShowInformation(const std::string &text) override { Infos.push_back(text); }
    std::vector<std::string> Infos;
  } services;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    auto &item = static_cast<TBRDesignedForm &>(
        Project->AddItem(std::make_unique<TBRDesignedForm>(Project.get(), c.Name, project::TItemKind(c.Kind))));
    TDesignedFormDesignerFrame &frame = Open(item);
    AddLabel(frame, "Title");
    frame.SetModified(true);
    ASSERT_TRUE(item.Editor->Save());
    item.Close(false);
    std::string bytes = project::testing::FileBytes(StoredFile(item));
    // The root bears the item's name, so this attribute marks the place in the file where the
    // root's attributes stand.
    const std::string root = std::string("brn:name=\"") + c.Name + "\"";
    const size_t at = bytes.find(root);
    ASSERT_NE(at, std::string::npos);
    // Each insertion goes to the same position and pushes the earlier ones back. Going through the
    // list from its end therefore leaves the handlers in the order of the table.
    for (auto handler = c.Handlers.rbegin(); handler != c.Handlers.rend(); ++handler)
      bytes.insert(at + root.size(), " " + *handler);
    project::testing::WriteFile(StoredFile(item), bytes);
    item.Data->Load(false);

    foundation::RegisterService<project::TProjectServices>(&services);
    services.Infos.clear();
    TDesignedFormDesignerFrame &read = Open(item);
    // The handlers are known to the root, so reading them must not bring up the message about a
    // damaged design.
    EXPECT_TRUE(services.Infos.empty()) << (services.Infos.empty() ? "" : services.Infos[0]);
    foundation::RegisterService<project::TProjectServices>(&Services);
    // A real edit makes the save write the design anew, so the handlers have to come from what was
    // read and cannot merely be left over in the file.
    AddLabel(read, "Second");
    read.SetModified(true);
    ASSERT_TRUE(item.Editor->Save());
    item.Close(false);
    const std::string saved = Stream(item);
    EXPECT_NE(saved.find("brn:name=\"Second\""), std::string::npos);
    for (const std::string &handler : c.Handlers)
      EXPECT_NE(saved.find(handler), std::string::npos) << handler;
  }
}

// A form's own events are its document's: the handler the object
// inspector writes into the form's published event is stored on the
// design's root with the next save, read back into the document when the
// form opens again, and gone once cleared; a design nobody changed keeps
// its bytes.
TEST_F(DesignerFrameTest, AFormsEventsAreItsDocumentsAndStoredOnItsRoot) {
  RegisterWebFormClass();
  auto &item = static_cast<TBRDesignedForm &>(
      Project->AddItem(std::make_unique<TBRDesignedForm>(Project.get(), "ShopForm", project::ikForm)));
  // Sets an event by its published name through the class information, the way an object inspector
  // does. ASSERT leaves only this lambda when it fails, not the test that called it.
  const auto setEvent = [](TDesignedFormDesignerFrame &frame, const char *event, const std::string &handler) {
    TWebDocument *document = frame.WebDocument();
    ASSERT_NE(document, nullptr);
    const component::TPropertyInfo *property = document->ClassInfo()->FindProperty(event);
    ASSERT_NE(property, nullptr) << event;
    // Confirms that the name belongs to an event and not to an ordinary property that happens to
    // be called the same.
    ASSERT_EQ(property->Kind, component::TPropertyKind::pkMethod);
    property->Set(*document, component::TValue(handler));
  };
  // The first opening writes two events, the second reads them and then clears one, so that a set
  // and a cleared event are seen side by side.
  TDesignedFormDesignerFrame &frame = Open(item);
  AddLabel(frame, "Title");
  setEvent(frame, "OnReady", "ShopFormReady");
  setEvent(frame, "OnBeforeExecute", "ShopFormExecute");
  frame.SetModified(true);
  ASSERT_TRUE(item.Editor->Save());
  item.Close(false);
  const std::string saved = Stream(item);
  EXPECT_NE(saved.find("OnReady=\"ShopFormReady\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("OnBeforeExecute=\"ShopFormExecute\""), std::string::npos) << saved;

  TDesignedFormDesignerFrame &read = Open(item);
  ASSERT_NE(read.WebDocument(), nullptr);
  // Read through the document and not from the text, which shows that the stored attributes found
  // their way back into the events.
  EXPECT_EQ(read.WebDocument()->EventHandler("OnReady"), "ShopFormReady");
  EXPECT_EQ(read.WebDocument()->EventHandler("OnBeforeExecute"), "ShopFormExecute");
  // Marked as modified without a change, so the design is written again; the bytes must come out
  // the same.
  read.SetModified(true);
  ASSERT_TRUE(item.Editor->Save());
  EXPECT_EQ(Stream(item), saved);
  // An empty handler clears the event. Its attribute disappears from the design instead of being
  // stored empty.
  setEvent(read, "OnReady", "");
  read.SetModified(true);
  ASSERT_TRUE(item.Editor->Save());
  item.Close(false);
  const std::string cleared = Stream(item);
  EXPECT_EQ(cleared.find("OnReady"), std::string::npos) << cleared;
  // Clearing one event must not take the other with it.
  EXPECT_NE(cleared.find("OnBeforeExecute=\"ShopFormExecute\""), std::string::npos) << cleared;
}

// A control asks the open design it is in whether it is a report's (a
// report's growing text stores Scroll as Yes) and which character set its
// item's texts take; a control of no open design is neither.
TEST_F(DesignerFrameTest, AControlAsksItsOpenDesignWhetherItIsAReportAndItsCharacterSet) {
  // Different from the utf-8 that a loose control reports below, so the two sources cannot be
  // mixed up.
  Project->BrowserCharSet = "iso-8859-1";
  for (const auto &[name, kind, grows] : {std::tuple{"Ledger", project::ikReport, controls::TCanGrow::Yes},
                                          std::tuple{"Listing", project::ikForm, controls::TCanGrow::Scroll}}) {
    SCOPED_TRACE(name);
    auto &item = static_cast<TBRDesignedForm &>(
        Project->AddItem(std::make_unique<TBRDesignedForm>(Project.get(), name, kind)));
    TDesignedFormDesignerFrame &frame = Open(item);
    AddLabel(frame, "Total");
    auto *label = dynamic_cast<controls::TWebLabel *>(frame.DesignRoot()->FindComponent("Total"));
    ASSERT_NE(label, nullptr);
    // The same value is set in both cases. In a report it reads back as Yes and in a form as
    // Scroll, so the difference comes from the open design alone.
    label->SetCanGrow(controls::TCanGrow::Scroll);
    EXPECT_EQ(label->CanGrow(), grows);
    EXPECT_EQ(foundation::IsReportControl(label), kind == project::ikReport);
    EXPECT_EQ(foundation::GetComponentCharset(label), "iso-8859-1");
    item.Close(false);
  }
  // Made without an owner, so nothing else deletes it and the unique_ptr has to.
  auto loose = std::unique_ptr<controls::TBRControl>(static_cast<controls::TBRControl *>(
      component::TClassRegistry::Instance().FindClass("TextLabel")->Create(nullptr)));
  EXPECT_FALSE(foundation::IsReportControl(loose.get()));
  // The project's character set does not reach a control that is in no open design; it falls back
  // to utf-8.
  EXPECT_EQ(foundation::GetComponentCharset(loose.get()), "utf-8");
}

// A form's or report's multi-column layout goes with its design's root,
// where the run time's document reads it, and comes back when the design
// opens again; a design keeping the defaults stores none of it.
TEST_F(DesignerFrameTest, TheDocumentsColumnLayoutIsStoredOnItsRootWhenNotTheDefault) {
  // Attribute names as they would appear in the design. The first save must contain none of them.
  const char *const names[] = {"RowSpacing", "ColumnSpacing", "ColumnWidth", "ColumnLayout", "ColumnSameAsDetail",
                               "GroupKeepTogether"};
  for (const auto &[name, kind] : {std::pair{"Listing", project::ikForm}, std::pair{"Ledger", project::ikReport}}) {
    SCOPED_TRACE(name);
    auto &item = static_cast<TBRDesignedForm &>(
        Project->AddItem(std::make_unique<TBRDesignedForm>(Project.get(), name, project::TItemKind(kind))));
    TDesignedFormDesignerFrame &frame = Open(item);
    AddLabel(frame, "Title");
    frame.SetModified(true);
    ASSERT_TRUE(item.Editor->Save());
    // Saved before any layout setting is touched, to show that defaults leave no trace in the
    // design.
    const std::string plain = Stream(item);
    for (const char *setting : names)
      EXPECT_EQ(plain.find(setting), std::string::npos) << setting;

    TWebDocument &document = *frame.WebDocument();
    // Five of the six settings get a value of their own. The sixth, ColumnSameAsDetail, stays as
    // it is.
    document.SetRowSpacing(500);
    document.SetColumnSpacing(5000);
    document.SetColumnWidth(60000);
    document.SetColumnLayout(TDocumentColumnLayout::clAcrossThenDown);
    document.SetGroupKeepTogether(TDocumentGroupKeepTogether::rktPerColumn);
    // Still false and never set by the test, yet it is expected in the stored text below: the
    // settings are written together once the layout differs from the default.
    ASSERT_FALSE(document.ColumnSameAsDetail());
    frame.SetModified(true);
    ASSERT_TRUE(item.Editor->Save());
    item.Close(false);
    const std::string saved = Stream(item);
    for (const char *stored : {"RowSpacing=\"500\"", "ColumnSpacing=\"5000\"", "ColumnWidth=\"60000\"",
                               "ColumnLayout=\"clAcrossThenDown\"", "ColumnSameAsDetail=\"False\"",
                               "GroupKeepTogether=\"rktPerColumn\""})
      EXPECT_NE(saved.find(stored), std::string::npos) << stored;

    // The earlier document reference belongs to the closed frame, so the values are read from the
    // document of the newly opened one.
    TDesignedFormDesignerFrame &read = Open(item);
    TWebDocument &again = *read.WebDocument();
    EXPECT_EQ(again.RowSpacing(), 500);
    EXPECT_EQ(again.ColumnSpacing(), 5000);
    EXPECT_EQ(again.ColumnWidth(), 60000);
    EXPECT_EQ(again.ColumnLayout(), TDocumentColumnLayout::clAcrossThenDown);
    EXPECT_FALSE(again.ColumnSameAsDetail());
    EXPECT_EQ(again.GroupKeepTogether(), TDocumentGroupKeepTogether::rktPerColumn);
    read.SetModified(true);
    ASSERT_TRUE(item.Editor->Save());
    // Reading the layout and saving it again must not change a byte.
    EXPECT_EQ(Stream(item), saved);
    item.Close(false);
  }
}

// The names of the report's shown bands, top to bottom.
std::string BandNames(TDesignedFormDesignerFrame &frame) {
  // Each name is followed by a blank, the last one included, which is why the expected strings end
  // in one.
  std::string names;
  for (TDocumentBand *band : frame.Bands()->ShownBands())
    names += band->Name + " ";
  return names;
}

TEST_F(DesignerFrameTest, ReportBandsAndPageAreKeptWithTheReport) {
  auto &item = static_cast<TBRDesignedForm &>(
      Project->AddItem(std::make_unique<TBRDesignedForm>(Project.get(), "Invoice", project::ikReport)));
  TDesignedFormDesignerFrame &frame = Open(item);
  ASSERT_NE(frame.Bands(), nullptr);
  EXPECT_EQ(BandNames(frame), "PageHeader Detail PageFooter ");
  // Empty bands go without a question; a group is shown around the detail.
  EXPECT_TRUE(frame.TogglePageHeaderFooter());
  EXPECT_TRUE(frame.ToggleReportHeaderFooter());
  // Fields set directly have no effect on the surface until RelayoutBands places the bands again.
  // Index 1 is the group whose bands are called GHeader1 and GFooter1.
  frame.Bands()->Groups[1]->ShowHeaderFooter = true;
  frame.Bands()->Groups[1]->SetDataField("Country");
  frame.RelayoutBands();
  EXPECT_EQ(BandNames(frame), "DocumentHeader GHeader1 Detail GFooter1 DocumentFooter ");
  // The detail band's 100 pixels and 240 for the four bands around it.
  EXPECT_EQ(frame.ContentHeight(), PixelsToMicrons(340));
  EXPECT_EQ(frame.Surface().height(), 340);
  // Letter, 10 mm margins: the surface is as wide as the page between them.
  TReportPageSettings page = *frame.PageSettings();
  page.SetPageSize(TReportPageType::psLetter);
  page.LeftMargin = page.RightMargin = 10000;
  frame.SetPageSettings(page);
  // The page's width less both margins: 195900 microns, which at 96 pixels to the inch is 740
  // after rounding.
  EXPECT_EQ(frame.ContentWidth(), 215900 - 20000);
  EXPECT_EQ(frame.Surface().width(), 740);
  // The bands follow the page's width too. TBRControl's Width is named outright because the
  // expected value is in pixels.
  EXPECT_EQ(frame.Bands()->DetailBand.Band->controls::TBRControl::Width(), 740);
  // A control in the report header: turning the pair off asks, and a "no"
  // keeps them.
  auto *shape = static_cast<controls::TBRControl *>(
      component::TClassRegistry::Instance().FindClass("Rectangle")->Create(frame.DesignRoot()));
  shape->SetName("Shape1");
  shape->SetParentControl(frame.Bands()->DocumentHeaderBand.Band);
  // Answers no to whatever is asked and keeps the questions, so the test can check that one was
  // asked and what it said.
  struct TAnswers : project::testing::TRecordingProjectServices {
    int Ask(const std::string &text, bool) override {
      Questions.push_back(text);
      return project::anNo;
    }
    std::vector<std::string> Questions;
  } services;
  // A no makes the call return false and leaves both bands and the control in place.
  EXPECT_FALSE(frame.ToggleReportHeaderFooter());
  ASSERT_EQ(services.Questions.size(), 1u);
  EXPECT_EQ(services.Questions[0], "Deleting these bands will also delete all controls in them. Continue?");
  foundation::RegisterService<project::TProjectServices>(&Services);
  frame.SetModified(true);
  ASSERT_TRUE(item.Editor->Save());
  item.Close(false);

  TDesignedFormDesignerFrame &again = Open(item);
  // The shown bands, the group, the hidden page pair and the page size all have to survive closing
  // and reading back.
  EXPECT_EQ(BandNames(again), "DocumentHeader GHeader1 Detail GFooter1 DocumentFooter ");
  // The footer's caption is made from the group's data field, so it also proves that the field was
  // stored.
  EXPECT_EQ(again.Bands()->Groups[1]->Footer.DisplayText, "Country Footer");
  EXPECT_FALSE(again.Bands()->ShowPageHeader);
  EXPECT_NE(again.DesignRoot()->FindComponent("Shape1"), nullptr);
  EXPECT_EQ(again.PageSettings()->PageSize(), TReportPageType::psLetter);
  EXPECT_EQ(again.Surface().width(), 740);
  EXPECT_EQ(again.Surface().height(), 340);
  item.Close(false);
}

// The page goes with the design's root, named as the run time's report
// names it: a design whose settings lost their "ReportPage" section (the
// build reads the design alone) still has it.
TEST_F(DesignerFrameTest, TheReportsPageGoesWithItsDesign) {
  auto &item = static_cast<TBRDesignedForm &>(
      Project->AddItem(std::make_unique<TBRDesignedForm>(Project.get(), "Invoice", project::ikReport)));
  TDesignedFormDesignerFrame &frame = Open(item);
  // Again a copy, which takes effect through SetPageSettings.
  TReportPageSettings page = *frame.PageSettings();
  page.SetPageSize(TReportPageType::psLetter);
  // Turning the page exchanges its sides: Letter's 215900 x 279400 becomes 279400 x 215900. The
  // stored design holds these turned sizes beside the orientation.
  page.SetPageOrientation(TReportPageOrientation::poLandscape);
  page.TopMargin = 12000;
  frame.SetPageSettings(page);
  // SetModified is not called, so the new page settings have to reach the stored design without
  // it.
  ASSERT_TRUE(item.Editor->Save());
  item.Close(false);
  const std::string design = Stream(item);
  for (const char *attribute : {R"(PageSize="psLetter")", R"(PageOrientation="poLandscape")",
                                R"(PageWidth="279400")", R"(PageHeight="215900")", R"(TopMargin="12000")"})
    EXPECT_NE(design.find(attribute), std::string::npos) << attribute << "\n" << design;

  ASSERT_TRUE(item.Data->CheckOut(true, true));
  // Removes the copy kept in the item's settings while the item is closed. What is read afterwards
  // can then come only from the design itself.
  item.Data->GetHeader()->EraseSection("ReportPage");
  item.Data->CheckIn(false);
  TDesignedFormDesignerFrame &again = Open(item);
  EXPECT_EQ(again.PageSettings()->PageSize(), TReportPageType::psLetter);
  EXPECT_EQ(again.PageSettings()->PageOrientation(), TReportPageOrientation::poLandscape);
  // The sides must not be exchanged a second time when the stored orientation is read back.
  EXPECT_EQ(again.PageSettings()->PageWidth(), 279400);
  EXPECT_EQ(again.PageSettings()->PageHeight(), 215900);
  EXPECT_EQ(again.PageSettings()->TopMargin, 12000);
  item.Close(false);
}

// Answers every question with one answer and keeps the questions.
struct TAnsweringServices : project::testing::TRecordingProjectServices {
  explicit TAnsweringServices(int answer) : Answer(answer) {}
  int Ask(const std::string &text, bool) override {
    Questions.push_back(text);
    return Answer;
  }
  int Answer;
  std::vector<std::string> Questions;
};

TEST_F(DesignerFrameTest, FormBandsTakeTheFormsControlsAndAreKeptWithTheForm) {
  auto &item = dynamic_cast<TBRDesignedForm &>(
      Project->AddItem(MakeDesignedItem(Project.get(), "Orders", project::ikForm)));
  TDesignedFormDesignerFrame &frame = Open(item);
  // A form without bands keeps its controls on the document.
  EXPECT_EQ(frame.Bands(), nullptr);
  AddLabel(frame, "Label1");
  // Remembered before the bands exist, because the detail band has to take over exactly this
  // height.
  const int height = frame.DesignRoot()->Height();
  frame.SetModified(true);
  ASSERT_TRUE(item.Editor->Save());
  item.Close(false);

  TDesignedFormDesignerFrame &plain = Open(item);
  EXPECT_EQ(plain.Bands(), nullptr);
  // Header and footer: the label goes into the detail band, as high as
  // the document was, at the same place.
  EXPECT_TRUE(plain.ToggleFormHeaderFooter());
  ASSERT_NE(plain.Bands(), nullptr);
  EXPECT_EQ(BandNames(plain), "DocumentHeader Detail DocumentFooter ");
  // In a form the band is labelled simply Header, although its internal name is DocumentHeader as
  // in a report.
  EXPECT_EQ(plain.Bands()->DocumentHeaderBand.DisplayText, "Header");
  TDocumentBand &detail = plain.Bands()->DetailBand;
  EXPECT_EQ(detail.Band->controls::TBRControl::Height(), height);
  auto *label = dynamic_cast<controls::TBRControl *>(plain.DesignRoot()->FindComponent("Label1"));
  ASSERT_NE(label, nullptr);
  // The label's parent is now the detail band and no longer the document.
  EXPECT_EQ(label->DesignParent(), detail.Band);
  EXPECT_EQ(plain.Bands()->CurrentBand, detail.Band);
  // A header and a footer of 60 pixels each around the detail band.
  EXPECT_EQ(plain.ContentHeight(), PixelsToMicrons(60 + height + 60));
  // One of the pair showing alone: both show afterwards.
  plain.Bands()->ShowDocumentFooter = false;
  plain.RelayoutBands();
  EXPECT_TRUE(plain.ToggleFormHeaderFooter());
  EXPECT_EQ(BandNames(plain), "DocumentHeader Detail DocumentFooter ");
  // A control in the header: "no" keeps both bands.
  label->SetParentControl(plain.Bands()->DocumentHeaderBand.Band);
  {
    // Lives only in this block; the fixture's services are registered again right after it.
    TAnsweringServices no(project::anNo);
    EXPECT_FALSE(plain.ToggleFormHeaderFooter());
    ASSERT_EQ(no.Questions.size(), 1u);
    EXPECT_EQ(no.Questions[0], "Deleting these bands will also delete all controls in them. Continue?");
  }
  foundation::RegisterService<project::TProjectServices>(&Services);
  // The form has no page bands to toggle.
  EXPECT_FALSE(plain.TogglePageHeaderFooter());
  // A form has no page settings, so callers must expect null for anything but a report.
  EXPECT_EQ(plain.PageSettings(), nullptr);
  ASSERT_TRUE(item.Editor->Save());
  item.Close(false);

  TDesignedFormDesignerFrame &again = Open(item);
  ASSERT_NE(again.Bands(), nullptr);
  EXPECT_EQ(BandNames(again), "DocumentHeader Detail DocumentFooter ");
  auto *kept = dynamic_cast<controls::TBRControl *>(again.DesignRoot()->FindComponent("Label1"));
  ASSERT_NE(kept, nullptr);
  // The parent changed after the first save, and the label has to come back in the band it was
  // moved to.
  EXPECT_EQ(kept->DesignParent(), again.Bands()->DocumentHeaderBand.Band);
  item.Close(false);
}

TEST_F(DesignerFrameTest, EditBandShowsOnlyForEditableListsAndKeepsItsControlsPutAway) {
  auto &item = dynamic_cast<TBRDesignedForm &>(
      Project->AddItem(MakeDesignedItem(Project.get(), "Orders", project::ikForm)));
  TDesignedFormDesignerFrame &single = Open(item);
  EXPECT_FALSE(single.IsEditableList());
  // For a form that is not an editable list the call is refused and makes no bands as a side
  // effect.
  EXPECT_FALSE(single.ToggleEditBand());
  EXPECT_EQ(single.Bands(), nullptr);
  item.Close(false);
  ASSERT_TRUE(item.Data->CheckOut(true, true));
  // This setting makes the form an editable list. It is written while the item is closed, so the
  // next Open reads it.
  item.Data->GetHeader()->WriteInteger("FastLookup", "ViewMode", 2);
  item.Data->CheckIn(false);

  TDesignedFormDesignerFrame &frame = Open(item);
  ASSERT_TRUE(frame.IsEditableList());
  ASSERT_NE(frame.Bands(), nullptr);
  // The edit band exists but is put away until asked for.
  EXPECT_EQ(BandNames(frame), "Detail ");
  // The band object is there although it is not among the shown ones. Code that needs it tests the
  // Band pointer, code that lays out or draws asks for the shown bands.
  ASSERT_NE(frame.Bands()->EditBand.Band, nullptr);
  EXPECT_TRUE(frame.ToggleEditBand());
  EXPECT_EQ(BandNames(frame), "Detail EditBand ");
  const int detailHeight = frame.Bands()->DetailBand.Band->controls::TBRControl::Height();
  // The edit band adds 60 pixels below the detail band, whose height is unchanged.
  EXPECT_EQ(frame.ContentHeight(), PixelsToMicrons(detailHeight + 60));
  auto *shape = static_cast<controls::TBRControl *>(
      component::TClassRegistry::Instance().FindClass("Rectangle")->Create(frame.DesignRoot()));
  shape->SetName("Shape1");
  shape->SetParentControl(frame.Bands()->EditBand.Band);
  {
    // Declined first and then accepted in the same block: the services object made last is the one
    // that gets the next question.
    TAnsweringServices no(project::anNo);
    EXPECT_FALSE(frame.ToggleEditBand());
    ASSERT_EQ(no.Questions.size(), 1u);
    EXPECT_EQ(no.Questions[0], "Closing Edit Band will also resync all controls in them. Continue?");
    TAnsweringServices yes(project::anYes);
    // True here means that the change was carried out, not that the band now shows.
    EXPECT_TRUE(frame.ToggleEditBand());
  }
  foundation::RegisterService<project::TProjectServices>(&Services);
  EXPECT_EQ(BandNames(frame), "Detail ");
  // Put away, the edit band is made again from the detail band, which
  // shows no data field: the shape goes.
  EXPECT_EQ(frame.DesignRoot()->FindComponent("Shape1"), nullptr);
  EXPECT_NE(frame.Bands()->EditBand.Band, nullptr);
  frame.SetModified(true);
  ASSERT_TRUE(item.Editor->Save());
  item.Close(false);

  TDesignedFormDesignerFrame &again = Open(item);
  EXPECT_EQ(BandNames(again), "Detail ");
  // Closed bands stay closed after reading, while the band itself is still made.
  EXPECT_FALSE(again.Bands()->ShowEditBand);
  EXPECT_NE(again.Bands()->EditBand.Band, nullptr);
  item.Close(false);
}

// A picture file of one colour.
std::string WriteImageFile(const std::string &path, int width, int height, QColor color) {
  QImage picture(width, height, QImage::Format_ARGB32);
  picture.fill(color);
  // Written as PNG whatever the path ends in, so the B.JPG below holds PNG data and its name and
  // content disagree on purpose of neither format. The folder has to exist already.
  EXPECT_TRUE(picture.save(QString::fromStdString(path), "PNG"));
  return path;
}

// The Image controls of a design: picture and pixel bounds.
std::string Images(controls::TBRWinContainer &root) {
  std::string text;
  // Goes through the components in the order they were made. An image 30 x 20 at (10, 12) appears
  // as "a.png@10,12,30x20 " and other controls are left out.
  for (int i = 0; i < root.ComponentCount(); ++i)
    if (auto *image = dynamic_cast<controls::TWebImage *>(root.Components(i)))
      text += image->Picture() + "@" + std::to_string(image->controls::TBRControl::Left()) + "," +
              std::to_string(image->controls::TBRControl::Top()) + "," +
              std::to_string(image->controls::TBRControl::Width()) + "x" +
              std::to_string(image->controls::TBRControl::Height()) + " ";
  return text;
}

TEST_F(DesignerFrameTest, DroppedImagesBecomeImageControlsBesideEachOther) {
  TBRDesignedForm &item = AddPage("Home");
  TDesignedFormDesignerFrame &frame = Open(item);
  const std::string dropped = Folder + "dropped/";
  std::filesystem::create_directories(dropped + "other");
  WriteImageFile(dropped + "a.png", 30, 20, Qt::red);
  // An ending in capitals still counts as an image.
  WriteImageFile(dropped + "B.JPG", 10, 40, Qt::blue);
  project::testing::WriteFile(dropped + "notes.txt", "text");
  // A text file is no image: the drop is refused.
  QMimeData text;
  text.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped + "notes.txt"))});
  EXPECT_TRUE(TDesignedFormDocument::DroppedImages(text).empty());

  // Two images side by side from the drop point; the text file is skipped.
  EXPECT_EQ(frame.DropImages({dropped + "a.png", dropped + "notes.txt", dropped + "B.JPG"}, QPoint(10, 12)), 2);
  // The second image starts where the first one ends, at 10 + 30 = 40, on the same top line. The
  // skipped text file leaves no gap.
  EXPECT_EQ(Images(*frame.DesignRoot()), "a.png@10,12,30x20 B.JPG@40,12,10x40 ");
  const std::string resources = Project->GetResourceFolder(true);
  // Dropped files are copied into the project's resources; the controls refer to them by name
  // only.
  EXPECT_TRUE(std::filesystem::exists(resources + "/a.png"));
  EXPECT_TRUE(frame.Modified);

  // The same bytes again reuse the file; another "a.png" is numbered.
  WriteImageFile(dropped + "other/a.png", 5, 5, Qt::green);
  // The first file is already there with the same bytes and keeps its name; the second is stored
  // as "a - 1.png". Both images start a new row at y = 100.
  EXPECT_EQ(frame.DropImages({dropped + "a.png", dropped + "other/a.png"}, QPoint(0, 100)), 2);
  EXPECT_EQ(Images(*frame.DesignRoot()),
            "a.png@10,12,30x20 B.JPG@40,12,10x40 a.png@0,100,30x20 a - 1.png@30,100,5x5 ");

  // An address that cannot be reached leaves no file behind and is said.
  const std::string temporary = Folder + "tmp";
  std::filesystem::create_directories(temporary);
  const char *saved = std::getenv("TMPDIR");
  // Copied, because the pointer from getenv need not stay valid once setenv is called.
  const std::string savedText = saved ? saved : "";
  setenv("TMPDIR", temporary.c_str(), 1);
  Services.Errors.clear();
  EXPECT_EQ(frame.DropImages({"http://127.0.0.1:1/picture.png"}, QPoint(0, 0)), 0);
  // Put back before the checks, and removed again if it was not set before, so later tests see the
  // environment they started with.
  if (saved)
    setenv("TMPDIR", savedText.c_str(), 1);
  else
    unsetenv("TMPDIR");
  // One message for the one address that failed.
  EXPECT_EQ(Services.Errors.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(temporary));
  EXPECT_FALSE(std::filesystem::exists(resources + "/picture.png"));
  item.Close(false);
}

TEST_F(DesignerFrameTest, EmbeddedFormsShiftTheLayersBehindThem) {
  // Inner sits in Middle at (10, 5), Middle in Outer at (30, 20).
  const auto form = [this](const std::string &name, const std::string &records) {
    auto &item = static_cast<TBRDesignedForm &>(
        Project->AddItem(std::make_unique<TBRDesignedForm>(Project.get(), name, project::ikForm)));
    // The lambda returns nothing, which ASSERT needs; a failure leaves the lambda and not the
    // whole test.
    ASSERT_TRUE(item.Data->CheckOut(true, false));
    // One sub-form to a line: its own name, the form shown in it, then left, top, width and
    // height. Further fields may follow, as in the record of Middle below.
    item.Data->GetHeader()->WriteString("FastLookup", "SubForms", records);
    item.Data->GetHeader()->WriteInteger("FastLookup", "ContentWidth", PixelsToMicrons(300));
    item.Data->GetHeader()->WriteInteger("FastLookup", "ContentHeight", PixelsToMicrons(200));
    item.Data->CheckIn(false);
  };
  form("Outer", "Notes1,Notes,0,0,10,10\r\nMid1,Middle,30,20,200,100");
  // Names the form as "inner" while the item is called "Inner", so the search has to ignore case.
  // The fields after the size must not disturb the reading.
  form("Middle", "In1,inner,10,5,100,50,1,1,a=1");
  form("Inner", "");
  TFormPlacement placement;
  ASSERT_TRUE(FindFormPlacement(*Project, "Inner", placement));
  EXPECT_EQ(placement.Container, "Middle");
  EXPECT_EQ(placement.SubForm, "In1");
  // Position from the record, size from the content size in the settings: the result is 300 x 200
  // and not the record's 100 x 50.
  EXPECT_EQ(QRect(placement.Left, placement.Top, placement.Width, placement.Height), QRect(10, 5, 300, 200));
  // Outer is shown in no other form, and that is where the search outwards ends.
  EXPECT_FALSE(FindFormPlacement(*Project, "Outer", placement));

  // The application's picture at its corner comes out shifted by both
  // places.
  TBackground application;
  application.CustomImage.FileName = Folder + "corner.png";
  application.CustomImage.RepeatStyle = "no-repeat";
  QImage corner(50, 50, QImage::Format_ARGB32);
  corner.fill(Qt::blue);
  ASSERT_TRUE(corner.save(QString::fromStdString(application.CustomImage.FileName), "PNG"));
  QImage target(100, 100, QImage::Format_ARGB32);
  target.fill(Qt::white);
  QPainter canvas(&target);
  TBackgroundPainter painter(canvas, 1.0, target.size(), target.size());
  BuildLayers(painter, Project.get(), "Inner", &application);
  // From the outside inwards: the application, Outer and Middle. Inner itself is not a layer,
  // since it is what lies in front of them.
  ASSERT_EQ(painter.Layers.size(), 3u);
  EXPECT_EQ(static_cast<TFormLayer &>(*painter.Layers[1]).ContainerName, "Outer");
  // Both places add up: -(30 + 10) across and -(20 + 5) down.
  EXPECT_EQ(painter.LayerOffset(*painter.Layers[0]), QPoint(-40, -25));
  painter.Paint();
  canvas.end();
  // Of the 50 x 50 picture 10 columns and 25 rows remain in view, so (9, 24) is its last pixel and
  // its neighbours are white.
  EXPECT_EQ(target.pixelColor(9, 24), QColor(Qt::blue));
  EXPECT_EQ(target.pixelColor(10, 24), QColor(Qt::white));
  EXPECT_EQ(target.pixelColor(9, 25), QColor(Qt::white));

  // Forms shown in each other end the walk.
  form("Ping", "P1,Pong,1,1,10,10");
  form("Pong", "P2,Ping,2,2,10,10");
  // Used only to count the layers. Its canvas has been ended already, so this painter must not be
  // asked to paint.
  TBackgroundPainter cycle(canvas, 1.0, target.size(), target.size());
  BuildLayers(cycle, Project.get(), "Ping", nullptr);
  // Each form is taken once; without that rule the two would lead to each other forever.
  EXPECT_EQ(cycle.Layers.size(), 2u);
}

// A saved picture of one colour over the item's whole content, kept in its
// thumbnail file and let go, so that drawing has to read it.
void SavePicture(TBRDesignedForm &item, QSize size, QColor color) {
  QPicture picture;
  QPainter painter(&picture);
  painter.fillRect(QRect(QPoint(0, 0), size), color);
  // The recording has to be ended before its bytes are read, or the picture would be incomplete.
  painter.end();
  // The QPicture's raw bytes, stored with their length because they may contain zeros.
  item.MetaContent->Snapshot = std::string(picture.data(), picture.size());
  item.MetaContent->RenderedSnapshot = item.MetaContent->Snapshot;
  // Saved first and cleared after. In the other order an empty picture would be written.
  item.MetaContent->SaveToFile();
  item.MetaContent->Clear();
}

QImage Blank(QSize size, QColor color = Qt::white) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(color);
  return image;
}

TEST_F(DesignerFrameTest, ThumbnailsShowTheSavedPictureOrTheOpenDesign) {
  // Inner is shown in Outer at (30, 20) in a 20 x 20 sub-form.
  const auto form = [this](const std::string &name, const std::string &records, QSize size) -> TBRDesignedForm & {
    auto &item = dynamic_cast<TBRDesignedForm &>(
        Project->AddItem(MakeDesignedItem(Project.get(), name, project::ikForm)));
    // EXPECT, because the lambda returns a reference and the fatal form cannot be used in it.
    EXPECT_TRUE(item.Data->CheckOut(true, false));
    item.Data->GetHeader()->WriteString("FastLookup", "SubForms", records);
    item.Data->GetHeader()->WriteInteger("FastLookup", "ContentWidth", PixelsToMicrons(size.width()));
    item.Data->GetHeader()->WriteInteger("FastLookup", "ContentHeight", PixelsToMicrons(size.height()));
    item.Data->CheckIn(false);
    return item;
  };
  TBRDesignedForm &outer = form("Outer", "In1,Inner,30,20,20,20", QSize(100, 80));
  TBRDesignedForm &inner = form("Inner", "", QSize(50, 50));
  // Each form gets a colour of its own, so a pixel tells whose picture it came from.
  SavePicture(outer, QSize(100, 80), Qt::red);
  SavePicture(inner, QSize(50, 50), Qt::blue);

  // The saved picture at the place asked for.
  QImage target = Blank(QSize(200, 200));
  {
    QPainter painter(&target);
    windowing::TCanvas canvas(painter);
    // Drawn at (10, 20), the 100 x 80 picture ends at column 109 and row 99.
    outer.DrawThumbnail(canvas, 10, 20);
  }
  struct TProbe {
    int X, Y;
    QColor Color;
  };
  // Checks several pixels and names the position in a failure, since the line number alone would
  // not tell them apart.
  const auto probe = [](const QImage &image, std::initializer_list<TProbe> probes) {
    for (const TProbe &p : probes) {
      SCOPED_TRACE(testing::Message() << p.X << "," << p.Y);
      EXPECT_EQ(image.pixelColor(p.X, p.Y), p.Color);
    }
  };
  probe(target,
        {{10, 20, Qt::red}, {109, 99, Qt::red}, {9, 20, Qt::white}, {110, 99, Qt::white}, {10, 100, Qt::white}});

  // Behind Inner its container's picture, shifted by the sub-form's place.
  QImage behind = Blank(QSize(50, 50));
  {
    QPainter painter(&behind);
    TBackgroundPainter layers(painter, 1.0, behind.size(), behind.size());
    // The layers need the project to find the saved picture of the form they stand for.
    layers.Project = Project.get();
    BuildLayers(layers, Project.get(), "Inner", nullptr);
    // Only the container Outer: no application background was passed.
    ASSERT_EQ(layers.Layers.size(), 1u);
    layers.Paint();
  }
  // Inner covers columns 30 to 79 and rows 20 to 69 of Outer, which is 100 x 80, so all of its 50
  // x 50 area lies over red.
  probe(behind, {{0, 0, Qt::red}, {49, 49, Qt::red}});
  QImage zoomed = Blank(QSize(150, 150));
  {
    QPainter painter(&zoomed);
    // The sizes are in design pixels: 75 at a zoom of 2 fill the 150 pixels of the image. The 70 x
    // 60 part therefore ends at 140 and 120.
    TBackgroundPainter layers(painter, 2.0, QSize(75, 75), QSize(75, 75));
    layers.Project = Project.get();
    BuildLayers(layers, Project.get(), "Inner", nullptr);
    layers.Paint();
  }
  // Outer is 100 x 80: 70 x 60 of it lies right of and below Inner's corner.
  probe(zoomed, {{139, 119, Qt::red}, {141, 119, Qt::white}, {139, 121, Qt::white}});

  // The whole thumbnail: the container's own picture with the sub-form's
  // clipped to its place.
  const QImage whole = RenderThumbnail(outer);
  ASSERT_EQ(whole.size(), QSize(100, 80));
  // The sub-form is 20 x 20, so of Inner's 50 x 50 picture only columns 30 to 49 and rows 20 to 39
  // may show.
  probe(whole, {{0, 0, Qt::red}, {30, 20, Qt::blue}, {49, 39, Qt::blue}, {50, 39, Qt::red}, {49, 40, Qt::red}});
  // A page state shows another form in the sub-form.
  TBRDesignedForm &other = form("Other", "", QSize(50, 50));
  SavePicture(other, QSize(50, 50), Qt::green);
  // The state names Other for Outer's In1, so green appears where blue was. Position and clipping
  // still come from the sub-form.
  const QImage stated = RenderThumbnail(outer, "I(Other!Outer%3AIn1!)");
  probe(stated, {{0, 0, Qt::red}, {30, 20, Qt::green}, {49, 39, Qt::green}, {50, 39, Qt::red}});
  const QImage innerWhole = RenderThumbnail(inner);
  ASSERT_EQ(innerWhole.size(), QSize(50, 50));
  // Drawn by itself a form shows only its own picture, not the container's behind it.
  probe(innerWhole, {{0, 0, Qt::blue}, {49, 49, Qt::blue}});

  // Forms shown in each other draw each other once.
  TBRDesignedForm &ping = form("Ping", "P1,Pong,5,5,10,10", QSize(20, 20));
  form("Pong", "P2,Ping,2,2,10,10", QSize(20, 20));
  SavePicture(ping, QSize(20, 20), Qt::green);
  // Has to come to an end although each form contains the other. Pong has no saved picture here,
  // so Ping's green is all there is to see.
  const QImage cycle = RenderThumbnail(ping);
  probe(cycle, {{0, 0, Qt::green}, {19, 19, Qt::green}});

  // A design far larger than any screen is drawn smaller, whole.
  TBRDesignedForm &huge = form("Huge", "", QSize(320000, 240000));
  SavePicture(huge, QSize(320000, 240000), Qt::green);
  const QImage small = RenderThumbnail(huge);
  // The longer side is brought down to the limit and the other follows in proportion: 240000 /
  // 320000 is three quarters.
  ASSERT_EQ(small.size(), QSize(MaxThumbnailSide, MaxThumbnailSide * 3 / 4));
  // Both corners are green, so the picture was scaled to fit and not cut off.
  probe(small, {{0, 0, Qt::green}, {MaxThumbnailSide - 1, MaxThumbnailSide * 3 / 4 - 1, Qt::green}});

  // An open item shows its design as it is now, not its saved picture.
  Open(outer);
  // Black, so that the design's white can be told from a place where nothing was drawn.
  QImage live = Blank(QSize(1000, 600), Qt::black);
  {
    QPainter painter(&live);
    windowing::TCanvas canvas(painter);
    outer.DrawThumbnail(canvas, 5, 5);
  }
  // White instead of the saved red shows that the open design is used.
  probe(live, {{5, 5, Qt::white}, {4, 4, Qt::black}});
  // The project view shows what was saved, also while the item is open;
  // an open item saved never shows its design, one closed nothing.
  probe(ProjectViewThumbnail(outer), {{0, 0, Qt::red}, {99, 79, Qt::red}});
  outer.Close(false);
  TBRDesignedForm &fresh = form("Fresh", "", QSize(40, 30));
  EXPECT_TRUE(ProjectViewThumbnail(fresh).isNull());
  Open(fresh);
  probe(ProjectViewThumbnail(fresh), {{0, 0, Qt::white}});
  fresh.Close(false);
}

// Counts the paint events a widget receives.
class TPaintCounter : public QObject {
public:
  // The widget must exist before the counter. Paint events are counted from here on, not earlier
  // ones.
  explicit TPaintCounter(QWidget &widget) { widget.installEventFilter(this); }
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint)
      ++Count;
    // The event is only watched. Returning true would swallow it, and the widget would not paint
    // at all.
    return false;
  }
  int Count = 0;
};

TEST_F(DesignerFrameTest, FormsShowingAnOpenFormAreRepaintedWhenItChanges) {
  // Inner is shown in Outer; Other in no form.
  const auto form = [this](const std::string &name, const std::string &records) -> TBRDesignedForm & {
    auto &item = dynamic_cast<TBRDesignedForm &>(
        Project->AddItem(MakeDesignedItem(Project.get(), name, project::ikForm)));
    EXPECT_TRUE(item.Data->CheckOut(true, false));
    item.Data->GetHeader()->WriteString("FastLookup", "SubForms", records);
    item.Data->CheckIn(false);
    return item;
  };
  TBRDesignedForm &outer = form("Outer", "In1,Inner,30,20,200,100");
  TBRDesignedForm &inner = form("Inner", "");
  TBRDesignedForm &other = form("Other", "");
  // Declared before the frames' views are made in it and still alive when the items are closed at
  // the end.
  QWidget window;
  window.resize(900, 700);
  TDesignedFormDesignerFrame &outerFrame = Open(outer);
  TDesignedFormDesignerFrame &innerFrame = Open(inner);
  TDesignedFormDesignerFrame &otherFrame = Open(other);
  int left = 0;
  for (TDesignedFormDesignerFrame *frame : {&outerFrame, &innerFrame, &otherFrame}) {
    // Side by side without overlapping, so that no view is hidden by another and misses its paint
    // events.
    frame->CreateView(&window)->setGeometry(left, 0, 300, 300);
    left += 300;
  }
  // Form names are compared without regard to case.
  EXPECT_TRUE(innerFrame.Surface().ShowsForm("OUTER"));
  EXPECT_FALSE(otherFrame.Surface().ShowsForm("Outer"));
  window.show();
  // Works off the paint events from showing the window, so that the counters set up next start
  // from a quiet state.
  QApplication::processEvents();
  TPaintCounter innerPaints(innerFrame.Surface()), otherPaints(otherFrame.Surface());

  // A change of Outer's design repaints Inner, not Other.
  outerFrame.SetModified(true);
  QApplication::processEvents();
  // At least one and not an exact number, because Qt may join repaints or split them.
  EXPECT_GT(innerPaints.Count, 0);
  EXPECT_EQ(otherPaints.Count, 0);
  // Nor does a change of Other or Inner repaint the other one.
  innerFrame.SetModified(true);
  otherFrame.SetModified(true);
  QApplication::processEvents();
  EXPECT_EQ(otherPaints.Count, 0);
  // Closed, Outer's saved picture shows behind Inner: painted again.
  innerPaints.Count = 0;
  outer.Close(false);
  QApplication::processEvents();
  EXPECT_GT(innerPaints.Count, 0);
  inner.Close(false);
  other.Close(false);
}

TEST_F(DesignerFrameTest, BandsShowTheirColourOrTheirShareOfTheLayers) {
  // A 10 x 10 blue picture 50 pixels down a 100 x 200 document; the band
  // lies 40 pixels down and is 30 high: the picture shows 10 to 19 down it.
  const std::string file = WriteImageFile(Folder + "spot.png", 10, 10, Qt::blue);
  // Band and window are built by hand without a form. The window owns the band.
  controls::TBRWinContainer window;
  window.SetBounds(100, 200);
  auto *band = new controls::Band(&window);
  band->SetParentControl(&window);
  band->controls::TBRControl::SetBounds(0, 40, 100, 30);
  struct TCase {
    const char *Name;
    int Colour;
    bool Option;
    QColor Top, Spot;
  };
  // Colour numbers hold red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
  const int red = 0x0000FF;
  // The layers show only with the option on and no colour set on the band. A colour hides them,
  // and with the option off not even the colour is painted. Top is also what is expected below the
  // picture.
  const TCase cases[] = {
      {"layers", int(controls::clNone), true, Qt::white, Qt::blue},
      {"colour", red, true, Qt::red, Qt::red},
      {"option off", int(controls::clNone), false, Qt::white, Qt::white},
      {"option off with a colour", red, false, Qt::white, Qt::white},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    band->SetColor(c.Colour);
    TFixedBackgroundOption option(c.Option);
    // Registered for this pass only, so the next case can put its own option in place.
    foundation::TScopedService<TBackgroundOption> registered(option);
    QImage target = Blank(QSize(100, 30));
    {
      QPainter painter(&target);
      // Gets the band's place in the document, 40 down in 100 x 200, so that the layers are laid
      // out for the whole document and only the band's part is drawn.
      TBandBackgroundPainter layers(painter, 1.0, *band, 40, QSize(100, 200));
      TBackground background;
      background.CustomImage.FileName = file;
      background.CustomImage.RepeatStyle = "no-repeat";
      background.CustomImage.YPos = "50";
      layers.BuildLayers(nullptr, "Orders", &background);
      // Where no layers are wanted none are built, so no picture has to be read for them.
      EXPECT_EQ(layers.Layers.size(), layers.WantsLayers() ? 1u : 0u);
      layers.Paint();
    }
    EXPECT_EQ(target.pixelColor(5, 5), c.Top);
    // Row 15 of the band is row 55 of the document, inside the picture's rows 50 to 59. Rows 5 and
    // 25 lie above and below it.
    EXPECT_EQ(target.pixelColor(5, 15), c.Spot);
    EXPECT_EQ(target.pixelColor(5, 25), c.Top);
  }
}

TEST_F(DesignerFrameTest, ApplicationBackgroundBringsItsTextureAndGlareWithTheirPlacement) {
  Project->CreateEditor(nullptr);
  project::TBackground &stored = *Project->GetVapp()->Background();
  // With no colour and no images there is nothing to paint, and the function says so by returning
  // false.
  stored.SetColor(controls::clNone);
  TBackground background;
  EXPECT_FALSE(ApplicationBackground(Project.get(), background));
  stored.SetTextureImage("Wood_T");
  stored.SetTextureTransparency(20);
  stored.SetGlareImage("Shine");
  stored.SetGlareTransparency(70);
  ASSERT_TRUE(ApplicationBackground(Project.get(), background));
  // The names are passed on as stored, without a folder or an ending.
  EXPECT_EQ(background.TextureImage.FileName, "Wood_T");
  // The two kinds differ in placement: the texture is repeated across and the glare is shown once.
  EXPECT_EQ(background.TextureImage.RepeatStyle, "repeat-x");
  EXPECT_EQ(background.TextureTransparency, 20);
  EXPECT_EQ(background.GlareImage.FileName, "Shine");
  EXPECT_EQ(background.GlareImage.RepeatStyle, "no-repeat");
  EXPECT_EQ(background.GlareTransparency, 70);
}

TEST_F(DesignerFrameTest, SavedPictureOfABandedFormShowsWhatItsBandsShow) {
  // A blue application background; the header band red, the detail and
  // footer bands without a colour of their own.
  Project->CreateEditor(nullptr);
  // Blue, since red is the lowest byte.
  Project->GetVapp()->Background()->SetColor(0xFF0000);
  TFixedBackgroundOption option(true);
  foundation::TScopedService<TBackgroundOption> registered(option);
  auto &item = dynamic_cast<TBRDesignedForm &>(
      Project->AddItem(MakeDesignedItem(Project.get(), "Orders", project::ikForm)));
  TDesignedFormDesignerFrame &frame = Open(item);
  ASSERT_TRUE(frame.ToggleFormHeaderFooter());
  TDocumentBandSet &bands = *frame.Bands();
  // Only the header gets a colour, so the other two bands have to let the application's blue
  // through.
  for (TDocumentBand *band : bands.ShownBands())
    band->Band->SetColor(band == &bands.DocumentHeaderBand ? 0x0000FF : int(controls::clNone));
  const QSize size(MicronsToPixels(frame.ContentWidth()), MicronsToPixels(frame.ContentHeight()));
  // Five pixels into the band, clear of its upper edge.
  const int detail = MicronsToPixels(bands.BandTop(bands.DetailBand)) + 5;
  const int footer = MicronsToPixels(bands.BandTop(bands.DocumentFooterBand)) + 5;
  const int right = size.width() - 5;

  // The surface painted as the save paints it, and on screen.
  const auto surface = [&](bool saving) {
    // The item tells the painting code that a snapshot is being made. It is reset right after, or
    // later painting would be taken for a save too.
    item.MakingSnapshot = saving;
    QPicture picture;
    {
      // In a block of its own, so that recording has ended before the picture is played back.
      QPainter painter(&picture);
      frame.Surface().render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    item.MakingSnapshot = false;
    QImage image = Blank(size, Qt::black);
    QPainter painter(&image);
    painter.drawPicture(0, 0, picture);
    return std::make_pair(image, std::string(picture.data(), picture.size()));
  };
  const auto [shown, unused] = surface(false);
  const auto [saved, bytes] = surface(true);
  // One point in each band, at the right side. What is saved must look like what is on screen.
  for (const QPoint at : {QPoint(right, 5), QPoint(right, detail), QPoint(right, footer)}) {
    SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
    EXPECT_EQ(saved.pixelColor(at), shown.pixelColor(at));
  }
  EXPECT_EQ(saved.pixelColor(right, 5), QColor(Qt::red));
  EXPECT_EQ(saved.pixelColor(right, detail), QColor(Qt::blue));
  EXPECT_EQ(saved.pixelColor(right, footer), QColor(Qt::blue));

  // The closed form's thumbnail is that picture.
  frame.SetModified(true);
  ASSERT_TRUE(item.Editor->Save());
  // Set after the save, so the bytes recorded above are what the item holds when it is closed.
  item.MetaContent->Snapshot = bytes;
  item.MetaContent->RenderedSnapshot = bytes;
  item.Close(false);
  const QImage thumbnail = RenderThumbnail(item);
  // The form is smaller than the thumbnail limit, so its picture keeps its size.
  ASSERT_EQ(thumbnail.size(), size);
  EXPECT_EQ(thumbnail.pixelColor(right, 5), QColor(Qt::red));
  EXPECT_EQ(thumbnail.pixelColor(right, detail), QColor(Qt::blue));
}

TEST_F(DesignerFrameTest, BandsWithASquareEffectShowTheirParentsColour) {
  controls::TBRWinContainer window;
  window.SetBounds(200, 200);
  auto *panel = static_cast<controls::TBRControl *>(
      component::TClassRegistry::Instance().FindClass("Container")->Create(&window));
  panel->SetParentControl(&window);
  // Parent blue and band red, so the answer shows which of the two colours was taken.
  panel->SetColor(0xFF0000);
  auto *band = new controls::Band(&window);
  band->SetParentControl(panel);
  band->SetColor(0x0000FF);
  EXPECT_EQ(BandBackgroundColour(*band), 0x0000FF);
  // Asking for the effect is enough to change the answer: from here on the band counts as having
  // one, without any transformation yet.
  controls::TBRControlImageEffect *effect = band->GetImageEffect();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(BandBackgroundColour(*band), 0xFF0000);
  // With rounded corners in the effect the band shows its own colour again. The list of
  // transformations has to be rebuilt before the change counts.
  effect->Transformations().FindTransformation("RoundCornersTransform", true);
  effect->RebuildTransformations();
  EXPECT_EQ(BandBackgroundColour(*band), 0x0000FF);
}

// A control of the registry's class in a container, at pixel bounds.
controls::TBRControl &Place(controls::TBRWinContainer &root, component::TComponent &parent, const char *className,
                            const std::string &name, QRect bounds, const std::string &dataField = {}) {
  const component::TClassInfo *info = component::TClassRegistry::Instance().FindClass(className);
  // The root owns the control, while the parent set below is the band or container it is shown in.
  // The two may differ.
  auto *control = static_cast<controls::TBRControl *>(info->Create(&root));
  control->SetName(name);
  control->SetParentControl(&parent);
  control->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
  // Only for classes that have a DataField property, since the looked-up property is used
  // directly. For a Rectangle the argument is left out.
  if (!dataField.empty())
    info->FindProperty("DataField")->Set(*control, dataField);
  return *control;
}

// The edit band's controls: class, data field and pixel bounds.
std::string EditControls(TDesignedFormDesignerFrame &frame) {
  std::string text;
  const component::TClassRegistry &registry = component::TClassRegistry::Instance();
  for (const controls::TBRControl *control : frame.Bands()->EditBand.Band->Children()) {
    const component::TClassInfo *info = registry.ClassOf(*control);
    // Null for classes without a data field. Such a control is listed with nothing after the
    // colon, for example "Rectangle:@0,0,10x10 ".
    const component::TPropertyInfo *field = info->FindProperty("DataField");
    text += info->Name() + ":" + (field ? std::get<std::string>(field->Get(*control)) : std::string()) + "@" +
            std::to_string(control->Left()) + "," + std::to_string(control->Top()) + "," +
            std::to_string(control->Width()) + "x" + std::to_string(control->Height()) + " ";
  }
  return text;
}

TEST_F(DesignerFrameTest, EditBandIsMadeFromTheDetailBandsBoundControls) {
  struct TCase {
    const char *Shown, *Editor;
  };
  // A label is replaced by a text editor, controls that already edit keep their class, and an
  // empty result means that the edit band gets nothing for this class.
  for (const TCase &c : {TCase{"TextLabel", "TextEdit"}, TCase{"TextEdit", "TextEdit"}, TCase{"MaskEdit", "MaskEdit"},
                         TCase{"CheckBox", "CheckBox"}, TCase{"ComboBox", "ComboBox"}, TCase{"Image", ""},
                         TCase{"Rectangle", ""}}) {
    SCOPED_TRACE(c.Shown);
    EXPECT_EQ(EditControlClass(c.Shown), c.Editor);
  }

  // A form with a bound label becomes an editable list: its new edit band
  // starts with the label's editor.
  auto &item = dynamic_cast<TBRDesignedForm &>(
      Project->AddItem(MakeDesignedItem(Project.get(), "Orders", project::ikForm)));
  TDesignedFormDesignerFrame &single = Open(item);
  // Stored while the form is still an ordinary one, so the edit band has to be made from it when
  // the form is next opened as a list.
  Place(*single.DesignRoot(), *single.DesignRoot(), "TextLabel", "Name1", QRect(10, 5, 80, 20), "Name");
  single.SetModified(true);
  ASSERT_TRUE(item.Editor->Save());
  item.Close(false);
  ASSERT_TRUE(item.Data->CheckOut(true, true));
  // The same setting as in the edit band test above: it turns the form into an editable list.
  item.Data->GetHeader()->WriteInteger("FastLookup", "ViewMode", 2);
  item.Data->CheckIn(false);
  TDesignedFormDesignerFrame &frame = Open(item);
  ASSERT_NE(frame.Bands(), nullptr);
  EXPECT_EQ(EditControls(frame), "TextEdit:Name@10,5,80x20 ");
  // The edit band made while opening is not an edit by the user, so the form must not ask to be
  // saved.
  EXPECT_FALSE(frame.Modified);
  controls::TBRWinContainer &root = *frame.DesignRoot();
  controls::TWebBand &detail = *frame.Bands()->DetailBand.Band;
  // Of these, only the check box is bound to a field. The caption and the rectangle must not reach
  // the edit band, and Old1 stands for a leftover in it.
  Place(root, detail, "TextLabel", "Caption1", QRect(100, 5, 80, 20));
  Place(root, detail, "CheckBox", "Active1", QRect(10, 30, 60, 20), "Active");
  Place(root, detail, "Rectangle", "Shape1", QRect(200, 5, 30, 30));
  Place(root, *frame.Bands()->EditBand.Band, "Rectangle", "Old1", QRect(0, 0, 10, 10));
  std::vector<int> heard;
  // The returned number is needed to remove the listener again. The lambda refers to local
  // variables, so it must not outlive the test.
  const int listener = AddDesignerListener([&](int message) {
    // The listeners also hear every modification of the design.
    if (message != EditControlsSyncedMessage)
      return;
    heard.push_back(message);
    // A synchronisation never runs inside another.
    EXPECT_FALSE(frame.SyncEditControls());
  });

  // Shown, the edit band is made on request.
  EXPECT_TRUE(frame.ToggleEditBand());
  EXPECT_TRUE(frame.CanSyncEditControls());
  EXPECT_TRUE(frame.SyncEditControls());
  // Made anew from the detail band: the two bound controls with their places and sizes, and
  // nothing else.
  EXPECT_EQ(EditControls(frame), "TextEdit:Name@10,5,80x20 CheckBox:Active@10,30,60x20 ");
  EXPECT_EQ(root.FindComponent("Old1"), nullptr);
  EXPECT_EQ(heard, std::vector<int>{EditControlsSyncedMessage});
  // Work in the edit band must leave the detail band as the current one, where new controls go.
  EXPECT_EQ(frame.Bands()->CurrentBand, &detail);
  EXPECT_TRUE(frame.Bands()->IsVisible(frame.Bands()->EditBand));

  // Put away, it follows every change of the design.
  {
    TAnsweringServices yes(project::anYes);
    EXPECT_TRUE(frame.ToggleEditBand());
  }
  foundation::RegisterService<project::TProjectServices>(&Services);
  // While the band is put away it is kept up to date by itself, so there is nothing to request.
  EXPECT_FALSE(frame.CanSyncEditControls());
  // Placed past the designer, which therefore hears nothing yet. The combo box is picked up with
  // the next change made through it.
  Place(root, detail, "ComboBox", "City1", QRect(10, 55, 90, 20), "City");
  heard.clear();
  // A rectangle has no editor and adds nothing to the edit band. It serves as the change that sets
  // off the synchronisation.
  ASSERT_NE(frame.Designer().CreateComponent("Rectangle", &detail, QRect(120, 40, 20, 20)), nullptr);
  // The inserted control stays selected: the selection is not the
  // synchronisation's to change.
  ASSERT_EQ(frame.Designer().Selection().size(), 1u);
  EXPECT_EQ(frame.Designer().Selection()[0]->Name(), "Rectangle1");
  EXPECT_EQ(EditControls(frame),
            "TextEdit:Name@10,5,80x20 CheckBox:Active@10,30,60x20 ComboBox:City@10,55,90x20 ");
  // One message for one change.
  EXPECT_EQ(heard, std::vector<int>{EditControlsSyncedMessage});
  EXPECT_FALSE(frame.Bands()->IsVisible(frame.Bands()->EditBand));

  // Kept with the form.
  ASSERT_TRUE(item.Editor->Save());
  item.Close(false);
  TDesignedFormDesignerFrame &again = Open(item);
  // The controls were made while the band was put away, and they must be the same after reading
  // the form back.
  EXPECT_EQ(EditControls(again),
            "TextEdit:Name@10,5,80x20 CheckBox:Active@10,30,60x20 ComboBox:City@10,55,90x20 ");
  item.Close(false);
  // Removed before heard goes out of scope, since the lambda writes into it.
  RemoveDesignerListener(listener);
}

} // namespace
} // namespace bravel::designers::gui
