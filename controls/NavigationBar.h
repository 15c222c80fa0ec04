// The navigation bar settings of a form's document header and footer
// bands: the settings text, its values and defaults, the bar's automatic
// font colour, and the shade steps shared with the button pictures.
#pragma once

#include "controls/ColorTexts.h"
#include "controls/HTMLBorder.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace bravel::controls {

// The shade step of a colour's lightness (0-255): normal, mouse over and
// disabled columns of one table.
enum class TShadeKind : uint8_t { skNormal, skMouseOver, skDisabled };
double ShadeStep(int lightness, TShadeKind kind);
// Lightness on a 0-255 scale: the mean of the largest and the smallest
// component of an RGB value (red in the low byte).
int Lightness(uint32_t rgb);
// The RGB value with its lightness replaced (hue and saturation kept).
uint32_t WithLightness(uint32_t rgb, int lightness);

// Reads and writes one navigation bar settings text ("key:value;" items).
// A plain object made for one operation. Any thread.
class TNavigationBarBuilder {
public:
  // The text every new band starts with: an invisible bar with the
  // default buttons.
  static std::string DefaultSettings();

  explicit TNavigationBarBuilder(std::string_view settings = {});
  // Reads the items in order; the first value that does not parse ends
  // the reading, and the values before it stay.
  void SetSettings(std::string_view settings);
  std::string GetSettings() const;
  // The text for generated code: the first "#Theme#" of the colours
  // becomes "`".
  std::string GetSettingsForCode() const;

  bool Visible() const { return FVisible; }
  bool ParentColor() const { return FParentColor; }
  bool SmallImages() const { return FSmallImages; }
  bool AutoFont() const { return FAutoFont; }
  int Alignment() const { return FAlignment; }
  int32_t Spacing() const { return FSpacing; }
  int32_t Margin() const { return FMargin; }
  int32_t Offset() const { return FOffset; }
  int32_t BorderWidth() const { return FBorderWidth; }
  THTMLBorderStyle BorderStyle() const { return FBorderStyle; }
  const std::string &Buttons() const { return FButtons; }
  const std::string &ColorText() const { return FColor; }
  void SetColorText(std::string value) { FColor = std::move(value); }
  const std::string &BorderColorText() const { return FBorderColor; }
  const std::string &ButtonStyle() const { return FButtonStyle; }
  const std::string &FontName() const { return FFontName; }
  int FontSize() const { return FFontSize; }

  // A colour text as an RGB value: theme references and names through the
  // colour tables, "#rrggbb", decimal numbers; clNone when none of these.
  static TColor ResolveColor(const std::string &text);
  TColor GetColor() const { return ResolveColor(FColor); }
  int GetButtonHeight() const { return FSmallImages ? 20 : 28; }
  // The stored font colour, or with the automatic font the background's
  // lightness moved by (step + 1) x 50 away from it.
  TColor GetFontColor() const;

private:
  std::string ColorTextForm(const std::string &text) const;
  bool FVisible = false, FParentColor = true, FSmallImages = true, FAutoFont = true, FForCode = false;
  bool FBold = false, FItalic = false, FUnderline = false, FStrikeOut = false;
  int FAlignment = 2;
  int32_t FSpacing, FMargin, FOffset, FBorderWidth;
  THTMLBorderStyle FBorderStyle = THTMLBorderStyle::bsSingle;
  std::string FButtons, FColor, FBorderColor, FButtonStyle = "Round", FFontName = "Arial";
  TColor FFontColor;
  int FFontSize = 9;
};

} // namespace bravel::controls
