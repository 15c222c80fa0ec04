// Background images: placement codes of texture and glare names, and the
// tiles an image is painted in.
#include <gtest/gtest.h>

#include "designers/Background.h"
#include "platform/rtl/Stream.h"

namespace bravel::designers {
namespace {

// Checks how a background goes from texts to painted rectangles and to bytes. A file name's code
// sets an image's repeat style and position, PaintedImageSize may widen a narrow image, and
// BackgroundTiles turns style, position and size into the tiles that meet the clip. The last tests
// cover the colour text of a whole background and the order in which its fields are written to a
// stream.
TEST(BackgroundImage, FileNameCodesPlaceTexturesAndGlares) {
  struct TCase {
    const char *Name;
    bool Glare;
    const char *Repeat, *X, *Y;
  };
  // The code follows the underscore, in either case and either order: "bc" and "CT" both centre
  // across. Two letters place a single image, while one edge letter repeats the image along that
  // edge. Without a code a texture repeats both ways and a glare is placed once. In "a.b_T.png"
  // the code stands after the first dot and does not count.
  const TCase cases[] = {
      {"Wood_bc.png", false, "no-repeat", "Center", "Bottom"}, {"Sky_CT", true, "no-repeat", "Center", "Top"},
      {"a_TL.png", false, "no-repeat", "Left", "Top"},         {"a_LB", false, "no-repeat", "Left", "Bottom"},
      {"Bar_Top.png", false, "repeat-x", "Left", "Top"},       {"Bar_B", false, "repeat-x", "Left", "Bottom"},
      {"Side_R", false, "repeat-y", "Right", "Top"},           {"Side_L", false, "repeat-y", "Left", "Top"},
      {"Plain.png", false, "repeat", "Left", "Top"},           {"Plain_", true, "no-repeat", "Left", "Top"},
      {"a.b_T.png", false, "repeat", "Left", "Top"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TBackgroundImage image;
    SetTextureFileName(image, c.Name, c.Glare);
    EXPECT_EQ(image.FileName, c.Name);
    EXPECT_EQ(image.RepeatStyle, c.Repeat);
    EXPECT_EQ(image.XPos, c.X);
    EXPECT_EQ(image.YPos, c.Y);
  }
}

// The fixed file name matters: a default image, which has none, gives no tiles.
TBackgroundImage Image(const char *repeat, const char *x, const char *y) { return {"a.png", repeat, x, y}; }

TEST(BackgroundImage, PositionsInTheArea) {
  struct TCase {
    const char *X, *Y;
    int32_t Left, Top;
  };
  // A 100 x 50 image in a 400 x 300 area at (10, 20).
  const TCase cases[] = {{"Left", "Top", 10, 20},     {"Center", "Center", 160, 145}, {"Right", "Bottom", 310, 270},
                         {"50%", "10%", 160, 45},     {"25", "7", 35, 27},            {"wide", "", 10, 20},
                         {"center", "BOTTOM", 160, 270}};
  // Percentages and centring use the free space, not the whole area: 50% across is (400 - 100) / 2
  // = 150, plus the area's left 10 gives 160, and 10% down is 25 + 20 = 45. Plain numbers are
  // offsets from the area's corner. Texts that cannot be read, such as "wide" or an empty one,
  // count as 0, and case is ignored.
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.X) + "," + c.Y);
    const auto tiles = BackgroundTiles(Image("no-repeat", c.X, c.Y), 100, 50, 10, 20, 400, 300, 1000, 1000);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0], (TTileRect{c.Left, c.Top, 100, 50}));
  }
  EXPECT_TRUE(BackgroundTiles({}, 100, 50, 0, 0, 400, 300, 400, 300).empty());
  // Outside the clip nothing is painted.
  EXPECT_TRUE(BackgroundTiles(Image("no-repeat", "Right", "Top"), 100, 50, 0, 0, 400, 300, 200, 300).empty());
}

TEST(BackgroundImage, RepeatingTilesCoverTheClipFromBeforeZero) {
  // 50% in 400 with a 100-wide image starts at 150; repeated it starts at
  // -50 so that 150 stays a tile edge.
  auto tiles = BackgroundTiles(Image("repeat-x", "50%", "Top"), 100, 40, 0, 0, 400, 300, 400, 300);
  // The lefts are -50, 50, 150, 250 and 350; the next, 450, lies beyond the clip's right edge at
  // 400.
  ASSERT_EQ(tiles.size(), 5u);
  EXPECT_EQ(tiles.front(), (TTileRect{-50, 0, 100, 40}));
  EXPECT_EQ(tiles.back(), (TTileRect{350, 0, 100, 40}));

  // A one-pixel column repeated along x is painted 16 wide across the whole width, one row.
  TBackgroundImage column = Image("repeat-x", "Left", "Bottom");
  int32_t width = 1, height = 30;
  // The size is changed in place, so this has to run before the tiles are computed: 400 / 16 gives
  // 25 tiles, where a width of 1 would give 400.
  PaintedImageSize(column, width, height);
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 30);
  tiles = BackgroundTiles(column, width, height, 0, 0, 400, 300, 400, 300);
  ASSERT_EQ(tiles.size(), 25u);
  EXPECT_EQ(tiles.front(), (TTileRect{0, 270, 16, 30}));
  EXPECT_EQ(tiles.back().Left + tiles.back().Width, 400);

  // Repeated both ways: rows and columns from the largest start not above 0.
  tiles = BackgroundTiles(Image("repeat", "30", "Center"), 100, 100, 0, 0, 250, 250, 250, 250);
  ASSERT_EQ(tiles.size(), 12u); // columns -70, 30, 130, 230; rows -25, 75, 175
  // Centred down, the image starts at (250 - 100) / 2 = 75, and one step of 100 back gives -25.
  EXPECT_EQ(tiles.front(), (TTileRect{-70, -25, 100, 100}));
  // Down only.
  tiles = BackgroundTiles(Image("repeat-y", "Right", "Top"), 20, 100, 0, 0, 250, 250, 250, 250);
  ASSERT_EQ(tiles.size(), 3u);
  // Tiles keep their full size: this one runs from 200 to 300 although the clip ends at 250.
  EXPECT_EQ(tiles[2], (TTileRect{230, 200, 20, 100}));
}

} // namespace
} // namespace bravel::designers

namespace bravel::designers {
namespace {

TEST(TBackground, ColorTextsAsResourcesKeepThem) {
  struct TCase {
    const char *Text, *Stored;
  };
  // Hex texts are read as red, green, blue but stored as a decimal number with red in the lowest
  // byte, so "#0000FF" becomes 255 * 65536 = 16711680. Theme references, decimal numbers and the
  // empty text pass through unchanged.
  const TCase cases[] = {{"#Theme#Colors.Color5", "#Theme#Colors.Color5"},
                         {"#FF0000", "255"},
                         {"#0000FF", "16711680"},
                         {"#", "536870911"},
                         {"clRed", "255"},
                         {"12345", "12345"},
                         {"", ""}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(NormalisedColorText(c.Text), c.Stored);
  }
}

TEST(TBackground, DefinedByAnImageOrAColourAndWrittenInOrder) {
  TBackground background;
  EXPECT_FALSE(background.IsDefined());
  EXPECT_EQ(background.GlareImage.RepeatStyle, "no-repeat");
  background.SetColorNumber(255);
  EXPECT_TRUE(background.IsDefined());
  EXPECT_EQ(background.GetColor(), 255);

  background.ColorString = "#00FF00";
  background.ImageEffectHeight = -40;
  background.TextureImage.FileName = "W";
  background.GlareTransparency = 7;
  rtl::TStringStream stream("");
  background.WriteToStream(stream);
  // Gives the four bytes of a number, lowest first. Going through unsigned makes the shifts well
  // defined for negatives: -40 becomes D8 FF FF FF.
  auto le = [](int32_t v) {
    const uint32_t b = uint32_t(v);
    return std::string{char(b & 0xFF), char((b >> 8) & 0xFF), char((b >> 16) & 0xFF), char(b >> 24)};
  };
  // A text is its byte count followed by its bytes, so an empty one is just four zero bytes.
  auto text = [&](const std::string &t) { return le(int32_t(t.size())) + t; };
  const std::string image = text("") + text("repeat") + text("Left") + text("Top");
  // The order is the format: colour, effect height, three images of four texts each with the 50
  // between texture and glare, then the glare transparency. The 50 is not set above; a new
  // background already carries it. "#00FF00" is written as 255 * 256 = 65280.
  const std::string expected = text("65280") + le(-40) + image + text("W") + text("repeat") + text("Left") +
                               text("Top") + le(50) + text("") + text("no-repeat") + text("Left") + text("Top") +
                               le(7);
  EXPECT_EQ(stream.DataString(), expected);
}

} // namespace
} // namespace bravel::designers
