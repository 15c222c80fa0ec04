// The pictures of navigation bar buttons: the icon templates read from the
// installation's "Buttons" folder, the button sets a project's bars use
// (one per colour, size and style) with their recoloured normal, mouse-over
// and disabled pictures, and the project's table of sets.
#pragma once

#include "themes/raster/Bitmap32.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::controls {

using themes::raster::TBitmap32;

// One button of every set, in the order the sets make them: caption, name
// and the index of its picture in the templates' lists (0 and 1 in the
// wide lists, 2-17 in the square lists; -1 for none).
struct TNavigationButtonInfo {
  const char *Caption;
  const char *Name;
  int Code;
};
const std::array<TNavigationButtonInfo, 21> &NavigationButtonInfos();
// The code of a button name, also "CurrentRecordLarge" (0) and
// "RecordCountLarge" (1); -1 for any other (names ignore case).
int NavigationButtonCode(std::string_view name);
// Buttons with a normal picture only (counters, separator, space).
bool IsInfoButton(std::string_view name);
// The button's size in pixels: 20 or 28 high; 20 or 28 wide, "Space" 5,
// the four counters 44 or 60.
int NavigationButtonWidth(std::string_view name, bool smallImages);
int NavigationButtonHeight(bool smallImages);

// Windows bitmap files: uncompressed 24- and 32-bit pictures are read (false
// for anything else); written as 24 bits.
bool ReadBmp(std::string_view bytes, TBitmap32 &picture);
std::string WriteBmp24(const TBitmap32 &picture);

// The templates of one button style: its key colour and four picture lists
// (square 28 and 20 pixels, 18 entries; wide 60 x 28 and 44 x 20, 2
// entries), every entry empty until a file fills it.
struct TNavigationIconSet {
  std::string Name;
  uint32_t TransparentColor = 0xFF00FF; // RGB, red in the low byte
  std::array<TBitmap32, 18> LargeSquare, SmallSquare;
  std::array<TBitmap32, 2> LargeWide, SmallWide;
};

// The icon sets of the template files "Nav_<style>[<rrggbb>]_<size>_<button>.bmp"
// of a folder. Main thread.
class TNavigationIconManager {
public:
  void LoadFolder(const std::string &folder);
  // Adds one file's picture (the name decides style, list and entry).
  void AddTemplate(const std::string &fileName, const TBitmap32 &picture);
  // The set of that name (ignoring case), or nullptr.
  TNavigationIconSet *FindIconSet(std::string_view name) const;
  const std::vector<std::unique_ptr<TNavigationIconSet>> &Sets() const { return FSets; }

private:
  std::vector<std::unique_ptr<TNavigationIconSet>> FSets;
};
// The process's manager, loaded on first use from the buttons folder
// (SetNavigationButtonsFolder, else the installation's).
TNavigationIconManager &NavigationIconManager();
// Another templates folder: the manager is loaded again from it on next use.
void SetNavigationButtonsFolder(const std::string &folder);

class TNavigationButtonSet;

// One button of a set and its three pictures, each made once.
class TNavigationButton {
public:
  TNavigationButton(TNavigationButtonSet &set, const TNavigationButtonInfo &info) : FSet(set), FInfo(info) {}
  const std::string Name() const { return FInfo.Name; }
  const std::string Caption() const { return FInfo.Caption; }
  int Code() const { return FInfo.Code; }
  TNavigationButtonSet &Set() const { return FSet; }
  // "S" or "L" + name + "_" + style + "_" + RRGGBB + ".png".
  std::string GetImageName() const;
  // 32-bit pictures; empty when the set's style has no template for the
  // button.
  TBitmap32 GetNormalImage();
  TBitmap32 GetMouseOverImage();
  TBitmap32 GetDisabledImage();

private:
  TNavigationButtonSet &FSet;
  const TNavigationButtonInfo &FInfo;
  std::unique_ptr<TBitmap32> FNormal, FMouseOver, FDisabled;
};

// The buttons of one colour, size and style: the templates of the style
// recoloured to the colour.
class TNavigationButtonSet {
public:
  // colour: RGB, red in the low byte.
  TNavigationButtonSet(uint32_t color, bool transparent, const std::string &style, bool smallImages);
  static std::string DefaultButtons();
  uint32_t Color() const { return FColor; }
  bool Transparent() const { return FTransparent; }
  const std::string &ButtonStyle() const { return FButtonStyle; }
  bool SmallImages() const { return FSmallImages; }
  uint32_t KeyColor() const { return FKeyColor; }
  const std::vector<std::unique_ptr<TNavigationButton>> &Buttons() const { return FButtons; }
  TNavigationButton *FindButton(std::string_view name) const;
  // The recoloured picture of the code with the template's mask as alpha;
  // false for a code out of range.
  bool GetMaskedButtonBitmap(int code, TBitmap32 &picture) const;
  // The picture of the code recoloured for a state (the normal one is made
  // with the set), before the mask.
  TBitmap32 StatePicture(int code, int shade) const;

private:
  friend class TNavigationButton;
  const TBitmap32 *Recoloured(int code) const;
  const TBitmap32 *Template(int code) const;
  void ApplyMask(int code, TBitmap32 &picture) const;
  uint32_t FColor;
  bool FTransparent, FSmallImages;
  std::string FButtonStyle;
  uint32_t FKeyColor = 0xFF00FF;
  const TNavigationIconSet *FIconSet = nullptr;
  std::vector<TBitmap32> FSquare, FWide;
  std::vector<std::unique_ptr<TNavigationButton>> FButtons;
};

// The project's sets, oldest first. Main thread.
class TNavigationButtonTable {
public:
  static constexpr int Limit = 512;
  int Count() const { return int(FSets.size()); }
  TNavigationButtonSet &Items(int index) const { return *FSets[size_t(index)]; }
  // The set of that colour, size and style (ignoring case); else a new one
  // at the end.
  TNavigationButtonSet &FindOrAdd(uint32_t color, bool transparent, const std::string &style, bool smallImages);
  // The button an image name names ("SFirstRecord_Round_FF0000.png"), or
  // nullptr.
  TNavigationButton *FindButtonByImageName(std::string_view imageName) const;
  // Keeps the sets of the visible bars among the settings texts (the
  // forms' footer then header bars), in the order met; sets that no bar
  // uses go.
  void CollectUsed(const std::vector<std::string> &barSettings);
  // Frees the oldest sets beyond the limit.
  void TrimToLimit();
  void Clear() { FSets.clear(); }
  // Section "NavigationButtons": "Count", then per set i "Color"i,
  // "Transparent"i, "SmallImages"i and "ButtonStyle"i.
  void SaveToSettings(foundation::TBRMemIniStream &settings) const;
  void LoadFromSettings(foundation::TBRMemIniStream &settings);
  // Hands every set's pictures to the resource generator: the normal
  // picture under the button's image name and, except for info buttons,
  // "_mouseover" and "_disabled" pictures. A button without a picture
  // reports "<error> - <image name>" (through report, else as an error)
  // and the next one follows.
  using TAddPicture = std::function<void(const std::string &fileName, const TBitmap32 &picture)>;
  using TReport = std::function<void(const std::string &text)>;
  void AddResources(const TAddPicture &add, const TReport &report = {}) const;

private:
  std::vector<std::unique_ptr<TNavigationButtonSet>> FSets;
};

class TWebBand;
class TBRControl;

// Builds the navigation panel of a document header or footer band from its
// bar settings and the project's table: a "Container" named
// "__NavigationPanel" (footer) or "__HNavigationPanel" (header) in the band,
// holding an image per button ("__Img"/"__HImg" + its place in the list)
// showing the button's picture, with a label on the counters and an edit on
// the current-record and current-page fields. The band's previous panel
// goes first; nothing is built for an invisible bar, without a project's
// table or for other bands. The designer builds it after laying the bands
// out and never stores it. Main thread.
TBRControl *BuildNavigationPanel(TWebBand &band);

// The open project's table of sets (none without a project); the project
// installs it. Main thread.
void SetProjectNavigationButtons(TNavigationButtonTable *table);
TNavigationButtonTable *ProjectNavigationButtons();
// The masked picture of the button an image name names in the project's
// table; false when no set of the table has it or it has no picture.
bool NavigationButtonPicture(const std::string &imageName, TBitmap32 &picture);

} // namespace bravel::controls
