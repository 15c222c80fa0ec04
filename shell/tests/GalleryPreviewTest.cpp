/*
 * Drives two gallery previews, one for schemes and one for themes, with plain strings in place of
 * the application's state. Each preview gets callbacks that write to fields of the struct holding
 * it, and the tests read those fields. No test waits for a timer: it checks that the timer runs
 * and calls Fire() itself, so the order of hover, time-out, click and close is exact.
 */
#include "shell/GalleryPreview.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace bravel::shell {
namespace {

// The scheme manager's part: the current scheme and the schemes applied.
struct TSchemes {
  std::string Current = "Blue";
  std::vector<std::string> Applied;
  // The callbacks hold this, so a TSchemes must stay where it was built. Members are built in
  // order, so Current and Applied exist before Preview can reach them.
  TSchemeGalleryPreview Preview{[this] { return Current; },
                                [this](const std::string &name) {
                                  Applied.push_back(name);
                                  Current = name;
                                }};
};

TEST(SchemeGalleryPreview, TheTimerSwitchedOnByTheFirstHoverAppliesTheLastSchemeHovered) {
  TSchemes schemes;
  EXPECT_EQ(schemes.Preview.Timer().interval(), 1000);
  EXPECT_FALSE(schemes.Preview.Timer().isActive());
  schemes.Preview.Opened();
  EXPECT_EQ(schemes.Preview.OpeningScheme(), "Blue");
  schemes.Preview.Hovered("Black");
  EXPECT_TRUE(schemes.Preview.Timer().isActive());
  schemes.Preview.Hovered("Silver");
  EXPECT_TRUE(schemes.Applied.empty()); // nothing before the time-out
  schemes.Preview.Fire();
  EXPECT_EQ(schemes.Applied, std::vector<std::string>{"Silver"});
  EXPECT_FALSE(schemes.Preview.Timer().isActive());

  // Closing without a click brings the opening scheme back.
  schemes.Preview.Closed();
  // Closing only makes "Blue" the pending scheme and starts the timer again; Applied gains it at
  // the next Fire().
  EXPECT_EQ(schemes.Preview.Pending(), "Blue");
  EXPECT_TRUE(schemes.Preview.Timer().isActive());
  schemes.Preview.Fire();
  EXPECT_EQ(schemes.Applied, (std::vector<std::string>{"Silver", "Blue"}));
  EXPECT_EQ(schemes.Current, "Blue");
}

TEST(SchemeGalleryPreview, AClickedSchemeStaysWhateverOrderTheCloseAndClickCome) {
  // Closing first makes the opening scheme pending, so a later click has to override that. In
  // neither order may "Black" or "Blue" reach Applied.
  for (const bool closeFirst : {true, false}) {
    SCOPED_TRACE(closeFirst ? "closed, then clicked" : "clicked, then closed");
    TSchemes schemes;
    schemes.Preview.Opened();
    schemes.Preview.Hovered("Black");
    if (closeFirst) {
      schemes.Preview.Closed();
      schemes.Preview.Clicked("Silver");
    } else {
      schemes.Preview.Clicked("Silver");
      schemes.Preview.Closed();
    }
    schemes.Preview.Fire();
    EXPECT_EQ(schemes.Applied, std::vector<std::string>{"Silver"});
  }
  // Opening and closing again without touching anything applies nothing.
  TSchemes schemes;
  schemes.Preview.Opened();
  schemes.Preview.Closed();
  schemes.Preview.Fire();
  EXPECT_TRUE(schemes.Applied.empty());
}

struct TThemes {
  std::string Project = "Plain", Snapshot;
  int Restores = 0;
  // The callbacks are, in order, taking the snapshot, applying a theme and restoring the snapshot.
  TThemeGalleryPreview Preview{[this] { Snapshot = Project; }, [this](const std::string &name) { Project = name; },
                               [this] {
                                 ++Restores;
                                 Project = Snapshot;
                               }};
};

TEST(ThemeGalleryPreview, PreviewsAfterTheRestAndRestoresOnLeavingWithoutAClick) {
  TThemes themes;
  EXPECT_EQ(themes.Preview.Timer().interval(), 400);
  themes.Preview.Hovered("Ocean"); // entering takes the snapshot
  EXPECT_EQ(themes.Snapshot, "Plain");
  EXPECT_TRUE(themes.Preview.Timer().isActive());
  themes.Preview.Hovered("Forest");
  // Hovering alone leaves the project as it was, and "Ocean" is never applied because "Forest"
  // replaces it before the time-out.
  EXPECT_EQ(themes.Project, "Plain");
  themes.Preview.Fire();
  EXPECT_EQ(themes.Project, "Forest");
  EXPECT_TRUE(themes.Preview.Previewing());
  themes.Preview.Left();
  EXPECT_EQ(themes.Project, "Plain");
  EXPECT_EQ(themes.Restores, 1);
  EXPECT_FALSE(themes.Preview.Timer().isActive());

  // Leaving before the time-out has nothing to restore; a late time-out
  // previews nothing.
  themes.Preview.Hovered("Ocean");
  themes.Preview.Left();
  themes.Preview.Fire();
  EXPECT_EQ(themes.Project, "Plain");
  // Still the one restore counted above: no preview had been shown, so leaving did not call back.
  EXPECT_EQ(themes.Restores, 1);

  // A click keeps what it applied.
  themes.Preview.Hovered("Ocean");
  themes.Preview.Fire();
  themes.Preview.Clicked();
  themes.Project = "Ocean";
  themes.Preview.Left();
  EXPECT_EQ(themes.Project, "Ocean");
  EXPECT_EQ(themes.Restores, 1);
}

} // namespace
} // namespace bravel::shell
