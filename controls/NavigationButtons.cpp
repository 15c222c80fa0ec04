// Navigation button templates, sets, pictures and the project's table.
#include "controls/NavigationButtons.h"

#include "controls/Band.h"
#include "controls/LengthUnits.h"
#include "controls/NavigationBar.h"
#include "controls/Panel.h"
#include "controls/SimpleControls.h"
#include "controls/TextControls.h"
#include "foundation/Folders.h"
#include "foundation/Hooks.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace bravel::controls {

using themes::raster::AlphaOf;
using themes::raster::BlueOf;
using themes::raster::Color32;
using themes::raster::GreenOf;
using themes::raster::RedOf;
using themes::raster::TColor32;

namespace {

// Makes the pictures and controls of navigation bars. Template bitmaps are loaded per style into
// an icon manager; a button set recolours one style's templates to one colour and size, and its
// buttons build their masked pictures on first demand and cache them. A table holds a project's
// sets, stores their settings, finds buttons by picture name and hands pictures over as resources,
// while BuildNavigationPanel lays out a band's controls. The codes below index the template
// arrays, -1 meaning no picture. Folder, manager and project table are shared statics; set folder
// and table before making sets or panels.
const std::array<TNavigationButtonInfo, 21> Infos = {{
    {"Current Record", "CurrentRecord", 0},  {"Record Count", "RecordCount", 1},
    {"First Record", "FirstRecord", 2},      {"Previous Record", "PreviousRecord", 3},
    {"Next Record", "NextRecord", 4},        {"Last Record", "LastRecord", 5},
    {"Separator", "Separator", 6},           {"Space", "Space", -1},
    {"First Page", "FirstPage", 7},          {"Previous Page", "PreviousPage", 8},
    {"Current Page", "CurrentPage", 0},      {"Next Page", "NextPage", 9},
    {"Last Page", "LastPage", 10},           {"Page Count", "PageCount", 1},
    {"Refresh", "Refresh", 11},              {"Submit", "Submit", 12},
    {"New Record", "NewRecord", 13},         {"Delete Record", "DeleteRecord", 14},
    {"Edit Record", "EditRecord", 15},       {"Cancel", "Cancel", 16},
    {"Menu", "Menu", 17},
}};

const char *const InfoButtons[] = {"CurrentRecordLarge", "RecordCountLarge", "CurrentPage", "PageCount",
                                   "CurrentRecord",      "RecordCount",      "Separator",   "Space"};

bool IsCounter(std::string_view name) {
  for (const char *counter : {"CurrentRecord", "CurrentPage", "RecordCount", "PageCount"})
    if (rtl::SameText(std::string(name), counter))
      return true;
  return false;
}

// The pixel colour as RGB (red in the low byte).
uint32_t RGBOf(TColor32 c) { return uint32_t(RedOf(c)) | uint32_t(GreenOf(c)) << 8 | uint32_t(BlueOf(c)) << 16; }
TColor32 PixelOf(uint32_t rgb, int alpha = 255) {
  return Color32(int(rgb & 0xFF), int(rgb >> 8 & 0xFF), int(rgb >> 16 & 0xFF), alpha);
}

// Hue (0-359) and saturation (0-255) of an RGB value.
void HueSaturation(uint32_t rgb, int &hue, int &saturation) {
  const int r = int(rgb & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb >> 16 & 0xFF);
  const int maxC = std::max({r, g, b}), minC = std::min({r, g, b});
  const int d = maxC - minC;
  hue = 0;
  saturation = 0;
  if (d == 0)
    return;
  const int l = (maxC + minC) / 2;
  saturation = l > 127 ? d * 255 / std::max(1, 510 - maxC - minC) : d * 255 / std::max(1, maxC + minC);
  double h = 0;
  if (maxC == r)
    h = double(g - b) / d;
  else if (maxC == g)
    h = double(b - r) / d + 2;
  else
    h = double(r - g) / d + 4;
  // Red as the largest component with more blue than green gives a negative angle; adding 360
  // before the remainder brings it back: magenta goes from -60 to 300.
  hue = (int(std::lround(h * 60)) + 360) % 360;
}

// The set colour shaded by the step of its lightness: lighter for dark
// colours, darker for light ones, by 25 lightness points a step.
uint32_t ShadedColor(uint32_t color, TShadeKind kind) {
  const int lightness = Lightness(color);
  const bool dark = lightness < 128;
  const double step = ShadeStep(lightness, kind) * 25;
  // A negative step turns the direction round. White, lightness 255, has a normal step of 12.5
  // points and ends at 243; disabled it would rise to 268 and is held at 255.
  const int shaded = std::clamp(int(std::lround(lightness + (dark ? step : -step))), 0, 255);
  return WithLightness(color, shaded);
}

// Every pixel that is not the key colour takes the shaded colour, keeping
// the template's light and shade around its middle grey in proportion to
// the strength (200 keeps it whole; light colours take it reversed);
// disabled pictures lose most of their colour.
TBitmap32 Recolour(const TBitmap32 &source, uint32_t key, uint32_t color, TShadeKind kind, int strength) {
  TBitmap32 result;
  result.Assign(source);
  const uint32_t shaded = ShadedColor(color, kind);
  const int base = Lightness(shaded);
  for (int y = 0; y < result.Height(); ++y)
    for (int x = 0; x < result.Width(); ++x) {
      const TColor32 pixel = result.Pixel(x, y);
      const uint32_t rgb = RGBOf(pixel);
      if (rgb == key)
        continue;
      // On a light colour the template's light parts turn dark, so that
      // they still stand out.
      const int offset = (Lightness(rgb) - 128) * strength / 200;
      // A template lightness of 200 at strength 200 gives an offset of 72: a base of 100 rises to
      // 172, a base of 243 falls to 171.
      const int l = std::clamp(base >= 160 ? base - offset : base + offset, 0, 255);
      uint32_t out = WithLightness(shaded, l);
      if (kind == TShadeKind::skDisabled) {
        const int grey = Lightness(out);
        const auto fade = [grey](int c) { return (c + 3 * grey) / 4; };
        out = uint32_t(fade(int(out & 0xFF))) | uint32_t(fade(int(out >> 8 & 0xFF))) << 8 |
              uint32_t(fade(int(out >> 16 & 0xFF))) << 16;
      }
      result.SetPixel(x, y, PixelOf(out));
    }
  return result;
}

std::string &ButtonsFolderSetting() {
  static std::string folder;
  return folder;
}

std::unique_ptr<TNavigationIconManager> &ManagerSlot() {
  static std::unique_ptr<TNavigationIconManager> manager;
  return manager;
}

// Little-endian read. The casts to uint8_t stop a signed char from spreading its sign bit, and the
// caller must have checked that both bytes lie inside the data.
uint16_t U16(std::string_view b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }
uint32_t U32(std::string_view b, size_t at) { return uint32_t(U16(b, at)) | uint32_t(U16(b, at + 2)) << 16; }
void Put16(std::string &b, uint16_t v) {
  b += char(v & 0xFF);
  b += char(v >> 8);
}
void Put32(std::string &b, uint32_t v) {
  Put16(b, uint16_t(v & 0xFFFF));
  Put16(b, uint16_t(v >> 16));
}

} // namespace

const std::array<TNavigationButtonInfo, 21> &NavigationButtonInfos() { return Infos; }

// The two "Large" names occur in template file names and not in the table, hence the separate
// tests. -1 stands both for an unknown name and for Space, which has no picture.
int NavigationButtonCode(std::string_view name) {
  const std::string text(name);
  if (rtl::SameText(text, "CurrentRecordLarge"))
    return 0;
  if (rtl::SameText(text, "RecordCountLarge"))
    return 1;
  for (const TNavigationButtonInfo &info : Infos)
    if (rtl::SameText(text, info.Name))
      return info.Code;
  return -1;
}

bool IsInfoButton(std::string_view name) {
  for (const char *info : InfoButtons)
    if (rtl::SameText(std::string(name), info))
      return true;
  return false;
}

// In pixels. Space is the same in both sizes, and the four counters are wider than the square
// buttons, which leaves room for the field laid over them.
int NavigationButtonWidth(std::string_view name, bool smallImages) {
  if (rtl::SameText(std::string(name), "Space"))
    return 5;
  if (IsCounter(name))
    return smallImages ? 44 : 60;
  return smallImages ? 20 : 28;
}

int NavigationButtonHeight(bool smallImages) { return smallImages ? 20 : 28; }

// --- bitmap files

bool ReadBmp(std::string_view b, TBitmap32 &picture) {
  // 54 bytes are the file header of 14 and the info header of 40; with them present, the
  // fixed-offset reads below stay inside the data.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
    return false;
  const uint32_t offset = U32(b, 10);
  const int32_t width = int32_t(U32(b, 18));
  const int32_t rawHeight = int32_t(U32(b, 22));
  const int bits = U16(b, 28);
  const uint32_t compression = U32(b, 30);
  if (width <= 0 || rawHeight == 0 || (bits != 24 && bits != 32) || (compression != 0 && compression != 3) ||
      width > 4096 || std::abs(rawHeight) > 4096)
    return false;
  const int height = std::abs(rawHeight);
  // Rows are padded to a multiple of four bytes: 21 pixels of 24 bits take 63 bytes and occupy 64.
  const size_t stride = (size_t(width) * size_t(bits / 8) + 3) / 4 * 4;
  if (offset > b.size() || b.size() - offset < stride * size_t(height))
    return false;
  picture.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    // With a positive height the file begins with the bottom row, so picture row 0 is the last one
    // stored; a negative height means top-down rows.
    const size_t row = offset + stride * size_t(rawHeight > 0 ? height - 1 - y : y);
    for (int x = 0; x < width; ++x) {
      const size_t at = row + size_t(x) * size_t(bits / 8);
      picture.SetPixel(x, y, Color32(uint8_t(b[at + 2]), uint8_t(b[at + 1]), uint8_t(b[at])));
    }
  }
  return true;
}

// Alpha is dropped. The header fields must be written in this exact order, as the format finds
// them by position, and the positive height calls for the rows from the bottom up.
std::string WriteBmp24(const TBitmap32 &picture) {
  const size_t stride = (size_t(picture.Width()) * 3 + 3) / 4 * 4;
  const uint32_t size = uint32_t(54 + stride * size_t(picture.Height()));
  std::string b = "BM";
  Put32(b, size);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, uint32_t(picture.Width()));
  Put32(b, uint32_t(picture.Height()));
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);
  Put32(b, uint32_t(stride * size_t(picture.Height())));
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  for (int y = picture.Height() - 1; y >= 0; --y) {
    size_t written = 0;
    for (int x = 0; x < picture.Width(); ++x, written += 3) {
      const TColor32 c = picture.Pixel(x, y);
      b += char(BlueOf(c));
      b += char(GreenOf(c));
      b += char(RedOf(c));
    }
    b.append(stride - written, '\0');
  }
  return b;
}

// --- templates

void TNavigationIconManager::LoadFolder(const std::string &folder) {
  // With the error code, a folder that cannot be opened yields no entries instead of an exception.
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(error) && name.size() > 8 && rtl::SameText(name.substr(0, 4), "Nav_") &&
        rtl::SameText(name.substr(name.size() - 4), ".bmp"))
      files.push_back(entry.path());
  }
  // The same order on every system.
  std::sort(files.begin(), files.end());
  // The order counts: the first file of a style fixes its key colour, and a later file for the
  // same button and size replaces the earlier picture. Files that do not read as bitmaps are left
  // out.
  for (const std::filesystem::path &path : files) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TBitmap32 picture;
    if (ReadBmp(bytes, picture))
      AddTemplate(path.string(), picture);
  }
}

// The file name carries everything. "Nav_Round[FF8000]_28_Refresh.bmp" is cut at the first dot,
// loses "Nav_" and splits into the style "Round" with key colour 0x0080FF, the size 28 and the
// button "Refresh", so it lands in LargeSquare[11]. A name with no underscore after the style is
// ignored.
void TNavigationIconManager::AddTemplate(const std::string &fileName, const TBitmap32 &picture) {
  std::string name = std::filesystem::path(fileName).filename().string();
  name = name.substr(0, name.find('.'));
  if (name.size() <= 4)
    return;
  name.erase(0, 4);
  const size_t cut = name.find('_');
  if (cut == std::string::npos)
    return;
  std::string style = name.substr(0, cut), rest = name.substr(cut + 1);
  uint32_t key = 0xFF00FF;
  if (const size_t open = style.find('['); open != std::string::npos) {
    const std::string colour = style.substr(open + 1, style.find(']', open) - open - 1);
    style.erase(open);
    bool ok = colour.size() == 6;
    for (char c : colour)
      ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    if (ok) {
      const unsigned long value = std::stoul(colour, nullptr, 16);
      key = uint32_t(value >> 16 & 0xFF) | uint32_t(value & 0xFF00) | uint32_t(value & 0xFF) << 16;
    }
  }
  TNavigationIconSet *set = FindIconSet(style);
  if (!set) {
    FSets.push_back(std::make_unique<TNavigationIconSet>());
    set = FSets.back().get();
    set->Name = style;
    set->TransparentColor = key;
  }
  const size_t under = rest.find('_');
  const std::string button = under == std::string::npos ? rest : rest.substr(under + 1);
  const int code = NavigationButtonCode(button);
  if (code < 0)
    return;
  const bool large = fileName.find("_28_") != std::string::npos;
  if (rtl::SameText(button, "RecordCountLarge") || rtl::SameText(button, "CurrentRecordLarge"))
    (large ? set->LargeWide : set->SmallWide)[size_t(code)].Assign(picture);
  else
    (large ? set->LargeSquare : set->SmallSquare)[size_t(code)].Assign(picture);
}

TNavigationIconSet *TNavigationIconManager::FindIconSet(std::string_view name) const {
  for (const auto &set : FSets)
    if (rtl::SameText(set->Name, std::string(name)))
      return set.get();
  return nullptr;
}

TNavigationIconManager &NavigationIconManager() {
  std::unique_ptr<TNavigationIconManager> &slot = ManagerSlot();
  if (!slot) {
    slot = std::make_unique<TNavigationIconManager>();
    slot->LoadFolder(ButtonsFolderSetting().empty() ? foundation::ButtonsFolder() : ButtonsFolderSetting());
  }
  return *slot;
}

// To be called before button sets are made: dropping the manager frees the icon sets they point
// to. The new folder is read on the next call of NavigationIconManager.
void SetNavigationButtonsFolder(const std::string &folder) {
  ButtonsFolderSetting() = folder;
  ManagerSlot().reset();
}

// --- buttons

std::string TNavigationButton::GetImageName() const {
  // The name alone must identify the button, as FindButtonByImageName takes it apart again. Small
  // size, Refresh, style Round and colour 0x0080FF give "SRefresh_Round_FF8000.png", with red
  // first.
  const uint32_t c = FSet.Color();
  char colour[8];
  std::snprintf(colour, sizeof colour, "%02X%02X%02X", unsigned(c & 0xFF), unsigned(c >> 8 & 0xFF),
                unsigned(c >> 16 & 0xFF));
  return std::string(FSet.SmallImages() ? "S" : "L") + FInfo.Name + "_" + FSet.ButtonStyle() + "_" + colour + ".png";
}

// Built once, then cached. The caller gets a copy it may change without touching the cache.
// Without a template the picture stays empty.
TBitmap32 TNavigationButton::GetNormalImage() {
  if (!FNormal) {
    FNormal = std::make_unique<TBitmap32>();
    FSet.GetMaskedButtonBitmap(Code(), *FNormal);
  }
  TBitmap32 copy;
  copy.Assign(*FNormal);
  return copy;
}

// Unlike the normal picture, which the set recoloured when it was made, this one starts from the
// raw template and is recoloured on first use.
TBitmap32 TNavigationButton::GetMouseOverImage() {
  if (!FMouseOver) {
    FMouseOver = std::make_unique<TBitmap32>(FSet.StatePicture(Code(), int(TShadeKind::skMouseOver)));
    FSet.ApplyMask(Code(), *FMouseOver);
  }
  TBitmap32 copy;
  copy.Assign(*FMouseOver);
  return copy;
}

TBitmap32 TNavigationButton::GetDisabledImage() {
  if (!FDisabled) {
    FDisabled = std::make_unique<TBitmap32>(FSet.StatePicture(Code(), int(TShadeKind::skDisabled)));
    FSet.ApplyMask(Code(), *FDisabled);
  }
  TBitmap32 copy;
  copy.Assign(*FDisabled);
  return copy;
}

// --- sets

TNavigationButtonSet::TNavigationButtonSet(uint32_t color, bool transparent, const std::string &style,
                                           bool smallImages)
    : FColor(color & 0xFFFFFF), FTransparent(transparent), FSmallImages(smallImages), FButtonStyle(style) {
  // Buttons are made before the style is looked up, so a set of an unknown style still has its
  // buttons, without pictures. They refer back to this set, which therefore has to stay at its
  // address.
  for (const TNavigationButtonInfo &info : Infos)
    FButtons.push_back(std::make_unique<TNavigationButton>(*this, info));
  FIconSet = NavigationIconManager().FindIconSet(style);
  if (!FIconSet)
    return;
  FKeyColor = FIconSet->TransparentColor;
  const auto &square = smallImages ? FIconSet->SmallSquare : FIconSet->LargeSquare;
  const auto &wide = smallImages ? FIconSet->SmallWide : FIconSet->LargeWide;
  // Empty templates are carried along as well, since a picture's place in the list is its button
  // code.
  for (const TBitmap32 &picture : square)
    FSquare.push_back(Recolour(picture, FKeyColor, FColor, TShadeKind::skNormal, 200));
  for (const TBitmap32 &picture : wide)
    FWide.push_back(Recolour(picture, FKeyColor, FColor, TShadeKind::skNormal, 200));
}

std::string TNavigationButtonSet::DefaultButtons() {
  return "Space,FirstRecord,PreviousRecord,CurrentRecord,NextRecord,LastRecord,RecordCount,Separator,Refresh,"
         "Submit,Space,NewRecord,DeleteRecord,EditRecord,Space";
}

TNavigationButton *TNavigationButtonSet::FindButton(std::string_view name) const {
  for (const auto &button : FButtons)
    if (rtl::SameText(button->Name(), std::string(name)))
      return button.get();
  return nullptr;
}

const TBitmap32 *TNavigationButtonSet::Recoloured(int code) const {
  const std::vector<TBitmap32> &list = code <= 1 ? FWide : FSquare;
  return code >= 0 && size_t(code) < list.size() ? &list[size_t(code)] : nullptr;
}

// The untouched template for a code, chosen as in Recoloured: codes 0 and 1 from the wide
// pictures, the others from the square ones. The picture behind the pointer can be empty when no
// file supplied it.
const TBitmap32 *TNavigationButtonSet::Template(int code) const {
  if (!FIconSet || code < 0 || code > 17)
    return nullptr;
  if (code <= 1)
    return &(FSmallImages ? FIconSet->SmallWide : FIconSet->LargeWide)[size_t(code)];
  return &(FSmallImages ? FIconSet->SmallSquare : FIconSet->LargeSquare)[size_t(code)];
}

// Alpha comes from the original template, because the recoloured picture no longer shows how near
// a pixel was to the key colour. A picture of another size than the template is left alone.
void TNavigationButtonSet::ApplyMask(int code, TBitmap32 &picture) const {
  const TBitmap32 *source = Template(code);
  if (!source || source->Width() != picture.Width() || source->Height() != picture.Height())
    return;
  constexpr int Tolerance = 200;
  int keyHue = 0, keySaturation = 0;
  HueSaturation(FKeyColor, keyHue, keySaturation);
  const int keyLightness = Lightness(FKeyColor);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const uint32_t rgb = RGBOf(source->Pixel(x, y));
      int hue = 0, saturation = 0;
      HueSaturation(rgb, hue, saturation);
      // The hue difference runs the short way round the circle and 180 degrees count as 255: hues
      // 350 and 10 are 20 apart, which gives 28.
      const int hueDistance = std::min(std::abs(hue - keyHue), 360 - std::abs(hue - keyHue)) * 255 / 180;
      const int distance = hueDistance + std::abs(saturation - keySaturation);
      int alpha = 255;
      // Pixels up to a distance of 50 count as key-coloured; among them the lightness difference
      // decides, so 0 is transparent, 40 gives 102, and 100 or more is opaque.
      if (distance * 4 <= Tolerance)
        alpha = std::min(255, std::abs(Lightness(rgb) - keyLightness) * 255 / (Tolerance / 2));
      const TColor32 pixel = picture.Pixel(x, y);
      picture.SetPixel(x, y, Color32(RedOf(pixel), GreenOf(pixel), BlueOf(pixel), alpha));
    }
}

// True says that the code has a slot, not that there is a picture: without one the result is
// empty.
bool TNavigationButtonSet::GetMaskedButtonBitmap(int code, TBitmap32 &picture) const {
  const TBitmap32 *recoloured = Recoloured(code);
  if (!recoloured && (code < 0 || code > 17))
    return false;
  if (recoloured)
    picture.Assign(*recoloured);
  else
    picture.SetSize(0, 0);
  ApplyMask(code, picture);
  return true;
}

// Strength 100 halves the template's relief, so an offset of 72 in the normal picture is 36 here.
// The mask is left to the caller.
TBitmap32 TNavigationButtonSet::StatePicture(int code, int shade) const {
  const TBitmap32 *source = Template(code);
  if (!source)
    return {};
  return Recolour(*source, FKeyColor, FColor, TShadeKind(shade), 100);
}

// --- the table

TNavigationButtonSet &TNavigationButtonTable::FindOrAdd(uint32_t color, bool transparent, const std::string &style,
                                                        bool smallImages) {
  // Cut to 24 bits as the constructor does, or the comparison would miss an existing set.
  // Transparency is not compared, so the first set made for a colour, size and style keeps its
  // own.
  color &= 0xFFFFFF;
  for (const auto &set : FSets)
    if (set->Color() == color && set->SmallImages() == smallImages && rtl::SameText(set->ButtonStyle(), style))
      return *set;
  FSets.push_back(std::make_unique<TNavigationButtonSet>(color, transparent, style, smallImages));
  return *FSets.back();
}

// Takes apart what GetImageName put together: a first letter S for small, the button, the style
// and six hex digits. It looks among existing sets and makes none, and here the style must match
// in case.
TNavigationButton *TNavigationButtonTable::FindButtonByImageName(std::string_view imageName) const {
  std::string name(imageName);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos)
    name.erase(dot);
  const size_t first = name.find('_');
  const std::string head = name.substr(0, first);
  std::string style, colour;
  if (first != std::string::npos) {
    const std::string rest = name.substr(first + 1);
    const size_t second = rest.find('_');
    if (second != std::string::npos) {
      style = rest.substr(0, second);
      colour = rest.substr(second + 1);
    }
  }
  // The length test also turns away state pictures: "FF8000_mouseover" is too long for a colour.
  if (head.empty() || colour.size() != 6)
    return nullptr;
  for (char c : colour)
    if (!std::isxdigit(static_cast<unsigned char>(c)))
      return nullptr;
  const unsigned long value = std::stoul(colour, nullptr, 16);
  const uint32_t rgb = uint32_t(value >> 16 & 0xFF) | uint32_t(value & 0xFF00) | uint32_t(value & 0xFF) << 16;
  const bool small = head[0] == 'S';
  const std::string button = head.substr(1);
  for (const auto &set : FSets)
    if (set->Color() == rgb && set->SmallImages() == small && set->ButtonStyle() == style)
      return set->FindButton(button);
  return nullptr;
}

// Sets already made are moved over with their cached pictures, in the order of the bars; those no
// visible bar claims are destroyed on return.
void TNavigationButtonTable::CollectUsed(const std::vector<std::string> &barSettings) {
  std::vector<std::unique_ptr<TNavigationButtonSet>> aside = std::move(FSets);
  FSets.clear();
  for (const std::string &text : barSettings) {
    const TNavigationBarBuilder bar(text);
    if (!bar.Visible())
      continue;
    const TColor resolved = bar.GetColor();
    // A bar without a usable colour counts as white, as in BuildNavigationPanel, so both arrive at
    // the same set.
    const uint32_t color = resolved == clNone ? 0xFFFFFF : uint32_t(resolved) & 0xFFFFFF;
    // A claimed slot is left null, hence the test of set. A second bar with the same look finds
    // nothing here and gets the moved set through FindOrAdd.
    const auto found = std::find_if(aside.begin(), aside.end(), [&](const auto &set) {
      return set && set->Color() == color && set->SmallImages() == bar.SmallImages() &&
             rtl::SameText(set->ButtonStyle(), bar.ButtonStyle());
    });
    if (found != aside.end())
      FSets.push_back(std::move(*found));
    else
      FindOrAdd(color, bar.ParentColor(), bar.ButtonStyle(), bar.SmallImages());
  }
}

void TNavigationButtonTable::TrimToLimit() {
  if (FSets.size() > size_t(Limit))
    FSets.erase(FSets.begin(), FSets.begin() + std::ptrdiff_t(FSets.size() - size_t(Limit)));
}

namespace {
constexpr char Section[] = "NavigationButtons";
}

void TNavigationButtonTable::SaveToSettings(foundation::TBRMemIniStream &settings) const {
  // Old numbered keys must go first, or a shorter table would leave entries of a longer one
  // behind. Pictures are not saved; loading makes them again from the templates.
  settings.EraseSection(Section);
  settings.WriteInteger(Section, "Count", Count());
  for (int i = 0; i < Count(); ++i) {
    const std::string n = std::to_string(i);
    settings.WriteInteger(Section, "Color" + n, int32_t(FSets[size_t(i)]->Color()));
    settings.WriteBool(Section, "Transparent" + n, FSets[size_t(i)]->Transparent());
    settings.WriteBool(Section, "SmallImages" + n, FSets[size_t(i)]->SmallImages());
    settings.WriteString(Section, "ButtonStyle" + n, FSets[size_t(i)]->ButtonStyle());
  }
}

void TNavigationButtonTable::LoadFromSettings(foundation::TBRMemIniStream &settings) {
  FSets.clear();
  // The clamp turns a negative count into an empty table and caps a large one; a missing entry
  // becomes a small, transparent, white Round set.
  const int count = std::clamp(settings.ReadInteger(Section, "Count", 0), 0, Limit);
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    FSets.push_back(std::make_unique<TNavigationButtonSet>(
        uint32_t(settings.ReadInteger(Section, "Color" + n, 0xFFFFFF)),
        settings.ReadBool(Section, "Transparent" + n, true), settings.ReadString(Section, "ButtonStyle" + n, "Round"),
        settings.ReadBool(Section, "SmallImages" + n, true)));
  }
}

void TNavigationButtonTable::AddResources(const TAddPicture &add, const TReport &report) const {
  for (const auto &set : FSets)
    for (const auto &button : set->Buttons()) {
      if (button->Code() < 0)
        continue;
      const std::string imageName = button->GetImageName();
      const std::string stem = imageName.substr(0, imageName.size() - 4);
      const auto hand = [&](const std::string &fileName, const TBitmap32 &picture) {
        if (picture.Empty()) {
          const std::string text = "No picture for the button style \"" + set->ButtonStyle() + "\" - " + fileName;
          if (report)
            report(text);
          else
            foundation::hooks::ReportError(text);
          return false;
        }
        add(fileName, picture);
        return true;
      };
      // A missing normal picture ends the button's turn, so one absent template is reported once
      // and not three times.
      if (!hand(imageName, button->GetNormalImage()) || IsInfoButton(button->Name()))
        continue;
      hand(stem + "_mouseover.png", button->GetMouseOverImage());
      hand(stem + "_disabled.png", button->GetDisabledImage());
    }
}

// Replaces the band's generated panel. Nullptr comes back for other band types, an invisible bar
// or a missing project table.
TBRControl *BuildNavigationPanel(TWebBand &band) {
  const TBandType kind = band.BandTypeValue();
  if (kind != btDocumentHeader && kind != btDocumentFooter)
    return nullptr;
  const bool footer = kind == btDocumentFooter;
  // Header and footer use different prefixes so that their controls can stand side by side under
  // one owner.
  const std::string prefix = footer ? "__" : "__H";
  // The old panel goes before the visibility test, so switching the bar off also removes it.
  if (TBRControl *old = band.FindChildByName(footer ? "__NavigationPanel" : "__HNavigationPanel"))
    delete old;
  const TNavigationBarBuilder bar(band.NavigationBar());
  TNavigationButtonTable *table = ProjectNavigationButtons();
  if (!bar.Visible() || !table)
    return nullptr;
  const int32_t border = bar.BorderStyle() != THTMLBorderStyle::bsNone ? bar.BorderWidth() : 0;
  const int32_t margin = bar.Margin(), spacing = bar.Spacing(), offset = bar.Offset();
  const TColor background = bar.GetColor();
  const uint32_t rgb = background == clNone ? 0xFFFFFFu : uint32_t(background) & 0xFFFFFF;
  // Puts the set into the project's table, where NavigationButtonPicture later finds the pictures
  // by name.
  TNavigationButtonSet &set = table->FindOrAdd(rgb, bar.ParentColor(), bar.ButtonStyle(), bar.SmallImages());

  rtl::TStringList names;
  names.SetCommaText(bar.Buttons());
  std::vector<std::pair<int, TNavigationButton *>> buttons;
  // Margins and border on both sides, then the buttons with spacing between them. In pixels, Space
  // and Refresh with small images and the default lengths make 4 + 2 + 5 + 5 + 20 = 36.
  int32_t width = 2 * margin + 2 * border;
  for (int i = 0; i < names.Count(); ++i)
    if (TNavigationButton *button = set.FindButton(rtl::Trim(names[i]))) {
      if (!buttons.empty())
        width += spacing;
      width += PixelsToUnits(NavigationButtonWidth(button->Name(), bar.SmallImages()));
      buttons.emplace_back(i, button);
    }
  const int32_t buttonHeight = PixelsToUnits(NavigationButtonHeight(bar.SmallImages()));
  const int32_t height = buttonHeight + 2 * margin + 2 * border;

  component::TComponent *owner = band.Owner();
  auto *panel = new Container(owner);
  panel->SetName(footer ? "__NavigationPanel" : "__HNavigationPanel");
  panel->SetParentControl(&band);
  // The themed defaults come first; set later, they could overwrite the bar's own colour and
  // border.
  panel->SetDefaultThemedValues();
  panel->SetColor(bar.ParentColor() ? clNone : background);
  panel->SetBorderStyle(bar.BorderStyle());
  panel->SetBorderWidth(border);
  panel->SetBorderColor(TNavigationBarBuilder::ResolveColor(bar.BorderColorText()));
  int32_t left = 1;
  if (bar.Alignment() == 1)
    left = band.Width() - width;
  else if (bar.Alignment() == 2)
    left = (band.Width() - width) / 2;
  // A footer's panel hangs below the top edge by the offset, a header's ends above the bottom edge
  // by it: with a band height of 100, offset 2 and panel height 26 the top is 72.
  const int32_t top = footer ? offset : band.Height() - offset - height;
  SetBoundsInUnits(*panel, left, top, width, height);
  if (!footer)
    panel->SetVerticalPlacement(TVerticalPlacement::vpBottomJustify);

  int32_t x = margin + border;
  const int32_t y = margin + border;
  const auto place = [panel](TBRControl *control, const std::string &name, int32_t l, int32_t t, int32_t w,
                             int32_t h) {
    control->SetName(name);
    control->SetParentControl(panel);
    control->SetDefaultThemedValues();
    control->SetColor(clNone);
    control->SetBorderStyle(THTMLBorderStyle::bsNone);
    control->SetBorderWidth(0);
    SetBoundsInUnits(*control, l, t, w, h);
  };
  // The index is the place in the written button list, unknown names counted, so skipped entries
  // leave gaps in the control names.
  for (const auto &[index, button] : buttons) {
    const int32_t w = PixelsToUnits(NavigationButtonWidth(button->Name(), bar.SmallImages()));
    const std::string n = std::to_string(index);
    if (!rtl::SameText(button->Name(), "Space")) {
      auto *image = new Image(owner);
      place(image, prefix + "Img" + n, x, y, w, buttonHeight);
      image->SetBundled(true);
      image->SetStretch(true);
      image->SetPicture(button->GetImageName());
      // The button's size stands, whatever the picture's auto-size did.
      SetBoundsInUnits(*image, x, y, w, buttonHeight);
    }
    const bool counter = rtl::SameText(button->Name(), "RecordCount") || rtl::SameText(button->Name(), "PageCount");
    const bool current =
        rtl::SameText(button->Name(), "CurrentRecord") || rtl::SameText(button->Name(), "CurrentPage");
    // The counters get a field over their image: a label for the total, an edit for the current
    // number. With small images the label is 44 - 12 = 32 pixels wide and 20 - 4 = 16 high.
    if (counter || current) {
      const int inset = counter ? (bar.SmallImages() ? 2 : 4) : (bar.SmallImages() ? 3 : 5);
      TBRControl *field = counter ? static_cast<TBRControl *>(new TextLabel(owner))
                                  : static_cast<TBRControl *>(new TextEdit(owner));
      place(field, prefix + (counter ? "Lbl" : "Edt") + n, x + PixelsToUnits(6), y + PixelsToUnits(inset),
            w - PixelsToUnits(12), buttonHeight - 2 * PixelsToUnits(inset));
      field->SetText("0");
      field->Font()->SetName(bar.FontName());
      field->Font()->SetSize(bar.FontSize());
      field->Font()->SetColor(bar.GetFontColor());
      // Placed again after the font: a label sizes itself to its text.
      SetBoundsInUnits(*field, x + PixelsToUnits(6), y + PixelsToUnits(inset), w - PixelsToUnits(12),
                       buttonHeight - 2 * PixelsToUnits(inset));
    }
    x += w + spacing;
  }
  return panel;
}

namespace {
// Plain pointer without ownership. Whoever owns the table must reset it to nullptr before the
// table goes.
TNavigationButtonTable *&ProjectTable() {
  static TNavigationButtonTable *table = nullptr;
  return table;
}
} // namespace

void SetProjectNavigationButtons(TNavigationButtonTable *table) { ProjectTable() = table; }

TNavigationButtonTable *ProjectNavigationButtons() { return ProjectTable(); }

// Finds buttons of sets already in the project's table. On false the picture is untouched when no
// button matches, and empty when the button has no picture.
bool NavigationButtonPicture(const std::string &imageName, TBitmap32 &picture) {
  TNavigationButtonTable *table = ProjectTable();
  TNavigationButton *button = table && !imageName.empty() ? table->FindButtonByImageName(imageName) : nullptr;
  if (!button)
    return false;
  picture = button->GetNormalImage();
  return !picture.Empty();
}

} // namespace bravel::controls
