// The gallery controllers on a hand-driven clock, over real controls and a
// site that records the designer's grouped changes.
#include "themes/gui/GalleryControllers.h"

#include "foundation/MainThread.h"
#include "themes/gui/BackgroundGalleries.h"
#include "themes/effects/ImageEffect.h"
#include "themes/effects/Transforms.h"
#include "themes/gui/OrientationGallery.h"
#include "themes/gui/GalleryComboBox.h"
#include "controls/DropDown.h"
#include "controls/Menus.h"
#include "controls/Button.h"
#include "controls/ControlFont.h"

#include "controls/Container.h"
#include "controls/ControlFont.h"
#include "controls/HTMLBorder.h"
#include "controls/LengthUnits.h"
#include "controls/Registration.h"
#include "controls/TextControls.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Exception.h"
#include "themes/RecentFonts.h"
#include "themes/ThemeReferences.h"
#include "themes/Themes.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bravel::themes::gui {
namespace {

// Timers that run only when the test moves the time on.
class TFakeClock : public TGalleryClock {
public:
  // A repeating timer: it stays on after firing until it is switched off, and its next due time is
  // kept on the fake clock. It holds a reference to the clock, so the clock must outlive it.
  class TTimer : public TGalleryTimer {
  public:
    TTimer(TFakeClock &clock, int interval) : FClock(clock), FInterval(interval) {}
    void SetEnabled(bool on) override {
      // Only the switch from off to on sets the due time. Enabling a timer that already runs
      // changes nothing: with an interval of 200, on at 0 and on again at 80, it is still due at
      // 200, not at 280.
      if (on && !FOn)
        FDue = FClock.Now + FInterval;
      FOn = on;
    }
    bool Enabled() const override { return FOn; }
    TFakeClock &FClock;
    int FInterval;
    int FDue = 0;
    bool FOn = false;
  };
  // The caller owns the timer and the clock keeps a plain pointer that it does not remove again.
  // So Advance may be called only while the timers made so far are still alive, which means while
  // the galleries holding them exist.
  std::unique_ptr<TGalleryTimer> MakeTimer(int interval) override {
    auto timer = std::make_unique<TTimer>(*this, interval);
    FTimers.push_back(timer.get());
    return timer;
  }
  // Moves the time on by MS, firing each timer as it falls due.
  void Advance(int ms) {
    const int end = Now + ms;
    // Each pass looks for the earliest timer again, because firing one may switch others on or
    // off. Of two timers due at the same time the one made first goes first, since the comparison
    // is strict. An interval must be above 0, or a timer left on would keep this loop going.
    while (true) {
      TTimer *next = nullptr;
      for (TTimer *timer : FTimers)
        if (timer->FOn && timer->FDue <= end && (!next || timer->FDue < next->FDue))
          next = timer;
      if (!next)
        break;
      // The time stands at the due moment while the handler runs, so a timer the handler switches
      // on counts from there and not from the end of the step.
      Now = next->FDue;
      // The next due time is set before the handler runs, so a handler that switches the timer off
      // and on again has the last word. A timer of 200 ms left on at 0 fires five times in
      // Advance(1000): at 200, 400, 600, 800 and 1000.
      next->FDue += next->FInterval;
      next->Fire();
    }
    // The last firing may lie before the end of the step, or there may have been none, so the rest
    // of the time is added here.
    Now = end;
  }
  int Now = 0;

private:
  std::vector<TTimer *> FTimers;
};

// A gallery whose items stand for body colours; it records every apply.
class TRecordingGallery : public TPropertyGalleryController {
public:
  // Puts three items straight into one group: Item0 is 0x101010, Item1 0x202020 and Item2
  // 0x303030, so a control's colour tells which item reached it last. The stale flag is cleared
  // because the items are already in place.
  explicit TRecordingGallery(TGalleryClock &clock) : TPropertyGalleryController("Test", clock) {
    FGroups.resize(1);
    for (int i = 0; i < 3; ++i) {
      TGalleryItem item;
      item.Key = "Item" + std::to_string(i);
      item.Value = 0x101010 * (i + 1);
      FGroups[0].Items.push_back(item);
    }
    FItemsStale = false;
  }
  // Runs once for each target control, so one preview over two selected edits adds two entries.
  // The entry is added before the possible throw, so a refused apply is recorded as well, but the
  // control's colour is left as it was.
  void ApplyItem(controls::TBRControl &target, const TGalleryItem &item, int, bool preview) override {
    Applied.push_back(item.Key + (preview ? ":preview" : ":click"));
    if (ThrowOnApply)
      throw rtl::Exception("refused");
    target.SetColor(item.Value);
  }
  // Makes the items again without the first one.
  void DropFirstItem() { FGroups[0].Items.erase(FGroups[0].Items.begin()); }
  std::vector<std::string> Applied;
  bool ThrowOnApply = false;
};

// The common ground of the suites below: a page with two white edits, both selected, and a site
// whose callbacks read the fixture's members at the moment of the call. A test changes Selected,
// RefreshingNow or InDialog and the controllers see it at their next question.
struct TFixture : ::testing::Test {
  void SetUp() override {
    controls::RegisterControlClasses();
    controls::RegisterTextControlClasses();
    Root = std::make_unique<controls::TBRWinContainer>();
    Root->SetName("Page");
    for (int i = 0; i < 2; ++i) {
      // Edits keeps plain pointers for the tests; the fixture itself deletes none of these
      // controls. Known start colours are set so that a restore can be checked against exact
      // numbers.
      auto *edit = new controls::TextEdit(Root.get());
      edit->SetName("Edit" + std::to_string(i));
      edit->SetParentControl(Root.get());
      edit->SetColor(0xFFFFFF);
      edit->SetBorderColor(0x000000);
      Edits.push_back(edit);
    }
    Selected = Edits;
    TGallerySite &site = GallerySite();
    // The site is one object shared by the whole program, so it is emptied before the callbacks
    // are filled in; nothing set by an earlier test stays.
    site = TGallerySite();
    site.Selection = [this] { return Selected; };
    site.Refreshing = [this] { return RefreshingNow; };
    site.InEffectDialog = [this] { return InDialog; };
    // The number of targets goes into the log, so "begin 2" means one grouped change over two
    // controls. The three kinds of entry share one list, which lets a test check their order too.
    site.BeginChange = [this](const std::vector<controls::TBRControl *> &targets) {
      Log.push_back("begin " + std::to_string(targets.size()));
    };
    site.EndChange = [this] { Log.push_back("end"); };
    site.NotifyModified = [this] { Log.push_back("modified"); };
    site.Theme = [this] { return &Theme; };
  }
  // The callbacks capture this fixture and registered controllers can hold timers that refer to
  // its Clock. Both live in shared places that outlast the test, so they must be cleared before
  // the fixture is destroyed.
  void TearDown() override {
    GallerySite() = TGallerySite();
    FreeGalleryControllers();
  }
  std::unique_ptr<controls::TBRWinContainer> Root;
  std::vector<controls::TBRControl *> Edits, Selected;
  std::vector<std::string> Log;
  bool RefreshingNow = false, InDialog = false;
  // The theme the controllers get from the site, unless a test puts another callback in its place.
  TDesignTheme Theme{"", true};
  TFakeClock Clock;
};

using GalleryControllerTest = TFixture;

TEST_F(GalleryControllerTest, ABurstOfHoversPreviewsOnce200msAfterTheFirstWithTheLastItem) {
  TRecordingGallery gallery(Clock);
  gallery.HandlePopup();
  // The first hover, at time 0, decides when the preview comes; the later ones at 80 and 160 only
  // change which item it will show.
  gallery.HandleItemMouseOver("Item0");
  Clock.Advance(80);
  gallery.HandleItemMouseOver("Item1");
  Clock.Advance(80);
  gallery.HandleItemMouseOver("Item2");
  // 80 + 80 + 39 is 199 ms after the first hover, but only 39 ms after the last one. The next step
  // of 1 ms must bring the preview, so a delay counted from the last hover would fail here.
  Clock.Advance(39);
  EXPECT_TRUE(gallery.Applied.empty()) << "nothing before 200 ms after the first hover";
  Clock.Advance(1);
  EXPECT_EQ(gallery.Applied, (std::vector<std::string>{"Item2:preview", "Item2:preview"}));
  EXPECT_EQ(Edits[0]->Color(), 0x303030);
  // Time enough for five more firings of a 200 ms timer, so a hover timer left on would add
  // entries to the two already there.
  Clock.Advance(1000);
  EXPECT_EQ(gallery.Applied.size(), 2u) << "the hover timer stops once it previewed";
  EXPECT_TRUE(Log.empty()) << "a preview is no designer change";
}

TEST_F(GalleryControllerTest, LeavingRestoresEachControl200msLater) {
  TRecordingGallery gallery(Clock);
  gallery.HandlePopup();
  gallery.HandleItemMouseOver("Item1");
  Clock.Advance(200);
  ASSERT_EQ(Edits[1]->Color(), 0x202020);
  gallery.HandleMouseLeave();
  // 199 ms and then 1 ms pin the restore to exactly 200 ms after the leave, as with the preview.
  Clock.Advance(199);
  EXPECT_EQ(Edits[1]->Color(), 0x202020);
  Clock.Advance(1);
  EXPECT_EQ(Edits[0]->Color(), 0xFFFFFF);
  EXPECT_EQ(Edits[1]->Color(), 0xFFFFFF);
  // Coming back before the restore keeps the look from before the previews.
  gallery.HandleMouseEnter();
  gallery.HandleItemMouseOver("Item0");
  Clock.Advance(200);
  gallery.HandleMouseLeave();
  Clock.Advance(100);
  gallery.HandleMouseEnter();
  // The edits still show Item0's 0x101010 at this second enter. Had it taken a new snapshot, the
  // restore would bring back that colour and not white. The 200 ms that follow count from this
  // second leave.
  gallery.HandleMouseLeave();
  Clock.Advance(200);
  EXPECT_EQ(Edits[0]->Color(), 0xFFFFFF) << "a second enter must not snapshot the preview";
}

TEST_F(GalleryControllerTest, LeavingBeforeThePreviewDropsIt) {
  TRecordingGallery gallery(Clock);
  gallery.HandlePopup();
  gallery.HandleItemMouseOver("Item1");
  Clock.Advance(100);
  gallery.HandleMouseLeave();
  // Goes past 200 ms, when the preview would have been due, and past 300 ms, when a restore after
  // the leave at 100 would be.
  Clock.Advance(1000);
  EXPECT_TRUE(gallery.Applied.empty());
}

TEST_F(GalleryControllerTest, AClickIsOneChangeAndStopsAPendingRestore) {
  TRecordingGallery gallery(Clock);
  gallery.HandlePopup();
  gallery.HandleItemMouseOver("Item0");
  Clock.Advance(200);
  gallery.HandleMouseLeave();
  Clock.Advance(100);
  // The click comes at 300 ms, while the restore from the leave at 200 is due at 400. The long
  // step after it would show a late restore, which would turn the clicked colour back to white.
  gallery.HandleGroupItemClick("Item2");
  Clock.Advance(1000);
  // The preview at 200 ms left no entry; these three come from the click. The modification is
  // reported after the change is closed, and once for both controls.
  EXPECT_EQ(Log, (std::vector<std::string>{"begin 2", "end", "modified"}));
  for (controls::TBRControl *edit : Edits)
    EXPECT_EQ(edit->Color(), 0x303030);
  // Later previews in the same visit return to the value just applied.
  gallery.HandleItemMouseOver("Item1");
  Clock.Advance(200);
  gallery.HandleMouseLeave();
  Clock.Advance(200);
  // The click must renew what a restore goes back to. With the snapshot from the opening, this
  // leave would give white and undo the applied item.
  EXPECT_EQ(Edits[0]->Color(), 0x303030);
}

TEST_F(GalleryControllerTest, ClicksWhileSelectingOrRefreshingOrOnGoneItemsChangeNothing) {
  struct TCase {
    const char *Name;
    bool Select, Refresh;
    const char *Key;
  };
  for (const TCase &c : {TCase{"selecting", true, false, "Item1"}, TCase{"refreshing", false, true, "Item1"},
                         TCase{"no such item", false, false, "Item9"}}) {
    SCOPED_TRACE(c.Name);
    Log.clear();
    TRecordingGallery gallery(Clock);
    // The gallery is opened before the refreshing flag or the selecting state is set, so it is the
    // click alone that meets them. A new gallery in each round also drops the selecting state that
    // BeginSelect left open.
    gallery.HandlePopup();
    RefreshingNow = c.Refresh;
    if (c.Select)
      gallery.BeginSelect();
    gallery.HandleGroupItemClick(c.Key);
    EXPECT_TRUE(gallery.Applied.empty());
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(Edits[0]->Color(), 0xFFFFFF);
    // Cleared again so that the next round opens its gallery without a refresh going on.
    RefreshingNow = false;
  }
}

TEST_F(GalleryControllerTest, AFailingApplyStillClosesTheChangeAndReportsNoModification) {
  TRecordingGallery gallery(Clock);
  gallery.HandlePopup();
  gallery.ThrowOnApply = true;
  EXPECT_THROW(gallery.HandleGroupItemClick("Item0"), rtl::Exception);
  // The end entry shows that the grouped change is closed on the way out of the exception. Without
  // it the designer would be left inside an open change. No "modified" follows, since the apply
  // did not go through.
  EXPECT_EQ(Log, (std::vector<std::string>{"begin 2", "end"}));
}

TEST_F(GalleryControllerTest, APendingPreviewNeverReachesAnItemARebuildDropped) {
  TRecordingGallery gallery(Clock);
  gallery.HandlePopup();
  gallery.HandleItemMouseOver("Item0");
  // After this, index 0 holds Item1. A pending preview that remembered a position would now apply
  // 0x202020; one that looks up the key finds nothing and must leave the controls alone.
  gallery.DropFirstItem();
  Clock.Advance(200);
  EXPECT_TRUE(gallery.Applied.empty());
  EXPECT_EQ(Edits[0]->Color(), 0xFFFFFF);
}

TEST_F(GalleryControllerTest, NoTargetsWithoutASelectionList) {
  // Replaces the fixture's callback with an empty one, which the controller has to test for before
  // calling. Hover and click then find no targets, and the click must not even open a change.
  GallerySite().Selection = nullptr;
  TRecordingGallery gallery(Clock);
  gallery.HandlePopup();
  EXPECT_TRUE(gallery.Targets().empty());
  gallery.HandleItemMouseOver("Item0");
  Clock.Advance(200);
  gallery.HandleGroupItemClick("Item0");
  EXPECT_TRUE(gallery.Applied.empty());
  EXPECT_TRUE(Log.empty());
}

TEST_F(GalleryControllerTest, InTheEffectDialogHoversNeitherSnapshotNorRestore) {
  // Set before the opening, because the opening is where the snapshot would otherwise be taken.
  InDialog = true;
  TRecordingGallery gallery(Clock);
  gallery.HandlePopup();
  EXPECT_FALSE(Edits[0]->HasSnapshot());
  gallery.HandleItemMouseOver("Item1");
  Clock.Advance(200);
  gallery.HandleMouseLeave();
  Clock.Advance(200);
  // The preview is still applied, but with no snapshot there is nothing to go back to, so Item1's
  // colour stays after the leave.
  EXPECT_EQ(Edits[0]->Color(), 0x202020);
}

TEST_F(GalleryControllerTest, AControlDeletedBeforeATimerRunsOutIsLeftAlone) {
  std::vector<const controls::TBRControl *> deleted;
  // Compares addresses only and does not touch the control, which may be gone already. The list is
  // declared before the gallery, so it is still there when the gallery is destroyed.
  GallerySite().IsLive = [&](const controls::TBRControl *control) {
    return std::find(deleted.begin(), deleted.end(), control) == deleted.end();
  };
  TRecordingGallery gallery(Clock);
  gallery.HandlePopup();
  gallery.HandleItemMouseOver("Item1");
  // The pointer is noted before the delete. Selected keeps the dead pointer on purpose: the
  // controllers must ask IsLive before they use an entry of the selection.
  deleted.push_back(Edits[1]);
  delete Edits[1];
  Clock.Advance(200);
  EXPECT_EQ(gallery.Applied, (std::vector<std::string>{"Item1:preview"}));
  gallery.HandleMouseLeave();
  Clock.Advance(200);
  EXPECT_EQ(Edits[0]->Color(), 0xFFFFFF);
  // The selection still has two entries, and the deleted one is filtered out here.
  EXPECT_EQ(gallery.Targets().size(), 1u);
}

TEST_F(GalleryControllerTest, GetGalleryControllerMatchesTheExactClass) {
  // The first request makes the controller and later ones return the same object. Both classes
  // used here are colour pickers, so a search that accepted any related class could hand out the
  // border picker for the back one.
  auto &border = GetGalleryController<TBorderColorPickerController>();
  EXPECT_EQ(&GetGalleryController<TBorderColorPickerController>(), &border);
  auto &back = GetGalleryController<TBackColorPickerController>();
  EXPECT_NE(static_cast<TRibbonGalleryController *>(&back), static_cast<TRibbonGalleryController *>(&border));
  // This count relies on TearDown: the controllers are kept in a shared list, and any left over
  // from an earlier test would be counted too.
  EXPECT_EQ(GalleryControllers().size(), 2u);
  EXPECT_EQ(FindGalleryController("dxRibbonGalleryItemBorderColor"), &border);
  InvalidateAllGalleries();
  EXPECT_TRUE(border.ItemsStale());
}

using ColorPickerTest = TFixture;

// Joins the keys of the marked items with commas, in group order, and gives an empty string when
// none is marked. Comparing with a single key therefore also proves that no second item is marked.
std::string SelectedKey(const TRibbonGalleryController &gallery) {
  std::string keys;
  for (const TGalleryGroup &group : gallery.Groups())
    for (const TGalleryItem &item : group.Items)
      if (item.Selected)
        keys += (keys.empty() ? "" : ",") + item.Key;
  return keys;
}

TEST_F(ColorPickerTest, TheCurrentColourMarksItsItem) {
  TBackColorPickerController picker(Clock);
  picker.HandlePopup();
  ASSERT_EQ(picker.Groups()[TColorPickerController::ThemeRowGroup].Items.size(), 10u);
  // Five shades for each of the ten theme colours. The keys follow the pattern ThemeColor, column,
  // underscore, shade, with the shades counted from 1 to 5.
  ASSERT_EQ(picker.Groups()[TColorPickerController::ShadesGroup].Items.size(), 50u);
  // A custom colour that is a standard colour too: the standard item only.
  GallerySite().PickColor = [](int32_t &color) {
    color = 0x0000FF;
    return true;
  };
  // The callback stands in for the colour dialog: it gives 0x0000FF and reports that a colour was
  // chosen. That puts a custom item with the same value as StandardColor1 into the list, so the
  // case "255" below could mark two items.
  picker.MoreColorsClick();
  // Kept in a variable of its own because the case table holds only a pointer to its characters,
  // which must stay valid through the loop.
  const std::string NoColorText = std::to_string(NoColor);
  struct TCase {
    const char *Text, *Selected;
    bool NoColor;
  };
  // "Colors.Color9.5" is the last shade of the last column. "Colors.Color3.6" asks for a sixth
  // shade, which no item has, and 12345 is a number that matches no item, so both mark nothing.
  // The no-colour value marks no item either, but presses the "No Color" button.
  for (const TCase &c : {TCase{"Colors.Color0", "ThemeColor0", false}, TCase{"Colors.Color0.1", "ThemeColor0_1", false},
                         TCase{"Colors.Color9.5", "ThemeColor9_5", false}, TCase{"Colors.Color3.6", "", false},
                         TCase{"255", "StandardColor1", false}, TCase{"12345", "", false},
                         TCase{NoColorText.c_str(), "", true}}) {
    SCOPED_TRACE(c.Text);
    picker.SetColorText(c.Text);
    EXPECT_EQ(SelectedKey(picker), c.Selected);
    EXPECT_EQ(picker.NoColorDown(), c.NoColor);
  }
  EXPECT_TRUE(picker.Groups()[TColorPickerController::CustomGroup].HeaderVisible);
  EXPECT_EQ(picker.Groups()[TColorPickerController::CustomGroup].Items.size(), 1u);
}

TEST_F(ColorPickerTest, ReenteringColorChangedFromItsHandlerDoesNothing) {
  TBackColorPickerController picker(Clock);
  int calls = 0;
  picker.OnColorChanged = [&](TColorPickerController &self) {
    ++calls;
    // The inner call still stores its colour, as the last check shows, but it must not call the
    // handler again. Without that guard the handler would be entered from inside itself.
    self.SetColor(0x123456);
  };
  picker.SetColor(0xFF);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(picker.GetColor(), 0x123456);
}

TEST_F(ColorPickerTest, NoColorMakesBodiesTransparentAndBordersNone) {
  for (controls::TBRControl *edit : Edits) {
    // Starts from a visible dashed border, so the width of 0 and the style none further down can
    // only come from "No Color". Widths are kept in converted units, so the tests build them with
    // the same conversion function and do not compare with plain pixel numbers.
    edit->SetBorderWidth(controls::RichTextLengthToUnits(uint8_t(0), 2));
    edit->SetBorderStyle(controls::THTMLBorderStyle::bsDashed);
  }
  TBorderColorPickerController border(Clock);
  border.HandlePopup();
  border.SetColor(0xFF);
  border.ApplyColor();
  EXPECT_EQ(Edits[0]->BorderColor(), 0xFF);
  // For a border, no colour means no border: the width and the style go, while the colour set just
  // before is left in place.
  border.NoColorClick();
  border.ApplyColor();
  for (controls::TBRControl *edit : Edits) {
    EXPECT_EQ(edit->BorderWidth(), 0);
    EXPECT_EQ(edit->BorderStyle(), controls::THTMLBorderStyle::bsNone);
    EXPECT_EQ(edit->BorderColor(), 0xFF) << "the border colour stays";
  }
  // A label draws its parent's colour when transparent.
  auto *label = new controls::TextLabel(Root.get());
  label->SetParentControl(Root.get());
  // Made opaque first, so the check at the end shows the picker's work and not the state the label
  // started in.
  label->SetTransparent(false);
  Selected = {label};
  TBackColorPickerController back(Clock);
  back.HandlePopup();
  back.NoColorClick();
  back.ApplyColor();
  EXPECT_TRUE(label->Transparent());
}

TEST_F(ColorPickerTest, ABorderColourGivesABorderlessControlOnePixelAndASingleLine) {
  // The two edits start differently on purpose. The first has nothing to show a colour on and must
  // be given a border; the second already has one, three wide and dotted, that must not be
  // replaced.
  Edits[0]->SetBorderWidth(0);
  Edits[0]->SetBorderStyle(controls::THTMLBorderStyle::bsNone);
  Edits[1]->SetBorderWidth(controls::RichTextLengthToUnits(uint8_t(0), 3));
  Edits[1]->SetBorderStyle(controls::THTMLBorderStyle::bsDotted);
  TBorderColorPickerController border(Clock);
  border.HandlePopup();
  border.HandleGroupItemClick("StandardColor1");
  EXPECT_EQ(Edits[0]->BorderWidth(), controls::RichTextLengthToUnits(uint8_t(0), 1));
  EXPECT_EQ(Edits[0]->BorderStyle(), controls::THTMLBorderStyle::bsSingle);
  EXPECT_EQ(Edits[1]->BorderWidth(), controls::RichTextLengthToUnits(uint8_t(0), 3));
  EXPECT_EQ(Edits[1]->BorderStyle(), controls::THTMLBorderStyle::bsDotted);
  EXPECT_EQ(Edits[1]->BorderColor(), 0x0000FF);
  EXPECT_EQ(Log, (std::vector<std::string>{"begin 2", "end", "modified"}));
  // A theme item writes its reference.
  border.HandleGroupItemClick("ThemeColor2_3");
  // The key's column 2 and shade 3 become "Colors.Color2.3" in the control's themed properties, so
  // the control keeps the reference and not only the number it stands for now.
  EXPECT_EQ(Edits[0]->FindThemedProperties()->GetValue("BorderColor"), "Colors.Color2.3");
}

TEST_F(ColorPickerTest, TheFontPickerOffersNoNoColor) {
  TFontColorPickerController font(Clock);
  font.HandlePopup();
  EXPECT_FALSE(font.NoColorEnabled());
  font.HandleItemMouseOver("StandardColor0");
  Clock.Advance(200);
  // 192 is StandardColor0's number, and the leave further down brings back the font's own 0. Here
  // the picker writes the font's colour and not the control's body colour.
  EXPECT_EQ(Edits[0]->GetFont()->Color(), 192);
  font.HandleMouseLeave();
  Clock.Advance(200);
  EXPECT_EQ(Edits[0]->GetFont()->Color(), 0);
}

TEST_F(ColorPickerTest, ATextColourFromTheThemeStaysAReferenceThatFollowsTheTheme) {
  auto owned = std::make_unique<TDesignTheme>("", true);
  owned->SetThemeName("FontColours");
  TDesignTheme *theme = owned.get();
  // The manager takes over the theme, so from here on only the plain pointer is used. It stays
  // valid until the reset object below lets the theme go.
  ThemeManager().AddTheme(std::move(owned));
  ThemeManager().SetProjectTheme(theme);
  GallerySite().Theme = [theme] { return theme; };
  // Puts the shared theme manager back when the test ends, also when it ends early by an
  // exception. The project theme is cleared before themes are removed, so the manager does not
  // keep pointing at one that is gone. The picker is declared later and therefore destroyed first,
  // while the theme still exists.
  struct TReset {
    ~TReset() {
      ThemeManager().SetProjectTheme(nullptr);
      ThemeManager().RemoveHiddenThemes();
    }
  } reset;
  theme->Colors().SetColor(3, 0x123456);
  theme->Colors().Load();
  controls::TBRFont &font = *Edits[0]->GetFont();
  // A plain number to start with, stored as the text "255", so that the restore can be told apart
  // from a reference that happens to give the same colour.
  font.SetColor(0x0000FF);
  TFontColorPickerController picker(Clock);
  picker.HandlePopup();
  // Previewed and left: the number from before comes back.
  picker.HandleItemMouseOver("ThemeColor3");
  Clock.Advance(200);
  EXPECT_TRUE(IsThemeReference(font.ColorText()));
  picker.HandleMouseLeave();
  Clock.Advance(200);
  EXPECT_EQ(font.ColorText(), std::to_string(0x0000FF));
  // Clicked: the reference is stored, drawn as the theme's colour, and
  // follows a change of the theme.
  picker.HandleGroupItemClick("ThemeColor3");
  // Three views of one value: the stored text is the reference, Color() gives what it stands for
  // in the theme, and Data() holds the colour the font is drawn with.
  EXPECT_EQ(font.ColorText(), "#Theme#Colors.Color3");
  EXPECT_EQ(font.Color(), 0x123456);
  EXPECT_EQ(font.Data().Color, 0x123456);
  theme->Colors().SetColor(3, 0x654321);
  theme->Colors().Load();
  // Neither the picker nor the font was called in between, so the new colour can only have come
  // through the stored reference.
  EXPECT_EQ(font.Data().Color, 0x654321);
  EXPECT_EQ(font.ColorText(), "#Theme#Colors.Color3");
  // The picker reads the reference back; a plain colour replaces it.
  picker.SetColorText("Colors.Color3");
  EXPECT_EQ(SelectedKey(picker), "ThemeColor3");
  picker.HandleGroupItemClick("StandardColor1");
  // The number replaces the reference completely; from now on a change of the theme would no
  // longer reach this font's colour.
  EXPECT_EQ(font.ColorText(), "255");
  EXPECT_EQ(font.Data().Color, 255);
}

TEST_F(ColorPickerTest, LeavingRestoresABorderPreviewedOnAControlWithoutBorder) {
  auto *label = new controls::TextLabel(Root.get());
  label->SetParentControl(Root.get());
  // Read from the label and not assumed, since the fixture sets border colours for the edits only.
  const int before = label->BorderColor();
  Selected = {label};
  TBorderColorPickerController border(Clock);
  border.HandlePopup();
  EXPECT_TRUE(label->HasSnapshot());
  border.HandleItemMouseOver("StandardColor1");
  Clock.Advance(200);
  EXPECT_EQ(label->BorderColor(), 255);
  border.HandleMouseLeave();
  Clock.Advance(200);
  EXPECT_EQ(label->BorderColor(), before);
  // A border colour previewed on a control without border brings a width along, as the borderless
  // edit above showed. The restore must therefore put back the width as well as the colour.
  EXPECT_EQ(label->BorderWidth(), 0);
}

// The fill colour gallery writes the application background, not the
// selection: previews show, leaving puts the colour from before them back,
// a click, "No Color" or "More Colors..." keeps a colour; opening writes
// nothing; without a background nothing is written and "No Color" is off.
TEST_F(ColorPickerTest, TheBackgroundPickerPreviewsRestoresAndKeepsTheBackgroundColour) {
  TBackgroundColorPicker picker(Clock);
  int64_t background = 0xFFFFFF;
  bool present = true;
  std::vector<std::string> writes;
  // The colour goes out through the parameter and the result tells whether there is a background
  // at all, so a test can take the background away by changing one flag.
  picker.ReadColor = [&](int64_t &color) {
    color = background;
    return present;
  };
  // The flag tells a passing write from a lasting one: a preview and its restore come with false,
  // a choice with true. The list keeps both, so the order and the kind of each write can be
  // checked.
  picker.WriteColor = [&](int64_t color, bool keep) {
    background = color;
    writes.push_back(std::to_string(color) + (keep ? " kept" : ""));
  };
  picker.HandlePopup();
  EXPECT_TRUE(writes.empty());
  EXPECT_TRUE(picker.NoColorEnabled());
  picker.HandleItemMouseOver("StandardColor5");
  // Only the last hover of the burst is written, so StandardColor5 does not appear in the list:
  // 255 is the preview and 16777215 the white put back.
  picker.HandleItemMouseOver("StandardColor1");
  Clock.Advance(200);
  picker.HandleMouseLeave();
  Clock.Advance(200);
  EXPECT_EQ(writes, (std::vector<std::string>{"255", std::to_string(0xFFFFFF)}));
  writes.clear();
  picker.HandleItemMouseOver("StandardColor1");
  Clock.Advance(200);
  picker.HandleMouseLeave();
  // No time passes between the leave and this click, so the restore is still waiting.
  picker.HandleGroupItemClick("StandardColor5");
  Clock.Advance(400);
  // The old colour is written before the clicked one, so whoever keeps the new colour does so from
  // the true state and not from the preview. The 400 ms bring no further write, which shows that
  // the waiting restore was used up.
  EXPECT_EQ(writes, (std::vector<std::string>{"255", std::to_string(0xFFFFFF), "5287936 kept"}));
  EXPECT_EQ(SelectedKey(picker), "StandardColor5");
  writes.clear();
  picker.NoColorClick();
  GallerySite().PickColor = [](int32_t &color) {
    color = 0x123456;
    return true;
  };
  picker.MoreColorsClick();
  // Both choices are written at once as lasting colours, without a call of ApplyColor.
  EXPECT_EQ(writes, (std::vector<std::string>{std::to_string(NoColor) + " kept", std::to_string(0x123456) + " kept"}));
  writes.clear();
  present = false;
  // The background is looked at again at the opening, which is what turns "No Color" off here. The
  // hover and the click that follow still run their course but must end without a write.
  picker.HandlePopup();
  EXPECT_FALSE(picker.NoColorEnabled());
  picker.HandleItemMouseOver("StandardColor1");
  Clock.Advance(200);
  picker.HandleGroupItemClick("StandardColor1");
  EXPECT_TRUE(writes.empty());
}

// The background gradient gallery over the application's effect: the
// groups a colour can be made lighter or darker by, drawn thumbnails,
// previews that go when the mouse leaves, a click that keeps the preset
// and marks it, "No Gradient" taking the gradient away, and nothing done
// without an effect to edit.
TEST_F(GalleryControllerTest, TheBackgroundGradientGalleryPreviewsRestoresAndKeepsAGradient) {
  // The gallery's gradients are read back below as a "GradientTransform", one of the transforms
  // that have to be registered by name before an effect can use it.
  effects::RegisterStandardTransforms();
  TBackgroundGradientGallery gallery(Clock);
  std::unique_ptr<effects::TImageEffect> effect;
  bool editable = true;
  int32_t background = 0xFFFFFF;
  std::vector<std::string> writes;
  // Hands out the effect there is, and makes one only when asked to create it and while editing is
  // allowed. The gallery must therefore expect null, both before the first gradient and when
  // nothing may be edited.
  gallery.Effect = [&](bool create) -> effects::TImageEffect * {
    if (!effect && create && editable)
      effect = std::make_unique<effects::TImageEffect>();
    return effect.get();
  };
  gallery.BackgroundColor = [&] { return background; };
  // Sums up the gradient as two of its parameters, such as "4/2", or "none" when there is no
  // effect or no gradient in it. It reads the effect at the moment of the call, so an entry made
  // on a change shows the state after that change.
  const auto mode = [&]() -> std::string {
    themes::TGraphicTransformation *t = effect ? effect->FindTransform("GradientTransform") : nullptr;
    return t ? std::to_string(t->Parameters()->Value(4).Integer) + "/" + std::to_string(t->Parameters()->Value(5).Integer)
             : std::string("none");
  };
  gallery.EffectChanged = [&](bool keep) { writes.push_back(mode() + (keep ? " kept" : "")); };
  // One text for each group, its caption and its number of items, so a single comparison covers
  // which groups there are, their order and their size.
  const auto captions = [&] {
    std::vector<std::string> texts;
    for (const TGalleryGroup &group : gallery.Groups())
      texts.push_back(group.Caption + " " + std::to_string(group.Items.size()));
    return texts;
  };
  struct TCase {
    int32_t Color;
    std::vector<std::string> Groups;
  };
  // White cannot be made lighter and black cannot be made darker, so each of them loses one group;
  // a middle grey has both.
  const TCase cases[] = {
      {0xFFFFFF, {"No Gradient 1", "Darker Variations 10"}},
      {0x000000, {"No Gradient 1", "Lighter Variations 10"}},
      {0x808080, {"No Gradient 1", "Lighter Variations 10", "Darker Variations 10"}},
  };
  for (const TCase &c : cases) {
    background = c.Color;
    // The same gallery is opened again with another background each time, so the groups must be
    // made anew from the current colour and not kept from the last round.
    gallery.HandlePopup();
    EXPECT_EQ(captions(), c.Groups) << c.Color;
  }
  // While the main window closes, an opening keeps the groups it has.
  background = 0xFFFFFF;
  // The background is white again, which would normally leave two groups; the three groups of the
  // grey show that nothing was rebuilt. The flag is shared by the whole program, so it is taken
  // back straight after the opening.
  foundation::SetMainWindowClosing(true);
  gallery.HandlePopup();
  foundation::SetMainWindowClosing(false);
  EXPECT_EQ(captions(), cases[2].Groups);
  gallery.HandleCloseUp();
  gallery.HandlePopup();
  // There is no effect yet, so the item that stands for no gradient is the marked one.
  EXPECT_EQ(SelectedKey(gallery), "Gradient0_0");
  // A darker thumbnail is no plain white square.
  const QImage *picture = gallery.ItemPicture("Gradient2_0");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->size(), QSize(44, 40));
  // Looks for at least one pixel darker than 240 on a scale where white is 255.
  bool shaded = false;
  for (int y = 0; y < picture->height(); ++y)
    for (int x = 0; x < picture->width(); ++x)
      shaded = shaded || qGray(picture->pixel(x, y)) < 240;
  EXPECT_TRUE(shaded);
  EXPECT_TRUE(writes.empty());

  gallery.HandleItemMouseOver("Gradient2_3");
  Clock.Advance(200);
  gallery.HandleMouseLeave();
  Clock.Advance(200);
  // There was no gradient before the preview, so going back means taking it out again and not
  // writing an older one.
  EXPECT_EQ(writes, (std::vector<std::string>{"4/2", "none"}));
  writes.clear();
  gallery.HandleItemMouseOver("Gradient2_3");
  Clock.Advance(200);
  gallery.HandleMouseLeave();
  gallery.HandleGroupItemClick("Gradient2_0");
  Clock.Advance(400);
  // As with the background colour, a click while the restore is waiting first goes back and then
  // makes its lasting change, and the 400 ms add nothing.
  EXPECT_EQ(writes, (std::vector<std::string>{"4/2", "none", "1/2 kept"}));
  gallery.HandlePopup();
  // Opening again finds the mark from the gradient in the effect: "1/2" is what Gradient2_0 wrote.
  EXPECT_EQ(SelectedKey(gallery), "Gradient2_0");
  writes.clear();
  // "No Gradient" previews without the gradient; leaving brings it back.
  gallery.HandleItemMouseOver("Gradient0_0");
  Clock.Advance(200);
  gallery.HandleMouseLeave();
  Clock.Advance(200);
  // Here the preview is the absence of a gradient, so the restore has to bring back the kept one
  // with its own values.
  EXPECT_EQ(writes, (std::vector<std::string>{"none", "1/2"}));
  writes.clear();
  gallery.HandleGroupItemClick("Gradient0_0");
  EXPECT_EQ(writes, (std::vector<std::string>{"none kept"}));

  // With the effect gone and editing off, the callback returns null even when asked to create.
  // Hover and click must then stop before they report a change.
  effect.reset();
  editable = false;
  writes.clear();
  gallery.HandlePopup();
  gallery.HandleItemMouseOver("Gradient2_1");
  Clock.Advance(200);
  gallery.HandleGroupItemClick("Gradient2_1");
  EXPECT_TRUE(writes.empty());
}

// The orientation gallery: its items' placements both ways; the first
// selected drop-down's placement marked (nothing new for another first
// control); previews and clicks place every selected drop-down's popup and
// leave the other controls alone; leaving puts the placement back.
TEST_F(GalleryControllerTest, TheOrientationGalleryPlacesTheSelectedDropDownsPopups) {
  using controls::TDropAlignment;
  using controls::TPopupPosition;
  // Takes the six items to their placement and back again. Since group * 3 + item gives each item
  // its own number from 0 to 5, a swapped group or item would show in the comparison.
  for (int group = 0; group < 2; ++group)
    for (int item = 0; item < 3; ++item) {
      TPopupPosition position{};
      TDropAlignment alignment{};
      TDropDownGallery::ItemPlacement(group, item, position, alignment);
      int foundGroup = -1, foundItem = -1;
      ASSERT_TRUE(TDropDownGallery::PlacementItem(position, alignment, foundGroup, foundItem));
      EXPECT_EQ(foundGroup * 3 + foundItem, group * 3 + item);
    }
  int group = 0, item = 0;
  // A placement above the control is a valid value, but none of the six items stands for it, so
  // the search reports that it found nothing.
  EXPECT_FALSE(TDropDownGallery::PlacementItem(TPopupPosition::ppTop, TDropAlignment::paPopupNear, group, item));

  controls::RegisterMenuClasses();
  auto *drop = new controls::TWebDropDown(Root.get());
  drop->SetName("Drop1");
  drop->SetParentControl(Root.get());
  drop->SetPopupAlignment(TDropAlignment::paPopupCenter);
  TDropDownGallery gallery(Clock);
  Selected = {Edits[0]};
  gallery.HandlePopup();
  EXPECT_EQ(SelectedKey(gallery), "");
  gallery.HandleCloseUp();
  // The drop-down now comes first, and it is the first selected control that decides the mark. Its
  // popup sits below and centred, which is DropBottom0.
  Selected = {drop, Edits[0]};
  const int64_t editColor = Edits[0]->Color();
  gallery.HandlePopup();
  EXPECT_EQ(SelectedKey(gallery), "DropBottom0");
  ASSERT_NE(gallery.ItemPicture("DropRight1"), nullptr);
  EXPECT_EQ(gallery.ItemPicture("DropRight1")->size(), QSize(64, 48));
  gallery.HandleItemMouseOver("DropRight1");
  Clock.Advance(200);
  EXPECT_EQ(drop->PopupPosition(), TPopupPosition::ppRight);
  // So DropRight1 stands for right and far. Position and alignment are changed together, and the
  // leave must put both of them back.
  EXPECT_EQ(drop->PopupAlignment(), TDropAlignment::paPopupFar);
  gallery.HandleMouseLeave();
  Clock.Advance(200);
  EXPECT_EQ(drop->PopupPosition(), TPopupPosition::ppBottom);
  EXPECT_EQ(drop->PopupAlignment(), TDropAlignment::paPopupCenter);
  gallery.HandleGroupItemClick("DropBottom2");
  EXPECT_EQ(drop->PopupPosition(), TPopupPosition::ppBottom);
  EXPECT_EQ(drop->PopupAlignment(), TDropAlignment::paPopupNear);
  EXPECT_EQ(Edits[0]->Color(), editColor);
  // The change is opened for both selected controls, although the edit has no popup to place and
  // stays as it was. The preview before it left no entry.
  EXPECT_EQ(Log, (std::vector<std::string>{"begin 2", "end", "modified"}));
  // A popup that no item shows clears the marks.
  drop->SetPopupPosition(TPopupPosition::ppLeft);
  gallery.HandlePopup();
  EXPECT_EQ(SelectedKey(gallery), "");
}

// The icon alignment gallery on a button: the icon-only item removes the
// caption and any other item brings back the caption remembered at the
// opening; a horizontal item gives a button without picture the star; the
// item of the button's layout is marked; leaving puts the look back.
TEST_F(GalleryControllerTest, TheIconAlignmentGalleryLaysOutTheIconAndCaption) {
  controls::RegisterButtonClasses();
  auto *button = new controls::Button(Root.get());
  button->SetName("Button1");
  button->SetParentControl(Root.get());
  button->SetCaption("Send");
  controls::TControlIcon *icon = TButtonGallery::GetIcon(*button);
  ASSERT_NE(icon, nullptr);
  // A control without an icon gives null, which is how the gallery can pass over the edit in the
  // selection.
  EXPECT_EQ(TButtonGallery::GetIcon(*Edits[0]), nullptr);
  TButtonGallery gallery(Clock);
  Selected = {button, Edits[0]};
  gallery.HandlePopup();
  int group = -1, item = -1;
  ASSERT_TRUE(TButtonGallery::LayoutItem(*button, group, item));
  // The key of the marked item is built from the layout read off the button, so the test does not
  // depend on which of the caption layouts a new button has.
  EXPECT_EQ(SelectedKey(gallery), "IconText" + std::to_string(item));
  // The icon goes to the right and the caption to the left. The button has no picture yet, so the
  // star is put in, as there would be no icon to lay out without it.
  gallery.HandleGroupItemClick("Horizontal3");
  EXPECT_EQ(icon->GetPicture(), "star_large.png");
  EXPECT_EQ(icon->HorzAlign(), controls::TAlignment::taRightJustify);
  EXPECT_EQ(button->Alignment(), controls::TAlignment::taLeftJustify);
  EXPECT_EQ(button->Caption(), "Send");
  // Vertical2 is the icon-only item and empties the caption. The gallery is not opened again
  // before Vertical0, so "Send" must come from what was remembered at the opening.
  gallery.HandleGroupItemClick("Vertical2");
  EXPECT_EQ(button->Caption(), "");
  ASSERT_TRUE(TButtonGallery::LayoutItem(*button, group, item));
  // Group and item are joined into one number: 22 is group 2, item 2, the item just clicked.
  EXPECT_EQ(group * 10 + item, 22);
  gallery.HandleGroupItemClick("Vertical0");
  EXPECT_EQ(button->Caption(), "Send");
  EXPECT_EQ(icon->VertAlign(), controls::TVerticalAlignment::taAlignTop);
  // A preview left: the look from before it.
  gallery.HandlePopup();
  EXPECT_EQ(SelectedKey(gallery), "Vertical0");
  gallery.HandleItemMouseOver("IconText2");
  Clock.Advance(200);
  // The text layouts show no icon, so the preview takes the picture away. The leave has to restore
  // the icon's picture and placement as well as the button's own alignment.
  EXPECT_EQ(icon->GetPicture(), "");
  EXPECT_EQ(button->Alignment(), controls::TAlignment::taRightJustify);
  gallery.HandleMouseLeave();
  Clock.Advance(200);
  EXPECT_EQ(icon->GetPicture(), "star_large.png");
  EXPECT_EQ(icon->VertAlign(), controls::TVerticalAlignment::taAlignTop);
  EXPECT_EQ(button->Alignment(), controls::TAlignment::taCenter);
  EXPECT_EQ(button->Caption(), "Send");
}

TEST(ItemOfSides, MarksTheRunOfSidesFromItsFirstSide) {
  // Bit 0 left, 1 top, 2 right, 3 bottom.
  struct TCase {
    uint8_t Sides;
    int Item;
  };
  // A single side gives its bit number, two neighbours give 4 plus the first side and three sides
  // 8 plus the first side. Runs may wrap round from bottom to left: 8 | 1 starts at bottom, number
  // 3, so it is item 7, and 8 | 1 | 2 is item 11.
  for (const TCase &c : {TCase{1, 0}, TCase{2, 1}, TCase{4, 2}, TCase{8, 3}, TCase{1 | 2, 4}, TCase{2 | 4, 5},
                         TCase{4 | 8, 6}, TCase{8 | 1, 7}, TCase{1 | 2 | 4, 8}, TCase{2 | 4 | 8, 9},
                         TCase{4 | 8 | 1, 10}, TCase{8 | 1 | 2, 11},
                         // Opposite sides: the two-side item from the left.
                         TCase{1 | 4, 4}, TCase{2 | 8, 4}}) {
    SCOPED_TRACE(int(c.Sides));
    EXPECT_EQ(ItemOfSides(c.Sides), c.Item);
  }
}

using BorderGalleryTest = TFixture;

TEST_F(BorderGalleryTest, WidthAndStyleBringEachOtherAlong) {
  using enum controls::THTMLBorderStyle;
  struct TCase {
    const char *Key;
    int Width;
    controls::THTMLBorderStyle Style;
    int ExpectWidth;
    controls::THTMLBorderStyle ExpectStyle;
  };
  // A width needs a style to be seen and a style needs a width, so each item supplies the other
  // when it is lacking: a single line for the width, 1 for the style. A border that already has
  // both keeps the one the item does not name, as the dotted and the 4 wide case show.
  for (const TCase &c : {TCase{"BorderWidth6", 0, bsNone, 6, bsSingle}, TCase{"BorderWidth2", 3, bsDotted, 2, bsDotted},
                         TCase{"BorderStyleDashed", 0, bsNone, 1, bsDashed},
                         TCase{"BorderStyleInset", 4, bsSingle, 4, bsInSet}}) {
    SCOPED_TRACE(c.Key);
    Edits[0]->SetBorderWidth(controls::RichTextLengthToUnits(uint8_t(0), c.Width));
    Edits[0]->SetBorderStyle(c.Style);
    Selected = {Edits[0]};
    TBorderWidthGallery widths(Clock);
    TBorderStyleGallery styles(Clock);
    // The start of the key decides which gallery is opened. The casts give both branches the
    // common base type, so that the reference binds to the gallery itself.
    TPropertyGalleryController &gallery = std::string(c.Key).rfind("BorderWidth", 0) == 0
                                              ? static_cast<TPropertyGalleryController &>(widths)
                                              : static_cast<TPropertyGalleryController &>(styles);
    gallery.HandlePopup();
    gallery.HandleGroupItemClick(c.Key);
    EXPECT_EQ(Edits[0]->BorderWidth(), controls::RichTextLengthToUnits(uint8_t(0), c.ExpectWidth));
    EXPECT_EQ(Edits[0]->BorderStyle(), c.ExpectStyle);
  }
}

TEST_F(BorderGalleryTest, SidesMarkTheControlsSidesAndSetThem) {
  Edits[0]->SetBorderSides(1 | 4);
  TBorderSidesGallery sides(Clock);
  sides.HandlePopup();
  ASSERT_EQ(sides.Groups()[1].Items.size(), 12u);
  // Left and right are opposite sides, for which there is no item of their own, so the mark falls
  // on item 4, the one for left and top.
  EXPECT_EQ(SelectedKey(sides), "Sides4");
  EXPECT_EQ(sides.Groups()[1].Items[9].Caption, "Top + Right + Bottom");
  sides.HandleItemMouseOver("Sides9");
  Clock.Advance(200);
  EXPECT_EQ(Edits[1]->BorderSides(), 2 | 4 | 8);
  sides.HandleMouseLeave();
  Clock.Advance(200);
  // The control gets back its real sides, left and right, and not the left and top that the marked
  // item stands for. The restore must therefore come from the control's snapshot and not from the
  // mark.
  EXPECT_EQ(Edits[0]->BorderSides(), 1 | 4);
  sides.HandleGroupItemClick("NoSides");
  EXPECT_EQ(Edits[1]->BorderSides(), 0);
  sides.HandlePopup();
  EXPECT_EQ(SelectedKey(sides), "NoSides");
}

TEST_F(BorderGalleryTest, LetterSpacingPreviewsAndRestoresAndMarksTheSpacing) {
  auto *label = new controls::TextLabel(Root.get());
  label->SetParentControl(Root.get());
  label->SetLetterSpacing(1);
  Selected = {label};
  TLetterSpacingGallery spacing(Clock);
  spacing.HandlePopup();
  // No item needs to match exactly: a spacing of 1 lies above the 0 of LetterSpacing2, so the next
  // item is marked.
  EXPECT_EQ(SelectedKey(spacing), "LetterSpacing3") << "the first item at least as wide";
  spacing.HandleItemMouseOver("LetterSpacing0");
  Clock.Advance(200);
  EXPECT_EQ(label->LetterSpacing(), -4);
  spacing.HandleMouseLeave();
  Clock.Advance(200);
  EXPECT_EQ(label->LetterSpacing(), 1);
  spacing.HandleGroupItemClick("LetterSpacing2");
  EXPECT_EQ(label->LetterSpacing(), 0) << "Normal";
  EXPECT_EQ(Log, (std::vector<std::string>{"begin 1", "end", "modified"}));
}

using FontNameGalleryTest = TFixture;

// Gives the text as it is stored, so a theme reference shows up as "#Theme#..." and not as the
// font it stands for. A control without themed properties or without a font part gives an empty
// string.
std::string StoredFontValue(const controls::TBRControl &control, const char *name) {
  const controls::TWebControlThemedProperties *list = control.FindThemedProperties();
  return list && list->FontPart() ? list->FontPart()->RawValue(name) : std::string();
}

// Joins caption and font family with a slash; an item without a family, such as a command, shows
// its caption alone.
std::vector<std::string> Captions(const TGalleryGroup &group) {
  std::vector<std::string> captions;
  for (const TGalleryItem &item : group.Items)
    captions.push_back(item.Caption + (item.FontFamily.empty() ? "" : "/" + item.FontFamily));
  return captions;
}

TEST_F(FontNameGalleryTest, TheGroupsAndTheItemTheSelectionsFontMarks) {
  // The recent fonts are one list for the whole program, so the test empties it at the start and
  // again at the end to stay independent of other tests.
  RecentFonts() = TRecentFonts();
  Theme.Fonts().SetFontName(2, "Georgia");
  controls::TBRFont &font = *Edits[0]->GetFont();
  TFontNameGallery gallery(Clock);
  gallery.HandlePopup();
  const std::vector<TGalleryGroup> &groups = gallery.Groups();
  // The five groups are there even when they have no items; an empty one just hides its header.
  // That keeps the group numbers in the keys fixed, so FontName2_4 is Verdana with or without
  // recent fonts.
  ASSERT_EQ(groups.size(), 5u);
  EXPECT_EQ(Captions(groups[0]), (std::vector<std::string>{"Arial/Arial", "Arial/Arial", "Georgia/Georgia", "Arial/Arial"}))
      << "the theme's four fonts, a missing one read as Arial";
  EXPECT_TRUE(groups[1].Items.empty());
  EXPECT_FALSE(groups[1].HeaderVisible) << "no recent fonts: no group";
  EXPECT_EQ(Captions(groups[2]), (std::vector<std::string>{"Arial/Arial", "Courier New/Courier New", "Georgia/Georgia",
                                                           "Times New Roman/Times New Roman", "Verdana/Verdana",
                                                           "Trebuchet MS/Trebuchet MS"}));
  EXPECT_FALSE(groups[3].HeaderVisible) << "no report: no report fonts";
  EXPECT_EQ(Captions(groups[4]), (std::vector<std::string>{"More Fonts...", "Edit Theme Fonts"}));
  // Which item the first selected control's font marks, made again at
  // every opening: a plain name marks its entries, a theme font only its
  // theme entry, a theme name with another theme font's style none.
  struct TCase {
    const char *Name, *Style, *Selected;
  } cases[] = {{"Verdana", "", "FontName2_4"},
               {"Fonts.Font2Name", "Fonts.Font2Style", "FontName0_2"},
               {"Fonts.Font2Name", "", "FontName0_2"},
               {"Fonts.Font2Name", "Fonts.Font1Style", ""},
               {"Gill Sans", "", "FontName1_0"}};
  for (const TCase &c : cases) {
    // Added only for its own case, so that the recent group is empty for the others. The opening
    // that follows has to pick up the new entry to be able to mark it.
    if (std::string(c.Name) == "Gill Sans")
      RecentFonts().AddRecentFont("Gill Sans");
    font.GetThemedProperties().SetValue("Name", c.Name);
    font.GetThemedProperties().SetValue("Style", c.Style);
    gallery.HandlePopup();
    EXPECT_EQ(SelectedKey(gallery), c.Selected) << c.Name << " " << c.Style;
  }
  EXPECT_TRUE(gallery.Groups()[1].HeaderVisible);
  EXPECT_EQ(Captions(gallery.Groups()[1]), (std::vector<std::string>{"Gill Sans/Gill Sans"}));
  // The prefix and the name are matched without regard to case. Valid numbers run from 0 to 3, so
  // font 4 gives -1, as does a name without the "#Theme#" prefix.
  EXPECT_EQ(TFontNameGallery::ThemeFontIndex("#THEME#fonts.font3name", ""), 3);
  EXPECT_EQ(TFontNameGallery::ThemeFontIndex("#Theme#Fonts.Font4Name", ""), -1) << "four theme fonts";
  EXPECT_EQ(TFontNameGallery::ThemeFontIndex("Fonts.Font1Name", ""), -1) << "not a reference";
  RecentFonts() = TRecentFonts();
}

// A name typed into the box right after the drop-down closed, while the
// restore of its preview is still pending, is the one the control keeps.
TEST_F(FontNameGalleryTest, ANameTypedWhileARestoreIsPendingIsKept) {
  RecentFonts() = TRecentFonts();
  controls::TBRFont &font = *Edits[0]->GetFont();
  font.SetName("Tahoma");
  controls::SyncVCLFont(font);
  Selected = {Edits[0]};
  // The gallery is registered because the box looks for its controller among the registered ones.
  // The registry owns it from here on, and TearDown frees it.
  auto &gallery = static_cast<TFontNameGallery &>(RegisterGalleryController(std::make_unique<TFontNameGallery>(Clock)));
  TFontNameGalleryComboBox box;
  ASSERT_EQ(box.GalleryController(), &gallery);
  box.OnCommit = [&] { font.SetName(box.Text()); };
  gallery.HandlePopup();
  gallery.HandleItemMouseOver("FontName2_2");
  Clock.Advance(200);
  ASSERT_EQ(font.Name(), "Georgia");
  gallery.HandleMouseLeave(); // the drop-down closed
  box.Edit()->setText("Gill Sans");
  // QLineEdit clears its modified flag in setText, so the flag is set by hand to make the text
  // look typed by a user before Return commits it.
  box.Edit()->setModified(true);
  QTest::keyClick(box.Edit(), Qt::Key_Return);
  EXPECT_EQ(font.Name(), "Gill Sans");
  // The restore was due 200 ms after the leave and would have brought back Tahoma; this step goes
  // well past that moment.
  Clock.Advance(1000);
  EXPECT_EQ(font.Name(), "Gill Sans") << "no late restore over the typed name";
  RecentFonts() = TRecentFonts();
}

TEST_F(FontNameGalleryTest, PreviewsRestoreTheFontAndAClickKeepsItAsOneChange) {
  RecentFonts() = TRecentFonts();
  controls::TBRFont &font = *Edits[0]->GetFont();
  font.SetName("Tahoma");
  font.GetThemedProperties().SetValue("Style", "BOLD");
  controls::SyncVCLFont(font);
  Selected = {Edits[0]};
  int themeFontEdits = 0;
  GallerySite().EditThemeFonts = [&themeFontEdits] { ++themeFontEdits; };
  TFontNameGallery gallery(Clock);
  gallery.HandlePopup();
  // A theme font brings its theme style along; a plain font after it
  // the style from before the gallery first wrote.
  gallery.HandleItemMouseOver("FontName0_1");
  Clock.Advance(200);
  EXPECT_EQ(StoredFontValue(*Edits[0], "Name"), "#Theme#Fonts.Font1Name");
  EXPECT_EQ(StoredFontValue(*Edits[0], "Style"), "#Theme#Fonts.Font1Style");
  // There was no leave in between, so the control still holds the theme's style when this preview
  // starts. Taking the style from the control now would keep the theme's, whereas "BOLD" is
  // expected.
  gallery.HandleItemMouseOver("FontName2_2");
  Clock.Advance(200);
  EXPECT_EQ(StoredFontValue(*Edits[0], "Name"), "Georgia");
  EXPECT_EQ(StoredFontValue(*Edits[0], "Style"), "BOLD");
  EXPECT_EQ(font.Data().Name, "Georgia") << "drawn in it";
  gallery.HandleMouseLeave();
  Clock.Advance(200);
  EXPECT_EQ(font.Name(), "Tahoma");
  EXPECT_EQ(font.Data().Name, "Tahoma");
  EXPECT_TRUE(Log.empty()) << "previews are no change";
  // "More Fonts" changes no control.
  gallery.HandleGroupItemClick("EditThemeFonts");
  EXPECT_EQ(themeFontEdits, 1);
  EXPECT_EQ(font.Name(), "Tahoma");
  EXPECT_TRUE(Log.empty());
  gallery.HandleItemMouseOver("FontName2_1");
  Clock.Advance(200);
  gallery.HandleMouseLeave();
  // The control already shows this font from the preview, yet the click must still make a proper
  // change of it and call off the waiting restore.
  gallery.HandleGroupItemClick("FontName2_1");
  Clock.Advance(400);
  EXPECT_EQ(font.Name(), "Courier New") << "the click stopped the restore";
  EXPECT_EQ(font.Data().Name, "Courier New");
  EXPECT_EQ(StoredFontValue(*Edits[0], "Style"), "BOLD");
  EXPECT_EQ(Log, (std::vector<std::string>{"begin 1", "end", "modified"}));
  // A web-safe font is never a recent one; another font is.
  EXPECT_EQ(RecentFonts().Count(), 0u);
  RecentFonts().AddRecentFont("Gill Sans");
  // Opened again so that the recent group contains the font just added and its item can be
  // clicked.
  gallery.HandlePopup();
  gallery.HandleGroupItemClick("FontName1_0");
  EXPECT_EQ(font.Name(), "Gill Sans");
  // Clicking a font that is already a recent one must not add it a second time.
  ASSERT_EQ(RecentFonts().Count(), 1u);
  RecentFonts() = TRecentFonts();
}

} // namespace
} // namespace bravel::themes::gui
