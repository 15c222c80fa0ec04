// The navigation bar settings text and the bar's automatic font colour.
#include "controls/NavigationBar.h"

#include "controls/ControlStyle.h"
#include "controls/LengthUnits.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bravel::controls {

namespace {

// Reads and writes the settings text of a navigation bar and works out its font colour. A builder
// starts from built-in defaults, SetSettings overwrites the fields whose keys occur in the text,
// and GetSettings writes the fields back in a fixed order. Lengths are held in internal units,
// while the two bar colours stay as text until ResolveColor turns them into a number. The
// automatic font colour goes from the background through Lightness, ShadeStep and WithLightness,
// free functions that the button pictures use too.
constexpr TColor White = 0xFFFFFF;
constexpr TColor Silver = 0xC0C0C0;

bool IsTrue(std::string_view value) { return rtl::SameText(std::string(value), "true"); }
const char *BoolText(bool value) { return value ? "true" : "false"; }

// A whole decimal integer; false for anything else.
bool ParseInteger(std::string_view text, int &value) {
  const std::string trimmed = rtl::Trim(std::string(text));
  if (trimmed.empty())
    return false;
  // The whole text has to be consumed: "12px" stops at "p" and is refused, and value stays as it
  // was.
  char *end = nullptr;
  const long parsed = std::strtol(trimmed.c_str(), &end, 10);
  if (*end != '\0')
    return false;
  value = int(parsed);
  return true;
}

std::string PixelText(int32_t units) { return std::to_string(UnitsToPixels(units)) + "px"; }

bool IsThemeReference(std::string_view text) {
  return text.size() >= 7 && rtl::SameText(std::string(text.substr(0, 7)), "#THEME#");
}

void ReplaceFirst(std::string &text, std::string_view what, std::string_view with) {
  if (const size_t at = text.find(what); at != std::string::npos)
    text.replace(at, what.size(), with);
}

} // namespace

// Rows are tried from dark to light and the first whose bound exceeds the lightness wins, so 20
// falls into the second row, not the first. The columns stand in the order of TShadeKind, whose
// value is the index: 255 gives 0.5 normal, 1.0 mouse over and -0.5 disabled.
double ShadeStep(int lightness, TShadeKind kind) {
  struct TRow {
    int Below;
    double Steps[3];
  };
  static const TRow rows[] = {{20, {3.0, 4.0, 2.0}},        {50, {2.0, 3.0, 1.0}},
                              {110, {1.0, 2.0, 0.0}},       {125, {0.5, 1.0, -0.5}},
                              {180, {0.25, 2.0 / 3, -0.25}}, {256, {0.5, 1.0, -0.5}}};
  for (const TRow &row : rows)
    if (lightness < row.Below)
      return row.Steps[size_t(kind)];
  return rows[5].Steps[size_t(kind)];
}

int Lightness(uint32_t rgb) {
  const int r = int(rgb & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb >> 16 & 0xFF);
  return (std::max({r, g, b}) + std::min({r, g, b})) / 2;
}

// Converts to hue, saturation and lightness and back with the new lightness, which is clamped to
// 0-255. Pure red 0x0000FF at lightness 191 gives q = 1 and p = 127/255, hence 0x7F7FFF. Grey has
// no hue and comes back as the grey of that level.
uint32_t WithLightness(uint32_t rgb, int lightness) {
  const double r = (rgb & 0xFF) / 255.0, g = (rgb >> 8 & 0xFF) / 255.0, b = (rgb >> 16 & 0xFF) / 255.0;
  const double maxC = std::max({r, g, b}), minC = std::min({r, g, b});
  const double l0 = (maxC + minC) / 2;
  double h = 0, s = 0;
  if (maxC != minC) {
    const double d = maxC - minC;
    s = l0 > 0.5 ? d / (2 - maxC - minC) : d / (maxC + minC);
    if (maxC == r)
      h = (g - b) / d + (g < b ? 6 : 0);
    else if (maxC == g)
      h = (b - r) / d + 2;
    else
      h = (r - g) / d + 4;
    h /= 6;
  }
  const double l = std::clamp(lightness, 0, 255) / 255.0;
  // Maps a hue position to one component between p and q. One step of wrapping is enough, as h
  // lies between 0 and 1 and is moved by a third at most.
  const auto channel = [](double p, double q, double t) {
    if (t < 0)
      t += 1;
    if (t > 1)
      t -= 1;
    if (t < 1.0 / 6)
      return p + (q - p) * 6 * t;
    if (t < 0.5)
      return q;
    if (t < 2.0 / 3)
      return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  double nr = l, ng = l, nb = l;
  if (s != 0) {
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    nr = channel(p, q, h + 1.0 / 3);
    ng = channel(p, q, h);
    nb = channel(p, q, h - 1.0 / 3);
  }
  const auto byte = [](double v) { return uint32_t(std::nearbyint(v * 255)); };
  return byte(nr) | byte(ng) << 8 | byte(nb) << 16;
}

std::string TNavigationBarBuilder::DefaultSettings() {
  return "Buttons:Space,FirstRecord,PreviousRecord,CurrentRecord,NextRecord,LastRecord,RecordCount,Separator,Refresh,"
         "Submit,Space,NewRecord,DeleteRecord,EditRecord,Space;";
}

// The defaults have to stand before the text is applied, since it may name a few keys or none. The
// colours are kept as decimal text, white as "16777215".
TNavigationBarBuilder::TNavigationBarBuilder(std::string_view settings)
    : FSpacing(PixelsToUnits(5)), FMargin(PixelsToUnits(2)), FOffset(PixelsToUnits(2)),
      FBorderWidth(PixelsToUnits(1)), FColor(std::to_string(White)), FBorderColor(std::to_string(Silver)),
      FFontColor(Silver) {
  SetSettings(settings);
}

// Keys match without regard to case; unknown keys and items without a colon are passed over, and a
// repeated key takes its last value. Calling it again on the same object changes just the keys the
// new text names.
void TNavigationBarBuilder::SetSettings(std::string_view text) {
  while (!text.empty()) {
    const size_t semicolon = text.find(';');
    const std::string_view item = text.substr(0, semicolon);
    text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
    const size_t colon = item.find(':');
    if (item.empty() || colon == std::string_view::npos)
      continue;
    const std::string key(item.substr(0, colon));
    const std::string_view value = item.substr(colon + 1);
    const auto is = [&key](const char *name) { return rtl::SameText(key, name); };
    try {
      if (is("visible"))
        FVisible = IsTrue(value);
      else if (is("ParentColor"))
        FParentColor = IsTrue(value);
      else if (is("SmallImages"))
        FSmallImages = IsTrue(value);
      else if (is("AutoFont"))
        FAutoFont = IsTrue(value);
      else if (is("Alignment"))
        FAlignment = value == "taCenter" ? 2 : value == "taRightJustify" ? 1 : 0;
      else if (is("Spacing"))
        FSpacing = ParseLength(value, TMeasurementUnit::ucsPixels);
      else if (is("Margin"))
        FMargin = ParseLength(value, TMeasurementUnit::ucsPixels);
      else if (is("Offset"))
        FOffset = ParseLength(value, TMeasurementUnit::ucsPixels);
      else if (is("BorderWidth"))
        FBorderWidth = ParseLength(value, TMeasurementUnit::ucsPixels);
      else if (is("BorderStyle"))
        FBorderStyle = BorderStyleFromName(value);
      else if (is("FontColor")) {
        int color = 0;
        if (!ParseInteger(value, color))
          return;
        FFontColor = color;
      } else if (is("FontSize")) {
        int size = 0;
        if (!ParseInteger(value, size))
          return;
        FFontSize = size;
      } else if (is("FontStyle")) {
        // The four flags are set anew from the words found, so an empty value clears them all.
        FBold = value.find("bold") != std::string_view::npos;
        FItalic = value.find("italic") != std::string_view::npos;
        FUnderline = value.find("underline") != std::string_view::npos;
        FStrikeOut = value.find("strikeout") != std::string_view::npos;
      } else if (is("Color"))
        FColor = value;
      else if (is("BorderColor"))
        FBorderColor = value;
      else if (is("Buttons"))
        FButtons = value;
      else if (is("ButtonStyle"))
        FButtonStyle = value;
      else if (is("FontName"))
        FFontName = value;
    } catch (const std::exception &) {
      // An unreadable length ends the reading; what came before stays.
      return;
    }
  }
}

// A theme reference also starts with "#", so it is kept out of the HTML branch and goes to the
// colour tables. clNone marks unknown text and is returned without passing through ColorToRGB.
TColor TNavigationBarBuilder::ResolveColor(const std::string &text) {
  if (!text.empty() && text[0] == '#' && !IsThemeReference(text) && IsHtmlColorText(text))
    return HtmlColorToColor(text);
  const TColor color = ColorStringToColorDef(text, clNone);
  return color == clNone ? clNone : TColor(ColorToRGB(color));
}

// A theme reference as it is, anything else as its resolved decimal value.
std::string TNavigationBarBuilder::ColorTextForm(const std::string &text) const {
  if (IsThemeReference(text))
    return text;
  return std::to_string(ResolveColor(text));
}

// White has lightness 255 and step 0.5, so it moves by 75 down to 180 and gives 0xB4B4B4; black
// has step 3, moves by 200 and gives 0xC8C8C8.
TColor TNavigationBarBuilder::GetFontColor() const {
  if (!FAutoFont)
    return FFontColor;
  TColor background = GetColor();
  if (background == clNone)
    background = White;
  const int lightness = Lightness(uint32_t(background));
  const double move = (ShadeStep(lightness, TShadeKind::skNormal) + 1) * 50;
  const int shaded = int(std::nearbyint(lightness < 125 ? lightness + move : lightness - move));
  return TColor(WithLightness(uint32_t(background), std::clamp(shaded, 0, 255)));
}

std::string TNavigationBarBuilder::GetSettings() const {
  std::string color = ColorTextForm(FColor), borderColor = ColorTextForm(FBorderColor);
  if (FForCode) {
    ReplaceFirst(color, "#Theme#", "`");
    ReplaceFirst(borderColor, "#Theme#", "`");
  }
  std::string styles;
  for (const auto &[on, word] : {std::pair{FBold, "bold"}, std::pair{FItalic, "italic"},
                                 std::pair{FUnderline, "underline"}, std::pair{FStrikeOut, "strikeout"}})
    if (on)
      styles += (styles.empty() ? "" : ",") + std::string(word);
  // Indexed by FAlignment, so the order must match the numbers SetSettings stores: 0 left, 1
  // right, 2 centred.
  static const char *const alignments[] = {"taLeftJustify", "taRightJustify", "taCenter"};
  std::string text;
  const auto item = [&text](const char *key, const std::string &value) { text += key + (":" + value) + ";"; };
  item("visible", BoolText(FVisible));
  item("Alignment", alignments[std::clamp(FAlignment, 0, 2)]);
  item("Spacing", PixelText(FSpacing));
  item("Margin", PixelText(FMargin));
  item("Offset", PixelText(FOffset));
  item("Buttons", FButtons);
  item("Color", color);
  item("ParentColor", BoolText(FParentColor));
  item("SmallImages", BoolText(FSmallImages));
  item("BorderStyle", BorderStyleName(FBorderStyle));
  item("BorderWidth", PixelText(FBorderWidth));
  item("BorderColor", borderColor);
  item("ButtonStyle", FButtonStyle);
  // With the automatic font the computed colour is written, not the stored one, so a reader of the
  // text gets the colour in use.
  item("FontColor", std::to_string(FAutoFont ? GetFontColor() : FFontColor));
  item("FontSize", std::to_string(FFontSize));
  item("FontName", FFontName);
  item("FontStyle", styles);
  item("AutoFont", BoolText(FAutoFont));
  return text;
}

// Works on a copy, because the flag that shortens theme references must not stick to this object.
std::string TNavigationBarBuilder::GetSettingsForCode() const {
  TNavigationBarBuilder copy(*this);
  copy.FForCode = true;
  return copy.GetSettings();
}

} // namespace bravel::controls
