// The please-wait window on an image surface with a hand-driven clock.
#include "foundation/gui/WaitWindow.h"

#include "foundation/gui/ColorSchemes.h"
#include "foundation/gui/ConfigValues.h"
#include "foundation/gui/MessageDialogs.h"
#include "foundation/MainThread.h"
#include "platform/windowing/Canvas.h"
#include "platform/windowing/WaitSurface.h"

#include "foundation/gui/tests/OneConfigValue.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace bravel::foundation::gui {
namespace {

using test::TOneConfigValue;
using windowing::TImageSurfaceProbe;
using windowing::TRect;
using windowing::TSurfaceEvent;
using namespace std::chrono_literals;

class WaitWindowTest : public ::testing::Test {
protected:
  void SetUp() override { Start(); }
  void TearDown() override {
    // The window's clock reads FNowMs through this fixture, so the window has to stop before the
    // fixture goes away.
    StopWaitWindow();
    SetWaitWindowOwner(nullptr);
  }

  // Kept apart from SetUp so that a test can stop the window, change the configuration and start
  // again. Each start makes a new probe, and Surface() then reports on that one.
  void Start() {
    FProbe = std::make_shared<TImageSurfaceProbe>();
    FProbe->SetDesktopRect({0, 0, 1280, 1024});
    TWaitWindowOptions options;
    options.CreateSurface = [probe = FProbe] { return windowing::CreateImageWaitSurface(probe); };
    options.Clock = [this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(FNowMs.load())); };
    StartWaitWindow(std::move(options));
  }

  // Moves the window thread's clock on and lets it run its due timers.
  void Advance(std::chrono::milliseconds by) {
    FNowMs += by.count();
    WaitWindowSync();
  }

  // The sync lets the window thread handle the event first, so a test can check the outcome on its
  // next line.
  void Inject(const TSurfaceEvent &event) {
    FProbe->Inject(event);
    WaitWindowSync();
  }

  // Returns a snapshot by value. A stored copy does not follow later changes, so tests call this
  // again after each step.
  TImageSurfaceProbe::TState Surface() const { return FProbe->State(); }

  std::shared_ptr<TImageSurfaceProbe> FProbe;
  // Atomic because the test thread moves it on while the window's clock callback reads it.
  std::atomic<int64_t> FNowMs{1000000};
};

TEST_F(WaitWindowTest, NestedTextsAreRestoredByTheirHides) {
  // Only the outermost showing returns true. The caller passes that result back to HideWaitWindow,
  // where false restores the text before and true takes the window away.
  EXPECT_TRUE(ShowWaitWindow("A", true, false));
  EXPECT_FALSE(ShowWaitWindow("B", true, false));
  EXPECT_EQ(GetWaitWindowText(), "B");
  EXPECT_FALSE(ShowWaitWindow("C", false, false));
  EXPECT_EQ(GetWaitWindowText(), "C");
  HideWaitWindow(false, false);
  EXPECT_EQ(GetWaitWindowText(), "B");
  HideWaitWindow(false, false);
  EXPECT_EQ(GetWaitWindowText(), "A");
  EXPECT_TRUE(Surface().Visible);
  HideWaitWindow(true, false);
  EXPECT_FALSE(Surface().Visible);
  EXPECT_FALSE(IsWaitWindowShown());
  // B and C only changed the text, so the surface was shown once for all three calls.
  EXPECT_EQ(Surface().ShowCount, 1);
}

TEST_F(WaitWindowTest, DelayedShowingWaitsOneSecondAndAnEarlierHideKeepsItHidden) {
  const bool first = ShowWaitWindow("Working", false, false);
  EXPECT_TRUE(first);
  // The window counts as shown from the call on, although the surface appears only when the delay
  // has run out.
  EXPECT_TRUE(IsWaitWindowShown());
  Advance(500ms);
  EXPECT_FALSE(Surface().Visible);
  HideWaitWindow(first, true);
  // 500 ms and 2000 ms add up to well past the one-second delay, so a timer that outlived the hide
  // would have shown the surface by now.
  Advance(2000ms);
  EXPECT_EQ(Surface().ShowCount, 0);

  ShowWaitWindow("Working", false, false);
  // Pins the limit exactly: still hidden at 999 ms, visible at 1000 ms.
  Advance(999ms);
  EXPECT_FALSE(Surface().Visible);
  Advance(1ms);
  EXPECT_TRUE(Surface().Visible);
  HideWaitWindow(true, true);
}

struct TCancelCase {
  const char *Name;
  TSurfaceEvent Event;
  bool Cancel;          // shown with the cancel mark
  bool Cancelled;       // the flag afterwards
  // Separate from Cancelled because the two ways to cancel differ here: Escape sets the flag and
  // leaves the window up, a click in the area sets it and also takes the window off the screen.
  bool StaysOnScreen;
};

class WaitWindowCancelTest : public WaitWindowTest, public ::testing::WithParamInterface<TCancelCase> {};

TEST_P(WaitWindowCancelTest, EscapeAndTheCancelAreaSetTheCancelledFlag) {
  const TCancelCase &c = GetParam();
  ShowWaitWindow("Copying", true, c.Cancel);
  Inject(c.Event);
  EXPECT_EQ(IsWaitWindowCancelled(), c.Cancelled);
  EXPECT_EQ(Surface().Visible, c.StaysOnScreen);
  // The visible state holds until the final hide; nested texts only repaint.
  EXPECT_TRUE(IsWaitWindowShown());
  // False even when a click has hidden the surface: the outer showing is still open, so this one
  // counts as nested and does not bring the surface back.
  EXPECT_FALSE(ShowWaitWindow("Nested", true, false));
  EXPECT_EQ(Surface().Visible, c.StaysOnScreen);
  HideWaitWindow(false, false);
  HideWaitWindow(true, false);
  // A new showing clears the flag.
  ShowWaitWindow("Again", true, false);
  EXPECT_FALSE(IsWaitWindowCancelled());
  HideWaitWindow(true, false);
}

using K = TSurfaceEvent::TKind;
// The points probe the edges of the cancel area: x = 320 and y = 30 still belong to it, x = 319
// and y = 31 do not. Without the mark the same click or key does nothing. The last argument makes
// each case's name part of the test name, so the names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Input, WaitWindowCancelTest,
    ::testing::Values(TCancelCase{"Escape", {K::KeyDown, windowing::VirtualKeyEscape, {}}, true, true, true},
                      TCancelCase{"EscapeWithoutMark", {K::KeyDown, windowing::VirtualKeyEscape, {}}, false, false, true},
                      TCancelCase{"ClickInArea", {K::LeftButtonDown, 0, {330, 10}}, true, true, false},
                      TCancelCase{"ClickAreaCorner", {K::LeftButtonDown, 0, {320, 30}}, true, true, false},
                      TCancelCase{"ClickBelowArea", {K::LeftButtonDown, 0, {330, 31}}, true, false, true},
                      TCancelCase{"ClickLeftOfArea", {K::LeftButtonDown, 0, {319, 10}}, true, false, true},
                      TCancelCase{"ClickWithoutMark", {K::LeftButtonDown, 0, {330, 10}}, false, false, true}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(WaitWindowTest, HandCursorOnlyOverTheCancelAreaOfAWindowWithTheMark) {
  ShowWaitWindow("Copying", true, true);
  Inject({K::MouseMove, 0, {335, 15}});
  EXPECT_TRUE(Surface().HandCursor);
  // Same row as before but left of the area, so the cursor must change back on leaving and not
  // just be set on entering.
  Inject({K::MouseMove, 0, {100, 15}});
  EXPECT_FALSE(Surface().HandCursor);
  HideWaitWindow(true, false);
}

TEST_F(WaitWindowTest, CallsFromAWorkerThreadChangeNothing) {
  ShowWaitWindow("Main", true, false);
  // Starts as true because a refused call returns false.
  bool shown = true;
  std::thread worker([&] {
    shown = ShowWaitWindow("Worker", true, true);
    HideWaitWindow(true, true);
  });
  worker.join();
  EXPECT_FALSE(shown);
  // Had the worker's calls counted, its showing would have replaced the text or its final hide
  // would have taken the window down.
  EXPECT_EQ(GetWaitWindowText(), "Main");
  EXPECT_TRUE(Surface().Visible);
  HideWaitWindow(true, false);
}

TEST_F(WaitWindowTest, ProgressTextFromAWorkerRepaintsWithoutNesting) {
  ShowWaitWindow("Step", true, false);
  const QImage before = Surface().Client;
  // Unlike ShowWaitWindow, setting the text is allowed from a worker thread and takes effect.
  std::thread worker([] { SetWaitWindowText("Step 2 of 3"); });
  worker.join();
  EXPECT_EQ(GetWaitWindowText(), "Step 2 of 3");
  // QImage compares by content and the earlier picture is kept as its own value, so a difference
  // means the client area was painted again.
  EXPECT_NE(Surface().Client, before);
  // The replaced text was never saved: the hide restores the one from
  // before the showing.
  HideWaitWindow(true, false);
  EXPECT_EQ(GetWaitWindowText(), "");
}

TEST_F(WaitWindowTest, TextsAreCutAtTheBufferSize) {
  const std::string longText(1500, 'x');
  ShowWaitWindow(longText, true, false);
  EXPECT_EQ(GetWaitWindowText(), std::string(1024, 'x'));
  // A character of several bytes is not split.
  SetWaitWindowText(std::string(1023, 'y') + "\xC3\xA9" + "z");
  // The two-byte character would end at byte 1025, one past the limit of 1024, so it is dropped
  // whole. The "z" after it does not move up into the free byte: the text ends at the cut.
  EXPECT_EQ(GetWaitWindowText(), std::string(1023, 'y'));
  HideWaitWindow(true, false);
}

TEST_F(WaitWindowTest, ShownCentredOnTheOwnerOrTheDesktop) {
  QWidget owner;
  owner.setGeometry(100, 50, 801, 600);
  owner.show();
  SetWaitWindowOwner(&owner);
  ShowWaitWindow("Owner", true, false);
  // Taken from the real frame, which may be larger than the 801 by 600 set above when the platform
  // adds a border.
  const TRect frame = windowing::FromQRect(owner.frameGeometry());
  const TRect bounds = Surface().Bounds;
  EXPECT_EQ(bounds.Width(), WaitWindowWidth);
  // The outer window is 8 pixels larger than its client area both ways: 350 against 342 in width
  // and 68 against 60 in height.
  EXPECT_EQ(bounds.Height(), WaitClientHeight + 8);
  EXPECT_EQ(bounds.Left, frame.Left + (frame.Width() - 350) / 2);
  EXPECT_EQ(bounds.Top, frame.Top + (frame.Height() - bounds.Height()) / 2);
  // The owner's tree is disabled while the window is up.
  EXPECT_FALSE(owner.isEnabled());
  HideWaitWindow(true, false);
  EXPECT_TRUE(owner.isEnabled());

  // While the environment closes: the desktop.
  SetMainWindowClosing(true);
  ShowWaitWindow("Closing", true, false);
  // The flag matters while the window is being shown, so it can be cleared before the check. The
  // desktop gives (1280 - 350) / 2 = 465, well away from the place centred on this owner.
  SetMainWindowClosing(false);
  EXPECT_EQ(Surface().Bounds.Left, (1280 - 350) / 2);
  HideWaitWindow(true, false);

  // Placement mode 2: the desktop, even with an owner.
  StopWaitWindow();
  TOneConfigValue desktop("MDIMode", "2");
  // Registered between the stop and the new start, so the restarted window finds the value from
  // its beginning.
  TScopedService<TConfigReader> registered(desktop);
  Start();
  SetWaitWindowOwner(&owner);
  ShowWaitWindow("Desktop", true, false);
  EXPECT_EQ(Surface().Bounds.Left, (1280 - 350) / 2);
  // (1024 - 68) / 2 = 478, with the full outer height and not the client's 60.
  EXPECT_EQ(Surface().Bounds.Top, (1024 - 68) / 2);
  HideWaitWindow(true, false);
}

TEST_F(WaitWindowTest, PaintsTheGradientTextAndCancelMark) {
  ShowWaitWindow("Opening project", true, true);
  const QImage client = Surface().Client;
  ASSERT_EQ(client.width(), 342);
  ASSERT_EQ(client.height(), 60);
  // Text pixels differ from the gradient of their row.
  std::set<QRgb> textRow;
  for (int x = 15; x < 200; ++x)
    textRow.insert(client.pixel(x, 30));
  // The gradient changes from row to row only, so a row without text would hold a single colour.
  EXPECT_GT(textRow.size(), 2u);
  // The cross: its first line starts at (R-16, T+6), its end point is left out.
  const QRgb background = client.pixel(client.width() - 30, 40);
  // With a client width of 342 this is the pixel (326, 6), where the cross begins.
  EXPECT_NE(client.pixel(client.width() - 16, 6), background);
  EXPECT_NE(client.pixel(client.width() - 7, 15), client.pixel(client.width() - 7, 40));
  HideWaitWindow(true, false);

  ShowWaitWindow("Opening project", true, false);
  // Both pixels lie in row 6, so without the mark they must have the same gradient colour.
  EXPECT_EQ(Surface().Client.pixel(client.width() - 16, 6), Surface().Client.pixel(client.width() - 30, 6));
  HideWaitWindow(true, false);
}

TEST_F(WaitWindowTest, AMessageBoxHidesTheWindowAndBringsItBackWithItsText) {
  ShowWaitWindow("Saving", true, false);
  // Starts as true, so the test also fails if the script is never run.
  bool visibleDuringBox = true;
  SetDialogScript([&](TDialogRequest &) {
    // Has to be sampled inside the script: once ConfirmYesNo returns, the window is already back.
    visibleDuringBox = Surface().Visible || IsWaitWindowShown();
    return mrYes;
  });
  EXPECT_TRUE(ConfirmYesNo("Overwrite?"));
  // The script refers to a local of this test, and the fixture's TearDown does not remove it.
  SetDialogScript(nullptr);
  EXPECT_FALSE(visibleDuringBox);
  EXPECT_TRUE(Surface().Visible);
  EXPECT_EQ(GetWaitWindowText(), "Saving");
  HideWaitWindow(true, false);
}

TEST(WaitWindowStartUp, WithoutADisplayTheWindowIsAnImageAndShowsTheStartingText) {
  // Runs without the fixture, so the window starts with its own choice of surface and clock.
  StartWaitWindowWithStartingText();
  EXPECT_TRUE(WaitWindowStarted());
  EXPECT_TRUE(IsWaitWindowVisible());
  EXPECT_EQ(GetWaitWindowText(), "Starting Bravel...");
  // A new surface starts its probe afresh.
  EXPECT_EQ(WaitWindowImageProbe()->State().ShowCount, 1);
  EXPECT_TRUE(WaitWindowImageProbe()->State().Visible);
  HideWaitWindow(true, true);
  StopWaitWindow();
  EXPECT_FALSE(WaitWindowStarted());
  EXPECT_FALSE(IsWaitWindowVisible());
  // After the stop a showing is refused by its result and raises no error.
  EXPECT_FALSE(ShowWaitWindow("after the end", true, false));
}

} // namespace
} // namespace bravel::foundation::gui
