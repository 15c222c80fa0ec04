// Theme files, their parts and the theme manager.
#include "themes/Themes.h"

#include "foundation/ServiceRegistry.h"
#include "themes/Messages.h"
#include "themes/ThemeReferences.h"
#include "themes/TextCompare.h"
#include "themes/ThemeStyles.h"
#include "themes/ThemedProperties.h"

#include "foundation/ComponentStreaming.h"
#include "foundation/Folders.h"
#include "foundation/LogFile.h"
#include "foundation/XMLDocument.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>

namespace bravel::themes {

// Loads theme files into design themes, each split into colour, font, effect and style parts that
// work on one shared XML file. The colour and font parts expand a few stored keys into derived
// shades and sizes on loading, so later lookups are plain key reads. The manager owns the loaded
// themes and resolves a reference by asking a theme again and again until a literal is left; the
// design theme passes each question to the part its section names. Edits go into the XML in
// memory, drop the cached values and are announced through the environment service. Themes must be
// loaded before lookups, and derived keys follow a changed base key after the next load.
bool ThemeColorPlaceholders = false;

namespace {

// A value no key holds: tells a missing key from an empty one.
constexpr char Missing[] = "\x02\x03missing";

std::string SectionKey(const char *format, int i) { return rtl::Format(format, i); }

// An empty folder stays empty instead of becoming "/", so ReloadThemes can skip it rather than
// scan the root.
std::string FolderWithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/')
    folder += '/';
  return folder;
}

// FoldersSet tells folders that were set, even to empty text, from folders never set; in the
// second case the application's own folders are used.
struct TThemeSettings {
  std::string SystemFolder, UserFolder;
  bool FoldersSet = false;
};

TThemeSettings &Settings() {
  static TThemeSettings settings;
  return settings;
}

// The manager lives in a function's static, so it exists from first use and does not depend on the
// order in which source files are initialised.
std::unique_ptr<TThemeManager> &ManagerSlot() {
  static std::unique_ptr<TThemeManager> manager;
  return manager;
}

// The service is looked up on every call, so an environment registered later takes effect at once.
// Without one, a plain TThemeEnvironment stands in and its WriteLog goes to the log file.
TThemeEnvironment &Environment() {
  static TThemeEnvironment none;
  TThemeEnvironment *environment = foundation::FindService<TThemeEnvironment>();
  return environment ? *environment : none;
}

void WriteLog(const std::string &text) { Environment().WriteLog(text); }

void WriteLogFileLine(const std::string &text) {
  try {
    foundation::LogFile().WriteLine(text);
  } catch (...) {
    // The log is a record, not a duty: a resolution goes on without it.
  }
}

// How deep references may lead before the chain counts as a cycle: far
// beyond any real chain (a control's value, a style's, a colour's), and a
// cycle ends after it instead of running on.
constexpr int MaxReferenceDepth = 64;
// One counter per thread, so resolutions running on different threads do not use up each other's
// depth.
thread_local int ReferenceDepth = 0;

// The position of a row is the system colour index ColorToRGB takes from the low byte, and each
// row holds red, green, blue. Rows must not be moved or removed from the middle.
const uint8_t SystemColors[][3] = {
    {212, 208, 200}, {58, 110, 165}, {10, 36, 106},   {128, 128, 128}, {212, 208, 200}, {255, 255, 255},
    {0, 0, 0},       {0, 0, 0},      {0, 0, 0},       {255, 255, 255}, {212, 208, 200}, {212, 208, 200},
    {128, 128, 128}, {10, 36, 106},  {255, 255, 255}, {212, 208, 200}, {128, 128, 128}, {128, 128, 128},
    {0, 0, 0},       {212, 208, 200}, {255, 255, 255}, {64, 64, 64},   {212, 208, 200}, {0, 0, 0},
    {255, 255, 225}, {181, 181, 181}, {0, 0, 128},    {166, 202, 240}, {192, 192, 192}, {49, 106, 197},
    {236, 233, 216}};

// GetColorName builds a string straight from these pointers, so there must be a name for every
// index below ThemeColorCount; a shorter list would leave null pointers at the end.
const char *const DefaultColorNames[ThemeColorCount] = {
    "Dark Shades",     "Light Shades",    "Background - Dark", "Background - Light", "Control - Dark",
    "Control - Light", "Rollover - Dark", "Rollover - Light",  "Accent 1",           "Accent 2"};

const double DefaultSizeFactors[ThemeFontSizeCount] = {0.6, 0.8, 1.0, 1.2, 1.4};

// Empty parts are kept, so positions stay meaningful: "a,,b" gives three parts and an empty text
// gives one empty part. Callers use the index as the field number.
std::vector<std::string> SplitTrimmed(const std::string &text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    // On the last part end is npos, so the length is larger than what is left, and substr cuts it
    // to the end of the text.
    parts.push_back(rtl::Trim(std::string_view(text).substr(start, end - start)));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return parts;
}

// Reads a file's section element by its exact name.
foundation::TXMLElement *SectionElement(foundation::TXMLIniFile &file, const std::string &section, bool create) {
  foundation::TXMLElement &root = file.Document();
  for (int i = 0; i < root.ChildCount(); ++i) {
    foundation::TXMLElement *child = root.GetChild(i);
    if (child->Kind() == foundation::TXMLNodeKind::nkElement && child->GetAttribute("brn:name") == section &&
        child->FindAttribute("brn:name"))
      return child;
  }
  if (!create)
    return nullptr;
  // The name is set straight away, because the search above finds sections by this attribute;
  // without it the next call would add a second element.
  foundation::TXMLElement *element = root.AddChild("brn:section");
  element->SetAttribute("brn:name", section);
  return element;
}

} // namespace

// ---- Settings ----

void TThemeEnvironment::WriteLog(const std::string &line) { WriteLogFileLine(line); }

// Changes the folders for the next ReloadThemes; themes already loaded stay as they are.
void SetThemeFolders(std::string systemFolder, std::string userFolder) {
  Settings().SystemFolder = FolderWithSlash(std::move(systemFolder));
  Settings().UserFolder = FolderWithSlash(std::move(userFolder));
  Settings().FoldersSet = true;
}

std::string SystemThemesFolder() {
  return Settings().FoldersSet ? Settings().SystemFolder : foundation::ThemesFolder();
}

std::string UserThemesFolder() {
  return Settings().FoldersSet ? Settings().UserFolder : foundation::UserThemesFolder();
}


// ---- TTheme ----

TTheme::TTheme(component::TComponent *theme, const std::string &section, foundation::TXMLIniFile *file)
    : TComponent(theme), FSection(section), FFile(file) {
  SetName(section);
}

// The owner is tried first, for the parts. A design theme is created without an owner, so it falls
// through to the second cast and returns itself. The result is null for a part that no design
// theme owns.
TDesignTheme *TTheme::OwnerTheme() const {
  if (auto *theme = dynamic_cast<TDesignTheme *>(Owner()))
    return theme;
  return dynamic_cast<TDesignTheme *>(const_cast<TTheme *>(this));
}

// A missing key and an empty one both read as empty here; use HasKey where the difference matters.
std::string TTheme::Key(const std::string &key) const {
  return FFile ? FFile->ReadString(FSection, key, {}) : std::string();
}

// Reads with a default that no key holds: getting that default back means the key is missing,
// while a key with empty text counts as present.
bool TTheme::HasKey(const std::string &key) const {
  return FFile && FFile->ReadString(FSection, key, Missing) != Missing;
}

// The way for parts to write their own section: it drops the cached copy, so the next
// ReadCachedValue reads the section again. Code that writes to the file directly has to invalidate
// the cache itself.
void TTheme::WriteKey(const std::string &key, const std::string &value) {
  FCacheValid = false;
  if (FFile)
    FFile->WriteString(FSection, key, value);
}

// A part's own name wins, even an empty one. Otherwise the part takes the name of the design theme
// that owns it, or none when that theme is hidden.
std::string TTheme::GetThemeName() const {
  if (HasKey("ThemeName"))
    return Key("ThemeName");
  TDesignTheme *theme = dynamic_cast<TDesignTheme *>(Owner());
  if (!theme || theme->Hidden())
    return {};
  return theme->GetThemeName();
}

void TTheme::SetThemeName(const std::string &name) {
  FCacheValid = false;
  if (!FFile)
    return;
  // An empty name removes the key rather than storing empty text, since GetThemeName would take a
  // stored empty text as the part's own name and no longer ask the owner.
  if (name.empty())
    FFile->DeleteKey(FSection, "ThemeName");
  else
    FFile->WriteString(FSection, "ThemeName", name);
}

// Serves references to this part's own section from a map filled on first use after a change, so
// repeated lookups do not search the XML. The result is false, with value untouched, when there is
// no file or no such key.
bool TTheme::ReadCachedValue(std::string_view reference, std::string &value) {
  if (!FFile)
    return false;
  if (!FCacheValid) {
    FCache.clear();
    rtl::TStringList lines;
    FFile->ReadSectionValues(FSection, lines);
    for (int i = 0; i < lines.Count(); ++i)
      FCache.emplace(lines.Names(i), lines.ValueFromIndex(i));
    FCacheValid = true;
  }
  std::string section, key;
  SplitReference(reference, section, key);
  // Another section is not in the map and is read from the file. The call names TTheme on purpose:
  // if it went to the colour or font override, that would call back here without end.
  if (section != FSection)
    return TTheme::ReadValue(reference, value, nullptr, {});
  const auto found = FCache.find(key);
  if (found == FCache.end())
    return false;
  value = found->second;
  return true;
}

bool TTheme::ReadValue(std::string_view reference, std::string &value, const TThemedProperties *,
                       const std::string &) {
  if (!FFile)
    return false;
  std::string section, key;
  SplitReference(reference, section, key);
  // The sentinel default lets a key with empty text succeed with an empty value, where a missing
  // key returns false and leaves value as it was.
  const std::string read = FFile->ReadString(section, key, Missing);
  if (read == Missing)
    return false;
  value = read;
  return true;
}

// Copies through the XML: the source saves its live state to its section, the section is copied
// under this part's section name, and Load then rebuilds the object from it. The source's Save
// must come first, or edits not yet written would be lost in the copy.
void TTheme::Assign(TTheme &source) {
  source.Save();
  if (FFile && source.FFile)
    foundation::TXMLIniFile::CopySection(*source.FFile, *FFile, source.FSection, FSection);
  FCacheValid = false;
  SetThemeName(source.GetThemeName());
  Load();
}

// Stored as text with the day before the month; GetSourceDate reads the same order, so the two
// must change together.
void TTheme::SetSourceDate(rtl::TDateTime date) {
  int year, month, day, hour, minute, second, msec;
  rtl::DecodeDateTime(date, year, month, day, hour, minute, second, msec);
  FSourceDate = rtl::Format("%.2d/%.2d/%.4d %.2d:%.2d:%.2d.%.3d", day, month, year, hour, minute, second, msec);
}

// Returns 0 for an empty, unreadable or impossible date. Three to five numbers give the date
// alone, six add the time, and a seventh adds the milliseconds.
rtl::TDateTime TTheme::GetSourceDate() const {
  int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0, msec = 0;
  if (FSourceDate.empty())
    return 0;
  const int read = std::sscanf(FSourceDate.c_str(), "%d/%d/%d %d:%d:%d.%d", &day, &month, &year, &hour, &minute,
                               &second, &msec);
  if (read < 3)
    return 0;
  rtl::TDateTime date, time = 0;
  if (!rtl::TryEncodeDate(year, month, day, date))
    return 0;
  if (read >= 6 && !rtl::TryEncodeTime(hour, minute, second, read >= 7 ? msec : 0, time))
    return 0;
  return date + time;
}

// The modified mark is set before the announcement, so a listener that asks the manager already
// sees it.
void TTheme::PartEdited(int value) {
  ThemeManager().SetModified(true);
  ThemeManager().ThemeChanged(true, value);
}

// ---- Colours ----

TColorTheme::TColorTheme(component::TComponent *theme, foundation::TXMLIniFile *file) : TTheme(theme, "Colors", file) {
  Load();
}

// Rebuilds the shade keys from each colour and its map. For a map "D20, L20" of colour 0 it writes
// "Color0.1" and "Color0.2" with their names. A colour without both keys, or with an empty map, is
// passed over and its stored shades stay.
void TColorTheme::Load() {
  InvalidateValues();
  for (int i = 0; i < ThemeColorCount; ++i) {
    const std::string colorKey = SectionKey("Color%d", i);
    const std::string mapKey = colorKey + "Map";
    if (!HasKey(colorKey) || !HasKey(mapKey))
      continue;
    std::string text = Key(colorKey);
    if (text.size() == 7 && text[0] == '#') {
      // Turns the web order red, green, blue into the number's order, with red in the lowest byte:
      // "#0A246A" becomes "$6A240A". The new text is written back, so the next load finds it
      // already converted.
      text = "$" + text.substr(5, 2) + text.substr(3, 2) + text.substr(1, 2);
      WriteKey(colorKey, text);
    }
    const int32_t base = rtl::StrToIntDef(text, 0);
    const std::string map = rtl::Trim(Key(mapKey));
    if (map.empty())
      continue;
    const std::vector<std::string> entries = SplitTrimmed(map, ',');
    // Shades count from 1 because 0 means the base colour in GetShade and GetColorName.
    for (size_t j = 1; j <= entries.size(); ++j) {
      std::string description;
      const int32_t shade = ShadeColor(base, entries[j - 1], description);
      WriteKey(rtl::Format("Color%d.%d", i, int(j)), rtl::IntToStr(shade));
      WriteKey(rtl::Format("Color%d.%dName", i, int(j)), GetColorName(i, 0) + ", " + description);
    }
  }
}

bool TColorTheme::ReadValue(std::string_view reference, std::string &value, const TThemedProperties *,
                            const std::string &) {
  return ReadCachedValue(reference, value);
}

bool TFontTheme::ReadValue(std::string_view reference, std::string &value, const TThemedProperties *,
                           const std::string &) {
  return ReadCachedValue(reference, value);
}

int32_t TColorTheme::GetColor(int i) const {
  const std::string text = Key(SectionKey("Color%d", i));
  return rtl::StrToIntDef(text, 0xFFFFFF);
}

void TColorTheme::SetColor(int i, int32_t color) { WriteKey(SectionKey("Color%d", i), rtl::IntToStr(color)); }

// Shade 0 is the base colour itself. A missing or unreadable key gives 0, while GetColor falls
// back to 0xFFFFFF.
int32_t TColorTheme::GetShade(int i, int j) const {
  const std::string key = j == 0 ? SectionKey("Color%d", i) : rtl::Format("Color%d.%d", i, j);
  return rtl::StrToIntDef(Key(key), 0);
}

// A stored name wins. Without one, a shade also gets the default name of its base colour, and an
// index outside the table gives empty text.
std::string TColorTheme::GetColorName(int i, int j) const {
  const std::string key = j == 0 ? SectionKey("Color%dName", i) : rtl::Format("Color%d.%dName", i, j);
  if (HasKey(key))
    return Key(key);
  return i >= 0 && i < ThemeColorCount ? DefaultColorNames[i] : std::string();
}

// A value of zero or more is a plain colour and keeps its low 24 bits. A negative one carries a
// system colour index in its low byte: 0x80000001 reads row 1 (58, 110, 165) and gives 0xA56E3A.
// An index past the table gives 0.
uint32_t ColorToRGB(int32_t color) {
  if (color >= 0)
    return uint32_t(color) & 0xFFFFFF;
  const uint32_t index = uint32_t(color) & 0xFF;
  if (index >= std::size(SystemColors))
    return 0;
  const uint8_t *rgb = SystemColors[index];
  return rgb[0] | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
}

// An entry is a letter and a percentage, such as "D20" or "l35", in either case. An entry that is
// too short or has another letter returns the colour unchanged with an empty description. A system
// colour is turned into its RGB value before shading.
int32_t ShadeColor(int32_t color, const std::string &entry, std::string &description) {
  description.clear();
  if (entry.size() < 2)
    return color;
  const char letter = rtl::UpCase(entry[0]);
  if (letter != 'D' && letter != 'L')
    return color;
  const int n = rtl::StrToIntDef(entry.substr(1), 0);
  const int p = 100 - n;
  const uint32_t rgb = ColorToRGB(color);
  int channels[3] = {int(rgb & 0xFF), int(rgb >> 8 & 0xFF), int(rgb >> 16 & 0xFF)};
  // Darkening scales each channel by the percentage left: for D25, p is 75 and a channel of 200
  // becomes 150.
  if (letter == 'D') {
    for (int &c : channels)
      c = int(rtl::Round(double(p) * c / 100));
    description = "Darker " + rtl::IntToStr(n) + "%";
  } else {
    // The offset is the share of white that replaces what scaling takes away: for L20, p is 80 and
    // w is 51, so a channel of 100 becomes 80 + 51 = 131.
    const int64_t w = rtl::Round(255 - double(p) * 255 / 100);
    for (int &c : channels)
      c = int(((rtl::Round(double(p) * c / 100) + w) % 256 + 256) % 256);
    description = "Lighter " + rtl::IntToStr(n) + "%";
  }
  for (int &c : channels)
    c = std::clamp(c, 0, 255);
  return int32_t(channels[0] | channels[1] << 8 | channels[2] << 16);
}

// ---- Fonts ----

TFontTheme::TFontTheme(component::TComponent *theme, foundation::TXMLIniFile *file) : TTheme(theme, "Fonts", file) {
  Load();
}

// Expands each "FontN" text into name, size, style and the scaled sizes that references read.
// These derived keys are overwritten on every load, so a lasting change must also reach the
// "FontN" text, as SetFontName and SetFontStyle see to.
void TFontTheme::Load() {
  InvalidateValues();
  std::string defaultName = "Arial", defaultSize = "8", defaultStyle;
  for (int i = 0; i < ThemeFontCount; ++i) {
    const std::string fontKey = SectionKey("Font%d", i);
    std::string name = defaultName, size = defaultSize, style = defaultStyle;
    if (HasKey(fontKey)) {
      SplitFontText(Key(fontKey), name, size, style);
      // The first font, when stored, becomes the default for the fonts after it that have no text
      // of their own, so index 0 has to be handled first.
      if (i == 0) {
        defaultName = name;
        defaultSize = size;
        defaultStyle = style;
      }
    }
    // A size that is not a number counts as 8 for the scaled sizes, while the text itself is
    // written to the Size key as it stands.
    const int base = rtl::StrToIntDef(size, 8);
    std::vector<std::string> factors;
    if (HasKey(fontKey + "Sizes"))
      factors = SplitTrimmed(Key(fontKey + "Sizes"), ',');
    // A factor that is missing or unreadable falls back to the default at the same position. With
    // size 8 and the default factors the sizes are 5, 6, 8, 10 and 11.
    for (int k = 0; k < ThemeFontSizeCount; ++k) {
      double factor = DefaultSizeFactors[k];
      double read;
      if (size_t(k) < factors.size() && rtl::TryStrToFloat(factors[size_t(k)], read))
        factor = read;
      WriteKey(rtl::Format("FontSize%d.%d", i, k), rtl::IntToStr(rtl::Round(base * factor)));
    }
    WriteKey(fontKey + "Name", name);
    WriteKey(fontKey + "Size", size);
    WriteKey(fontKey + "Style", style);
  }
}

std::string TFontTheme::GetFontName(int i) const {
  const std::string key = SectionKey("Font%dName", i);
  return HasKey(key) ? Key(key) : std::string("Arial");
}

int TFontTheme::GetFontSize(int i) const { return rtl::StrToIntDef(Key(SectionKey("Font%dSize", i)), 8); }

// Looks for the words anywhere in the text, ignoring case and separators. The bits match those
// FontStyleWords writes: 1 bold, 2 italic, 4 underline, 8 strikeout.
uint8_t TFontTheme::GetFontStyle(int i) const {
  const std::string text = rtl::UpperCase(Key(SectionKey("Font%dStyle", i)));
  uint8_t style = 0;
  if (text.find("BOLD") != std::string::npos)
    style |= 1;
  if (text.find("ITALIC") != std::string::npos)
    style |= 2;
  if (text.find("UNDERLINE") != std::string::npos)
    style |= 4;
  if (text.find("STRIKEOUT") != std::string::npos)
    style |= 8;
  return style;
}

std::string TFontTheme::GetFontDescription(int i) const { return Key(SectionKey("Font%dDescription", i)); }

std::string TFontTheme::GetFontText(int i) const {
  return GetFontName(i) + ", " + rtl::IntToStr(GetFontSize(i)) + ", " + FontStyleWords(GetFontStyle(i));
}

// The name key goes first, because GetFontText reads it back to build the combined text. Load
// starts from that text, so without the second write the old name would return.
void TFontTheme::SetFontName(int i, const std::string &name) {
  WriteKey(SectionKey("Font%dName", i), name);
  WriteKey(SectionKey("Font%d", i), GetFontText(i));
}

void TFontTheme::SetFontStyle(int i, uint8_t style) {
  WriteKey(SectionKey("Font%dStyle", i), FontStyleWords(style));
  WriteKey(SectionKey("Font%d", i), GetFontText(i));
}

// Each word ends in a space, the last one too; SplitFontText trims it when the text is read back.
std::string FontStyleWords(uint8_t style) {
  std::string words;
  if (style & 1)
    words += "BOLD ";
  if (style & 2)
    words += "ITALIC ";
  if (style & 4)
    words += "UNDERLINE ";
  if (style & 8)
    words += "STRIKEOUT ";
  return words;
}

// Missing fields come back empty, not as defaults: "Verdana" alone clears size and style, whatever
// the caller had put in them.
void SplitFontText(const std::string &text, std::string &name, std::string &size, std::string &style) {
  const std::vector<std::string> parts = SplitTrimmed(text, ',');
  name = parts.size() > 0 ? parts[0] : std::string();
  size = parts.size() > 1 ? parts[1] : std::string();
  style = parts.size() > 2 ? parts[2] : std::string();
}

// ---- Component parts ----

std::string TPersistentTheme::GetThemeName() const {
  if (!FThemeName.empty())
    return FThemeName;
  TDesignTheme *theme = dynamic_cast<TDesignTheme *>(Owner());
  return theme ? theme->GetThemeName() : std::string();
}

// Reads the part from its section element by turning the XML into a component stream. An element
// without a class holds no stored component yet, so the part keeps its present state.
void TPersistentTheme::Load() {
  if (!File())
    return;
  foundation::TXMLElement *element = SectionElement(*File(), Section(), true);
  if (!element->FindAttribute("brn:class"))
    return;
  // Cleared first, because a stream that carries no ThemeName would leave the old one in place.
  SetOwnThemeName({});
  rtl::TMemoryStream stream;
  foundation::XMLToComponentStream(stream, *element, "utf-8");
  stream.SetPosition(0);
  component::ReadComponent(stream, *this);
  // The stream may carry a component name of its own; the part has to keep its section's name.
  SetName(Section());
}

// Writes the live object into its section element in memory. The disk is reached later, by the
// design theme's UpdateFile.
void TPersistentTheme::Save() {
  if (!File())
    return;
  foundation::TXMLElement *element = SectionElement(*File(), Section(), true);
  rtl::TMemoryStream stream;
  component::WriteComponent(stream, *this);
  stream.SetPosition(0);
  foundation::ComponentStreamToXML(stream, *element, "utf-8");
  // SectionElement finds the element by this name, so it is put back if the conversion dropped it;
  // otherwise the next search would create a second section.
  if (!element->FindAttribute("brn:name"))
    element->SetAttribute("brn:name", Section());
}

// ---- TDesignTheme ----

namespace {

std::unique_ptr<foundation::TXMLIniFile> OpenThemeFile(const std::string &fileName, bool noAutoWrite) {
  return foundation::OpenXMLIniFile(fileName, ThemeRootElement, noAutoWrite, true, true);
}

} // namespace

// The base gets a null file because the theme file member is not built until after the base;
// SetFile supplies it before the parts are made. The parts load in their constructors, so the
// classes must be registered and the file open by then. Each part is owned through the component
// list.
TDesignTheme::TDesignTheme(const std::string &fileName, bool noAutoWrite)
    : TTheme(nullptr, "Design", nullptr), FThemeFile(OpenThemeFile(fileName, noAutoWrite)), FFileName(fileName) {
  RegisterThemeClasses();
  SetFile(FThemeFile.get());
  FFonts = new TFontTheme(this, FThemeFile.get());
  FColors = new TColorTheme(this, FThemeFile.get());
  FEffects = new TEffectTheme(this, FThemeFile.get());
  FStyles = new TStyleTheme(this, FThemeFile.get());
}

TDesignTheme::~TDesignTheme() {
  // The parts go before the file they read.
  while (ComponentCount() > 0)
    delete Components(ComponentCount() - 1);
}

std::string TDesignTheme::GetThemeName() const {
  // Every resolution looks the current theme up by name: the name is kept.
  if (FNameValid)
    return FName;
  // A theme without a stored name is called after its file, without folder and extension. A stored
  // empty name counts as a name and is returned empty.
  const std::string name = FThemeFile->ReadString("Design", "ThemeName", Missing);
  FName = name != Missing ? name : std::filesystem::path(FFileName).stem().string();
  FNameValid = true;
  return FName;
}

// The kept name is dropped first, so the next GetThemeName reads the file again.
void TDesignTheme::SetThemeName(const std::string &name) {
  FNameValid = false;
  if (name.empty())
    FThemeFile->DeleteKey("Design", "ThemeName");
  else
    FThemeFile->WriteString("Design", "ThemeName", name);
}

// Rebuilds all parts from the XML now in memory; needed after the file's text is replaced, since
// the parts still hold what they read before.
void TDesignTheme::Load() {
  FNameValid = false;
  FFonts->Load();
  FColors->Load();
  FEffects->Load();
  FStyles->Load();
}

void TDesignTheme::Save() {
  FFonts->Save();
  FColors->Save();
  FEffects->Save();
  FStyles->Save();
  FThemeFile->UpdateFile();
}

// The same gathering of parts as Save, but the XML goes to a string and the file's UpdateFile is
// not called.
std::string TDesignTheme::SaveToText() {
  FFonts->Save();
  FColors->Save();
  FEffects->Save();
  FStyles->Save();
  rtl::TMemoryStream stream;
  FThemeFile->SaveToStream(stream);
  return std::string(stream.Bytes());
}

// A source that is not a whole design theme is ignored.
void TDesignTheme::AssignFrom(TTheme &theme) {
  if (auto *source = dynamic_cast<TDesignTheme *>(&theme))
    AssignTheme(*source, false, true);
}

// Sends the reference to the part that knows its section, matching names without regard to case.
// Colours and fonts answer from their caches, and state and style references both go to the styles
// part. Any other section is read straight from the file.
bool TDesignTheme::ReadValue(std::string_view reference, std::string &value, const TThemedProperties *asking,
                             const std::string &state) {
  const std::string_view section = ReferenceSection(reference);
  if (SameName(section, ColorsSection))
    return FColors->ReadValue(reference, value, asking, state);
  if (SameName(section, FontsSection))
    return FFonts->ReadValue(reference, value, asking, state);
  if (SameName(section, StatesSection) || SameName(section, StylesSection))
    return FStyles->ReadValue(reference, value, asking, state);
  return TTheme::ReadValue(reference, value, asking, state);
}

// Keeps the folder and drops just the last extension, so a caller can add another one to the path.
std::string TDesignTheme::GetBaseName() const {
  if (FFileName.empty())
    return {};
  std::filesystem::path path(FFileName);
  return path.replace_extension().string();
}

// The merge flag reaches effects and styles alone; colours and fonts are replaced in either case.
// The source's effects and styles are saved first, so that its XML holds their live state.
void TDesignTheme::MergeTheme(TDesignTheme &source, bool merge) {
  source.Effects().Save();
  source.Styles().Save();
  FColors->Assign(source.Colors());
  FFonts->Assign(source.Fonts());
  FEffects->Merge(source.Effects(), merge);
  FStyles->Merge(source.Styles(), merge);
}

void TDesignTheme::AssignTheme(TDesignTheme &source, bool merge, bool notify) {
  MergeTheme(source, merge);
  SetThemeName(source.GetThemeName());
  SetSourceDate(source.GetFileDate());
  // Reset after the copying, so that changes marked on the way do not leave a freshly assigned
  // theme looking edited, and before the announcement, so listeners see the final state.
  ThemeManager().SetModified(false);
  if (notify)
    ThemeManager().ThemeChanged(true, 1);
}

// Copies the named installed theme into this one; the installed theme stays separate. Hidden
// themes are not found, and an unknown name leaves this theme unchanged.
bool TDesignTheme::SelectTheme(const std::string &name) {
  TDesignTheme *theme = ThemeManager().FindTheme(name, false);
  if (!theme)
    return false;
  AssignTheme(*theme, false, true);
  return true;
}

// The file's modification time in local time, or 0 when there is no file name or the file cannot
// be read.
rtl::TDateTime TDesignTheme::GetFileDate() const {
  struct stat info {};
  if (FFileName.empty() || ::stat(FFileName.c_str(), &info) != 0)
    return 0;
  std::tm local{};
  const time_t seconds = info.st_mtime;
  localtime_r(&seconds, &local);
  // C counts years from 1900 and months from 0. Its seconds may reach 60 at a leap second, hence
  // the limit of 59.
  return rtl::EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                             std::min(local.tm_sec, 59), 0);
}

void TDesignTheme::SetNoAutoWrite(bool noAutoWrite) { FThemeFile->SetReadOnly(noAutoWrite); }

// ---- The manager ----

TThemeManager::TThemeManager() {
  RegisterThemeClasses();
  FClassParents.Add("TabControl.Parent=Container");
  FClassParents.Add("Subreport.Parent=Container");
  FClassParents.Add("Subform.Parent=Container");
  // Splits "TabControl.Parent=Container" into the pair TabControl and Container, the form
  // ParentClassOf searches.
  for (int i = 0; i < FClassParents.Count(); ++i) {
    const std::string name = FClassParents.Names(i);
    FParents.emplace_back(name.substr(0, name.find('.')), FClassParents.ValueFromIndex(i));
  }
  ReloadThemes();
}

TThemeManager::~TThemeManager() { ClearThemes(); }

// Destroys the themes, so pointers handed out by FindTheme end here. The project theme pointer is
// cleared when it points into the list; a project theme held elsewhere keeps its pointer.
void TThemeManager::ClearThemes() {
  if (FProjectTheme) {
    for (const auto &theme : FThemes)
      if (theme.get() == FProjectTheme)
        FProjectTheme = nullptr;
  }
  FThemes.clear();
}

// Replaces the whole list from disk. System themes come before user themes, and FindTheme takes
// the first match, so a system theme hides a user theme of the same name. A folder that is empty
// or missing is skipped, and a file that fails is logged without stopping the rest.
void TThemeManager::ReloadThemes() {
  ClearThemes();
  const std::pair<std::string, bool> folders[] = {{SystemThemesFolder(), false}, {UserThemesFolder(), true}};
  for (const auto &[folder, user] : folders) {
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
      continue;
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error))
      if (entry.is_regular_file(error) && rtl::SameText(entry.path().extension().string(), ThemeFileExtension))
        files.push_back(entry.path().string());
    // Directory order is unspecified; sorting makes the list, and with it the winner among equal
    // names, the same on every run.
    std::sort(files.begin(), files.end());
    for (const std::string &file : files) {
      try {
        // A theme that cannot be upgraded on disk (a read-only system
        // folder) is upgraded in memory.
        bool upgraded = true;
        try {
          UpgradeThemeFile(file);
        } catch (const std::exception &failure) {
          WriteLog("Theme file not upgraded: " + file + ": " + failure.what());
          upgraded = false;
        }
        auto theme = std::make_unique<TDesignTheme>(file, true);
        if (!upgraded) {
          // The theme was built from the old text, so the text is read again, converted in memory
          // and put in place. Load must follow, or the parts would keep the values with the old
          // markers.
          std::string text = rtl::ReadFileBytes(file);
          ReplaceOldReferenceMarkers(text);
          theme->ThemeFile().SetText(text);
          theme->Load();
        }
        if (!theme->ThemeFile().LoadError().empty()) {
          WriteLog("Theme file skipped: " + file + ": " + theme->ThemeFile().LoadError());
          continue;
        }
        theme->SetUserTheme(user);
        FThemes.push_back(std::move(theme));
      } catch (const std::exception &failure) {
        WriteLog("Theme file skipped: " + file + ": " + failure.what());
      }
    }
  }
}

// Compares names without regard to case and returns the first match. The manager keeps ownership,
// so the pointer holds until the theme is removed or the list reloaded.
TDesignTheme *TThemeManager::FindTheme(std::string_view name, bool includeHidden) const {
  for (const auto &theme : FThemes)
    if ((includeHidden || !theme->Hidden()) && SameName(theme->GetThemeName(), name))
      return theme.get();
  return nullptr;
}

// Takes ownership without checking for an equal name; the new theme goes last, so an older visible
// one of that name is still found first.
void TThemeManager::AddTheme(std::unique_ptr<TDesignTheme> theme) { FThemes.push_back(std::move(theme)); }

// The project pointer is cleared first, because erasing destroys the theme and would leave it
// dangling.
void TThemeManager::RemoveTheme(TDesignTheme *theme) {
  if (theme == FProjectTheme)
    FProjectTheme = nullptr;
  std::erase_if(FThemes, [theme](const std::unique_ptr<TDesignTheme> &item) { return item.get() == theme; });
}

void TThemeManager::RemoveHiddenThemes() {
  std::erase_if(FThemes, [this](const std::unique_ptr<TDesignTheme> &theme) {
    if (!theme->Hidden())
      return false;
    if (theme.get() == FProjectTheme)
      FProjectTheme = nullptr;
    return true;
  });
}

// Both sides end in a slash before the comparison, so a theme counts when it lies directly in one
// of the folders, not in a folder below.
bool TThemeManager::IsInstalledThemeFile(const TDesignTheme &theme) const {
  const std::string folder = FolderWithSlash(std::filesystem::path(theme.GetFileName()).parent_path().string());
  return rtl::SameText(folder, UserThemesFolder()) || rtl::SameText(folder, SystemThemesFolder());
}

// Climbs one step towards "WebControl", the root, which returns empty text and so ends a caller's
// loop: TabControl gives Container, Container gives WebControl, and that gives nothing. An
// unlisted class goes straight to the root.
std::string TThemeManager::ParentClassOf(const std::string &className) const {
  for (const auto &[name, parent] : FParents)
    if (SameName(name, className))
      return parent;
  if (SameName(className, "WebControl"))
    return {};
  return "WebControl";
}

// Without a given theme the current one is asked; with neither, the lookup fails as for a missing
// key.
bool TThemeManager::LookupThemeValue(std::string_view reference, std::string &value, const TThemedProperties *asking,
                                     const std::string &state, TDesignTheme *theme) const {
  TDesignTheme *used = theme ? theme : GetCurrentTheme();
  return used && used->ReadValue(reference, value, asking, state);
}

// Follows references until a literal is left. With keepReferences it stops at the last reference
// before the literal: a value that leads to a style, then to a colour reference, then to a number
// yields the colour reference. A text that is no reference comes back unchanged.
void TThemeManager::ResolveValue(std::string_view value, bool keepReferences, std::string &result, bool followStates,
                                 const TThemedProperties *asking, const std::string &state,
                                 TDesignTheme *theme) const {
  result = std::string(value);
  if (!IsThemeReference(result))
    return;
  // The depth is the nesting of resolutions through style and state values
  // on this thread.
  struct TDepth {
    TDepth() { ++ReferenceDepth; }
    ~TDepth() { --ReferenceDepth; }
  } depth;
  std::string looked;
  for (int steps = 0; IsThemeReference(result); ++steps) {
    const bool states = IsStatesReference(result);
    // Kept as it is whatever it names: no need to look.
    if (keepReferences && states && !followStates)
      break;
    // Two limits, because a cycle may run within this loop or through nested calls for style and
    // state values. Either way it is logged and the result is empty.
    if (ReferenceDepth > MaxReferenceDepth || steps >= MaxReferenceDepth) {
      WriteLog(rtl::Format(msg::ReferenceCycle, result));
      result.clear();
      break;
    }
    looked.clear();
    if (LookupThemeValue(result, looked, asking, state, theme)) {
      // This reference leads straight to a literal, so it is the last one and is kept. State and
      // style references are excluded: they give way to the value they lead to.
      if (keepReferences && !states && !IsThemeReference(looked) && !IsStylesReference(result))
        break;
      result.swap(looked);
      continue;
    }
    // A style value that is not there means no value. Another failed reference gives the original
    // text without its theme prefix, or stays as it is when references are kept.
    if (IsStylesReference(result))
      result.clear();
    else if (!keepReferences)
      result = StripThemePrefix(value);
    break;
  }
}

// As ResolveValue, but a reference still left at the end loses its theme prefix, giving readable
// text.
void TThemeManager::ResolveValueText(std::string_view value, bool keepReferences, std::string &result,
                                     bool followStates, const TThemedProperties *asking, const std::string &state,
                                     TDesignTheme *theme) const {
  ResolveValue(value, keepReferences, result, followStates, asking, state, theme);
  if (IsThemeReference(result))
    result = StripThemePrefix(result);
}

// Only the end of the outermost update announces. The counter is lowered before the call, since
// Send would drop the event while it is above zero. One general change event stands for all that
// was held back.
void TThemeManager::EndUpdate() {
  const int before = FSuppress--;
  if (before == 1)
    ThemeChanged(true, 1);
}

// Events sent during an update are dropped, not queued, unless always is set. The change count
// rises before the announcement, so listeners already see the new number.
void TThemeManager::Send(TThemeEvent event, bool always) {
  if (!always && FSuppress > 0)
    return;
  ++FChangeCount;
  Environment().Announce(event);
}

// With content the event says that the theme's values changed and carries the value; without it,
// that the set of installed themes changed, and the value is sent as 0.
void TThemeManager::ThemeChanged(bool content, int value) {
  TThemeEvent event;
  event.Kind = content ? TThemeEvent::ThemeChanged : TThemeEvent::ThemesInstalled;
  event.Value = content ? value : 0;
  Send(std::move(event), false);
}

// The modified mark is set even when an update holds the event back.
void TThemeManager::StyleChanged(const std::string &qualifiedName) {
  FModified = true;
  TThemeEvent event;
  event.Kind = TThemeEvent::StyleChanged;
  event.Name = qualifiedName;
  Send(std::move(event), false);
}

void TThemeManager::StyleRenamed(const std::string &oldName, const std::string &newName) {
  FModified = true;
  TThemeEvent event;
  event.Kind = TThemeEvent::StyleRenamed;
  event.Name = oldName;
  event.NewName = newName;
  Send(std::move(event), false);
}

// Goes out even during an update, unlike the other events.
void TThemeManager::NotifyThemeApplied() {
  TThemeEvent event;
  event.Kind = TThemeEvent::ThemeApplied;
  Send(std::move(event), true);
}

TThemeManager &ThemeManager() {
  std::unique_ptr<TThemeManager> &slot = ManagerSlot();
  // The slot stays empty until the constructor, which loads the themes, has returned. Code run by
  // that loading must not call ThemeManager, or it would start building another manager.
  if (!slot)
    slot = std::make_unique<TThemeManager>();
  return *slot;
}

// Destroys the manager and its themes; a later ThemeManager call builds a new one.
// ThemeManagerExists lets shutdown code ask without creating it.
void FreeThemeManager() { ManagerSlot().reset(); }
bool ThemeManagerExists() { return ManagerSlot() != nullptr; }

void NotifyThemeApplied() { ThemeManager().NotifyThemeApplied(); }

bool IsDefaultTheme(const TDesignTheme &theme) { return rtl::SameText(theme.GetThemeName(), "Default"); }

// Rewrites the file when an old marker was replaced; otherwise the file is not touched. A missing
// file is passed over, and a failed read or write that throws is left to the caller, as
// ReloadThemes does by upgrading in memory.
void UpgradeThemeFile(const std::string &fileName) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(fileName, error))
    return;
  std::string text = rtl::ReadFileBytes(fileName);
  if (!ReplaceOldReferenceMarkers(text))
    return;
  rtl::WriteFileBytes(fileName, text);
}

// ---- Registration ----

void RegisterThemeClasses() {
  using namespace component;
  // Comes first because the properties below dereference the classes found under "TControlStyles"
  // and "TControlEffects".
  RegisterStyleClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  // Both the manager and each design theme call this function, so repeats end here. TDesignTheme
  // is registered last, which makes its presence the sign that the others are registered too.
  if (registry.FindClass("TDesignTheme"))
    return;
  const TClassInfo *componentClass = registry.FindClass("TComponent");
  TClassInfo &theme = registry.Register<TTheme>("TTheme", componentClass, nullptr);
  registry.Register<TColorTheme>("TColorTheme", &theme, nullptr);
  registry.Register<TFontTheme>("TFontTheme", &theme, nullptr);
  TClassInfo &persistent = registry.Register<TPersistentTheme>("TPersistentTheme", &theme, nullptr);
  AddProperty(persistent, "ThemeName", TPropertyKind::pkString, &TPersistentTheme::OwnThemeName,
              &TPersistentTheme::SetOwnThemeName);
  TClassInfo &styles = registry.Register<TStyleTheme>("TStyleTheme", &persistent, nullptr);
  AddObjectProperty(styles, "ControlStyles", *registry.FindClass("TControlStyles"), &TStyleTheme::ControlStyles);
  TClassInfo &effects = registry.Register<TEffectTheme>("TEffectTheme", &persistent, nullptr);
  AddObjectProperty(effects, "Effects", *registry.FindClass("TControlEffects"), &TEffectTheme::Effects);
  registry.Register<TDesignTheme>("TDesignTheme", &theme, nullptr);
}

} // namespace bravel::themes
