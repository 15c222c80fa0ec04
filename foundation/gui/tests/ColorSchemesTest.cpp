// Colour schemes read from scheme images, switching, notices and saving.
#include "foundation/gui/ColorSchemes.h"

#include "foundation/gui/ColorSchemeResources.h"
#include "foundation/gui/ConfigValues.h"
#include "foundation/Hooks.h"
#include "foundation/gui/MessageDialogs.h"
#include "foundation/tests/ScratchFolder.h"
#include "platform/rtl/Exception.h"
#include "platform/windowing/Application.h"
#include "platform/windowing/Canvas.h"

#include "foundation/gui/tests/OneConfigValue.h"

#include <optional>
#include <filesystem>
#include <memory>
#include <vector>

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace bravel::foundation::gui {
namespace {

using foundation::testing::TScratchFolder;
using test::TOneConfigValue;
using windowing::TBitmap;
using windowing::TPixelFormat;

// A palette image whose cell of entry k in state s has its own colour.
TColor CellColor(int k, int s) { return windowing::RGBColor(2 * k, 20 * s + 1, 100 + s); }

// Entry k fills four rows from y = 4 * k and state s ten columns from x = 10 * s, so entry 12 in
// state 3 covers (30, 48) to (39, 51). A failed assertion leaves just this helper; the calling
// test is marked failed but runs on.
void WritePalette(const std::string &file, int shift = 0) {
  TBitmap image(100, 500, TPixelFormat::pf24bit);
  for (int k = 0; k < PaletteSlotCount; ++k)
    for (int s = 0; s < VisualStateCount; ++s)
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 10; ++dx)
          image.SetPixel(10 * s + dx, 4 * k + dy, CellColor(k, s) + shift);
  // The format is named rather than taken from the extension, so Palette_Notes.txt holds a real
  // PNG too and can be passed over for its name alone.
  ASSERT_TRUE(image.SaveToFile(file, "PNG"));
}

// Counts the scheme-change messages a window receives.
class TNoticeCounter : public QObject {
public:
  int Count = 0;
  // Counts without consuming: returning false lets the event go on to its window.
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == windowing::TMessageEvent::EventType() &&
        static_cast<windowing::TMessageEvent *>(event)->Msg == ColorSchemeChangedMessage)
      ++Count;
    return false;
  }
};

// Shared by all tests of the program, so it has to be zeroed before counting; the fixture below
// does so in SetUp and after each check.
int GRobotEvents = 0;
struct TRobotEventCounter : TColorSchemeEvents {
  void SchemeChanged() override { ++GRobotEvents; }
};

// An entry's position is also its place in the palette image: slot 1029 sits at position 12 and
// takes its colours from row 12 * 4 = 48. Moving or inserting an entry would make existing images
// give wrong colours, hence the pinned positions and totals.
TEST(ColorSchemes, SlotTableKeepsItsOrder) {
  EXPECT_EQ(PaletteSlots[0].Slot, 1010);
  EXPECT_STREQ(PaletteSlots[12].Name, "Document Client Text");
  EXPECT_EQ(PaletteSlots[12].Slot, 1029);
  EXPECT_EQ(PaletteSlots[19].Slot, 1000);
  EXPECT_STREQ(PaletteSlots[110].Name, "SCROLLARROW");
  int notUsed = 0, own = 0;
  // A slot of -1 marks a position without a part; numbers from 1000 up are counted apart. Each
  // comparison adds 0 or 1.
  for (const TPaletteSlotInfo &slot : PaletteSlots) {
    notUsed += slot.Slot == -1;
    own += slot.Slot >= 1000;
    if (slot.Slot == -1) {
      EXPECT_STREQ(slot.Name, "NOT USED");
    }
  }
  EXPECT_EQ(notUsed, 5);
  EXPECT_EQ(own, 24);
}

TEST(ColorSchemes, ColoursComeFromTheCellsOfThePaletteImage) {
  TScratchFolder folder;
  WritePalette(folder / "Palette_Ocean.png");
  TColorSchemeManager manager(folder.Path());
  const TColorScheme *ocean = manager.FindScheme("Ocean");
  ASSERT_NE(ocean, nullptr);
  // Part 1029 is entry 12, so state 3 gives RGB(24, 61, 103); part 360 is entry 110, so state 4
  // gives RGB(220, 81, 104). The last two rows are misses: a part with no entry and a state one
  // past the last both yield clNone.
  const struct {
    int Part, State;
    TColor Color;
  } cases[] = {
      {1010, 0, CellColor(0, 0)},  {1029, 3, CellColor(12, 3)}, {1011, 9, CellColor(1, 9)},
      {360, 4, CellColor(110, 4)}, {2, 0, windowing::clNone},   {1010, 10, windowing::clNone},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Part << "/" << c.State);
    EXPECT_EQ(ocean->GetPartColor(c.Part, c.State), c.Color);
  }
  // (1029, 3) is the pixel at (30, 48).
  TBitmap image;
  ASSERT_TRUE(image.LoadFromFile(folder / "Palette_Ocean.png"));
  EXPECT_EQ(ocean->GetPartColor(1029, 3), image.Pixel(30, 48));
  // Texture sets without files stay empty; a scheme without images has no colours.
  EXPECT_TRUE(ocean->RibbonTextures().Empty());
  EXPECT_TRUE(ocean->FormTextures().Empty());
  EXPECT_EQ(TColorScheme("Plain", folder.Path()).GetPartColor(1010, 0), windowing::clNone);
  // Eight built-in schemes take the indexes 0 to 7, and the folder's one follows at 8.
  EXPECT_EQ(manager.SchemeCount(), 9);
  EXPECT_EQ(manager.SchemeByIndex(8), ocean);
  EXPECT_EQ(manager.SchemeByIndex(0)->DisplayName(), "Bravel 3");
  EXPECT_EQ(ocean->DisplayName(), "Ocean");
}

// Seven files yield four schemes. The prefix matches in either case, Dusk.Dark is cut at its dot
// to Dusk, and an empty name, another prefix or another extension is passed over.
TEST(ColorSchemes, EveryPaletteFileOfTheFolderInstallsAScheme) {
  TScratchFolder folder;
  for (const char *file : {"Palette_Ocean.png", "palette_river.png", "PALETTE_Dusk.Dark.png", "Palette_.png",
                           "Palette_Teal.png", "scroll_Ocean.png", "Palette_Notes.txt"})
    WritePalette(folder / file);
  TColorSchemeManager manager(folder.Path());
  // Compared as a list, so order counts too: the seven remaining built-in schemes, then the four
  // from the folder with capitals before lower case, which puts river after Teal.
  std::vector<std::string> names;
  for (int i = 0; i < manager.SchemeCount(); ++i)
    names.push_back(manager.SchemeByIndex(i)->Name());
  // A file for a built-in name replaces that scheme, which moves to the end.
  EXPECT_EQ(names, (std::vector<std::string>{"Bravel3", "Bravel", "Blue", "Silver", "Chocolate", "Green", "Azure",
                                             "Dusk", "Ocean", "Teal", "river"}));
  EXPECT_EQ(manager.FindScheme("Teal")->GetPartColor(1010, 0), CellColor(0, 0));
}

// Each pixel of the source image carries its own coordinates as red and green, so the corners of a
// cut-out image tell where it was taken and whether it was stretched.
TEST(ColorSchemes, ScrollImagesAreCutFromTheirCells) {
  TScratchFolder folder;
  WritePalette(folder / "Palette_Ocean.png");
  TBitmap scroll(73, 123, TPixelFormat::pf24bit);
  for (int y = 0; y < 123; ++y)
    for (int x = 0; x < 73; ++x)
      scroll.SetPixel(x, y, windowing::RGBColor(x, y, 7));
  ASSERT_TRUE(scroll.SaveToFile(folder / "scroll_Ocean.png"));
  TColorSchemeManager manager(folder.Path());
  // GetScrollImages answers for the current scheme, so the switch has to come first.
  manager.SetCurrentScheme("Ocean");
  // Two orientations of three states of seven parts: 2 * 3 * 7 = 42.
  std::array<const TBitmap *, 42> images{};
  manager.GetScrollImages(images);
  // The second case is index 0 + 14 + 1 = 15: 18 by 16 pixels from (55, 107), ending at (72, 122),
  // the last pixel of the image. In these cases a state moves the cell by 17 pixels, sixteen plus
  // a gap of one, downwards for orientation 0 and to the right for orientation 1.
  const struct {
    int Index; // orientation * 21 + state * 7 + part
    int Width, Height;
    int X, Y;  // the cell's top-left in the scroll image
  } cases[] = {
      {0 * 21 + 0 * 7 + 0, 18, 16, 1, 73},   {0 * 21 + 2 * 7 + 1, 18, 16, 55, 107},
      {1 * 21 + 1 * 7 + 3, 16, 13, 18, 35},  {1 * 21 + 0 * 7 + 2, 16, 4, 1, 20},
      {1 * 21 + 2 * 7 + 6, 16, 7, 35, 26},   {0 * 21 + 1 * 7 + 4, 4, 16, 50, 90},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Index);
    const TBitmap &image = *images[size_t(c.Index)];
    EXPECT_EQ(image.Width(), c.Width);
    EXPECT_EQ(image.Height(), c.Height);
    EXPECT_EQ(image.Pixel(0, 0), windowing::RGBColor(c.X, c.Y, 7));
    EXPECT_EQ(image.Pixel(c.Width - 1, c.Height - 1), windowing::RGBColor(c.X + c.Width - 1, c.Y + c.Height - 1, 7));
  }
}

// Three top-level windows, a child widget and a registered event receiver, with their counters.
// Members are destroyed in reverse order, so the registration ends before FRobots goes, and the
// manager goes before its folder.
class ColorSchemeSwitchTest : public ::testing::Test {
protected:
  void SetUp() override {
    WritePalette(FFolder / "Palette_Ocean.png");
    FManager = std::make_unique<TColorSchemeManager>(FFolder.Path());
    for (auto &window : FWindows) {
      window = std::make_unique<QWidget>();
      // The reference points into FWindows, so the pointer difference is the window's index, 0 to
      // 2, and picks the matching counter.
      window->installEventFilter(&FCounters[&window - &FWindows[0]]);
    }
    // A hidden form counts too; a child widget is not a form.
    FWindows[1]->show();
    FChild = new QWidget(FWindows[1].get());
    FChild->installEventFilter(&FChildCounter);
    // Zeroed last, so events raised while the manager was being built do not count.
    GRobotEvents = 0;
  }

  // Checks and then clears, so a call covers what happened since the previous one. The child's
  // counter has to stay at zero throughout and needs no clearing. No events are processed first:
  // the notices must have arrived when the manager's method returns.
  void ExpectNotices(int each, int robot) {
    for (auto &counter : FCounters) {
      EXPECT_EQ(counter.Count, each);
      counter.Count = 0;
    }
    EXPECT_EQ(FChildCounter.Count, 0);
    EXPECT_EQ(GRobotEvents, robot);
    GRobotEvents = 0;
  }

  TScratchFolder FFolder;
  std::unique_ptr<TColorSchemeManager> FManager;
  TRobotEventCounter FRobots;
  TScopedService<TColorSchemeEvents> FRobotsRegistered{FRobots};
  std::unique_ptr<QWidget> FWindows[3];
  TNoticeCounter FCounters[3];
  QWidget *FChild = nullptr;
  TNoticeCounter FChildCounter;
};

TEST_F(ColorSchemeSwitchTest, ASwitchSendsOneNoticePerFormAndOneRobotEvent) {
  FManager->SetCurrentScheme("Ocean");
  ExpectNotices(1, 1);
  EXPECT_EQ(FManager->GetCurrentSchemeName(), "Ocean");
  EXPECT_EQ(FManager->GetColor(1010), CellColor(0, 0));
  EXPECT_EQ(FManager->GetStateColor(1029, 3), CellColor(12, 3));

  FManager->SetCurrentScheme("Ocean");
  ExpectNotices(0, 0);

  // An unknown name falls back to Bravel3. Coming from Ocean that is a real change, so it is
  // announced like any other.
  FManager->SetCurrentScheme("NoSuchScheme");
  ExpectNotices(1, 1);
  EXPECT_EQ(FManager->GetCurrentSchemeName(), "Bravel3");

  // Already on the fallback: nothing to announce.
  FManager->SetCurrentScheme("Another");
  ExpectNotices(0, 0);

  // Applying announces even when the scheme stays the same, unlike SetCurrentScheme.
  FManager->ApplyCurrentScheme();
  ExpectNotices(1, 1);
}

// Without Bravel3 among the schemes an unknown name has nothing to fall back on and raises.
// Building such a manager must still succeed; the error belongs to the switch.
TEST(ColorSchemes, UnknownNameWithoutTheDefaultSchemeRaises) {
  TScratchFolder folder;
  WritePalette(folder / "Palette_Ocean.png");
  TColorSchemeManager manager(folder.Path(), {});
  try {
    manager.SetCurrentScheme("Sunset");
    FAIL() << "no error";
  } catch (const rtl::Exception &e) {
    EXPECT_EQ(e.Message(), "Color Scheme \"Sunset\" is not defined!");
  }
  // Lookup ignores case, while the current name keeps the scheme's own spelling. The manager stays
  // usable after the error.
  EXPECT_NO_THROW(manager.SetCurrentScheme("ocean"));
  EXPECT_EQ(manager.GetCurrentSchemeName(), "Ocean");
}

// The name is read while the manager is built: the first one keeps Teal after the reader is gone,
// and the second, built with no reader registered, starts on Bravel3.
TEST(ColorSchemes, TheStoredNameComesFromTheConfiguration) {
  std::optional<TScopedService<TConfigReader>> registered;
  TOneConfigValue teal("ColorScheme3", "Teal");
  registered.emplace(teal);
  TColorSchemeManager manager("");
  registered.reset();
  EXPECT_EQ(manager.GetCurrentSchemeName(), "Teal");
  TColorSchemeManager plain("");
  EXPECT_EQ(plain.GetCurrentSchemeName(), "Bravel3");
}

// Blue has no image in the folder, so saving it is refused with a message and writes nothing;
// Ocean has one and is saved without a dialog.
TEST(ColorSchemes, SavePaletteWritesTheColoursBackAndRefusesWithoutAnImage) {
  TScratchFolder folder;
  WritePalette(folder / "Palette_Ocean.png");
  std::vector<std::string> messages;
  // The script answers dialogs in place of a user and keeps their texts. It refers to the local
  // vector, so it has to be removed before that goes out of scope.
  SetDialogScript([&](TDialogRequest &request) {
    messages.push_back(request.Text);
    return mrOk;
  });
  {
    TColorSchemeManager manager(folder.Path());
    manager.FindScheme("Blue")->SavePalette();
    TColorScheme *ocean = manager.FindScheme("Ocean");
    ocean->Palette()[5].States[2].Color = 0x123456;
    ocean->SavePalette();
  }
  SetDialogScript(nullptr);
  EXPECT_EQ(messages, std::vector<std::string>{"Cannot Modify Color Scheme \"Blue\"."});
  EXPECT_FALSE(std::filesystem::exists(folder / "palette_Blue.png"));

  // A second manager starts from the files, so the edited colour it finds was really written, and
  // the untouched cells show that saving left them alone.
  TColorSchemeManager reread(folder.Path());
  const TColorScheme *ocean = reread.FindScheme("Ocean");
  EXPECT_EQ(ocean->Palette()[5].States[2].Color, 0x123456);
  EXPECT_EQ(ocean->Palette()[5].States[3].Color, CellColor(5, 3));
  EXPECT_EQ(ocean->Palette()[110].States[9].Color, CellColor(110, 9));
}

// The program's own images: every built-in scheme has a colour in every slot
// and state, its scroll images and its texture sets, and its surfaces agree
// with what the name-dependent values say of it.
TEST(ColorSchemes, EveryBuiltInSchemeResolvesEveryColourSlot) {
  // Has to precede the manager, whose built-in schemes take their images from these resources; the
  // next check ends the test early if they are absent.
  RegisterColorSchemeResources();
  ASSERT_TRUE(ResourceExists("RIBBONCOMMON", "RCDATA"));
  TColorSchemeManager manager("");
  ASSERT_EQ(manager.SchemeCount(), int(BuiltInColorSchemes.size()));
  for (const char *name : BuiltInColorSchemes) {
    SCOPED_TRACE(name);
    const TColorScheme *scheme = manager.FindScheme(name);
    ASSERT_NE(scheme, nullptr);
    for (const TPaletteColor &entry : scheme->Palette())
      for (int s = 0; s < VisualStateCount; ++s)
        EXPECT_NE(entry.States[size_t(s)].Color, windowing::clNone) << entry.Name << " state " << s;
    for (int i = 0; i < ScrollImageCount; ++i) {
      EXPECT_FALSE(scheme->HorizontalScrollImages()[size_t(i)].Empty()) << i;
      EXPECT_FALSE(scheme->VerticalScrollImages()[size_t(i)].Empty()) << i;
    }
    EXPECT_FALSE(scheme->CommonTextures().Empty());
    EXPECT_FALSE(scheme->RibbonTextures().Empty());
    EXPECT_FALSE(scheme->FormTextures().Empty());

    // (1010, 0) is the palette image's pixel (0, 0); (1029, 3) the one at (30, 48).
    const auto data = ResourceData(std::string("PALETTE") + name, "RCDATA");
    ASSERT_TRUE(data.has_value());
    TBitmap palette;
    ASSERT_TRUE(palette.LoadFromData(data->data(), data->size()));
    EXPECT_EQ(scheme->GetPartColor(1010, 0), palette.Pixel(0, 0));
    EXPECT_EQ(scheme->GetPartColor(1029, 3), palette.Pixel(30, 48));

    // Light schemes have light surfaces under dark text, dark ones the reverse.
    const auto brightness = [](TColor c) {
      return windowing::RedOf(c) + windowing::GreenOf(c) + windowing::BlueOf(c);
    };
    const TColor surface = scheme->GetPartColor(SlotDocumentClientTop, vsNormal);
    const TColor text = scheme->GetPartColor(SlotDocumentClientText, vsNormal);
    // One comparison covers both kinds: for a dark scheme the left side has to be false.
    EXPECT_EQ(brightness(surface) > brightness(text), IsLightColorScheme(*scheme));
  }
}

// A button highlight drawn on a transparent picture: the face gradient of
// the state (its first and last rows exactly the scheme's two colours),
// the state's border on the rectangle's edge for every state but normal
// and active, nothing outside the rectangle, nothing for normal or a state
// the scheme has no colours for. Every cell of the palette has its own
// colour, so a wrong slot or state shows.
TEST(ColorSchemes, ButtonHighlightPaintsTheStatesFaceAndBorder) {
  TScratchFolder folder;
  WritePalette(folder / "Palette_Ocean.png");
  const TColorScheme ocean("Ocean", folder.Path());
  const auto rgb = [&ocean](int slot, int state) { return windowing::ToQColor(ocean.GetPartColor(slot, state)).rgba(); };
  // Right and bottom are exclusive: the rectangle covers columns 2 to 9 and rows 3 to 8, which
  // gives the edge pixels used below.
  const windowing::TRect rect{2, 3, 10, 9};
  // -1 and 10 lie just outside the valid states; like 0, the normal state, they must leave the
  // picture untouched.
  for (int state : {-1, 0, 1, 2, 3, 4, 7, 9, 10}) {
    SCOPED_TRACE(state);
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(0);
    {
      windowing::TCanvas canvas(&image);
      ocean.DrawButtonHighlight(canvas, rect, state);
    }
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (!rect.Contains({x, y}) || state < 1 || state > 9) {
          ASSERT_EQ(image.pixel(x, y), 0u) << x << "," << y;
        }
    if (state < 1 || state > 9)
      continue;
    const QRgb top = rgb(SlotButtonFaceTop, state), bottom = rgb(SlotButtonFaceBottom, state);
    const QRgb border = rgb(SlotButtonBorder, state);
    // The checks below tell border from face by colour, so equal colours would let a missing
    // border pass.
    ASSERT_NE(border, top);
    ASSERT_NE(border, bottom);
    // The edge: the face where there is no border, else the border all round.
    const bool outlined = state != vsActive;
    EXPECT_EQ(image.pixel(5, 3), outlined ? border : top);
    EXPECT_EQ(image.pixel(5, 8), outlined ? border : bottom);
    EXPECT_EQ(image.pixel(2, 3), outlined ? border : top);
    EXPECT_EQ(image.pixel(9, 8), outlined ? border : bottom);
    // Rows 4 to 7, without the top and bottom edges: the outer columns carry the border exactly
    // when the state has one, and column 5 stays an opaque face.
    for (int y = rect.Top + 1; y < rect.Bottom - 1; ++y) {
      EXPECT_EQ(image.pixel(2, y) == border, outlined) << y;
      EXPECT_EQ(image.pixel(9, y) == border, outlined) << y;
      EXPECT_NE(image.pixel(5, y), border) << y;
      EXPECT_EQ(qAlpha(image.pixel(5, y)), 255) << y;
    }
  }
  // A scheme without a palette has no highlight to draw.
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(0);
  {
    windowing::TCanvas canvas(&image);
    TColorScheme("Plain", folder.Path()).DrawButtonHighlight(canvas, {0, 0, 4, 4}, vsPressed);
  }
  EXPECT_EQ(image.pixel(0, 0), 0u);
  EXPECT_EQ(image.pixel(1, 1), 0u);
}

// These values follow from the scheme's name, so no palette is needed. Ocean is not built in and
// gets the same values as Green; in this table light schemes have a glow radius of 4 and dark ones
// 2.
TEST(ColorSchemes, NameDependentValues) {
  const struct {
    const char *Name;
    bool Light;
    int Opacity, Strength, Radius, ButtonsFar, ButtonsNear;
  } cases[] = {
      {"Bravel3", true, 30, 5, 4, 6, 3},  {"Bravel", false, 70, 5, 2, 8, 4}, {"Chocolate", false, 70, 5, 2, 8, 4},
      {"Silver", true, 40, 4, 4, 8, 4},   {"Blue", true, 40, 3, 4, 8, 4},    {"Teal", false, 50, 3, 2, 8, 4},
      {"Green", false, 40, 3, 2, 8, 4},   {"Ocean", false, 40, 3, 2, 8, 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const TColorScheme scheme(c.Name, "");
    EXPECT_EQ(IsLightColorScheme(scheme), c.Light);
    EXPECT_EQ(WatermarkOpacity(scheme), c.Opacity);
    EXPECT_EQ(GlowStrength(scheme), c.Strength);
    EXPECT_EQ(GlowRadius(scheme), c.Radius);
    EXPECT_EQ(ButtonsShadowFarExtent(scheme), c.ButtonsFar);
    EXPECT_EQ(ButtonsShadowNearExtent(scheme), c.ButtonsNear);
  }
}

} // namespace
} // namespace bravel::foundation::gui
