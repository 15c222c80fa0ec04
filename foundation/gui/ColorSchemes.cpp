// Colour schemes, their manager and the change notification.
#include "foundation/gui/ColorSchemes.h"

#include "foundation/ServiceRegistry.h"
#include "foundation/gui/ColorSchemeResources.h"
#include "foundation/gui/ConfigValues.h"
#include "foundation/gui/MessageDialogs.h"
#include "foundation/gui/Messages.h"

#include "foundation/Folders.h"
#include "foundation/Hooks.h"
#include "foundation/MainThread.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windowing/Application.h"
#include "platform/windowing/Canvas.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

#include <QWidget>

namespace bravel::foundation::gui {

namespace fs = std::filesystem;
using windowing::TBitmap;

// Builds each colour scheme from images found in a folder or in the program's resources, and keeps
// the installed schemes with the name of the current one. A scheme samples its palette image into
// one colour per slot and state, and colour lookups then read that table. The manager owns the
// schemes and guards its list and current name with a mutex; a change of scheme releases the mutex
// before the forms and the registered events object are told. The table below fixes the image's
// rows by position, so unused entries must keep their place.
const std::array<TPaletteSlotInfo, PaletteSlotCount> PaletteSlots = {{
    {"Document Client Color Top", 1010},
    {"Document Client Color Bottom", 1011},
    {"Document BtnHotBmp Color1", 1012},
    {"Document BtnHotBmp Color2", 1013},
    {"Scrollbar Border", 1014},
    {"Scrollbar", 1015},
    {"Form Designer BKGnd Pen Color", 1016},
    {"NOT USED", -1},
    {"Document BtnBorder Color1", 1018},
    {"Document BtnBorder Color2", 1019},
    {"Document Tabs Color1", 1020},
    {"Document Tabs Color2", 1021},
    {"Document Client Text", 1029},
    {"NOT USED", -1},
    {"Document Tabs Separator Color1", 1024},
    {"Document Tabs Separator Color2", 1025},
    {"Document Tabs Client Color Top", 1026},
    {"Document Tabs Client Color Bottom", 1027},
    {"Document Tab Text Color", 1028},
    {"DockSite Tab Color Top", 1000},
    {"DockSite Tab Color Bottom", 1001},
    {"NOT USED", -1},
    {"NOT USED", -1},
    {"DockSite Tabs Border Color", 1004},
    {"DockSite Dock Panel Color", 1005},
    {"DockSite Bar Separator Color1", 1008},
    {"DockSite Bar Separator Color2", 1009},
    {"DockSite Tabs Text Color", 1006},
    {"NOT USED", -1},
    {"ITEMTEXT", 335},
    {"rspRibbonBackground", 65},
    {"rspRibbonBottomEdge", 66},
    {"rfspRibbonForm", 15},
    {"rfspRibbonFormBottomActive", 16},
    {"rfspRibbonFormBottomInactive", 17},
    {"rspFormCaptionText", 110},
    {"rspDocumentNameText", 111},
    {"rspTabHeaderText", 112},
    {"rspTabGroupText", 113},
    {"rspTabGroupHeaderText", 114},
    {"rspStatusBarText", 118},
    {"MENUITEMTEXT", 362},
    {"MENUDETACHCAPTIONAREA", 375},
    {"MENUARROWSEPARATOR", 420},
    {"MENUEDITSEPARATOR", 425},
    {"MENUEXTRAPANE", 395},
    {"APPLICATIONMENUCONTENTSIDES", 454},
    {"APPLICATIONMENUCONTENTOUTERBORDER", 455},
    {"APPLICATIONMENUCONTENTINNERBORDER", 456},
    {"EDIT_BACKGROUND", 9},
    {"EDIT_BORDER", 10},
    {"EDIT_BUTTON", 11},
    {"EDIT_BUTTON_BORDER", 12},
    {"DATENAVIGATOR_HEADER", 13},
    {"SEPARATOR_BACKGROUND", 20},
    {"SCREENTIP_FOOTERLINE", 41},
    {"INRIBBONGALLERY_BACKGROUND", 51},
    {"INRIBBONGALLERY_BORDER", 52},
    {"DROPDOWNGALLERY", 56},
    {"GALLERYGROUPHEADERTEXT", 64},
    {"MENUARROWDOWN", 365},
    {"MENUARROWRIGHT", 366},
    {"MENUDETACHCAPTION", 370},
    {"MENUGLYPH", 380},
    {"MENUCONTENT", 390},
    {"MENUSEPARATORHORZ", 400},
    {"MENUSEPARATORVERT", 410},
    {"MENUCHECK", 430},
    {"MENUCHECKMARK", 440},
    {"MENUMARK", 442},
    {"MENUSCROLLAREA", 446},
    {"DROPDOWNBORDER", 450},
    {"APPLICATIONMENUBORDER", 451},
    {"APPLICATIONMENUCONTENTHEADER", 452},
    {"APPLICATIONMENUCONTENTFOOTER", 453},
    {"APPLICATIONMENUBUTTON", 457},
    {"SMALLBUTTON", 3},
    {"SMALLBUTTON_DROPBUTTON", 4},
    {"SMALLBUTTON_GLYPH", 5},
    {"LARGEBUTTON", 6},
    {"LARGEBUTTON_DROPBUTTON", 7},
    {"LARGEBUTTON_GLYPH", 8},
    {"BUTTONGROUP", 460},
    {"BUTTONGROUPBORDERLEFT", 470},
    {"BUTTONGROUPBORDERMIDDLE", 480},
    {"BUTTONGROUPBORDERRIGHT", 490},
    {"BUTTONGROUPSPLITBUTTONSEPARATOR", 500},
    {"LAUNCHBUTTONDEFAULTGLYPH", 510},
    {"LAUNCHBUTTONBACKGROUND", 515},
    {"QUICKACCESSGROUPBUTTON", 520},
    {"PROGRESSSOLIDBAND", 30},
    {"PROGRESSDISCRETEBAND", 31},
    {"PROGRESSSUBSTRATE", 32},
    {"SCREENTIP", 40},
    {"INRIBBONGALLERY", 50},
    {"INRIBBONGALLERYSCROLLBAR_LINEUPBUTTON", 53},
    {"INRIBBONGALLERYSCROLLBAR_LINEDOWNBUTTON", 54},
    {"INRIBBONGALLERYSCROLLBAR_DROPDOWNBUTTON", 55},
    {"DROPDOWNGALLERY_TOPSIZINGBAND", 57},
    {"DROPDOWNGALLERY_BOTTOMSIZINGBAND", 58},
    {"DROPDOWNGALLERY_TOPSIZEGRIP", 59},
    {"DROPDOWNGALLERY_BOTTOMSIZEGRIP", 60},
    {"DROPDOWNGALLERY_TOPVERTICALSIZEGRIP", 61},
    {"DROPDOWNGALLERY_BOTTOMVERTICALSIZEGRIP", 62},
    {"GALLERYGROUPHEADERBACKGROUND", 63},
    {"ITEMSEPARATOR", 0},
    {"TOOLBAR", 1},
    {"MARKARROW", 336},
    {"MARKTRUNCATED", 337},
    {"ARROWDOWN", 340},
    {"SCROLLARROW", 360},
}};

namespace {

constexpr const char ResourceType[] = "RCDATA";
// Shared out among the 111 rows in whole pixels: 500 / 111 gives 4 a row, so the last row starts
// at y = 440.
constexpr int PaletteImageHeight = 500;

// The file name in folder, matched ignoring case when the exact name is
// missing; empty when there is none.
std::string FindFileInFolder(const std::string &folder, const std::string &name) {
  // Joining an empty folder with the name would give a relative path and search the working
  // directory.
  if (folder.empty())
    return {};
  std::error_code error;
  const fs::path exact = fs::path(folder) / name;
  if (fs::is_regular_file(exact, error))
    return exact.string();
  // On a case-sensitive file system this is how the prefix palette_ still finds Palette_Teal.png.
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  for (const fs::directory_entry &entry : fs::directory_iterator(folder, error)) {
    if (entry.is_regular_file(error) && rtl::SameText(entry.path().filename().string(), name))
      return entry.path().string();
  }
  return {};
}

bool SameName(const std::string &a, const std::string &b) { return rtl::SameText(a, b); }

} // namespace

// The palette rows must exist before LoadPalette runs, since it divides the image height by their
// number and only fills in colours. An exception from here ends in InstallColorScheme, which
// reports it.
TColorScheme::TColorScheme(std::string name, std::string folder) : FName(std::move(name)), FFolder(std::move(folder)) {
  FPalette.reserve(PaletteSlots.size());
  for (const TPaletteSlotInfo &slot : PaletteSlots) {
    TPaletteColor entry;
    entry.Name = slot.Name;
    entry.Slot = slot.Slot;
    FPalette.push_back(std::move(entry));
  }
  LoadPalette();
  LoadTextureSets();
  LoadScrollImages();
}

std::string TColorScheme::DisplayName() const { return FName == DefaultColorScheme ? "Bravel 3" : FName; }

TColor TColorScheme::GetPartColor(int part, int state) const {
  // A state outside 0 to 9 would index past the States array, so it goes straight to the skin's
  // colour.
  if (state < 0 || state >= VisualStateCount)
    return SkinPartColor(part, state);
  // The first row with the slot number decides, even when its colour is clNone; the skin is asked
  // only when no row matches.
  for (const TPaletteColor &entry : FPalette)
    if (entry.Slot == part)
      return entry.States[size_t(state)].Color;
  return SkinPartColor(part, state);
}

TColor TColorScheme::SkinPartColor(int, int) const { return windowing::clNone; }

std::string TColorScheme::ImageFile(const std::string &prefix) const {
  return FindFileInFolder(FFolder, prefix + FName + ".png");
}

// A file takes precedence even when it cannot be decoded: the result is then an empty bitmap, and
// the resource is not tried.
TBitmap TColorScheme::LoadImage(const std::string &filePrefix, const std::string &resource, bool useResource) const {
  TBitmap image;
  const std::string file = ImageFile(filePrefix);
  if (!file.empty()) {
    if (!image.LoadFromFile(file))
      image = TBitmap();
    return image;
  }
  if (!useResource)
    return image;
  if (const auto data = ResourceData(resource, ResourceType)) {
    if (!image.LoadFromData(data->data(), data->size()))
      image = TBitmap();
  }
  return image;
}

void TColorScheme::LoadPalette() {
  const TBitmap image = LoadImage("palette_", "PALETTE" + FName, true);
  const int h = PaletteImageHeight / int(FPalette.size());
  for (size_t k = 0; k < FPalette.size(); ++k) {
    for (int s = 0; s < VisualStateCount; ++s) {
      // The top-left pixel of a cell 10 wide and h high stands for the whole cell. Slot 1012 is
      // row 2, so its hot colour (state 2) is read at (20, 8).
      const int x = 10 * s, y = h * int(k);
      // Cells beyond a smaller image, or without any image, keep the colour they had: clNone on
      // the first load, the earlier colour on a reload.
      if (!image.Empty() && x < image.Width() && y < image.Height())
        FPalette[k].States[size_t(s)].Color = image.Pixel(x, y);
    }
  }
  // During construction this reaches the forms before the texture and scroll images are loaded and
  // before the manager lists the new scheme.
  NotifyColorSchemeChanged(false);
}

// Paints the colours over the scheme's existing palette file, or over a blank template when it has
// none, so the picture outside the 100 by 444 pixels of cells is carried over. With neither file
// nothing is written, even if the scheme has a palette among the resources.
void TColorScheme::SavePalette() {
  std::string source = ImageFile("palette_");
  if (source.empty())
    source = FindFileInFolder(FFolder, "bravel_blank.png");
  if (source.empty()) {
    ShowPlainMessage(rtl::Format(msg::CannotModifyColorScheme, FName));
    return;
  }
  TBitmap image;
  if (!image.LoadFromFile(source)) {
    ShowPlainMessage(rtl::Format(msg::CannotModifyColorScheme, FName));
    return;
  }
  image.SetPixelFormat(windowing::TPixelFormat::pf24bit);
  // The cells must lie where LoadPalette samples them, or saved colours would come back in other
  // slots.
  const int h = PaletteImageHeight / int(FPalette.size());
  windowing::TCanvas canvas(image);
  for (size_t k = 0; k < FPalette.size(); ++k)
    for (int s = 0; s < VisualStateCount; ++s)
      canvas.FillRect(windowing::Bounds(10 * s, h * int(k), 10, h), FPalette[k].States[size_t(s)].Color);
  // The canvas still exists when the bitmap is saved, so its painter is ended here to have the
  // drawing finished first.
  canvas.Painter().end();
  // The file found for the scheme keeps its name; a new one gets the
  // lower-case prefix.
  std::string target = ImageFile("palette_");
  if (target.empty())
    target = (fs::path(FFolder) / ("palette_" + FName + ".png")).string();
  if (!image.SaveToFile(target, "PNG"))
    ShowPlainMessage(rtl::Format(msg::CannotModifyColorScheme, FName));
}

void TColorScheme::LoadTextureSets() {
  // The FORM resource marks a scheme as built in. Any other scheme takes its textures from files
  // only, and that includes the common set.
  const bool builtIn = ResourceExists("FORM" + FName, ResourceType);
  auto load = [&](const std::string &file, const std::string &resource) {
    TBitmap image;
    const std::string path = FindFileInFolder(FFolder, file);
    if (!path.empty()) {
      if (!image.LoadFromFile(path))
        image = TBitmap();
    } else if (builtIn) {
      if (const auto data = ResourceData(resource, ResourceType))
        if (!image.LoadFromData(data->data(), data->size()))
          image = TBitmap();
    }
    return image;
  };
  FCommonTextures = load("ribbon_common.png", "RIBBONCOMMON");
  FRibbonTextures = load("ribbon_" + FName + ".png", "RIBBON" + FName);
  FFormTextures = load("form_" + FName + ".png", "FORM" + FName);
}

void TColorScheme::LoadScrollImages() {
  TBitmap image = LoadImage("scroll_", "SCROLL" + FName, true);
  if (image.Empty())
    return;
  image.SetPixelFormat(windowing::TPixelFormat::pf24bit);
  // X is the left edge of each state's column, Y the top of each part and D its height less one;
  // the last two parts are the same cut. The horizontal set has the axes swapped and lies 72
  // pixels further down. State 1, part 2 goes to index 9: the vertical piece is 16 by 4 at (18,
  // 20), the horizontal one 4 by 16 at (20, 90).
  static constexpr int X[3] = {1, 18, 35};
  static constexpr int Y[7] = {1, 55, 20, 35, 50, 26, 26};
  static constexpr int D[7] = {17, 17, 3, 12, 3, 6, 6};
  for (int t = 0; t < 3; ++t) {
    for (int p = 0; p < 7; ++p) {
      const size_t index = size_t(t * 7 + p);
      // QImage::copy makes an independent image, so the pieces do not depend on the local bitmap.
      FVertical[index] = TBitmap(image.Image().copy(X[t], Y[p], 16, D[p] + 1));
      FHorizontal[index] = TBitmap(image.Image().copy(Y[p], X[t] + 72, D[p] + 1, 16));
    }
  }
}

void TColorScheme::DrawStateLine(windowing::TCanvas &canvas, const windowing::TRect &rect, int state) const {
  if (state == vsNormal || state == vsActive)
    return;
  switch (state) {
  case vsPressed:
    canvas.SetPenColor(0x55829E);
    break;
  case vsChecked:
    canvas.SetPenColor(0x668EA7);
    break;
  case vsHotCheck:
    canvas.SetPenColor(0x45667B);
    break;
  default:
    // Other states keep the pen the canvas holds.
    break;
  }
  // Bottom is exclusive, so the line runs along the last pixel row inside rect, starting one pixel
  // in from the left.
  canvas.MoveTo(rect.Left + 1, rect.Bottom - 1);
  canvas.LineTo(rect.Right - 1, rect.Bottom - 1);
}

void TColorScheme::DrawButtonHighlight(windowing::TCanvas &canvas, const windowing::TRect &rect, int state) const {
  // vsNormal is 0, so a single comparison turns away both the normal state and negative ones.
  if (state <= vsNormal || state >= VisualStateCount || rect.IsEmpty())
    return;
  // A scheme without colours (no palette image) has no highlight.
  const TColor top = GetPartColor(SlotButtonFaceTop, state), bottom = GetPartColor(SlotButtonFaceBottom, state);
  // A gradient needs both ends. When one is missing only the face is dropped, and the border below
  // can still be drawn.
  if (top != windowing::clNone && bottom != windowing::clNone)
    canvas.FillVerticalGradient(rect, top, bottom);
  const TColor border = GetPartColor(SlotButtonBorder, state);
  if (state == vsActive || border == windowing::clNone)
    return;
  // Right and Bottom are exclusive: in a rect of (0, 0, 10, 6) the bottom strip fills row 5 and
  // the right strip column 9. The corners are filled twice in the same colour.
  canvas.FillRect({rect.Left, rect.Top, rect.Right, rect.Top + 1}, border);
  canvas.FillRect({rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, border);
  canvas.FillRect({rect.Left, rect.Top, rect.Left + 1, rect.Bottom}, border);
  canvas.FillRect({rect.Right - 1, rect.Top, rect.Right, rect.Bottom}, border);
}

bool IsLightColorScheme(const TColorScheme &scheme) {
  const std::string &n = scheme.Name();
  return n == "Bravel3" || n == "Silver" || n == "Blue";
}

int WatermarkOpacity(const TColorScheme &scheme) {
  const std::string &n = scheme.Name();
  if (n == "Bravel3")
    return 30;
  if (n == "Bravel" || n == "Chocolate")
    return 70;
  // Names not tested above, including those of schemes added from the folder, end up with 40.
  return n == "Teal" ? 50 : 40;
}

int GlowStrength(const TColorScheme &scheme) {
  const std::string &n = scheme.Name();
  if (n == "Bravel3" || n == "Bravel" || n == "Chocolate")
    return 5;
  return n == "Silver" ? 4 : 3;
}

// The light group cuts across the strength groups: Blue gets radius 4 with strength 3, while
// Bravel gets radius 2 with strength 5.
int GlowRadius(const TColorScheme &scheme) { return IsLightColorScheme(scheme) ? 4 : 2; }

int ButtonsShadowFarExtent(const TColorScheme &scheme) { return scheme.Name() == "Bravel3" ? 6 : 8; }

int ButtonsShadowNearExtent(const TColorScheme &scheme) { return scheme.Name() == "Bravel3" ? 3 : 4; }

// The built-in schemes go in first, so a palette file with the same name replaces one of them, and
// the replacement moves to the end of the list.
TColorSchemeManager::TColorSchemeManager(std::string folder, std::vector<std::string> builtIns)
    : FFolder(std::move(folder)) {
  for (const std::string &name : builtIns)
    InstallColorScheme(name);
  std::error_code error;
  if (!FFolder.empty() && fs::is_directory(FFolder, error)) {
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(FFolder, error)) {
      // Prefix and extension take 12 characters, so only a longer file name leaves a scheme name.
      // Palette_Teal.png has 16, and dropping the first 8 of its base name gives Teal.
      const std::string file = entry.path().filename().string();
      // "Palette_*.png", ignoring case as stored file names are found.
      if (file.size() > 12 && rtl::SameText(file.substr(0, 8), "Palette_") &&
          rtl::SameText(file.substr(file.size() - 4), ".png"))
        names.push_back(ExtractBaseName(file).substr(8));
    }
    // Directory order is unspecified; sorting makes the install order, and with it SchemeByIndex,
    // repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string &name : names)
      InstallColorScheme(name);
  }
  // Taken as stored, even if no such scheme is installed. CurrentScheme then returns null until
  // ApplyCurrentScheme falls back to the default.
  FCurrent = ReadConfigString("General", "ColorScheme3", DefaultColorScheme);
}

TColorSchemeManager::~TColorSchemeManager() = default;

void TColorSchemeManager::InstallColorScheme(const std::string &name) {
  std::unique_ptr<TColorScheme> scheme;
  try {
    // Built before the mutex is taken, because loading notifies the forms: a handler asking this
    // manager for a colour on the same thread would block on the non-recursive mutex. A failure
    // here also leaves an installed scheme of that name in place.
    scheme = std::make_unique<TColorScheme>(name, FFolder);
  } catch (...) {
    ShowPlainMessage(rtl::Format(msg::CannotInstallColorScheme, name));
    return;
  }
  std::lock_guard lock(FMutex);
  // This destroys the replaced scheme, so pointers to it from FindScheme, CurrentScheme or
  // SchemeByIndex, and to its images, must not be used after a reinstall.
  std::erase_if(FSchemes, [&](const std::unique_ptr<TColorScheme> &s) { return SameName(s->Name(), name); });
  FSchemes.push_back(std::move(scheme));
}

void TColorSchemeManager::ApplyCurrentScheme() {
  std::string stored;
  {
    std::lock_guard lock(FMutex);
    stored = FCurrent;
    // Clearing the name defeats the unchanged test in SetCurrentScheme, so the change is broadcast
    // even when the stored scheme was already current. The lock ends with this block because
    // SetCurrentScheme takes it again.
    FCurrent.clear();
  }
  SetCurrentScheme(stored);
}

std::string TColorSchemeManager::GetCurrentSchemeName() const {
  std::lock_guard lock(FMutex);
  return FCurrent;
}

void TColorSchemeManager::SetCurrentScheme(const std::string &name) {
  {
    std::lock_guard lock(FMutex);
    std::string chosen = name;
    if (!FindSchemeLocked(chosen))
      chosen = DefaultColorScheme;
    // The second lookup serves both the requested and the default name, and the installed spelling
    // is what gets stored: teal selects Teal, and asking for teal again changes nothing.
    TColorScheme *scheme = FindSchemeLocked(chosen);
    // The message names the scheme that was asked for, not the default, and FCurrent is left as it
    // was.
    if (!scheme)
      throw rtl::Exception(rtl::Format(msg::ColorSchemeNotDefined, name));
    if (scheme->Name() == FCurrent)
      return;
    FCurrent = scheme->Name();
  }
  // Sent after the lock is released, so a listener can read colours from this manager without a
  // deadlock.
  NotifyColorSchemeChanged(true);
}

// The caller must hold FMutex. At most one scheme can match, since InstallColorScheme removes
// names that differ only in case.
TColorScheme *TColorSchemeManager::FindSchemeLocked(const std::string &name) const {
  for (const auto &scheme : FSchemes)
    if (SameName(scheme->Name(), name))
      return scheme.get();
  return nullptr;
}

TColorScheme *TColorSchemeManager::FindScheme(const std::string &name) const {
  std::lock_guard lock(FMutex);
  return FindSchemeLocked(name);
}

TColorScheme *TColorSchemeManager::CurrentScheme() const {
  std::lock_guard lock(FMutex);
  return FindSchemeLocked(FCurrent);
}

TColor TColorSchemeManager::GetStateColor(int slot, int state) const {
  // Held through the colour lookup as well as the search, so a reinstall on another thread cannot
  // destroy the scheme while its palette is read.
  std::lock_guard lock(FMutex);
  const TColorScheme *scheme = FindSchemeLocked(FCurrent);
  return scheme ? scheme->GetPartColor(slot, state) : windowing::clNone;
}

int TColorSchemeManager::SchemeCount() const {
  std::lock_guard lock(FMutex);
  return int(FSchemes.size());
}

TColorScheme *TColorSchemeManager::SchemeByIndex(int index) const {
  std::lock_guard lock(FMutex);
  return index >= 0 && index < int(FSchemes.size()) ? FSchemes[size_t(index)].get() : nullptr;
}

// Entries 0 to 20 are horizontal and 21 to 41 vertical. Without a current scheme they all point to
// one shared empty bitmap, so none is null; otherwise the scheme owns the images.
void TColorSchemeManager::GetScrollImages(std::array<const TBitmap *, 2 * ScrollImageCount> &images) const {
  const TColorScheme *scheme = CurrentScheme();
  static const TBitmap none;
  for (int i = 0; i < ScrollImageCount; ++i) {
    images[size_t(i)] = scheme ? &scheme->HorizontalScrollImages()[size_t(i)] : &none;
    images[size_t(ScrollImageCount + i)] = scheme ? &scheme->VerticalScrollImages()[size_t(i)] : &none;
  }
}

namespace {

// Guards only the pointer to the manager and the retired list; each manager locks its own
// contents.
std::mutex GManagerMutex;
TColorSchemeManager *GManager = nullptr;

} // namespace

TColorSchemeManager &ColorSchemeManager() {
  std::lock_guard lock(GManagerMutex);
  if (!GManager) {
    // Registration has to come first, since the manager's constructor already loads the built-in
    // schemes from these resources.
    RegisterColorSchemeResources();
    GManager = new TColorSchemeManager(ColorSchemesFolder());
  }
  return *GManager;
}

void InitColorSchemes(const std::string &folder) {
  RegisterColorSchemeResources();
  // Built outside the lock, so other threads keep getting the earlier manager while the images
  // load; the lock covers only the swap.
  auto *manager = new TColorSchemeManager(folder);
  std::lock_guard lock(GManagerMutex);
  // A replaced manager may still be referred to: it stays, listed, until the
  // process ends (never destroyed, so no image outlives the application).
  static auto *retired = new std::vector<TColorSchemeManager *>;
  if (GManager)
    retired->push_back(GManager);
  GManager = manager;
}

TColor SchemeColor(int slot, int state) { return ColorSchemeManager().GetStateColor(slot, state); }

// LoadPalette passes false, so reading a palette concerns the forms alone; SetCurrentScheme passes
// true to reach the events object too.
void NotifyColorSchemeChanged(bool broadcast) {
  // Forms belong to the main thread; a scheme loaded elsewhere tells nobody.
  if (!IsMainThread())
    return;
  for (QWidget *form : windowing::ApplicationForms())
    windowing::SendWindowMessage(form, ColorSchemeChangedMessage);
  if (!broadcast)
    return;
  // The events object is optional: when none is registered, the forms' messages are the whole
  // notification.
  if (TColorSchemeEvents *events = FindService<TColorSchemeEvents>())
    events->SchemeChanged();
}

} // namespace bravel::foundation::gui
