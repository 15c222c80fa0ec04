// The image and text effects of the standard controls: each control makes
// its own class, the text part follows the control's settings, and the
// margins, transformations and picture settings the renderer reads.
#include "controls/StandardEffects.h"
#include "controls/Button.h"
#include "controls/DropDown.h"
#include "controls/ListControls.h"
#include "controls/SimpleControls.h"
#include "controls/StandardGeometry.h"
#include "controls/TextControls.h"
#include "controls/tests/ControlTestSupport.h"
#include "themes/GraphicTransforms.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"
#include "themes/effects/Transforms.h"
#include "themes/raster/Bitmap32.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

namespace fx = themes::effects;

// Sets up a fresh design whose constructor registers the button, text, list, simple and drop-down
// control classes before any control is added. Tests that loop over cases build a new one per
// pass, so a name such as Button1 can be used again.
struct TEffectDesign : test::TDesign {
  TEffectDesign() {
    RegisterButtonClasses();
    RegisterTextControlClasses();
    RegisterListControlClasses();
    RegisterSimpleControlClasses();
    RegisterDropDownClasses();
  }
  // The root goes in twice, first as the constructor argument and then as the parent control. The
  // fixture never deletes the control, and callers use the reference only while the design is
  // alive.
  template <class T> T &Add(const std::string &name) {
    auto *control = new T(Root.get());
    control->SetName(name);
    control->SetParentControl(Root.get());
    return *control;
  }
};

// One design holds all the controls here, so each row needs its own control name. The check goes
// both ways: from the control to its effect's class name, and from that name back through the
// class registry.
TEST(StandardEffects, EachControlMakesItsOwnEffectClass) {
  TEffectDesign d;
  const std::pair<TBRControl *, const char *> cases[] = {
      {&d.Add<Button>("Button1"), "TWebButtonImageEffect"},
      {&d.Add<TextEdit>("Edit1"), "TWebEditImageEffect"},
      {&d.Add<TextLabel>("Label1"), "TWebLabelImageEffect"},
      {&d.Add<Image>("Image1"), "TWebImageEffect"},
      {&d.Add<Rectangle>("Rectangle1"), "TWebRectangleImageEffect"},
      {&d.Add<ListBox>("ListBox1"), "TWebListBoxImageEffect"},
      {&d.Add<ProgressBarProgress>("Bar1"), "TProgressBarProgressImageEffect"},
  };
  for (const auto &[control, name] : cases) {
    SCOPED_TRACE(name);
    TBRControlImageEffect *effect = control->GetImageEffect();
    ASSERT_NE(effect, nullptr);
    const component::TClassInfo *cls = effect->ClassInfo();
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->Name(), name) << "a stored effect is written under this name";
    // A stored effect of that name read into the control becomes the control's
    // own class.
    const component::TClassInfo *byName = component::TClassRegistry::Instance().FindClass(name);
    ASSERT_NE(byName, nullptr);
    // This compares pointers, so the registry has to return the very class object the effect
    // reports, not merely one with an equal name.
    EXPECT_EQ(byName, cls);
  }
}

// Checks that FollowControl copies the button's settings into the text effect, and that
// GetTextRect takes the icon's size plus its margin off the side the icon stands on. Without a
// picture the rectangle comes back whole.
TEST(TWebButtonTextEffect, FollowsTheButtonAndKeepsOutOfTheIconsRoom) {
  struct TCase {
    TAlignment Alignment;
    const char *Caption;
    TAlignment IconHorz;
    TVerticalAlignment IconVert;
    const char *Picture;
    // The effect has its own alignment constants in the fx namespace, held as int, so each row
    // pairs a control alignment with the effect value it must turn into.
    int TextAlignment;
    bool Multiline;
    themes::raster::TRect TextRect; // of (0, 0, 100, 40)
  };
  // The icon is 16 x 16 with margins of 4 across and 2 down. A left icon moves Left to 16 + 4 =
  // 20. A right icon at the top gives Right 100 - 20 = 80 and Top 16 + 2 = 18. A centred icon at
  // the bottom takes height only, so Bottom is 40 - 18 = 22.
  const TCase cases[] = {
      {TAlignment::taCenter,
       "OK",
       TAlignment::taLeftJustify,
       TVerticalAlignment::taVerticalCenter,
       "",
       fx::taCenter,
       false,
       {0, 0, 100, 40}},
      {TAlignment::taRightJustify,
       "Two\r\nlines",
       TAlignment::taLeftJustify,
       TVerticalAlignment::taVerticalCenter,
       "go.png",
       fx::taRightJustify,
       true,
       {20, 0, 100, 40}},
      {TAlignment::taLeftJustify,
       "Go",
       TAlignment::taRightJustify,
       TVerticalAlignment::taAlignTop,
       "go.png",
       fx::taLeftJustify,
       false,
       {0, 18, 80, 40}},
      {TAlignment::taCenter,
       "Go",
       TAlignment::taCenter,
       TVerticalAlignment::taAlignBottom,
       "go.png",
       fx::taCenter,
       false,
       {0, 0, 100, 22}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Caption);
    TEffectDesign d;
    Button &button = d.Add<Button>("Button1");
    button.SetAlignment(c.Alignment);
    button.SetCaption(c.Caption);
    button.Icon()->SetHorzAlign(c.IconHorz);
    button.Icon()->SetVertAlign(c.IconVert);
    button.Icon()->SetHorzMargin(4);
    button.Icon()->SetVertMargin(2);
    button.Icon()->SetPicture(c.Picture);
    button.SetIconImageSize(16, 16);
    auto *effect = dynamic_cast<TWebButtonImageEffect *>(button.GetImageEffect());
    ASSERT_NE(effect, nullptr);
    // CreateTextEffect returns a reference to the base type. Casting its address yields null for a
    // wrong class, which the next assertion reports, where a reference cast would throw.
    auto *text = dynamic_cast<TWebButtonTextEffect *>(&effect->CreateTextEffect());
    ASSERT_NE(text, nullptr);
    // Both alignments are preset to left and top, so a centred or right result can only have come
    // from FollowControl. The vertical one must end up centred in every case.
    text->TextAlignment = fx::taLeftJustify;
    text->VerticalAlign = fx::taAlignTop;
    effect->FollowControl();
    EXPECT_EQ(text->TextAlignment, c.TextAlignment);
    EXPECT_EQ(text->VerticalAlign, fx::taVerticalCenter);
    EXPECT_EQ(text->Multiline, c.Multiline);
    const themes::raster::TRect r = text->GetTextRect({0, 0, 100, 40});
    EXPECT_EQ(r.Left, c.TextRect.Left);
    EXPECT_EQ(r.Top, c.TextRect.Top);
    EXPECT_EQ(r.Right, c.TextRect.Right);
    EXPECT_EQ(r.Bottom, c.TextRect.Bottom);
  }
}

// Follows the icon's room through to real pixels, where the test above looks only at the computed
// rectangle.
TEST(TWebButtonTextEffect, PaintedCaptionKeepsOutOfTheIconsRoom) {
  // The leftmost inked column of a left-aligned caption painted through
  // the control, with and without a left icon of 16 px and 4 px margin.
  const auto leftmostInk = [](const char *picture) {
    TEffectDesign d;
    // The antialiasing transformation is asked for by name further down, so the standard
    // transforms are registered before that.
    themes::effects::RegisterStandardTransforms();
    Button &button = d.Add<Button>("Button1");
    button.SetBounds(0, 0, 120, 30);
    button.SetTransparent(true); // only the text has ink
    button.SetBorderStyle(THTMLBorderStyle::bsNone);
    button.SetAlignment(TAlignment::taLeftJustify);
    button.SetCaption("WWWW");
    button.Icon()->SetHorzAlign(TAlignment::taLeftJustify);
    button.Icon()->SetHorzMargin(4);
    button.Icon()->SetPicture(picture);
    button.SetIconImageSize(16, 16);
    // The returned transformation is dropped; the call is made for its effect on the default style
    // item, and it has to come before the image effect is updated.
    button.GetDefaultStyleItem()->GetTransformations()->FindTransformation("AntialiasTextTransform", true);
    button.UpdateImageEffect(true);
    TBRControlImageEffect *effect = button.ImageEffect();
    // Here the effect may be null. The -2 keeps that failure apart from the -1 that means nothing
    // was painted, and both fail the checks below.
    if (!effect)
      return -2;
    // The text part is created only if the update did not leave one, and Refresh follows so that
    // the effect is brought up to date with it before painting.
    if (!effect->GetTextEffect())
      effect->CreateTextEffect();
    effect->Refresh();
    // The bitmap is exactly as large as the button and starts fully transparent, so any pixel with
    // alpha above 0 was put there by the paint call.
    themes::raster::TBitmap32 target(120, 30);
    target.Clear(0);
    button.PaintImageEffect(target);
    // Columns are the outer loop, so the first inked pixel found lies in the leftmost inked
    // column, whatever its row.
    for (int x = 0; x < target.Width(); ++x)
      for (int y = 0; y < target.Height(); ++y)
        if (themes::raster::AlphaOf(target.Pixel(x, y)) > 0)
          return x;
    return -1;
  };
  const int plain = leftmostInk("");
  const int withIcon = leftmostInk("go.png");
  // This must stop the test first: a -1 or -2 would otherwise pass the "less than 20" check that
  // follows.
  ASSERT_GE(plain, 0) << "the caption is painted";
  // Without an icon the caption has to start inside the first 20 columns; otherwise the last check
  // would hold even if the icon moved nothing.
  EXPECT_LT(plain, 20);
  EXPECT_GE(withIcon, 20) << "the icon takes 16 + 4 px on the left";
}

// The label has a justify setting that the text effect is expected to show as left. Wrapping,
// spacing and the multiline flag are followed as well, and the client margins are 1 on each side
// in every case.
TEST(TWebLabelTextEffect, FollowsTheLabelWithJustifiedTextAsLeft) {
  struct TCase {
    TTextAlignment Alignment;
    const char *Caption;
    bool WordWrap;
    int Spacing;
    int TextAlignment;
    bool Multiline;
  };
  // The second row spells its break as the characters #13, has wrapping on, and expects multiline
  // text. The third holds a real carriage return with wrapping off and expects a single line.
  const TCase cases[] = {
      {TTextAlignment::taJustify, "one", false, 0, fx::taLeftJustify, false},
      {TTextAlignment::taCenter, "one#13two", true, 2, fx::taCenter, true},
      {TTextAlignment::taRightJustify, "one\rtwo", false, -1, fx::taRightJustify, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Caption);
    TEffectDesign d;
    TextLabel &label = d.Add<TextLabel>("Label1");
    label.SetAlignment(c.Alignment);
    label.SetCaption(c.Caption);
    label.SetWordWrap(c.WordWrap);
    label.SetLetterSpacing(c.Spacing);
    auto *effect = dynamic_cast<TWebLabelImageEffect *>(label.GetImageEffect());
    ASSERT_NE(effect, nullptr);
    fx::TTextEffect &text = effect->CreateTextEffect();
    effect->FollowControl();
    EXPECT_EQ(text.TextAlignment, c.TextAlignment);
    EXPECT_EQ(text.WordWrap, c.WordWrap);
    // Compared with what the label reports rather than with the number in the row, so the test
    // asks only that label and effect agree.
    EXPECT_EQ(text.LetterSpacing, label.LetterSpacing());
    EXPECT_EQ(text.Multiline, c.Multiline);
    const themes::raster::TRect m = effect->GetClientMargins();
    EXPECT_EQ(m.Left, 1);
    EXPECT_EQ(m.Top, 1);
    EXPECT_EQ(m.Right, 1);
    EXPECT_EQ(m.Bottom, 1);
  }
}

// The effect wraps only if the edit has both MultiLine and WordWrap set. Wrapping asked for on a
// single-line edit is dropped, while Multiline simply follows MultiLine.
TEST(TWebEditTextEffect, WrapsOnlyWhileMultiLine) {
  struct TCase {
    bool MultiLine, WordWrap, ExpectedWrap;
  };
  for (const TCase &c : {TCase{false, true, false}, TCase{true, true, true}, TCase{true, false, false}}) {
    TEffectDesign d;
    TextEdit &edit = d.Add<TextEdit>("Edit1");
    edit.SetMultiLine(c.MultiLine);
    edit.SetWordWrap(c.WordWrap);
    TBRControlImageEffect *effect = edit.GetImageEffect();
    // The text part has to exist before FollowControl runs, since its fields are what the checks
    // read afterwards.
    fx::TTextEffect &text = effect->CreateTextEffect();
    effect->FollowControl();
    EXPECT_EQ(text.WordWrap, c.ExpectedWrap);
    EXPECT_EQ(text.Multiline, c.MultiLine);
  }
}

// The filter decides which transformations an effect accepts. The edit refuses text antialiasing,
// the label refuses rounded corners and shadows, and the button takes everything listed.
TEST(StandardEffects, TransformationsEachEffectTakes) {
  TEffectDesign d;
  TBRControlImageEffect *edit = d.Add<TextEdit>("Edit1").GetImageEffect();
  TBRControlImageEffect *label = d.Add<TextLabel>("Label1").GetImageEffect();
  TBRControlImageEffect *button = d.Add<Button>("Button1").GetImageEffect();
  struct TCase {
    const char *Transform;
    bool Edit, Label, Button;
  };
  // The antialiasing transform appears with and without the leading T, and both spellings must get
  // the same answers.
  for (const TCase &c :
       {TCase{"AntialiasTextTransform", false, true, true}, TCase{"TAntialiasTextTransform", false, true, true},
        TCase{"ReflectionTransform", true, true, true}, TCase{"RoundCornersTransform", true, false, true},
        TCase{"ShadowTransform", true, false, true}}) {
    SCOPED_TRACE(c.Transform);
    themes::TGraphicTransformation t;
    t.SetTransform(c.Transform);
    EXPECT_EQ(edit->TransformationFilter(t), c.Edit);
    EXPECT_EQ(label->TransformationFilter(t), c.Label);
    EXPECT_EQ(button->TransformationFilter(t), c.Button);
  }
}

// Stretch and mode are passed on independently: the second row has stretching off, yet its mode
// smFitXY still reaches the effect. Bundling needs the flag set and no data field, so the same row
// asks for it, names the field Photo and gets false.
TEST(TWebImageEffect, TakesTheImagesStretchAndBundling) {
  struct TCase {
    bool Stretch;
    TStretchMode Mode;
    bool Bundled;
    const char *DataField;
    bool ExpectedBundled;
  };
  for (const TCase &c :
       {TCase{true, TStretchMode::smFitX, true, "", true}, TCase{false, TStretchMode::smFitXY, true, "Photo", false},
        TCase{true, TStretchMode::smFitY, false, "", false}}) {
    TEffectDesign d;
    Image &image = d.Add<Image>("Image1");
    image.SetStretch(c.Stretch);
    image.SetStretchMode(c.Mode);
    image.SetBundled(c.Bundled);
    image.SetDataField(c.DataField);
    TBRControlImageEffect *effect = image.GetImageEffect();
    effect->FollowControl();
    EXPECT_EQ(effect->Stretch(), c.Stretch);
    EXPECT_EQ(effect->StretchMode(), int(c.Mode));
    EXPECT_EQ(effect->Bundled(), c.ExpectedBundled) << "a bound image is not bundled";
    EXPECT_TRUE(effect->DrawsOwnShape());
  }
}

// The preview rounds the sample's corners by itself unless the theme's default button effect
// already has a corner transformation, even one set to square. The gradient row shows that an
// unrelated transformation does not count.
TEST(PaintEffectThemePreview, RoundsTheCornersOnlyWhenTheButtonEffectRoundsNone) {
  // The sample's corner pixel is left clear by rounded corners and
  // covered by square ones; its middle is always painted.
  struct TCase {
    const char *Name;
    const char *Transform; // of the theme's default button effect; none when null
    bool Rounded;
  };
  // No TEffectDesign is built in this test, so it registers the transforms and the simple controls
  // itself, once for all cases.
  themes::effects::RegisterStandardTransforms();
  RegisterSimpleControlClasses();
  for (const TCase &c : {TCase{"no button effect", nullptr, true},
                         TCase{"a gradient only", "GradientTransform", true},
                         TCase{"square corners of its own", "RoundCornersTransform", false},
                         TCase{"the class name spelt out", "TRoundCornersTransform", false}}) {
    SCOPED_TRACE(c.Name);
    themes::TDesignTheme theme("", true);
    if (c.Transform) {
      themes::TControlEffectEx *effect = theme.Effects().FindEffect("Button", "Default", true, {});
      themes::TGraphicTransformation *t = effect->Transformations()->FindTransformation(c.Transform, true);
      // The search matches both spellings of the corner transform and skips the gradient. Setting
      // parameter 0 to 0 is what gives those rows the square corners they expect.
      if (std::string(c.Transform).find("Corners") != std::string::npos)
        t->Parameters()->SetValue(0, themes::TParamValue::OfInteger(0));
    }
    themes::raster::TBitmap32 bitmap(40, 30);
    bitmap.Clear(0);
    PaintEffectThemePreview(theme.Effects(), bitmap, themes::raster::Rect(0, 0, 40, 30));
    // The corners of what was painted.
    themes::raster::TRect ink{40, 30, 0, 0};
    // The box starts inside out, with Left 40 and Right 0, so it stays empty if nothing is
    // painted. Right and Bottom are exclusive: a first painted pixel at (5, 4) turns it into {5,
    // 4, 6, 5}.
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        if (themes::raster::AlphaOf(bitmap.Pixel(x, y)) > 0)
          ink = {std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x + 1), std::max(ink.Bottom, y + 1)};
    ASSERT_FALSE(ink.IsEmpty());
    // The painted area may be larger than the nominal preview size by at most 2 pixels in each
    // direction, but never smaller.
    EXPECT_GE(ink.Width(), PreviewImageWidth);
    EXPECT_LE(ink.Width(), PreviewImageWidth + 2);
    EXPECT_GE(ink.Height(), PreviewImageHeight);
    EXPECT_LE(ink.Height(), PreviewImageHeight + 2);
    EXPECT_EQ(themes::raster::AlphaOf(bitmap.Pixel(20, 15)), 255) << "the middle is painted";
    // The corners belong to the box around the ink, whose edges can come from other pixels, so a
    // corner may itself be clear. The -1 steps back from the exclusive edge to the last painted
    // column or row.
    for (const auto &[x, y] : {std::pair{ink.Left, ink.Top}, std::pair{ink.Right - 1, ink.Top},
                               std::pair{ink.Left, ink.Bottom - 1}, std::pair{ink.Right - 1, ink.Bottom - 1}}) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      // A rounded corner pixel may still be partly covered, so it only has to stay below half
      // alpha, while a square one must be fully opaque.
      if (c.Rounded)
        EXPECT_LT(themes::raster::AlphaOf(bitmap.Pixel(x, y)), 128);
      else
        EXPECT_EQ(themes::raster::AlphaOf(bitmap.Pixel(x, y)), 255);
    }
  }
}

// Full justification in either direction is enough to make the effect resizeable. The left and top
// justify placements only sound alike and do not count.
TEST(TWebRectangleImageEffect, ResizeableOnlyWhenJustified) {
  struct TCase {
    THorizontalPlacement Horz;
    TVerticalPlacement Vert;
    bool Resizeable;
  };
  for (const TCase &c : {TCase{THorizontalPlacement::hpNone, TVerticalPlacement::vpNone, false},
                         TCase{THorizontalPlacement::hpJustify, TVerticalPlacement::vpNone, true},
                         TCase{THorizontalPlacement::hpCentre, TVerticalPlacement::vpJustify, true},
                         TCase{THorizontalPlacement::hpLeftJustify, TVerticalPlacement::vpTopJustify, false}}) {
    TEffectDesign d;
    Rectangle &rectangle = d.Add<Rectangle>("Rectangle1");
    rectangle.SetHorizontalPlacement(c.Horz);
    rectangle.SetVerticalPlacement(c.Vert);
    auto *effect = dynamic_cast<TWebRectangleImageEffect *>(rectangle.GetImageEffect());
    ASSERT_NE(effect, nullptr);
    // Asked before FollowControl, so the rectangle effect has to answer correctly without it.
    EXPECT_EQ(effect->IsResizeable(), c.Resizeable);
    effect->FollowControl();
    // The cast asks through the base effect type, and only after FollowControl has run; both views
    // have to agree.
    EXPECT_EQ(static_cast<fx::TImageEffect *>(effect)->IsResizeable(), c.Resizeable)
        << "the renderer reads the same answer";
    // Checked in one direction only: an effect that is not resizeable must not use client margins,
    // and nothing is claimed for the others.
    if (!c.Resizeable) {
      EXPECT_FALSE(effect->UsesClientMargins());
    }
  }
}

// An effect made by a drop-down reports that control's settings, here even without a FollowControl
// call. One built with no control keeps values of its own.
TEST(TDropDownImageEffect, FollowsTheDropDownAndKeepsItsOwnValuesAlone) {
  struct TCase {
    TButtonStyle Style;
    TDropAlignment Alignment;
    bool Floating;
    int ButtonOffset;
  };
  // The split button reserves 16 pixels for its button part and the plain button reserves 0.
  for (const TCase &c : {TCase{TButtonStyle::bsSplitButton, TDropAlignment::paPopupFar, false, 16},
                         TCase{TButtonStyle::bsButton, TDropAlignment::paPopupNear, true, 0}}) {
    TEffectDesign d;
    DropDown &drop = d.Add<DropDown>("DropDown1");
    drop.SetButtonStyle(c.Style);
    drop.SetPopupAlignment(c.Alignment);
    drop.SetFloating(c.Floating);
    auto *effect = dynamic_cast<TDropDownImageEffect *>(drop.GetImageEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->DropAlignment(), c.Alignment);
    EXPECT_EQ(effect->Floating(), c.Floating);
    EXPECT_EQ(effect->ButtonOffset(), c.ButtonOffset) << "the split button's width in pixels";
    themes::TGraphicTransformation t;
    t.SetTransform("AntialiasTextTransform");
    EXPECT_FALSE(effect->TransformationFilter(t)) << "the drop-down draws its caption itself";
    t.SetTransform("ShadowTransform");
    EXPECT_TRUE(effect->TransformationFilter(t));
  }
  // With a null control the effect falls back to its own fields, which start as centred and
  // floating, and the setters must then be read back unchanged.
  TDropDownImageEffect own(nullptr);
  EXPECT_EQ(own.DropAlignment(), TDropAlignment::paPopupCenter);
  EXPECT_TRUE(own.Floating());
  own.SetButtonOffset(7);
  own.SetDropAlignment(TDropAlignment::paPopupFar);
  EXPECT_EQ(own.ButtonOffset(), 7);
  EXPECT_EQ(own.DropAlignment(), TDropAlignment::paPopupFar);
}

// A design stored under the shape effect's class name must still load, and the drop-down must end
// up with its own effect class. The old form is made by patching the saved bytes.
TEST(TDropDownImageEffect, AnOlderStoredShapeEffectReadsIntoTheDropDownsOwn) {
  TEffectDesign d;
  DropDown &drop = d.Add<DropDown>("DropDown1");
  drop.SetPopupAlignment(TDropAlignment::paPopupFar);
  // The design as it was written with the shape effect's class name.
  std::string bytes = test::Save(*d.Root);
  const std::string newer = "TDropDownImageEffect", older = "TCompositeShapeImageEffect";
  if (const size_t at = bytes.find(newer); at != std::string::npos) {
    // The class name is stored with its length in the byte just before it. The cast to an unsigned
    // byte keeps the comparison from depending on whether char is signed.
    ASSERT_EQ(uint8_t(bytes[at - 1]), newer.size());
    // The length byte is replaced along with the name, or the reader would take the wrong number
    // of characters. Here 1 + 20 bytes become 1 + 26, with the length changing from 20 to 26.
    bytes.replace(at - 1, newer.size() + 1, char(older.size()) + older);
  }
  const auto loaded = test::Load(bytes);
  auto *read = dynamic_cast<DropDown *>(loaded->FindComponent("DropDown1"));
  ASSERT_NE(read, nullptr);
  auto *effect = dynamic_cast<TDropDownImageEffect *>(read->GetImageEffect());
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->DropAlignment(), TDropAlignment::paPopupFar);
  // The whole saved designs are compared, so neither the old class name nor any other difference
  // may survive the round trip.
  EXPECT_EQ(test::Save(*loaded), test::Save(*d.Root)) << "written again under the drop-down's own class";
}

TEST(TProgressBarProgressImageEffect, AlwaysResizedAndBundledWhenNotRepeating) {
  TEffectDesign d;
  ProgressBar &bar = d.Add<ProgressBar>("ProgressBar1");
  // The moving part of the bar is a control with an image effect of its own, so the effect is
  // taken from the part and not from the progress bar.
  TBRControl *part = bar.BarPart();
  ASSERT_NE(part, nullptr);
  auto *effect = dynamic_cast<TProgressBarProgressImageEffect *>(part->GetImageEffect());
  ASSERT_NE(effect, nullptr);
  effect->FollowControl();
  EXPECT_TRUE(effect->IsResizeable());
  EXPECT_TRUE(effect->BundlesImage()) << "a plain bar does not repeat";
}

TEST(DropBundleSegments, PopupSegmentNames) {
  const std::pair<const char *, const char *> cases[] = {
      {"menu.png", "menu__Drop.png"},
      {"img/menu.bar.gif", "img/menu.bar__Drop.gif"},
      {"dir.v2/menu", "dir.v2/menu__Drop"},
      {"menu", "menu__Drop"},
  };
  for (const auto &[name, expected] : cases) {
    EXPECT_EQ(DropSegmentImageName(name), expected);
    EXPECT_TRUE(IsDropSegmentImageName(expected));
    EXPECT_FALSE(IsDropSegmentImageName(name));
  }
  EXPECT_FALSE(IsDropSegmentImageName("menu.png__Drop")) << "the extension is not part of the stem";
}

// Button and popup are cut into two segments that meet along one edge without overlapping. If the
// popup covers the joint, the button's outline is trimmed to the popup; otherwise the popup is
// trimmed to the outline.
TEST(DropBundleSegments, SegmentsShareTheJointEdge) {
  // The control (button) is 100 x 30 at the origin; its outline's bounds
  // reach 2 px further on every side (a shadow).
  const TRect control{0, 0, 100, 30};
  const TRect outline{-2, -2, 102, 32};
  struct TCase {
    TPopupPosition Side;
    TRect Popup;
    // Coverage is measured against the control, not its larger outline. The first popup spans 0 to
    // 150, which covers the control's 0 to 100 although the outline already starts at -2.
    bool Covers;
    TRect Button, PopupSegment;
  };
  // Only the side at the joint moves. For the right popup the button's right edge goes from 102 to
  // 100. For the left one, 20 high against a control of 30, the popup's right edge goes from 0 to
  // -2.
  const TCase cases[] = {
      // A wide popup below: the button's bottom moves up to the popup's top.
      {TPopupPosition::ppBottom, {0, 30, 150, 130}, true, {-2, -2, 102, 30}, {0, 30, 150, 130}},
      // A narrow popup below: its top moves down to the button's bottom.
      {TPopupPosition::ppBottom, {0, 30, 60, 130}, false, {-2, -2, 102, 32}, {0, 32, 60, 130}},
      {TPopupPosition::ppTop, {0, -80, 120, 0}, true, {-2, 0, 102, 32}, {0, -80, 120, 0}},
      {TPopupPosition::ppRight, {100, 0, 200, 40}, true, {-2, -2, 100, 32}, {100, 0, 200, 40}},
      {TPopupPosition::ppLeft, {-90, 0, 0, 20}, false, {-2, -2, 102, 32}, {-90, 0, -2, 20}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(int(c.Side));
    EXPECT_EQ(PopupCoversJoint(c.Side, control, c.Popup), c.Covers);
    TRect button, popup;
    SplitDropSegments(c.Side, outline, control, c.Popup, button, popup);
    EXPECT_EQ(button, c.Button);
    EXPECT_EQ(popup, c.PopupSegment);
  }
}

TEST(DropBundleSegments, MarginsAndTheJointPiece) {
  // The outer rectangle's top moved 5 down and its right 3 out: the top
  // margin shrinks (not below 0), the right one grows.
  EXPECT_EQ(AdjustSegmentMargins({4, 3, 4, 4}, {0, 0, 100, 50}, {0, 5, 103, 50}), (TRect{4, 0, 7, 4}));
  // The margin gives up what the edge moved inwards: 8 - 5 leaves 3. In the check above, 3 - 5
  // would be -2 and is held at 0, while the right side gains 3 and becomes 7.
  EXPECT_EQ(AdjustSegmentMargins({4, 8, 4, 4}, {0, 0, 100, 50}, {0, 5, 100, 50}), (TRect{4, 3, 4, 4}));
  struct TCase {
    TPopupPosition Side;
    int Type, Kind;
  };
  // Each side names one type and kind pair that is left out when the popup covers the joint.
  // Opposite sides share the 3 and differ in the other number, 5 against 1.
  for (const TCase &c : {TCase{TPopupPosition::ppLeft, 3, 5}, TCase{TPopupPosition::ppTop, 5, 3},
                         TCase{TPopupPosition::ppRight, 3, 1}, TCase{TPopupPosition::ppBottom, 1, 3}}) {
    SCOPED_TRACE(int(c.Side));
    EXPECT_FALSE(DropSegmentPieceDrawn(c.Side, true, c.Type, c.Kind));
    EXPECT_TRUE(DropSegmentPieceDrawn(c.Side, false, c.Type, c.Kind)) << "a shorter popup leaves the piece";
    // Swapping the two numbers must give a piece that is drawn, so the order of type and kind
    // matters to the function.
    EXPECT_TRUE(DropSegmentPieceDrawn(c.Side, true, c.Kind, c.Type));
  }
}

} // namespace
} // namespace bravel::controls
