// Navigation button pictures: template file names, the recoloured and
// masked state pictures (pixel probes), image names, the project's table
// (limit, settings, the sets the bars use) and the pictures handed to the
// resource generator.
#include "controls/NavigationButtons.h"

#include "controls/Band.h"
#include "controls/NavigationBar.h"
#include "controls/Panel.h"
#include "controls/TextControls.h"
#include "controls/tests/ControlTestSupport.h"
#include "controls/SimpleControls.h"
#include "foundation/Hooks.h"
#include "foundation/XMLIniFile.h"

#include <gtest/gtest.h>

#include <map>

namespace bravel::controls {
namespace {

using themes::raster::AlphaOf;
using themes::raster::BlueOf;
using themes::raster::Color32;
using themes::raster::GreenOf;
using themes::raster::RedOf;

// The committed templates (the "Round" style) for every test here.
struct TCommittedTemplates {
  // The folder setting belongs to no object, so it outlasts a test; holding it in an object's
  // lifetime puts it back even when a failed ASSERT leaves the test early.
  TCommittedTemplates() { SetNavigationButtonsFolder(std::string(BRAVEL_SOURCE_DIR) + "/controls/System/Buttons"); }
  ~TCommittedTemplates() { SetNavigationButtonsFolder({}); }
};

// A square template: the key colour around a grey disc with a light dot.
TBitmap32 Template(int size, themes::raster::TColor32 key) {
  // The pixel probes further down rely on this geometry. At size 28 the centre is (14, 14) and the
  // disc covers squared distances below 784 / 5 = 156, so (0, 0) is key colour, (14, 9) with 25 is
  // grey, and (14, 14) with 0 is the light dot.
  TBitmap32 picture(size, size);
  picture.Clear(key);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The centre is size / 2 rounded down, so with an odd size such as 7 it is pixel 3, the true
      // middle.
      const int dx = x - size / 2, dy = y - size / 2;
      if (dx * dx + dy * dy < size * size / 5)
        picture.SetPixel(x, y, dx * dx + dy * dy < 4 ? Color32(230, 230, 230) : Color32(128, 128, 128));
    }
  return picture;
}

// Each name is taken apart into style, key colour, size and button. The size and a "Large" ending
// choose one of the set's four lists, and the button's code is the index in that list.
TEST(NavigationButtons, TemplateFileNamesGiveStyleListAndEntry) {
  struct TCase {
    const char *File;
    const char *Style; // nullptr: no set made
    // Red is in the low byte here, while the file name spells red first, so [FF0000] becomes
    // 0x0000FF.
    uint32_t Key;
    bool Large, Wide;
    int Entry; // -1: nothing filled
  };
  // A name without a bracketed colour, or with one that is not hexadecimal such as 12ZZ00, falls
  // back to the key 0xFF00FF. An unknown button still makes the style's set but fills nothing,
  // whereas a name that can't be split makes no set at all.
  const TCase cases[] = {
      {"/x/Nav_Round[FF0000]_28_FirstRecord.bmp", "Round", 0x0000FF, true, false, 2},
      {"Nav_Flat_20_NextRecord.bmp", "Flat", 0xFF00FF, false, false, 4},
      {"Nav_Flat[12ZZ00]_20_NextRecord.bmp", "Flat", 0xFF00FF, false, false, 4},
      {"Nav_Round_28_RecordCountLarge.bmp", "Round", 0xFF00FF, true, true, 1},
      {"Nav_Round_20_CurrentRecordLarge.bmp", "Round", 0xFF00FF, false, true, 0},
      {"Nav_Round_20_Nothing.bmp", "Round", 0xFF00FF, false, false, -1},
      {"Nav_NoUnderscore.bmp", nullptr, 0, false, false, -1},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.File);
    // A manager of its own for each case keeps the count of filled entries from adding up over the
    // cases.
    TNavigationIconManager manager;
    // The picture is 20 pixels wide in every case, even for the names with 28, so the list has to
    // follow from the name and not from the picture's size.
    manager.AddTemplate(c.File, Template(20, Color32(255, 0, 0)));
    const TNavigationIconSet *set = c.Style ? manager.FindIconSet(c.Style) : nullptr;
    if (!c.Style) {
      EXPECT_TRUE(manager.Sets().empty());
      continue;
    }
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Name, c.Style);
    EXPECT_EQ(set->TransparentColor, c.Key);
    int filledCount = 0;
    // Returns the index of the last filled entry or -1. The counter is captured by reference and
    // runs on through all four calls, which lets the check at the end notice a picture that landed
    // in a second list.
    const auto find = [&filledCount](const auto &list) {
      int found = -1;
      for (size_t i = 0; i < list.size(); ++i)
        if (!list[i].Empty())
          found = int(i), ++filledCount;
      return found;
    };
    const int large = find(set->LargeSquare), small = find(set->SmallSquare);
    const int largeWide = find(set->LargeWide), smallWide = find(set->SmallWide);
    // Only the list the case names is compared with Entry; the total below covers the other three.
    EXPECT_EQ(c.Wide ? (c.Large ? largeWide : smallWide) : (c.Large ? large : small), c.Entry);
    EXPECT_EQ(filledCount, c.Entry >= 0 ? 1 : 0); // only the one entry
  }
}

// Covers the way from a template to the finished pictures: the manager keeps the template, the
// table makes a set for a colour, and the set's button paints the three states from it.
TEST(NavigationButtons, StatePicturesTakeTheBarColourAndTheTemplatesMask) {
  // A red key colour: the file of the issue's example.
  SetNavigationButtonsFolder("/nonexistent");
  // The table is never handed a manager, so the template goes into the shared one, where the set
  // has to find it.
  NavigationIconManager().AddTemplate("Nav_Round[FF0000]_28_FirstRecord.bmp", Template(28, Color32(255, 0, 0)));
  TNavigationButtonTable table;
  const uint32_t green = 0x00A000; // RGB, red in the low byte
  // The style is asked for in lower case although the template says "Round": the lookup ignores
  // case, but the set keeps the spelling it was asked for, which shows in the image name below.
  TNavigationButtonSet &set = table.FindOrAdd(green, false, "round", false);
  EXPECT_EQ(set.KeyColor(), 0x0000FFu);
  TNavigationButton *button = set.FindButton("firstrecord");
  ASSERT_NE(button, nullptr);
  // The name is made of L for the large size, the button's own spelling rather than the one
  // searched for, the style, and the colour written with red first.
  EXPECT_EQ(button->GetImageName(), "LFirstRecord_round_00A000.png");
  const TBitmap32 pictures[] = {button->GetNormalImage(), button->GetMouseOverImage(), button->GetDisabledImage()};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TBitmap32 &picture = pictures[i];
    ASSERT_EQ(picture.Width(), 28);
    EXPECT_EQ(AlphaOf(picture.Pixel(0, 0)), 0);   // key colour: transparent
    // (14, 9) lies five pixels above the centre, on the grey disc and clear of the light dot.
    EXPECT_EQ(AlphaOf(picture.Pixel(14, 9)), 255); // the disc: opaque
    const auto c = picture.Pixel(14, 9);
    // The disc carries the bar's green: green leads, less so when disabled.
    EXPECT_GT(GreenOf(c), RedOf(c));
    EXPECT_GT(GreenOf(c), BlueOf(c));
  }
  // How far green leads the stronger of the other two channels. A grey pixel gives 0, so a smaller
  // value means a paler colour.
  const auto spread = [](themes::raster::TColor32 c) { return GreenOf(c) - std::max(RedOf(c), BlueOf(c)); };
  EXPECT_LT(spread(pictures[2].Pixel(14, 9)), spread(pictures[0].Pixel(14, 9)));
  EXPECT_NE(pictures[1].Pixel(14, 9), pictures[0].Pixel(14, 9)); // mouse over is shaded apart
  // The light middle stays lighter than the disc.
  const auto sum = [](themes::raster::TColor32 c) { return RedOf(c) + GreenOf(c) + BlueOf(c); };
  // The recolouring has to keep the template's shades apart: the dot starts at 230 and the disc at
  // 128.
  EXPECT_GT(sum(pictures[0].Pixel(14, 14)), sum(pictures[0].Pixel(14, 9)));
  TBitmap32 masked;
  // Code 18, one past Menu's 17, gives no picture, while 2 is FirstRecord, the one entry filled
  // above.
  EXPECT_FALSE(set.GetMaskedButtonBitmap(18, masked));
  EXPECT_TRUE(set.GetMaskedButtonBitmap(2, masked));
  SetNavigationButtonsFolder({});
}

// An image name is read back into size, button, style and colour, and all of them must fit a set
// the table already holds.
TEST(NavigationButtons, ImageNamesFindTheirButtons) {
  TCommittedTemplates templates;
  TNavigationButtonTable table;
  table.FindOrAdd(0x0000FF, true, "Round", true);
  // This set differs from the one before only in size, so the first letter of the name alone
  // decides between the two.
  table.FindOrAdd(0x0000FF, true, "Round", false);
  struct TCase {
    const char *Name;
    bool Found, Small;
    const char *Button;
  };
  // The extension may be missing, as in the Menu case. The style is compared with its case here,
  // unlike in FindOrAdd, so "round" finds nothing although "Round" is in the table.
  const TCase cases[] = {
      {"SFirstRecord_Round_FF0000.png", true, true, "FirstRecord"},
      {"sNextRecord_Round_FF0000.png", true, false, "NextRecord"}, // only "S" means small
      {"LMenu_Round_FF0000", true, false, "Menu"},
      {"SFirstRecord_round_FF0000.png", false, false, nullptr}, // the style exactly
      {"SFirstRecord_Round_00FF00.png", false, false, nullptr},
      {"SFirstRecord_Round_FFZZ00.png", false, false, nullptr},
      {"_Round_FF0000.png", false, false, nullptr},
      {"SFirstRecord.png", false, false, nullptr},
      {"SNoSuch_Round_FF0000.png", false, false, nullptr},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TNavigationButton *button = table.FindButtonByImageName(c.Name);
    ASSERT_EQ(button != nullptr, c.Found);
    // The ASSERT above has already matched null against Found, so a null here is an expected miss
    // with nothing more to compare.
    if (!button)
      continue;
    EXPECT_EQ(button->Name(), c.Button);
    EXPECT_EQ(button->Set().SmallImages(), c.Small);
  }
}

TEST(NavigationButtons, TableKeepsTheNewest512AndItsSettings) {
  TCommittedTemplates templates;
  TNavigationButtonTable table;
  // The two calls differ in transparency and in the case of the style, yet must give the same
  // object: only colour, style and size tell sets apart.
  EXPECT_EQ(&table.FindOrAdd(0xFFFFFF, true, "Round", true), &table.FindOrAdd(0xFFFFFF, false, "ROUND", true));
  for (uint32_t i = 1; i <= 512; ++i)
    table.FindOrAdd(i, true, "Round", true);
  // White and the colours 1 to 512 make 513. FindOrAdd goes past the limit without dropping
  // anything; that is left to TrimToLimit, so sets in use don't vanish in the middle of adding.
  EXPECT_EQ(table.Count(), 513);
  table.TrimToLimit();
  EXPECT_EQ(table.Count(), 512);
  EXPECT_EQ(table.Items(0).Color(), 1u); // white, the oldest, went
  // Emptied so that the saved settings hold just the two sets that follow, which differ in colour,
  // transparency, style and size.
  table.Clear();

  table.FindOrAdd(0x123456, false, "Round", false);
  table.FindOrAdd(0xFFFFFF, true, "Glass", true);
  foundation::TBRMemIniStream settings;
  table.SaveToSettings(settings);
  // A second table does the reading, so whatever it holds can only have come from the settings.
  TNavigationButtonTable read;
  read.LoadFromSettings(settings);
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read.Items(0).Color(), 0x123456u);
  EXPECT_FALSE(read.Items(0).Transparent());
  EXPECT_FALSE(read.Items(0).SmallImages());
  EXPECT_EQ(read.Items(1).ButtonStyle(), "Glass");
  // Missing values read as the defaults.
  foundation::TBRMemIniStream sparse;
  // A count of 1 with no values for the item itself: the set is still made, from defaults alone.
  sparse.WriteInteger("NavigationButtons", "Count", 1);
  // The table still holds two sets at this point; the count of 1 afterwards shows that loading
  // replaces the contents instead of adding to them.
  read.LoadFromSettings(sparse);
  ASSERT_EQ(read.Count(), 1);
  EXPECT_EQ(read.Items(0).Color(), 0xFFFFFFu);
  EXPECT_EQ(read.Items(0).ButtonStyle(), "Round");
  EXPECT_TRUE(read.Items(0).SmallImages());
  EXPECT_TRUE(read.Items(0).Transparent());
}

TEST(NavigationButtons, CollectUsedKeepsTheSetsOfVisibleBars) {
  TCommittedTemplates templates;
  TNavigationButtonTable table;
  // The address is remembered to tell a set that was kept from one that was dropped and made anew
  // with equal values.
  TNavigationButtonSet *kept = &table.FindOrAdd(0x0000FF, true, "Round", true);
  table.FindOrAdd(0x00FF00, true, "Round", true);
  // Of the four bars, the first asks for the red set that exists, the hidden one counts for
  // nothing, and the third needs a new large blue set. The last leaves out the size, falls back to
  // small and so meets the red set again. Green is asked for by no bar and goes.
  table.CollectUsed({"visible:true;Color:#FF0000;SmallImages:true;",
                     "visible:false;Color:#0000FF;",
                     "visible:true;Color:#0000FF;SmallImages:false;ButtonStyle:Round;",
                     "visible:true;Color:#FF0000;"});
  ASSERT_EQ(table.Count(), 2);
  EXPECT_EQ(&table.Items(0), kept); // the same set, pictures and all
  EXPECT_EQ(table.Items(1).Color(), 0xFF0000u);
  EXPECT_FALSE(table.Items(1).SmallImages());
}

// The error hook below is a lambda without captures, so it collects its messages through this
// static list.
std::vector<std::string> &Messages() {
  static std::vector<std::string> messages;
  return messages;
}

TEST(NavigationButtons, ResourcesHoldEveryStateOfEveryButton) {
  TCommittedTemplates templates;
  TNavigationButtonTable table;
  // The names below spell this colour 4080C0, because red is its low byte, 0x40.
  table.FindOrAdd(0xC08040, true, "Round", true);
  std::map<std::string, std::pair<int, int>> added;
  // The map is keyed by name, so a picture handed over twice under one name would count once and
  // leave the total short of 15 * 3 + 5 = 50.
  table.AddResources([&added](const std::string &name, const TBitmap32 &picture) {
    added[name] = {picture.Width(), picture.Height()};
  });
  // 15 buttons with three pictures, 5 counters and the separator with one.
  EXPECT_EQ(added.size(), 15u * 3 + 5);
  // Indexing adds a missing name as a 0 by 0 entry, so these probes come after the size check, and
  // the name that must be absent is looked up with count() instead.
  EXPECT_EQ(added["SFirstRecord_Round_4080C0.png"], std::make_pair(20, 20));
  EXPECT_EQ(added["SFirstRecord_Round_4080C0_mouseover.png"], std::make_pair(20, 20));
  EXPECT_EQ(added["SFirstRecord_Round_4080C0_disabled.png"], std::make_pair(20, 20));
  EXPECT_EQ(added["SCurrentRecord_Round_4080C0.png"], std::make_pair(44, 20));
  EXPECT_EQ(added.count("SCurrentRecord_Round_4080C0_mouseover.png"), 0u);

  // A style without templates: one message per button, no pictures.
  const auto previous = foundation::hooks::ReportError;
  Messages().clear();
  // The hook is shared by the whole program, so the previous one is saved first and put back right
  // after the call, ahead of the checks.
  foundation::hooks::ReportError = [](const std::string &message) { Messages().push_back(message); };
  TNavigationButtonTable glass;
  glass.FindOrAdd(0xFFFFFF, true, "Glass", true);
  // Emptied of the Round pictures, or the check for no pictures would see those.
  added.clear();
  glass.AddResources([&added](const std::string &name, const TBitmap32 &) { added[name] = {}; });
  foundation::hooks::ReportError = previous;
  EXPECT_TRUE(added.empty());
  // One message for each of the 15 + 5 buttons, not for each of the 50 state pictures.
  EXPECT_EQ(Messages().size(), 20u);
  ASSERT_FALSE(Messages().empty());
  // CurrentRecord has code 0 and so comes first.
  EXPECT_EQ(Messages()[0], "No picture for the button style \"Glass\" - SCurrentRecord_Glass_FFFFFF.png");
}

TEST(NavigationButtons, ImagesNamedAfterAButtonShowItsPicture) {
  TCommittedTemplates templates;
  RegisterSimpleControlClasses();
  TNavigationButtonTable table;
  // Large pictures only, which is why the name that starts with S below has nothing to match.
  table.FindOrAdd(0xFFFFFF, true, "Round", false);
  struct TCase {
    const char *Picture;
    bool Project;
    int Width, Height;
  };
  const TCase cases[] = {{"LFirstRecord_Round_FFFFFF.png", true, 28, 28},
                         {"LRecordCount_Round_FFFFFF.png", true, 60, 28},
                         {"SFirstRecord_Round_FFFFFF.png", true, 0, 0}, // no small set
                         {"LFirstRecord_Round_FFFFFF.png", false, 0, 0}}; // no project
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Picture);
    // The table is found through this setting, so it must be in place before the image is asked
    // for its size.
    SetProjectNavigationButtons(c.Project ? &table : nullptr);
    TWebImage image(nullptr);
    image.SetPicture(c.Picture);
    int width = 0, height = 0;
    image.GetPictureSize(width, height);
    EXPECT_EQ(width, c.Width);
    EXPECT_EQ(height, c.Height);
  }
  // The setting points at a local table and has to be withdrawn before the table goes out of
  // scope.
  SetProjectNavigationButtons(nullptr);
}

// Follows a bar's settings text to the finished panel: position, child controls, rebuilding, and
// the cases where no panel may exist.
TEST(NavigationButtons, BandsBuildTheirNavigationPanel) {
  TCommittedTemplates templates;
  RegisterBandClasses();
  RegisterSimpleControlClasses();
  RegisterTextControlClasses();
  RegisterPanelClasses();
  TNavigationButtonTable table;
  SetProjectNavigationButtons(&table);
  test::TDesign d;
  const auto band = [&d](const std::string &name, TBandType kind) {
    auto *b = new Band(d.Root.get());
    b->SetName(name);
    b->SetParentControl(d.Root.get());
    b->SetBandTypeValue(kind);
    // Goes through the TBRControl base, whose sizes are pixels, as the expected positions further
    // down are.
    static_cast<TBRControl &>(*b).SetBounds(0, 0, 400, 60);
    return b;
  };
  Band *footer = band("DocumentFooter", btDocumentFooter);
  footer->SetNavigationBar("visible:true;Alignment:taLeftJustify;Spacing:5px;Margin:2px;Offset:2px;"
                           "Buttons:FirstRecord,Space,CurrentRecord,Nothing,RecordCount;BorderStyle:bsNone;");
  TBRControl *panel = BuildNavigationPanel(*footer);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Name(), "__NavigationPanel");
  // 2 + 20 + 5 + 5 (the space) + 5 + 44 + 5 + 44 + 2 pixels wide, 2 + 20 + 2
  // high, at the offset; the unknown name is skipped.
  EXPECT_EQ(panel->BoundsRect(), (TRect{0, 2, 132, 26}));
  // Name, left, top and width of each child in one string, so a failure shows the whole layout at
  // once.
  std::vector<std::string> names;
  for (TBRControl *child : panel->AsContainer()->Children())
    names.push_back(child->Name() + "@" + std::to_string(child->Left()) + "," + std::to_string(child->Top()) + "," +
                    std::to_string(child->Width()));
  // The number in a name is the entry's place in the Buttons list, counted with the space and the
  // skipped name, so RecordCount is 4. Each counter is a picture with a text control on top, inset
  // by 6 pixels on both sides: 37 + 6 = 43 and 44 - 12 = 32.
  EXPECT_EQ(names, (std::vector<std::string>{"__Img0@2,2,20", "__Img2@37,2,44", "__Edt2@43,5,32", "__Img4@86,2,44",
                                             "__Lbl4@92,4,32"}));
  auto *image = dynamic_cast<TWebImage *>(panel->AsContainer()->Children()[0]);
  ASSERT_NE(image, nullptr);
  // The bar names no colour, style or size, so this is the default set: small, Round, white.
  EXPECT_EQ(image->Picture(), "SFirstRecord_Round_FFFFFF.png");
  EXPECT_TRUE(image->Bundled());

  // Built again: the old panel goes. A header's panel sits at the bottom.
  BuildNavigationPanel(*footer);
  EXPECT_EQ(footer->Children().size(), 1u);
  Band *header = band("DocumentHeader", btDocumentHeader);
  // Alignment and margin are left out. The panel is still 24 pixels in both directions, 20 for the
  // button and 2 on each side, which puts it at 188, 33.
  header->SetNavigationBar("visible:true;Buttons:Refresh;BorderStyle:bsNone;Offset:3px;");
  panel = BuildNavigationPanel(*header);
  ASSERT_NE(panel, nullptr);
  // The H keeps the names of a header's and a footer's panel apart when one document has both.
  EXPECT_EQ(panel->Name(), "__HNavigationPanel");
  EXPECT_EQ(panel->Top(), 60 - 3 - 24);
  EXPECT_EQ(panel->Left(), (400 - 24) / 2) << "centred by default";
  EXPECT_EQ(panel->AsContainer()->Children()[0]->Name(), "__HImg0");

  // Nothing for an invisible bar, another band or without a project.
  header->SetNavigationBar("visible:false;Buttons:Refresh;");
  // The header still has its panel from the step before. Building for a hidden bar has to remove
  // that one as well as return null.
  EXPECT_EQ(BuildNavigationPanel(*header), nullptr);
  EXPECT_TRUE(header->Children().empty());
  Band *detail = band("Detail", btDetail);
  detail->SetNavigationBar("visible:true;Buttons:Refresh;");
  EXPECT_EQ(BuildNavigationPanel(*detail), nullptr);
  SetProjectNavigationButtons(nullptr);
  EXPECT_EQ(BuildNavigationPanel(*footer), nullptr);
  EXPECT_TRUE(footer->Children().empty());
}

// A panel is rebuilt from the band's settings on reading, so the saved bytes must be the same with
// and without one.
TEST(NavigationButtons, ReadBandsShowTheirBarsAndNeverStoreThem) {
  TCommittedTemplates templates;
  RegisterBandClasses();
  RegisterSimpleControlClasses();
  RegisterTextControlClasses();
  RegisterPanelClasses();
  std::string bytes;
  {
    test::TDesign d;
    for (const auto &[name, kind] : {std::pair<const char *, TBandType>{"DocumentHeader", btDocumentHeader},
                                     {"Detail", btDetail},
                                     {"DocumentFooter", btDocumentFooter}}) {
      auto *b = new Band(d.Root.get());
      b->SetName(name);
      b->SetParentControl(d.Root.get());
      b->SetBandTypeValue(kind);
      static_cast<TBRControl &>(*b).SetBounds(0, 0, 400, 60);
      b->SetNavigationBar("visible:true;Buttons:FirstRecord,NextRecord;");
    }
    // Saved while no project table is set, so these bytes come from bands without panels and can
    // serve as the reference for the last comparison.
    bytes = test::Save(*d.Root);
  }
  // Without a project's table nothing is built.
  EXPECT_EQ(test::Load(bytes)->FindComponent("__NavigationPanel"), nullptr);

  TNavigationButtonTable table;
  // Has to come before the load, because the panels are built while the bands are read.
  SetProjectNavigationButtons(&table);
  auto loaded = test::Load(bytes);
  for (const char *name : {"__NavigationPanel", "__HNavigationPanel"})
    EXPECT_NE(loaded->FindComponent(name), nullptr) << name;
  EXPECT_TRUE(static_cast<TBRControl *>(loaded->FindComponent("Detail"))->AsContainer()->Children().empty())
      << "a detail band has no bar";
  // The header's and the footer's bar have the same settings and share one set, which building
  // them added to the project's table.
  EXPECT_EQ(table.Count(), 1);
  EXPECT_EQ(test::Save(*loaded), bytes) << "the panels are not written";
  SetProjectNavigationButtons(nullptr);
}

TEST(NavigationButtons, SizesAndCodes) {
  struct TCase {
    const char *Name;
    int Code, Small, Large;
    bool Info;
  };
  // A code of -1 means the name has none, which holds for the space as well as for an unknown
  // name. PageCount and RecordCountLarge share code 1 but not the width, so the width has to be
  // taken from the name and not from the code.
  const TCase cases[] = {{"FirstRecord", 2, 20, 28, false},   {"space", -1, 5, 5, true},
                         {"CurrentRecord", 0, 44, 60, true},   {"PageCount", 1, 44, 60, true},
                         {"RecordCountLarge", 1, 20, 28, true}, {"Menu", 17, 20, 28, false},
                         {"Separator", 6, 20, 28, true},       {"Nothing", -1, 20, 28, false}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(NavigationButtonCode(c.Name), c.Code);
    EXPECT_EQ(NavigationButtonWidth(c.Name, true), c.Small);
    EXPECT_EQ(NavigationButtonWidth(c.Name, false), c.Large);
    EXPECT_EQ(IsInfoButton(c.Name), c.Info);
  }
  // Seven pixels of three bytes make 21 bytes, which a BMP row pads to 24, so the round trip also
  // covers the padding. The three channels differ, so a swapped order would show.
  TBitmap32 picture = Template(7, Color32(1, 2, 3));
  TBitmap32 read;
  ASSERT_TRUE(ReadBmp(WriteBmp24(picture), read));
  EXPECT_TRUE(read == picture);
  // The first 60 bytes hold the 54 bytes of headers and only the start of the pixels, so the
  // reader must compare the length with what the header promises.
  EXPECT_FALSE(ReadBmp(WriteBmp24(picture).substr(0, 60), read));
  EXPECT_FALSE(ReadBmp("BM", read));
}

} // namespace
} // namespace bravel::controls
