// Background layers painted onto a picture: colour, placement, tiling of a
// one-pixel strip, transparency and the offset of an embedded document.
#include <filesystem>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "designers/gui/BackgroundPainter.h"

namespace bravel::designers::gui {
namespace {

namespace fs = std::filesystem;

// A picture file of one colour.
std::string WritePicture(const std::string &name, int width, int height, QColor color) {
  const fs::path path = fs::path(::testing::TempDir()) / name;
  // Without the fill below the pixels would be undefined: a QImage made from a size alone is not
  // cleared.
  QImage picture(width, height, QImage::Format_ARGB32);
  picture.fill(color);
  // The format is named, so the file is a PNG whatever its name ends in. EXPECT rather than
  // ASSERT, because the fatal form needs a function returning void.
  EXPECT_TRUE(picture.save(QString::fromStdString(path.string()), "PNG"));
  return path.string();
}

// The layers painted on a white picture of the given size.
QImage Painted(std::vector<TBackground> backgrounds, QSize size, std::vector<QPoint> places = {}) {
  QImage target(size, QImage::Format_ARGB32);
  target.fill(Qt::white);
  QPainter canvas(&target);
  TBackgroundPainter painter(canvas, 1.0, size, size);
  // The first background is the outermost layer and is painted first. A background without a place
  // keeps its layer's default position, so places may be shorter than backgrounds or empty.
  for (size_t i = 0; i < backgrounds.size(); ++i) {
    auto layer = std::make_unique<TBackgroundLayer>(backgrounds[i]);
    layer->Width = size.width();
    layer->Height = size.height();
    if (i < places.size()) {
      layer->Left = places[i].x();
      layer->Top = places[i].y();
    }
    painter.Layers.push_back(std::move(layer));
  }
  painter.Paint();
  // The painter is ended before the image is handed back, so that no painter is still active on it
  // when the caller reads its pixels.
  canvas.end();
  return target;
}

// Exact comparison, alpha included. It holds for edges on whole pixels, where nothing is blended.
bool IsColor(const QImage &image, int x, int y, QColor color) { return image.pixelColor(x, y) == color; }

TEST(TBackgroundPainter, ColourAndPlacedPicture) {
  TBackground background;
  background.ColorString = "#00FF00";
  background.CustomImage.FileName = WritePicture("blue100.png", 100, 10, Qt::blue);
  background.CustomImage.RepeatStyle = "no-repeat";
  // Start is the first column the picture covers. A percentage counts the free width, not the
  // whole one: (400 - 100) * 50 / 100 = 150, the same as Center, while Right gives 400 - 100 =
  // 300. A bare number is taken as pixels.
  struct TCase {
    const char *XPos;
    int Start;
  };
  // An area 400 wide and an image 100 wide.
  for (const TCase &c : {TCase{"50%", 150}, TCase{"Right", 300}, TCase{"Center", 150}, TCase{"20", 20}}) {
    SCOPED_TRACE(c.XPos);
    background.CustomImage.XPos = c.XPos;
    const QImage image = Painted({background}, QSize(400, 40));
    EXPECT_TRUE(IsColor(image, c.Start - 1, 5, Qt::green));
    EXPECT_TRUE(IsColor(image, c.Start, 5, Qt::blue));
    EXPECT_TRUE(IsColor(image, c.Start + 99, 5, Qt::blue));
    // For "Right" the column after the picture would be 400, outside the image; column 0 is probed
    // instead, which the picture does not cover either.
    EXPECT_TRUE(IsColor(image, c.Start + 100 < 400 ? c.Start + 100 : 0, 5, Qt::green));
    // Not repeated downwards.
    EXPECT_TRUE(IsColor(image, c.Start, 10, Qt::green));
  }
}

TEST(TBackgroundPainter, OnePixelStripTilesTheWholeWidth) {
  TBackgroundImage strip;
  strip.FileName = WritePicture("strip.png", 1, 8, Qt::red);
  strip.RepeatStyle = "repeat-x";
  // The loader widens a strip one pixel wide to 16, so that tiling 400 pixels takes 25 copies
  // instead of 400.
  EXPECT_EQ(LoadBackgroundPicture(strip.FileName, strip).width(), 16);
  TBackground background;
  background.CustomImage = strip;
  const QImage image = Painted({background}, QSize(400, 30));
  // The columns are both ends of the area, the last and first column of neighbouring tiles (15 and
  // 16) and one in the middle, so a gap between tiles would show.
  for (int x : {0, 15, 16, 200, 399})
    EXPECT_TRUE(IsColor(image, x, 7, Qt::red)) << x;
  // Only along the top.
  EXPECT_TRUE(IsColor(image, 200, 8, Qt::white));
}

TEST(TBackgroundPainter, TransparencyScalesTheAlpha) {
  TBackgroundImage texture;
  texture.FileName = WritePicture("texture.png", 4, 4, QColor(200, 100, 0));
  const QImage half = LoadBackgroundPicture(texture.FileName, texture, 50);
  // Half of 255 is 127.5, rounded up to 128.
  EXPECT_EQ(qAlpha(half.pixel(0, 0)), 128);
  // The number works as an opacity: 100 leaves the colour as it is, smaller values let more of the
  // ground through.
  const QImage opaque = LoadBackgroundPicture(texture.FileName, texture, 100);
  EXPECT_EQ(opaque.pixelColor(0, 0), QColor(200, 100, 0));
  // Painted over white at 50 the colour lies half way.
  TBackground background;
  background.TextureImage = texture;
  background.TextureTransparency = 50;
  const QColor painted = Painted({background}, QSize(8, 8)).pixelColor(2, 2);
  // Red is (200 + 255) / 2 = 227.5, green (100 + 255) / 2 = 177.5 and blue 255 / 2 = 127.5; the
  // tolerance of 2 takes up the rounding of the alpha and of the blend.
  EXPECT_NEAR(painted.red(), 227, 2);
  EXPECT_NEAR(painted.green(), 177, 2);
  EXPECT_NEAR(painted.blue(), 127, 2);
  EXPECT_TRUE(LoadBackgroundPicture(::testing::TempDir() + "/missing.png", texture).isNull());
}

TEST(TBackgroundPainter, OuterLayersAreShiftedByTheEmbeddedPlace) {
  // The application's background with a picture at its corner, then the
  // form this document sits in at (30, 20): the picture moves up and left.
  TBackground application;
  application.CustomImage.FileName = WritePicture("corner.png", 50, 50, Qt::blue);
  application.CustomImage.RepeatStyle = "no-repeat";
  // Has no colour or picture of its own. Its layer only carries the place that shifts the layers
  // before it.
  TBackground form;
  const QImage image = Painted({application, form}, QSize(100, 100), {QPoint(0, 0), QPoint(30, 20)});
  // Shifted by (-30, -20), the 50 x 50 picture covers columns 0 to 19 and rows 0 to 29. This is
  // its last pixel; the next two probes lie one to the right and one below.
  EXPECT_TRUE(IsColor(image, 19, 29, Qt::blue));
  EXPECT_TRUE(IsColor(image, 20, 29, Qt::white));
  EXPECT_TRUE(IsColor(image, 19, 30, Qt::white));
}

TEST(TBackgroundPainter, ImageNamesFindTheirFiles) {
  struct TCase {
    const char *Name;
    TBackgroundImageKind Kind;
    const char *File;
  };
  // A custom image keeps its name and comes from the first folder. Textures and glares come from
  // their own folders under the second and end in .png, which is added to "Wood_BC" and replaces
  // the ending of "Shine.jpg". An absolute path is used as it stands, and an empty name stays
  // empty instead of becoming a folder.
  const TCase cases[] = {{"logo.gif", TBackgroundImageKind::Custom, "/res/logo.gif"},
                         {"Wood_BC", TBackgroundImageKind::Texture, "/sys/Backgrounds/Textures/Wood_BC.png"},
                         {"Shine.jpg", TBackgroundImageKind::Glare, "/sys/Backgrounds/Glares/Shine.png"},
                         {"/abs/pic.png", TBackgroundImageKind::Texture, "/abs/pic.png"},
                         {"", TBackgroundImageKind::Custom, ""}};
  for (const TCase &c : cases)
    EXPECT_EQ(BackgroundImageFile(c.Name, c.Kind, "/res", "/sys"), c.File) << c.Name;
}

} // namespace
} // namespace bravel::designers::gui
