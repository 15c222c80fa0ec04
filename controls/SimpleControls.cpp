// The image, progress bar, rectangle, Flash placeholder and timer.
#include "controls/SimpleControls.h"
#include "controls/StandardEffects.h"

#include "controls/NavigationButtons.h"
#include "controls/PictureFiles.h"
#include "controls/LengthUnits.h"
#include "controls/Registration.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "foundation/Hooks.h"
#include "foundation/SystemNames.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "themes/ThemeStyles.h"
#include "themes/raster/Bitmap32.h"

#include <filesystem>

namespace bravel::controls {

using namespace component;

namespace {

// Enabled and Visible: true unless stored otherwise.
template <class T> void PublishEnabledVisible(TClassInfo &cls, bool enabled) {
  // The member pointers are fixed to bool accessors of T, so T must have them itself or inherit
  // them. The default of 1 is declared beside the property, so a stored false is what differs from
  // it.
  const auto publish = [&cls](const char *name, bool (T::*get)() const, void (T::*set)(bool)) {
    TPropertyInfo &info = AddProperty(cls, name, TPropertyKind::pkBoolean, get, set);
    info.HasDefault = true;
    info.Default = 1;
  };
  // A caller that passes false gets Visible alone; the progress bar does this.
  if (enabled)
    publish("Enabled", &T::Enabled, &T::SetEnabled);
  publish("Visible", &T::Visible, &T::SetVisible);
}

// The tool tip of the running page; empty (and not written) unless given.
void PublishHint(TClassInfo &cls) {
  AddProperty(cls, "Hint", TPropertyKind::pkWideString, &TBRControl::Hint, &TBRControl::SetHint);
}

} // namespace

namespace {

// These descriptors are handed to the control factory by address in registerEntries, so they need
// static storage rather than being locals of the registration function.
const TDFMObjectClass ImageObject = DFMObjectClass<TImageObject>("TImageObject");
const TDFMObjectClass ProgressBarObject = DFMObjectClass<TProgressBarObject>("TProgressBarObject");
const TDFMObjectClass ProgressBarPartObject = DFMObjectClass<TProgressBarPartObject>("TProgressBarProgressObject");
// The label and the bar share one node type and differ only in the class name given here.
const TDFMObjectClass ProgressBarLabelObject =
    DFMObjectClass<TProgressBarPartObject>("TProgressBarStatusLabelObject");
const TDFMObjectClass RectangleObject = DFMObjectClass<TRectangleObject>("TRectangleObject");
const TDFMObjectClass FlashObject = DFMObjectClass<TFlashObject>("TFlashObject");
const TDFMObjectClass TimerObject = DFMObjectClass<TTimerObject>("TTimerObject");
constexpr const char *KeyEvents[] = {"OnKeyDown", "OnKeyUp"};
constexpr const char *UpdateEvents[] = {"OnUpdate"};
constexpr const char *LinkEvents[] = {"OnHyperlinkClick"};

// A local static is built on the first call, so the settings can be set or read without depending
// on the initialisation order of other source files.
TFlashPlayerSettings &PlayerSettings() {
  static TFlashPlayerSettings settings;
  return settings;
}

// Takes off one outer pair of apostrophes and nothing else: 'logo.png' in quotes becomes logo.png.
// Text with only one end quoted, or a lone apostrophe (size 1), comes back unchanged.
std::string StripQuotes(const std::string &text) {
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
    return text.substr(1, text.size() - 2);
  return text;
}

// Each apostrophe inside the text is doubled, so that it can't end the literal early: it's becomes
// 'it''s'. Empty text gives the empty literal ''.
std::string QuotedLiteral(const std::string &text) {
  std::string literal = "'";
  for (char c : text) {
    literal += c;
    if (c == '\'')
      literal += '\'';
  }
  return literal + "'";
}

} // namespace

// ---- TWebImage

TWebImage::TWebImage(TComponent *owner) : TWebControl(owner), FIcon(std::make_unique<TWebIcon>(this)) {
  // SetWidth and SetHeight take length units, hence the conversion from 105 pixels.
  SetWidth(PixelsToUnits(105));
  SetHeight(PixelsToUnits(105));
}

TWebImage::~TWebImage() = default;

void TWebImage::SetPicture(const std::string &value) {
  // Remembered before the comparison below, so Loaded can still tell which picture was assigned
  // last even if the icon later holds another one.
  FLastPicture = value;
  // The same name again costs no file lookup, no resizing and no repaint.
  if (value == FIcon->GetPicture())
    return;
  FIcon->SetPicture(value);
  // A name of the project's navigation-bar pictures shows that picture at
  // its size; else the project's file of that name.
  TBitmap32 builtIn;
  // The built-in pictures are asked first, so a project file of the same name is not consulted
  // when one matches.
  if (NavigationButtonPicture(value, builtIn)) {
    FPictureWidth = builtIn.Width();
    FPictureHeight = builtIn.Height();
  } else if (int w = 0, h = 0; ProjectPictureSize(value, w, h)) {
    // The project's picture file: its header gives the size.
    FPictureWidth = w;
    FPictureHeight = h;
  }
  // While loading, only the picture and its size are recorded; bounds and painting are left alone.
  // The two stretch setters follow the same rule.
  if (!Loading()) {
    ApplyAutoSize();
    Invalidate();
  }
}

void TWebImage::SetStretch(bool value) {
  FStretch = value;
  if (!Loading()) {
    ApplyAutoSize();
    Invalidate();
  }
}

void TWebImage::SetStretchMode(TStretchMode value) {
  FStretchMode = value;
  if (!Loading()) {
    ApplyAutoSize();
    Invalidate();
  }
}

// Lets a caller give the picture's size directly, without a lookup by name. Unlike the other
// setters it does not repaint by itself, and a later SetPicture with another name it can resolve
// overwrites the size.
void TWebImage::SetPictureSize(int width, int height) {
  FPictureWidth = width;
  FPictureHeight = height;
  if (!Loading())
    ApplyAutoSize();
}

void TWebImage::GetPictureSize(int &width, int &height) const {
  // The stored size outlives the picture, so an empty name has to be reported as 0 by 0 here.
  // ApplyAutoSize and CanAutoSize therefore read the size through this method and not from the
  // fields.
  width = Picture().empty() ? 0 : FPictureWidth;
  height = Picture().empty() ? 0 : FPictureHeight;
}

// Turning stretch off goes through the setter, so outside loading the control is also fitted to
// the picture's own size at once.
void TWebImage::StampOriginalOwner() { SetStretch(false); }

void TWebImage::ApplyAutoSize() {
  // Only a stretched picture in smFitXY mode fills whatever bounds the control has, so only then
  // is AutoSize off. Without stretch, or when fitting just one direction, the size depends on the
  // picture.
  SetAutoSize(!(FStretch && FStretchMode == TStretchMode::smFitXY));
  if (!AutoSize() || Loading())
    return;
  int pictureWidth = 0, pictureHeight = 0;
  GetPictureSize(pictureWidth, pictureHeight);
  // An unstretched picture of known size needs nothing from the old bounds, so no size is passed.
  // In the other cases the present width and height are passed on: smFitX and smFitY fit against
  // them, and a control without a known picture keeps its place and extent.
  if (!FStretch && pictureWidth > 0)
    SetBounds(TBRControl::Left(), TBRControl::Top(), 0, 0);
  else
    SetBounds(TBRControl::Left(), TBRControl::Top(), TBRControl::Width(), TBRControl::Height());
}

// The size is worked out from three things: the picture's size, the room its border takes and, for
// stretching, the control's present size. It changes nothing itself; the result goes back through
// the two references.
void TWebImage::CanAutoSize(int &newWidth, int &newHeight) const {
  int a = 0, b = 0;
  GetPictureSize(a, b);
  int borderX = 0, borderY = 0;
  if (BorderStyle() != THTMLBorderStyle::bsNone) {
    const int border = UnitsToPixels(BorderWidth());
    // Deflating an empty rectangle by a negative border grows it, so its width and height become
    // the room the border takes on the sides it is drawn. With 2 pixels at both left and right,
    // for instance, borderX is 4.
    const TRect grown = DeflateByBorder(TRect{}, BorderStyle(), BorderSides(), -border);
    borderX = RectWidth(grown);
    borderY = RectHeight(grown);
  }
  FitPicture(a, b, borderX, borderY, FStretch, FStretchMode, TBRControl::Width(), TBRControl::Height(), newWidth,
             newHeight);
}

// Both flags are ignored, because CanAutoSize always works out width and height together.
void TWebImage::MeasureAutoSize(bool, bool, int &width, int &height) { CanAutoSize(width, height); }

void TWebImage::ResetSizeFromStyle() { SetBounds(TBRControl::Left(), TBRControl::Top(), 90, 40); }

void TWebImage::SetDefaultThemedValues() {
  // The base defaults go first so that the values below replace them: a plain image has no border
  // and no fill behind it.
  TWebControl::SetDefaultThemedValues();
  SetBorderWidth(0);
  SetBorderStyle(THTMLBorderStyle::bsNone);
  SetColor(clNone);
}

void TWebImage::Loaded() {
  TWebControl::Loaded();
  // The last assigned picture is put back only in the base state, whose name is empty; in a named
  // state the icon may rightly show a different picture.
  if (GetCurrentState().empty() && FLastPicture != FIcon->GetPicture())
    SetPicture(FLastPicture);
}

// ---- progress bar

ProgressBarProgress::ProgressBarProgress(TComponent *owner) : TPrettyContainer(owner) {}

void ProgressBarProgress::SetDefaultThemedValues() {
  TPrettyContainer::SetDefaultThemedValues();
  SetBorderStyle(THTMLBorderStyle::bsNone);
  // A reference into the theme rather than a fixed colour. The bar takes Color4 and the ground
  // behind it, set in TWebProgressBar, takes Color3, so the two stay apart in a theme that gives
  // them different colours.
  ThemedProperties().SetValue("Color", "Colors.Color4");
}

TWebProgressBar::TWebProgressBar(TComponent *owner) : TCompositeControl(owner) {
  const TClassRegistry &registry = TClassRegistry::Instance();
  // The parts are created through the registry by class name, and the result of FindClass is
  // dereferenced directly. Both part classes must therefore be registered before the first
  // progress bar is constructed.
  CreatePart(*registry.FindClass("ProgressBarProgress"), &FBar, "Progress");
  CreatePart(*registry.FindClass("ProgressBarStatusLabel"), &FLabel, "StatusLabel");
  // The percentage shows over the bar.
  FLabel->SetColor(clNone);
  FLabel->SetHorizontalPlacement(THorizontalPlacement::hpCentre);
  FLabel->SetVerticalPlacement(TVerticalPlacement::vpCentre);
  SetWidth(PixelsToUnits(150));
  SetHeight(PixelsToUnits(20));
  // Gives the bar its first geometry and the label its first text, before any setter has run.
  Layout(true);
}

// The value is stored as given, without checking it against the maximum or the position. Each of
// the three setters lays out at once with whatever the other two hold, so they can be called in
// any order.
void TWebProgressBar::SetMinPosition(int value) {
  FMinPosition = value;
  Layout(true);
}

void TWebProgressBar::SetMaxPosition(int value) {
  FMaxPosition = value;
  Layout(true);
}

void TWebProgressBar::SetPosition(int value) {
  FPosition = value;
  Layout(true);
}

// Places the bar from the control's size, border and the three position values, and with withText
// also renews the label's caption and centres it. Passing false moves the bar alone and leaves the
// label as it is.
void TWebProgressBar::Layout(bool withText) {
  TBRControl *bar = BarPart();
  TBRControl *label = StatusLabel();
  // Both parts are needed, so nothing is laid out until the constructor has created the two of
  // them.
  if (!bar || !label)
    return;
  const TProgressLayout layout =
      LayoutProgressBar(TBRControl::Width(), TBRControl::Height(), BorderStyle(), BorderSides(),
                        UnitsToPixels(BorderWidth()), FMinPosition, FMaxPosition, FPosition);
  bar->SetBounds(layout.Bar.Left, layout.Bar.Top, RectWidth(layout.Bar), RectHeight(layout.Bar));
  if (!withText)
    return;
  // The caption is set before the label is measured, since a label that sizes itself to its text
  // has its new width only afterwards.
  label->SetCaption(layout.Text);
  // The label stays centred in the bar's area.
  const int width = std::max(label->Width(), 1);
  const int height = std::max(label->Height(), 1);
  // Half of the free room goes to each side, rounded toward zero: a label 31 wide in a bar 150
  // wide starts at 59. A label wider than the bar gets a negative start and overhangs on both
  // sides.
  label->SetBounds((TBRControl::Width() - width) / 2, (TBRControl::Height() - height) / 2, width, height);
}

void TWebProgressBar::ResetSizeFromStyle() { SetBounds(TBRControl::Left(), TBRControl::Top(), 150, 24); }

void TWebProgressBar::SetDefaultThemedValues() {
  TCompositeControl::SetDefaultThemedValues();
  ThemedProperties().SetValue("Color", "Colors.Color3");
}

// ---- rectangle

TWebRectangle::TWebRectangle(TComponent *owner) : TWebControl(owner) {
  SetWidth(PixelsToUnits(150));
  SetHeight(PixelsToUnits(100));
}

void TWebRectangle::ResetSizeFromStyle() { SetBounds(TBRControl::Left(), TBRControl::Top(), 90, 40); }

void TWebRectangle::SetDefaultThemedValues() {
  TWebControl::SetDefaultThemedValues();
  TWebControlThemedProperties &list = ThemedProperties();
  // The four values are set as one batch between BeginUpdate and EndUpdate, so the calls must stay
  // paired.
  list.BeginUpdate();
  list.SetValue("Color", "Colors.Color2");
  list.SetValue("BorderColor", "Colors.Color8");
  list.SetValue("BorderStyle", BorderStyleName(THTMLBorderStyle::bsSingle));
  // The list holds text, so the width goes in as a decimal number of length units, not as pixels.
  list.SetValue("BorderWidth", std::to_string(PixelsToUnits(2)));
  list.EndUpdate();
}

bool TWebRectangle::IsThemedValue(const std::vector<std::pair<std::string, std::string>> &values,
                                  std::string_view name) const {
  // Names are compared without regard to case.
  const auto named = [&name](const char *n) { return rtl::SameText(std::string(name), n); };
  if (named("BorderStyle") || named("BorderWidth") || named("BorderColor"))
    return false;
  // The first Color entry in the values decides: a colour of clNone means the rectangle's fill is
  // not themed, any other value that it is. Without a Color entry the answer falls through to
  // true, as for every name not handled here.
  if (named("Color"))
    for (const auto &[key, value] : values)
      if (rtl::SameText(key, "Color"))
        return value != std::to_string(clNone);
  return true;
}

// ---- Flash

void SetFlashPlayerSettings(TFlashPlayerSettings settings) { PlayerSettings() = std::move(settings); }
const TFlashPlayerSettings &FlashPlayerSettings() { return PlayerSettings(); }

// The player settings are read once, during construction. SetFlashPlayerSettings must run before a
// control is created for its values to arrive there; existing controls keep what they have.
TFlash::TFlash(TComponent *owner)
    : TWebControl(owner), FClassID("clsid:D27CDB6E-AE6D-11cf-96B8-444553540000"),
      FCodeBase(PlayerSettings().CodeBase), FPlugInPage(PlayerSettings().PlugInPage) {
  SetWidth(PixelsToUnits(105));
  SetHeight(PixelsToUnits(105));
}

// ---- timer

TWebTimer::TWebTimer(TComponent *owner) : TBRControl(owner) { SetBounds(Left(), Top(), 28, 28); }

// A bad name is dropped without an error: the message from the check is not passed on, and the
// caller can only tell by reading the name again.
void TWebTimer::SetName(const std::string &newName) {
  std::string message;
  if (!foundation::ValidateIdentifier(newName, message, false))
    return;
  // The base may still refuse a well-formed name. Only rtl::Exception is absorbed; other
  // exceptions reach the caller.
  try {
    TBRControl::SetName(newName);
  } catch (const rtl::Exception &) {
    // The old name stays.
  }
}

// Moves a timer that was stored directly on the design surface into one of the surface's bands,
// keeping its place on screen. The base Loaded runs first.
void TWebTimer::Loaded() {
  TBRControl::Loaded();
  auto *surface = dynamic_cast<TBRWinContainer *>(DesignParent());
  if (!surface)
    return;
  TBRControl *band = nullptr;
  for (TBRControl *child : surface->Children()) {
    if (!IsBandContainer(*child))
      continue;
    // The first band is the fallback for a timer that lies beside or below all of them.
    if (!band)
      band = child;
    // Both edges count as inside, so where two bands touch the earlier child wins: with bands at 0
    // to 100 and 100 to 200, a timer at 100 goes to the first.
    if (Top() >= child->Top() && Top() <= child->Top() + child->Height()) {
      band = child;
      break;
    }
  }
  // A surface without bands keeps the timer where it is.
  if (!band)
    return;
  // Taken before the parent changes, while Top() still counts from the surface. A timer at 130
  // over a band that starts at 100 gets 30. The move itself waits until the loop is over, because
  // it affects the list of children being walked.
  const int top = Top() - band->Top();
  SetParentControl(band);
  SetBounds(Left(), top, Width(), Height());
}

// ---- nodes

void TImageObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  // The arguments are positional: picture, stretch, bundled, stretch mode. The fallbacks stand in
  // for attributes the node lacks, so those for Stretch and StretchMode must agree with the
  // defaults declared in RegisterSimpleControlClasses. The picture's outer quotes are removed
  // first so that QuotedLiteral does not quote it twice.
  lines.push_back(SetupLine(indentation, {QuotedLiteral(StripQuotes(GetAttributeValue("Picture"))),
                                          AttributeOr(*this, "Stretch", "true"), AttributeOr(*this, "Bundled", "false"),
                                          AttributeOr(*this, "StretchMode", "smFitXY")}));
}

void TProgressBarObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  // Minimum, maximum, position, in that order; a node without any of them is set up half full, at
  // 50 of 0 to 100.
  lines.push_back(SetupLine(indentation, {AttributeOr(*this, "MinPosition", "0"),
                                          AttributeOr(*this, "MaxPosition", "100"),
                                          AttributeOr(*this, "Position", "50")}));
}

void TFlashObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  const std::string source = GetAttributeValue("Source");
  // An empty source is not sent through the project's file lookup.
  const std::string resolved = source.empty() ? std::string() : foundation::ResolveProjectFileName(source);
  std::string movie = "''";
  // Only the file name is kept and the folder dropped, so media/intro.swf becomes
  // 'intro.swf?cls=Res'. Without a source, or when it resolves to nothing, the argument stays the
  // empty literal.
  if (!resolved.empty())
    movie = QuotedLiteral(std::filesystem::path(resolved).filename().string() + "?cls=Res");
  lines.push_back(SetupLine(indentation, {movie}));
}

void TTimerObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  // The fallbacks repeat the published defaults, enabled and 1000; a change to one needs the same
  // change in the other.
  lines.push_back(SetupLine(indentation, {AttributeOr(*this, "Enabled", "True"), AttributeOr(*this, "Interval", "1000"),
                                          QuotedLiteral(GetControlID())}));
  // The handler is attached by a statement of its own after the setup line, and only when one is
  // named.
  const std::string handler = GetAttributeText("OnTimer");
  if (!handler.empty())
    lines.push_back(std::string(indentation) + foundation::QuoteName(Name(), '"', '"') +
                    ".OnTimer := @" + foundation::QuoteName(handler, '"', '"') + ";");
}

// ---- the effects theme's preview

void PaintEffectThemePreview(themes::TEffectTheme &effects, themes::raster::TBitmap32 &bitmap,
                             const themes::raster::TRect &rect) {
  // Theme references in the effect ("#Theme#Colors.Color5") read the
  // previewed theme's values while the sample paints.
  themes::TThemeManager &manager = themes::ThemeManager();
  // Puts the former project theme back on every way out, including the early return below and
  // exceptions. It is declared before root, so root and its image are destroyed first, while the
  // previewed theme is still current.
  struct TCurrentTheme {
    themes::TThemeManager &Manager;
    themes::TDesignTheme *Was;
    ~TCurrentTheme() { Manager.SetProjectTheme(Was); }
  } current{manager, manager.ProjectTheme()};
  // An effect theme without an owner is previewed against the project theme already in force.
  if (themes::TDesignTheme *theme = effects.OwnerTheme())
    manager.SetProjectTheme(theme);

  TBRWinContainer root;
  root.SetBounds(PreviewImageWidth, PreviewImageHeight);
  // The image is owned by root and goes with it at the end of the function, so there is no delete
  // here.
  auto *image = new Image(&root);
  image->SetParentControl(&root);
  image->SetBounds(0, 0, PreviewImageWidth, PreviewImageHeight);
  image->SetBorderWidth(PixelsToUnits(1));
  image->SetBorderColor(int(0xE2C4B2));
  image->SetBorderStyle(THTMLBorderStyle::bsSingle);
  image->SetColor(clWindow);
  themes::TGraphicTransformations *shown = image->GetDefaultStyleItem()->GetTransformations();
  if (!shown)
    return;
  // The effect is assigned into the image's own list, so the rounding added below changes the
  // sample and not the theme. Without a default Button effect the sample shows just the image's
  // own settings and the rounding.
  if (themes::TControlEffectEx *button = effects.FindEffect("Button", "Default", false, {}))
    shown->Assign(*button->Transformations());
  // Every preview shows its corners rounded.
  bool rounded = false;
  // The transformation is recognised under either name, with or without the leading T.
  for (int i = 0; i < shown->Count(); ++i)
    rounded = rounded || rtl::SameText(shown->Item(i)->Transform(), "RoundCornersTransform") ||
              rtl::SameText(shown->Item(i)->Transform(), "TRoundCornersTransform");
  // Rounding is added only when the effect brings none, so an effect's own corner settings are
  // kept.
  if (!rounded)
    shown->FindTransformation("RoundCornersTransform", true)->Parameters()->SetValue(0, themes::TParamValue::OfInteger(30));
  // Must come after the last change to the transformations and before painting, so that the
  // painted effect reflects them.
  image->UpdateImageEffect(true);

  // A bordered shape with round corners reaches a pixel past the image on
  // every side (drawn from the image's top-left): room for it.
  themes::raster::TBitmap32 sample(PreviewImageWidth + 2, PreviewImageHeight + 2);
  // Fully transparent to begin with, so that merging leaves the target's pixels as they were
  // wherever the sample draws nothing.
  sample.Clear(0);
  image->PaintImageEffect(sample);
  // The sample sits in the middle of the rectangle.
  const int left = rect.Left + (rect.Width() - sample.Width()) / 2;
  // A sample taller than the rectangle gets a start above it, and the loop then cuts it off at
  // both ends.
  const int top = rect.Top + (rect.Height() - sample.Height()) / 2;
  for (int y = 0; y < sample.Height(); ++y)
    for (int x = 0; x < sample.Width(); ++x) {
      const int tx = left + x, ty = top + y;
      // Clipped twice: to the rectangle, which the sample may exceed, and to the bitmap, which the
      // rectangle may exceed.
      if (tx < rect.Left || ty < rect.Top || tx >= rect.Right || ty >= rect.Bottom || tx < 0 || ty < 0 ||
          tx >= bitmap.Width() || ty >= bitmap.Height())
        continue;
      bitmap.SetPixel(tx, ty, themes::raster::MergePixel(sample.Pixel(x, y), bitmap.Pixel(tx, ty)));
    }
}

// ---- registration

void RegisterSimpleControlClasses() {
  // Runs first, because the registrations below build on base classes looked up by name, and
  // TWebControl's lookup is dereferenced without a test.
  RegisterTextControlClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  // Shared by the two paths below. It looks up every concrete class by name, so it may run only
  // once all of them are registered.
  const auto registerEntries = [&registry] {
    TWebControlFactory &factory = WebControlFactory();
    // The image is the one control here offered for reports as well as forms.
    factory.RegisterControl(*registry.FindClass("Image"), &ImageObject, true, false, dkForms | dkReports);
    factory.RegisterControl(*registry.FindClass("ProgressBar"), &ProgressBarObject, true, false, dkForms);
    // The two parts pass false where the standalone controls pass true; they come into being
    // through TWebProgressBar's constructor.
    factory.RegisterControl(*registry.FindClass("ProgressBarProgress"), &ProgressBarPartObject, false, false,
                            dkForms);
    factory.RegisterControl(*registry.FindClass("ProgressBarStatusLabel"), &ProgressBarLabelObject, false, false,
                            dkForms);
    factory.RegisterControl(*registry.FindClass("Rectangle"), &RectangleObject, true, false, dkForms);
    factory.RegisterControl(*registry.FindClass("Flash"), &FlashObject, true, false, dkForms);
    factory.RegisterControl(*registry.FindClass("Timer"), &TimerObject, true, false, dkForms);
  };
  // Makes repeated calls harmless: a registered Image stands for the whole set of classes, which
  // is then not registered again. The factory is checked separately and filled only if it has no
  // entry for Image.
  if (const TClassInfo *published = registry.FindClass("Image")) {
    if (!WebControlFactory().FindByClass(*published))
      registerEntries();
    return;
  }
  const TClassInfo &web = *registry.FindClass("TWebControl");
  // The names must follow the order of the enumerators, since values such as the default below are
  // kept as ordinals.
  const TEnumInfo &stretchMode = registry.RegisterEnum("TStretchMode", {"smFitX", "smFitY", "smFitXY"});

  RegisterStandardEffectClasses();
  // The T classes are registered with nullptr in place of a factory and carry the properties; the
  // concrete class derived from each, such as Image, is the one that can be created by name.
  TClassInfo &image = registry.Register<TWebImage>("TWebImage", &web, nullptr);
  PublishEnabledVisible<TWebImage>(image, true);
  PublishHint(image);
  AddProperty(image, "Center", TPropertyKind::pkBoolean, &TWebImage::Center, &TWebImage::SetCenter).HasDefault = true;
  AddProperty(image, "Bundled", TPropertyKind::pkBoolean, &TWebImage::Bundled, &TWebImage::SetBundled).HasDefault =
      true;
  TPropertyInfo &stretch =
      AddProperty(image, "Stretch", TPropertyKind::pkBoolean, &TWebImage::Stretch, &TWebImage::SetStretch);
  stretch.HasDefault = true;
  stretch.Default = 1;
  TPropertyInfo &mode = AddProperty(image, "StretchMode", TPropertyKind::pkEnum, &TWebImage::StretchMode,
                                    &TWebImage::SetStretchMode, &stretchMode);
  mode.HasDefault = true;
  mode.Default = int64_t(TStretchMode::smFitXY);
  AddProperty(image, "Picture", TPropertyKind::pkString, &TWebImage::Picture, &TWebImage::SetPicture);
  AddProperty(image, "DataField", TPropertyKind::pkString, &TWebImage::DataField, &TWebImage::SetDataField);
  AddProperty(image, "TabOrder", TPropertyKind::pkInteger, &TWebImage::TabOrder, &TWebImage::SetTabOrder).HasDefault =
      true;
  PublishBorderProperties(image);
  AddProperty(image, "HyperLink", TPropertyKind::pkString, &TBRControl::HyperLink, &TBRControl::SetHyperLink);
  PublishEvents<TWebImage>(image, DOMEvents);
  PublishEvents<TWebImage>(image, UpdateEvents);
  PublishEvents<TWebImage>(image, PushEvents);
  PublishEvents<TWebImage>(image, LinkEvents);
  PublishEvents<TWebImage>(image, PrintEvents);
  registry.Register<Image>("Image", &image, ControlFactory<Image>());

  // These names are what TWebProgressBar's constructor looks up, so they must stay the same in
  // both places.
  registry.Register<ProgressBarProgress>("ProgressBarProgress", registry.FindClass("TPrettyContainer"),
                                         ControlFactory<ProgressBarProgress>());
  registry.Register<ProgressBarStatusLabel>("ProgressBarStatusLabel", registry.FindClass("TPartLabelNoEffects"),
                                            ControlFactory<ProgressBarStatusLabel>());
  TClassInfo &progress =
      registry.Register<TWebProgressBar>("TWebProgressBar", registry.FindClass("TCompositeControl"), nullptr);
  PublishEnabledVisible<TWebProgressBar>(progress, false);
  PublishHint(progress);
  // The three positions declare no default here; the values for a node without them are the
  // fallbacks in TProgressBarObject::WriteSetupCode.
  AddProperty(progress, "MinPosition", TPropertyKind::pkInteger, &TWebProgressBar::MinPosition,
              &TWebProgressBar::SetMinPosition);
  AddProperty(progress, "MaxPosition", TPropertyKind::pkInteger, &TWebProgressBar::MaxPosition,
              &TWebProgressBar::SetMaxPosition);
  AddProperty(progress, "Position", TPropertyKind::pkInteger, &TWebProgressBar::Position,
              &TWebProgressBar::SetPosition);
  PublishEvents<TWebProgressBar>(progress, DOMEvents);
  PublishEvents<TWebProgressBar>(progress, PushEvents);
  PublishEvents<TWebProgressBar>(progress, GrowEvents);
  PublishEvents<TWebProgressBar>(progress, PrintEvents);
  registry.Register<ProgressBar>("ProgressBar", &progress, ControlFactory<ProgressBar>());

  TClassInfo &rectangle = registry.Register<TWebRectangle>("TWebRectangle", &web, nullptr);
  PublishBorderProperties(rectangle);
  PublishEnabledVisible<TWebRectangle>(rectangle, true);
  PublishHint(rectangle);
  AddProperty(rectangle, "HyperLink", TPropertyKind::pkString, &TBRControl::HyperLink, &TBRControl::SetHyperLink);
  PublishEvents<TWebRectangle>(rectangle, DOMEvents);
  PublishEvents<TWebRectangle>(rectangle, KeyEvents);
  PublishEvents<TWebRectangle>(rectangle, PushEvents);
  PublishEvents<TWebRectangle>(rectangle, LinkEvents);
  PublishEvents<TWebRectangle>(rectangle, PrintEvents);
  registry.Register<Rectangle>("Rectangle", &rectangle, ControlFactory<Rectangle>());

  const TEnumInfo &quality =
      registry.RegisterEnum("TFlashMovieQuality", {"fmBest", "fmHigh", "fmAutoHigh", "fmMedium", "fmAutoLow", "fmLow"});
  const TEnumInfo &scale = registry.RegisterEnum("TFlashScale", {"fsShowAll", "fsNoBorder", "fsExactFit"});
  const TEnumInfo &windowMode = registry.RegisterEnum("TFlashWindowMode", {"fwWindow", "fwOpaque", "fwTransparent"});
  TClassInfo &flash = registry.Register<TFlash>("TFlash", &web, nullptr);
  PublishEnabledVisible<TFlash>(flash, true);
  PublishHint(flash);
  AddProperty(flash, "ClassID", TPropertyKind::pkString, &TFlash::ClassID, &TFlash::SetClassID);
  AddProperty(flash, "CodeBase", TPropertyKind::pkString, &TFlash::CodeBase, &TFlash::SetCodeBase);
  AddProperty(flash, "PlugInPage", TPropertyKind::pkString, &TFlash::PlugInPage, &TFlash::SetPlugInPage);
  AddProperty(flash, "Source", TPropertyKind::pkString, &TFlash::Source, &TFlash::SetSource);
  AddProperty(flash, "DataField", TPropertyKind::pkString, &TFlash::DataField, &TFlash::SetDataField);
  AddProperty(flash, "LiveConnect", TPropertyKind::pkBoolean, &TFlash::LiveConnect, &TFlash::SetLiveConnect);
  AddProperty(flash, "PlayOnLoad", TPropertyKind::pkBoolean, &TFlash::PlayOnLoad, &TFlash::SetPlayOnLoad);
  AddProperty(flash, "Loop", TPropertyKind::pkBoolean, &TFlash::Loop, &TFlash::SetLoop);
  AddProperty(flash, "FullMenu", TPropertyKind::pkBoolean, &TFlash::FullMenu, &TFlash::SetFullMenu);
  AddProperty(flash, "Quality", TPropertyKind::pkEnum, &TFlash::Quality, &TFlash::SetQuality, &quality);
  AddProperty(flash, "Scale", TPropertyKind::pkEnum, &TFlash::Scale, &TFlash::SetScale, &scale);
  AddProperty(flash, "Mode", TPropertyKind::pkEnum, &TFlash::Mode, &TFlash::SetMode, &windowMode);
  AddProperty(flash, "FlashVars", TPropertyKind::pkString, &TFlash::FlashVars, &TFlash::SetFlashVars);
  AddProperty(flash, "RenderInDesigner", TPropertyKind::pkBoolean, &TFlash::RenderInDesigner,
              &TFlash::SetRenderInDesigner)
      .HasDefault = true;
  PublishEvents<TFlash>(flash, DOMEvents);
  PublishEvents<TFlash>(flash, UpdateEvents);
  PublishEvents<TFlash>(flash, PushEvents);
  PublishEvents<TFlash>(flash, LinkEvents);
  PublishEvents<TFlash>(flash, PrintEvents);
  registry.Register<Flash>("Flash", &flash, ControlFactory<Flash>());

  // The timer derives from TBRControl directly, not from TWebControl, so it publishes its own
  // Enabled and takes no border or page events here.
  TClassInfo &timer = registry.Register<TWebTimer>("TWebTimer", registry.FindClass("TBRControl"), nullptr);
  TPropertyInfo &enabled =
      AddProperty(timer, "Enabled", TPropertyKind::pkBoolean, &TWebTimer::Enabled, &TWebTimer::SetEnabled);
  enabled.HasDefault = true;
  enabled.Default = 1;
  TPropertyInfo &interval =
      AddProperty(timer, "Interval", TPropertyKind::pkInteger, &TWebTimer::Interval, &TWebTimer::SetInterval);
  interval.HasDefault = true;
  interval.Default = 1000;
  PublishHint(timer);
  AddProperty(timer, "OnTimer", TPropertyKind::pkMethod, &TWebTimer::OnTimer, &TWebTimer::SetOnTimer);
  AddProperty(timer, "Locked", TPropertyKind::pkBoolean, &TWebTimer::Locked, &TWebTimer::SetLocked).HasDefault = true;
  registry.Register<Timer>("Timer", &timer, ControlFactory<Timer>());
  // Hiding is separate from publishing: Center, for one, stays a registered property of the image.
  HideProperties("Image", {"GeneralField", "Center", "AutoSize"});
  HideProperties("ProgressBar", {"Layout"});
  HideProperties("ProgressBarProgress", {"Layout"});
  HideProperties("TFlash", {"Size", "Height", "Scale", "Style", "Charset", "Orientation", "Pitch"});
  HideProperties("TWebTimer",
                 {"Cursor", "Opacity", "Left", "Top", "Width", "Height", "Hint", "Margins", "SharedStyle"});
  // Last, because each entry dereferences a class registered above.
  registerEntries();
}

} // namespace bravel::controls
