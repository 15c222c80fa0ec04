// Colour models of the colour pickers: hue-saturation-brightness, red-green-
// blue and cyan-magenta-yellow-black conversions, the web-safe palette, and
// the state of the web colour dialog without its window.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace bravel::themes {

// Colours are 24-bit, red in the low byte, blue in the high byte.
inline constexpr int32_t MakeRGB(int red, int green, int blue) { return red | green << 8 | blue << 16; }
inline constexpr int RedOf(int32_t color) { return color & 0xFF; }
inline constexpr int GreenOf(int32_t color) { return color >> 8 & 0xFF; }
inline constexpr int BlueOf(int32_t color) { return color >> 16 & 0xFF; }

// Hue, saturation, brightness, each 0..1 (hue 1 is 360 degrees).
struct THsb {
  double Hue = 0, Saturation = 0, Brightness = 0;
  bool operator==(const THsb &) const = default;
};
// Cyan, magenta, yellow, black, each 0..1.
struct TCmyk {
  double Cyan = 0, Magenta = 0, Yellow = 0, Black = 0;
};

// The conversions the colour dialogs share; no state. Any thread.
class TAdobeColors {
public:
  // The integer part, plus 1 when the hundredths are 50 or more.
  static int RoundHalfUp(double x);
  static double Clamp01(double x);
  // A hue above 1 gives black.
  static int32_t HsbToColor(const THsb &hsb);
  static THsb ColorToHsb(int32_t color);
  // Cyan, magenta and yellow are the plain complements; black the least.
  static TCmyk ColorToCmyk(int32_t color);
  // Black takes no part.
  static int32_t CmyToColor(const TCmyk &cmyk);
  // Each component to the nearest multiple of 51.
  static int32_t WebSafeColor(int32_t color);
};

// The process-wide instance, made on first use.
const TAdobeColors &AdobeColors();

// What a picker shows as its plane and strip (the strip's component is the
// one the plane keeps fixed).
enum class TColorDrawMode { cmHue, cmSaturation, cmBrightness, cmRed, cmGreen, cmBlue };

// The web colour dialog's colour and its edits, without a window: every
// change goes through here, which says what each edit shows. Main thread.
class TWebColorModel {
public:
  // The edits in the dialog's order.
  enum TField { fHue, fSaturation, fBrightness, fRed, fGreen, fBlue, fCyan, fMagenta, fYellow, fBlack, fWeb, FieldCount };

  // The colour the dialog opens with (system colours resolved).
  void SetColor(int32_t color);
  int32_t Color() const { return FColor; }
  int32_t StartColor() const { return FStart; }
  const THsb &Hsb() const { return FHsb; }
  const TCmyk &Cmyk() const { return FCmyk; }

  bool WebSafe() const { return FWebSafe; }
  // The switch snaps only what the pickers give from now on; the caller
  // takes the field's snapped colour itself (FromColor).
  void SetWebSafe(bool webSafe) { FWebSafe = webSafe; }

  // A picker moved: the colour from the triple (snapped when web-safe).
  void FromHsb(const THsb &hsb);
  // An RGB or web edit, a swatch or the platform dialog: no snapping.
  void FromColor(int32_t color);
  // A text typed into an edit; anything that is not a number reads as 0.
  void EditChanged(TField field, const std::string &text);

  // What an edit shows for the current colour.
  std::string FieldText(TField field) const;

private:
  void FromCmy();

  int32_t FColor = 0, FStart = 0;
  THsb FHsb;
  TCmyk FCmyk;
  bool FWebSafe = false;
};

// "#" optional, then two hexadecimal digits each for red, green and blue; a
// pair that is not hexadecimal counts as 0.
int32_t HexColorToColor(const std::string &text);

} // namespace bravel::themes
