// The colour scheme document's swatches: where the slots lie (columns of
// 29) and which swatch a point falls in (strictly inside only).
#include "themes/gui/ColorSchemeView.h"

#include <gtest/gtest.h>

namespace bravel::themes::gui {
namespace {

std::vector<TPaletteColor> SchemeSlots(int count) {
  // The slot count must be set before the layout call, which fills in the positions of the entries
  // already there.
  std::vector<TPaletteColor> palette(static_cast<size_t>(count));
  LayOutColorScheme(palette);
  return palette;
}

// Rows are 23 apart, so slot 28 lies at 50 + 28 * 23 = 694 and slot 29 starts the next column, 375
// further right. State 0 is 20 wide; state 1 starts 22 from the left and later ones follow every
// 11, which puts state 5 at 22 + 4 * 11 = 66.
TEST(ColorSchemeView, SlotsFillColumnsOf29) {
  const std::vector<TPaletteColor> palette = SchemeSlots(30);
  struct TCase {
    int Slot, State, Left, Top, Width;
  } cases[] = {
      {0, 0, 50, 50, 20},   {0, 1, 72, 50, 10},   {0, 9, 160, 50, 10},
      {1, 0, 50, 73, 20},   {28, 0, 50, 694, 20}, {29, 0, 425, 50, 20},
      {29, 5, 425 + 66, 50, 10},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE("slot " + std::to_string(c.Slot) + " state " + std::to_string(c.State));
    const auto &entry = palette[size_t(c.Slot)].States[size_t(c.State)];
    EXPECT_EQ(entry.Left, c.Left);
    EXPECT_EQ(entry.Top, c.Top);
    EXPECT_EQ(entry.Width, c.Width);
    EXPECT_EQ(entry.Height, 20);
  }
  // The name stands 130 right of its column's left edge, 425 + 130 = 555.
  EXPECT_EQ(palette[29].NameX, 555);
  EXPECT_EQ(palette[29].NameY, 50);
}

// Slot 0, state 0 spans 50 to 70 both ways: 51 hits, but 50 and 70 miss. X 71 and y 72 fall in the
// gaps before the next swatch.
TEST(ColorSchemeView, PointsStrictlyInsideASwatch) {
  const std::vector<TPaletteColor> palette = SchemeSlots(30);
  struct TCase {
    int X, Y;
    bool Found;
    int Slot, State;
  } cases[] = {
      {60, 60, true, 0, 0},    {51, 51, true, 0, 0},   {50, 60, false, 0, 0}, {70, 60, false, 0, 0},
      {60, 50, false, 0, 0},   {60, 70, false, 0, 0},  {71, 60, false, 0, 0}, {77, 60, true, 0, 1},
      {435, 60, true, 29, 0},  {60, 83, true, 1, 0},   {60, 72, false, 0, 0}, {200, 60, false, 0, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
    int slot = -1, state = -1;
    ASSERT_EQ(FindSchemeSwatch(palette, c.X, c.Y, slot, state), c.Found);
    if (c.Found) {
      EXPECT_EQ(slot, c.Slot);
      EXPECT_EQ(state, c.State);
    }
  }
}

} // namespace
} // namespace bravel::themes::gui
