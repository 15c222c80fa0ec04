// The image effect of a control: when one is made, what it shows per
// state, when it goes, its faint paint while dragged, and its place in the
// design stream.
#include "controls/ControlImageEffect.h"
#include "controls/ControlStyle.h"
#include "controls/tests/ControlTestSupport.h"
#include "foundation/ComponentStreaming.h"
#include "themes/ControlStyles.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"
#include "themes/effects/Transforms.h"
#include "themes/raster/Bitmap32.h"

#include <gtest/gtest.h>

#include <functional>

namespace bravel::controls {
namespace {

using test::Load;
using test::Save;
using test::TDesign;
using test::TTestPanel;

// A panel that renders its look through an image effect.
class TEffectPanel : public TTestPanel {
public:
  using TTestPanel::TTestPanel;
  // Both answers come from plain fields, so a test can change them on a live panel. The paint test
  // does so when it turns Allow off after the effect was made.
  bool AllowImageEffects() const override { return Allow; }
  bool FollowsOwnerState() const override { return Follows; }
  bool Allow = true;
  bool Follows = false;
};

// Runs once per TEffectDesign, so the FindClass check keeps the second and later designs from
// registering the class again. The test controls go first because TTestPanel is looked up as the
// parent class. Loading a saved design needs the class known by name.
void RegisterEffectPanel() {
  test::RegisterTestControls();
  themes::effects::RegisterStandardTransforms();
  component::TClassRegistry &registry = component::TClassRegistry::Instance();
  if (!registry.FindClass("TEffectPanel"))
    registry.Register<TEffectPanel>("TEffectPanel", registry.FindClass("TTestPanel"), ControlFactory<TEffectPanel>());
}

struct TEffectDesign : TDesign {
  TEffectDesign() { RegisterEffectPanel(); }
  // Root is the owner whatever the parent is, which lets FindComponent on the root find nested
  // panels. SetBounds takes a width and a height, so the edges of the rectangle are converted
  // first.
  TEffectPanel &EffectPanel(component::TComponent *parent, const std::string &name, TRect bounds) {
    auto *panel = new TEffectPanel(Root.get());
    panel->SetName(name);
    panel->SetParentControl(parent);
    panel->SetBounds(bounds.Left, bounds.Top, RectWidth(bounds), RectHeight(bounds));
    return *panel;
  }
};

// The true argument makes the transformation when the item has none of that name. Shows passes
// false to the same kind of call, so that a check never adds what it looks for.
void AddTransform(TBRControlStyle &item, const std::string &name) {
  item.GetTransformations()->FindTransformation(name, true);
}

// The null check comes first, so a control without an effect counts as showing nothing. The
// effective list is asked, not the effect's own one, because the latter stays empty while the
// style items hold the transformations.
bool Shows(const TBRControl &control, const std::string &name) {
  return control.ImageEffect() &&
         control.ImageEffect()->EffectiveTransformations().FindTransformation(name, false) != nullptr;
}

TEST(ControlImageEffect, MadeOnlyWhereAllowedAndNeededOrForced) {
  struct TCase {
    bool Allow, Transform, Force, Made;
  };
  // Row three shows that force makes an effect nobody needs. The last row shows that force does
  // not overrule a control that disallows effects.
  const TCase cases[] = {
      {true, true, false, true},   {true, false, false, false}, {true, false, true, true},
      {false, true, false, false}, {false, true, true, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Allow << c.Transform << c.Force);
    TEffectDesign d;
    TEffectPanel &panel = d.EffectPanel(d.Root.get(), "Box", BoundsRect(0, 0, 40, 30));
    panel.Allow = c.Allow;
    // Called in each row, also where no transformation follows, so the rows without one test an
    // existing but empty default item.
    panel.GetDefaultStyleItem();
    if (c.Transform) {
      // Adding a transformation asks for the effect of its own accord.
      AddTransform(*panel.GetDefaultStyleItem(), "RoundCornersTransform");
      // At this point nothing has been forced yet, so only an effect that the added transformation
      // asked for by itself may exist. For the first row this gives true, for the two disallowed
      // rows false.
      EXPECT_EQ(panel.HasImageEffect(), c.Made && !c.Force);
    }
    // Need is judged by the transformations alone. A disallowed panel with a transformation still
    // needs an effect, it just does not get one.
    EXPECT_EQ(panel.NeedsImageEffect(), c.Transform);
    panel.UpdateImageEffect(c.Force);
    EXPECT_EQ(panel.HasImageEffect(), c.Made);
  }
}

TEST(ControlImageEffect, ShowsTheTransformationsOfTheShownStateLessItsRemovedOnes) {
  TEffectDesign d;
  TEffectPanel &panel = d.EffectPanel(d.Root.get(), "Box", BoundsRect(0, 0, 40, 30));
  AddTransform(*panel.GetDefaultStyleItem(), "RoundCornersTransform");
  // The state item adds a shadow and removes the corners that it would otherwise take over from
  // the default item. The removed name is in lower case to show that it matches without regard to
  // case.
  TBRControlStyle &over = *panel.GetStyleItem("MouseOver");
  AddTransform(over, "ShadowTransform");
  over.SetRemovedTransformsText("roundcornerstransform");
  panel.UpdateImageEffect(false);
  ASSERT_TRUE(panel.HasImageEffect());
  EXPECT_TRUE(Shows(panel, "RoundCornersTransform"));
  EXPECT_FALSE(Shows(panel, "ShadowTransform"));

  panel.ApplyState("MouseOver", true);
  EXPECT_EQ(panel.ImageEffect()->StateName(), "MouseOver");
  EXPECT_TRUE(Shows(panel, "ShadowTransform"));
  EXPECT_FALSE(Shows(panel, "RoundCornersTransform"));
  // The effect keeps none of its own: the items hold them.
  EXPECT_EQ(panel.ImageEffect()->Transformations().Count(), 0);

  // The removal belongs to the MouseOver item, so leaving that state brings the corners back.
  panel.ApplyState("", true);
  EXPECT_TRUE(Shows(panel, "RoundCornersTransform"));
}

// A theme style whose run-time state has an effect of its own: a control of
// that style shows the state's transformations in that state, the style's
// default ones in a state the style does not define.
TEST(ControlImageEffect, AThemeStylesStateShowsItsOwnEffect) {
  // Declared before the clean-up object below, so the design is destroyed after the theme has gone
  // and the panel has to survive losing its project theme.
  TEffectDesign d;
  auto owned = std::make_unique<themes::TDesignTheme>("", true);
  owned->SetThemeName("StateEffects");
  owned->SetHidden(true);
  // The plain pointer is taken before the move, since the unique pointer is empty once the manager
  // owns the theme.
  themes::TDesignTheme *theme = owned.get();
  themes::ThemeManager().AddTheme(std::move(owned));
  themes::ThemeManager().SetProjectTheme(theme);
  // A destructor does the clean-up, so it also runs when an ASSERT leaves the test early. The
  // project theme is reset before the hidden themes are removed, so it does not name a theme that
  // is already gone. The theme is removed with them because it was set hidden.
  struct TDrop {
    ~TDrop() {
      themes::ThemeManager().SetProjectTheme(nullptr);
      themes::ThemeManager().RemoveHiddenThemes();
    }
  } drop;
  TEffectPanel &panel = d.EffectPanel(d.Root.get(), "Box", BoundsRect(0, 0, 40, 30));
  // The same class name is the key under which the theme files the styles and the first part of
  // the panel's Style value. If they differed, the panel would not find the style.
  const std::string controlClass = panel.QualifiedControlName();
  // A theme style's transformations are those of its effect.
  const auto styleEffect = [&](const std::string &state, const std::string &transform) {
    // FindStyle makes the missing entry here. An empty state gives the style's default entry, a
    // named one the entry for that state.
    themes::TControlStyleItem *item = theme->Styles().FindStyle(controlClass, "Fancy", true, state);
    item->GetEffect(true);
    item->GetTransformations()->FindTransformation(transform, true);
  };
  styleEffect("", "RoundCornersTransform");
  styleEffect("MouseOver", "ShadowTransform");
  panel.GetDefaultThemedProperties().SetValue("Style", controlClass + ".Fancy");
  // Forced, so that the effect is there whether or not the panel's own items would ask for one.
  panel.UpdateImageEffect(true);
  ASSERT_TRUE(panel.HasImageEffect());
  struct TCase {
    const char *State;
    bool Corners, Shadow;
  };
  // MouseOver replaces the default transformations and does not add to them, so the corners go.
  // The theme has no Disabled entry, so that state falls back to the corners. The last row checks
  // that going back to the normal state works after the others.
  const TCase cases[] = {
      {"", true, false},
      {"MouseOver", false, true},
      {"Disabled", true, false},
      {"", true, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.State);
    panel.ApplyState(c.State, true);
    EXPECT_EQ(Shows(panel, "RoundCornersTransform"), c.Corners);
    EXPECT_EQ(Shows(panel, "ShadowTransform"), c.Shadow);
  }
}

// Two transformations with one removed leave one visible. Detaching writes that result into the
// item: the shadow is dropped from its list, and the removal list is emptied because nothing is
// left for it to hide.
TEST(ControlImageEffect, DetachingAStateKeepsWhatTheEffectShowsAsTheItemsOwn) {
  TEffectDesign d;
  TEffectPanel &panel = d.EffectPanel(d.Root.get(), "Box", BoundsRect(0, 0, 40, 30));
  // The reference is used again after detaching, so the test also relies on the item being changed
  // in place and not replaced.
  TBRControlStyle &item = *panel.GetDefaultStyleItem();
  AddTransform(item, "RoundCornersTransform");
  AddTransform(item, "ShadowTransform");
  item.SetRemovedTransformsText("ShadowTransform");
  panel.UpdateImageEffect(false);
  panel.DetachStateFromStyle();
  ASSERT_EQ(item.GetTransformations()->Count(), 1);
  EXPECT_EQ(item.GetTransformations()->Item(0)->Transform(), "RoundCornersTransform");
  EXPECT_EQ(item.GetRemovedTransforms()->Count(), 0);
  EXPECT_TRUE(Shows(panel, "RoundCornersTransform"));
}

TEST(ControlImageEffect, NothingHappensWhileLoadingOrWhileTheStylesAreUpdated) {
  // Each entry wraps a given body in one kind of hold, so the same requests run between its start
  // and its end.
  const std::vector<std::pair<const char *, std::function<void(TEffectPanel &, const std::function<void()> &)>>>
      holds = {
          {"loading",
           [](TEffectPanel &p, const std::function<void()> &f) {
             p.SetLoading(true);
             f();
             p.SetLoading(false);
           }},
          {"styles updating",
           [](TEffectPanel &p, const std::function<void()> &f) {
             p.GetControlStyles()->BeginUpdate();
             f();
             p.GetControlStyles()->EndUpdate();
           }},
      };
  for (const auto &[name, hold] : holds) {
    SCOPED_TRACE(name);
    TEffectDesign d;
    TEffectPanel &panel = d.EffectPanel(d.Root.get(), "Box", BoundsRect(0, 0, 40, 30));
    TBRControlStyle &item = *panel.GetDefaultStyleItem();
    // Three ways to ask for an effect are tried inside the hold: adding a transformation, forcing
    // one control and the recursive-looking plural call. None may make one, not even with force.
    hold(panel, [&] {
      AddTransform(item, "RoundCornersTransform");
      panel.UpdateImageEffect(true);
      panel.UpdateImageEffects(true);
      EXPECT_FALSE(panel.HasImageEffect());
    });
    // No force is given, so the effect comes from the transformation that was added during the
    // hold. Requests are skipped while held, but the change itself is not lost.
    panel.UpdateImageEffects(false);
    EXPECT_TRUE(panel.HasImageEffect());
  }
}

TEST(ControlImageEffect, ADisabledContainerRefreshesAllChildrenAnEnabledOneOnlyFollowers) {
  for (const bool disabled : {false, true}) {
    SCOPED_TRACE(disabled);
    TEffectDesign d;
    TEffectPanel &box = d.EffectPanel(d.Root.get(), "Box", BoundsRect(0, 0, 200, 100));
    TEffectPanel &follower = d.EffectPanel(&box, "Follower", BoundsRect(0, 0, 40, 30));
    TEffectPanel &own = d.EffectPanel(&box, "Own", BoundsRect(50, 0, 40, 30));
    follower.Follows = true;
    // Both children must start with a need for an effect but without one. The update bracket holds
    // back the request that adding makes, and the free call drops an effect that ending the
    // bracket may have brought.
    for (TEffectPanel *child : {&follower, &own}) {
      child->GetControlStyles()->BeginUpdate();
      AddTransform(*child->GetDefaultStyleItem(), "RoundCornersTransform");
      child->GetControlStyles()->EndUpdate();
      child->FreeImageEffect();
    }
    // Only the container changes its state here. An effect on a child can therefore come only from
    // the container's refresh.
    box.ApplyState(disabled ? "Disabled" : "MouseOver", true);
    EXPECT_TRUE(follower.HasImageEffect());
    EXPECT_EQ(own.HasImageEffect(), disabled);
  }
}

TEST(ControlImageEffect, FreedByResetApplyingAStyleByNameAndLoadingASnapshot) {
  const std::vector<std::pair<const char *, std::function<void(TEffectPanel &)>>> steps = {
      {"ResetEffect", [](TEffectPanel &p) { p.ResetEffect(); }},
      {"ApplyStyleByName", [](TEffectPanel &p) { p.ApplyStyleByName("Plain"); }},
      {"LoadSnapshot", [](TEffectPanel &p) { p.LoadSnapshot(nullptr); }},
  };
  for (const auto &[name, step] : steps) {
    SCOPED_TRACE(name);
    TEffectDesign d;
    TEffectPanel &panel = d.EffectPanel(d.Root.get(), "Box", BoundsRect(0, 0, 40, 30));
    // The panel has no transformations, so force is needed to have an effect to free.
    panel.UpdateImageEffect(true);
    ASSERT_TRUE(panel.HasImageEffect());
    step(panel);
    EXPECT_FALSE(panel.HasImageEffect());
  }
}

TEST(ControlImageEffect, AThemeStyleChangeFreesAnEffectThatBecameEmptyAndKeepsANeededOne) {
  struct TCase {
    const char *Changed;
    bool Transform, Kept;
  };
  const TCase cases[] = {
      {"Fancy", false, false}, // the named style changed; nothing needs the effect
      {"fancy", false, false}, // names compare without case
      {"Other", false, true},  // another style: untouched
      {"Fancy", true, true},   // the own item still has a transformation
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Changed << c.Transform);
    TEffectDesign d;
    TEffectPanel &panel = d.EffectPanel(d.Root.get(), "Box", BoundsRect(0, 0, 40, 30));
    panel.GetDefaultThemedProperties().SetValue("Style", "Fancy");
    if (c.Transform)
      AddTransform(*panel.GetDefaultStyleItem(), "RoundCornersTransform");
    // Forced so that the rows without a transformation also start with an effect. What remains
    // afterwards then depends on the changed name and on need alone.
    panel.UpdateImageEffect(true);
    panel.ThemeStyleChanged(c.Changed);
    EXPECT_EQ(panel.HasImageEffect(), c.Kept);
  }
}

TEST(ControlImageEffect, AShadowCopyPaintsFaint) {
  TEffectDesign d;
  TEffectPanel &panel = d.EffectPanel(d.Root.get(), "Box", BoundsRect(0, 0, 20, 10));
  // The low byte of the colour is red, so 255 is pure red. The red and blue checks below rest on
  // this.
  panel.GetDefaultThemedProperties().SetValue("Color", "255");
  AddTransform(*panel.GetDefaultStyleItem(), "RoundCornersTransform");
  ASSERT_TRUE(panel.HasImageEffect());
  // Each call paints on a fresh, fully transparent canvas, so earlier paint cannot add up. Column
  // 10 of row 5 is the middle of the 20 by 10 panel, away from the rounded corners.
  auto centre = [&] {
    themes::raster::TBitmap32 canvas(20, 10);
    canvas.Clear(0);
    panel.PaintImageEffect(canvas);
    return canvas.ScanLine(5)[10];
  };
  EXPECT_EQ(themes::raster::AlphaOf(centre()), 255);
  EXPECT_EQ(themes::raster::RedOf(centre()), 255);
  EXPECT_EQ(themes::raster::BlueOf(centre()), 0);
  panel.SetIsShadowCopy(true);
  // Only the alpha drops to the ghost value. The red part stays 255, so the colour is not scaled
  // by the alpha.
  EXPECT_EQ(themes::raster::AlphaOf(centre()), TBRControlImageEffect::GhostAlpha);
  EXPECT_EQ(themes::raster::RedOf(centre()), 255);
  EXPECT_TRUE(panel.ImageEffect()->Ghost());
  panel.SetIsShadowCopy(false);
  EXPECT_EQ(themes::raster::AlphaOf(centre()), 255);
  EXPECT_FALSE(panel.ImageEffect()->Ghost());
  // A control that does not render through effects paints none.
  panel.Allow = false;
  EXPECT_EQ(themes::raster::AlphaOf(centre()), 0);
}

TEST(ControlImageEffect, TheEffectStreamsWithTheDesignAndComesBack) {
  TEffectDesign d;
  TEffectPanel &panel = d.EffectPanel(d.Root.get(), "Box", BoundsRect(10, 10, 60, 40));
  AddTransform(*panel.GetDefaultStyleItem(), "RoundCornersTransform");
  AddTransform(*panel.GetStyleItem("MouseOver"), "ShadowTransform");
  TEffectPanel &plain = d.EffectPanel(d.Root.get(), "Plain", BoundsRect(100, 10, 60, 40));
  plain.UpdateImageEffect(true); // empty and not needed: not written
  ASSERT_TRUE(panel.HasImageEffect());

  const std::string first = Save(*d.Root);
  EXPECT_NE(first.find("TBRControlImageEffect"), std::string::npos);
  // The first and last hits being the same means that the name occurs once. That one is the effect
  // of Box, so the empty effect of Plain was left out.
  EXPECT_EQ(first.find("TBRControlImageEffect"), first.rfind("TBRControlImageEffect"));
  auto loaded = Load(first);
  auto *box = dynamic_cast<TEffectPanel *>(loaded->FindComponent("Box"));
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->HasImageEffect());
  EXPECT_EQ(box->ImageEffect()->Owner(), box);
  EXPECT_TRUE(Shows(*box, "RoundCornersTransform"));
  EXPECT_FALSE(dynamic_cast<TEffectPanel *>(loaded->FindComponent("Plain"))->HasImageEffect());
  // Saving what was loaded must give the same bytes, which catches values that are lost or gained
  // on the way in.
  EXPECT_EQ(Save(*loaded), first);
  // Through the XML form and back: the same bytes.
  rtl::TStringStream binary(first);
  rtl::TMemoryStream xml;
  foundation::ComponentStreamToXMLStream(binary, xml, "UTF-8");
  EXPECT_NE(std::string(xml.Bytes()).find("TBRControlImageEffect"), std::string::npos);
  rtl::TStringStream xmlInput(std::string(xml.Bytes()));
  rtl::TMemoryStream back;
  foundation::XMLStreamToComponentStream(xmlInput, back);
  EXPECT_EQ(std::string(back.Bytes()), first);

  // A damaged copy loads or fails, never leaving a dangling effect.
  for (size_t cut = first.size() / 2; cut < first.size(); ++cut) {
    // The cuts run from half the length to one byte short of it, for 1000 bytes from 500 to 999.
    // Only rtl::Exception counts as a proper failure; another exception type ends the test. A
    // partial design is destroyed inside the try block, so its clean-up is exercised too.
    try {
      auto partial = Load(first.substr(0, cut));
    } catch (const rtl::Exception &) {
    }
  }
}

} // namespace
} // namespace bravel::controls
