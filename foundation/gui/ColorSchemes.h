// Colour schemes: the named palettes of 111 colour slots with ten visual
// states each, the scroll-bar images cut from a scheme image, the manager of
// the installed schemes and the current one, and the change notification.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/windowing/Bitmap.h"
#include "platform/windowing/Geometry.h"

namespace bravel::windowing {
class TCanvas;
}

namespace bravel::foundation::gui {

using windowing::TColor;

// Sent to every form, without parameters, when the colour scheme changes.
inline constexpr uint32_t ColorSchemeChangedMessage = 0x2435;
// The robot event kind of a colour-scheme change.
inline constexpr uint16_t ColorSchemeChangedEventKind = 5240;

// Visual states: the index of a colour within a slot.
enum TVisualState : int {
  vsNormal = 0,
  vsDisabled = 1,
  vsHot = 2,
  vsActive = 3,
  vsPressed = 4,
  vsFocused = 5,
  vsChecked = 6,
  vsHotCheck = 7,
  vsActiveDisabled = 8,
  vsUndefined = 9
};
inline constexpr int VisualStateCount = 10;
inline constexpr const char VisualStateLegend[] =
    "NORMAL=0   |   DISABLED=1   |   HOT=2   |   ACTIVE=3   |   PRESSED=4   |   FOCUSED/DROPPEDDOWN=5   |   "
    "CHECKED=6   |   HOTCHECK=7   |   ACTIVEDISABLED=8   |   UNDEFINED=9";

// The slots of the environment's own surfaces.
inline constexpr int SlotDocumentClientTop = 1010;
inline constexpr int SlotDocumentClientBottom = 1011;
inline constexpr int SlotDocumentClientText = 1029;
// A hot, pressed or selected button's face (a vertical gradient from the
// first colour to the second) and its border.
inline constexpr int SlotButtonFaceTop = 1012;
inline constexpr int SlotButtonFaceBottom = 1013;
inline constexpr int SlotButtonBorder = 1018;

struct TPaletteSlotInfo {
  const char *Name;
  int32_t Slot;
};
// Palette slots in list order, which is also the row order of the palette
// image: stored in files, never reorder.
inline constexpr int PaletteSlotCount = 111;
extern const std::array<TPaletteSlotInfo, PaletteSlotCount> PaletteSlots;

// One state of a slot: its colour and the cell where the scheme editor shows it.
struct TPaletteStateEntry {
  TColor Color = windowing::clNone;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

// One slot of a scheme's palette; the scheme editor lays out and edits it.
struct TPaletteColor {
  std::string Name;
  int32_t Slot = -1;
  std::array<TPaletteStateEntry, VisualStateCount> States;
  int32_t NameX = 0, NameY = 0;
};

// The built-in schemes in install order; the first is the default.
inline constexpr std::array<const char *, 8> BuiltInColorSchemes = {"Bravel3", "Bravel", "Blue",  "Silver",
                                                                    "Chocolate", "Teal", "Green", "Azure"};
inline constexpr const char DefaultColorScheme[] = "Bravel3";

// Scroll-bar images: 3 button states by 7 parts in each orientation.
inline constexpr int ScrollImageCount = 21;

// A named scheme. Its images come from files in the schemes folder, else from
// the program's resources. Main thread, except the colour lookups.
class TColorScheme {
public:
  // Reads the palette (notifying the forms without broadcast), the texture
  // sets and the scroll images.
  TColorScheme(std::string name, std::string folder);
  virtual ~TColorScheme() = default;
  TColorScheme(const TColorScheme &) = delete;
  TColorScheme &operator=(const TColorScheme &) = delete;

  const std::string &Name() const { return FName; }
  std::string DisplayName() const;
  std::vector<TPaletteColor> &Palette() { return FPalette; }
  const std::vector<TPaletteColor> &Palette() const { return FPalette; }

  // The state's colour of the first slot with that number; else the skin's.
  TColor GetPartColor(int part, int state) const;
  // The ribbon skin's own colour of a part: none on this platform.
  virtual TColor SkinPartColor(int part, int state) const;

  void LoadPalette();
  void SavePalette();

  const std::array<windowing::TBitmap, ScrollImageCount> &HorizontalScrollImages() const { return FHorizontal; }
  const std::array<windowing::TBitmap, ScrollImageCount> &VerticalScrollImages() const { return FVertical; }
  // Texture sets of the ribbon skin; empty when none was found.
  const windowing::TBitmap &CommonTextures() const { return FCommonTextures; }
  const windowing::TBitmap &RibbonTextures() const { return FRibbonTextures; }
  const windowing::TBitmap &FormTextures() const { return FFormTextures; }

  // After the skin drew a part in rect: the underline of states other than
  // normal and active.
  void DrawStateLine(windowing::TCanvas &canvas, const windowing::TRect &rect, int state) const;

  // A button's highlight for state in rect, as the environment's buttons
  // are painted: a normal button has no face; any other state the face
  // gradient of that state, and for states other than active a one-pixel
  // border of that state's colour inside rect. States outside the ten
  // visual states draw nothing.
  void DrawButtonHighlight(windowing::TCanvas &canvas, const windowing::TRect &rect, int state) const;

  // The scheme image file named prefix + Name + ".png" when it exists (the
  // name matched ignoring case when the exact one is missing); else empty.
  std::string ImageFile(const std::string &prefix) const;

private:
  // The image from its file, else from the resource when allowed.
  windowing::TBitmap LoadImage(const std::string &filePrefix, const std::string &resource, bool useResource) const;
  void LoadTextureSets();
  void LoadScrollImages();

  std::vector<TPaletteColor> FPalette;
  std::string FName;
  std::string FFolder;
  std::array<windowing::TBitmap, ScrollImageCount> FHorizontal;
  std::array<windowing::TBitmap, ScrollImageCount> FVertical;
  windowing::TBitmap FCommonTextures, FRibbonTextures, FFormTextures;
};

// Values that depend on the scheme's name only.
bool IsLightColorScheme(const TColorScheme &scheme);
int WatermarkOpacity(const TColorScheme &scheme);
int GlowStrength(const TColorScheme &scheme);
int GlowRadius(const TColorScheme &scheme);
int ButtonsShadowFarExtent(const TColorScheme &scheme);
int ButtonsShadowNearExtent(const TColorScheme &scheme);

// The installed schemes and the current one. Main thread; GetColor and
// GetStateColor from any thread (the wait window paints with them).
class TColorSchemeManager {
public:
  // Installs the built-in schemes, then one per "Palette_*.png" of folder,
  // and reads the current name from the configuration.
  explicit TColorSchemeManager(std::string folder,
                               std::vector<std::string> builtIns = {BuiltInColorSchemes.begin(),
                                                                    BuiltInColorSchemes.end()});
  ~TColorSchemeManager();

  void InstallColorScheme(const std::string &name);
  void ApplyCurrentScheme();
  std::string GetCurrentSchemeName() const;
  // Unknown names fall back to the default scheme; raises when even that is
  // not installed.
  void SetCurrentScheme(const std::string &name);
  TColorScheme *CurrentScheme() const;
  TColor GetColor(int slot) const { return GetStateColor(slot, vsNormal); }
  TColor GetStateColor(int slot, int state) const;
  int SchemeCount() const;
  TColorScheme *SchemeByIndex(int index) const;
  TColorScheme *FindScheme(const std::string &name) const;
  // Horizontal images, then vertical ones, of the current scheme.
  void GetScrollImages(std::array<const windowing::TBitmap *, 2 * ScrollImageCount> &images) const;

private:
  TColorScheme *FindSchemeLocked(const std::string &name) const;

  std::string FFolder;
  mutable std::mutex FMutex;
  std::vector<std::unique_ptr<TColorScheme>> FSchemes;
  std::string FCurrent;
};

// The process-wide manager: the one made by InitColorSchemes, else one made
// on first use from ColorSchemesFolder. Either way the program's images of
// the built-in schemes are registered first, so every built-in scheme has
// all its colours.
TColorSchemeManager &ColorSchemeManager();
// Start-up (main thread, before any window or the wait window): installs the
// schemes of folder as the process-wide manager. An earlier manager stays
// alive, unused, until the process ends.
void InitColorSchemes(const std::string &folder);
// The current scheme's colour of a slot in a state. Any thread.
TColor SchemeColor(int slot, int state);

// Sends ColorSchemeChangedMessage to every form; with broadcast, then tells
// the robots (ColorSchemeChangedEventKind). Main thread.
void NotifyColorSchemeChanged(bool broadcast);

// Told of a broadcast scheme change: the program registers one
// (foundation/ServiceRegistry.h) that sends the robots' event. Main thread.
class TColorSchemeEvents {
public:
  virtual ~TColorSchemeEvents() = default;
  virtual void SchemeChanged() = 0;
};

} // namespace bravel::foundation::gui
