// Theme files and the theme manager: a theme is one ".BRTheme" settings
// file with its colour, font, effect and style parts; the manager is the
// process-wide list of installed themes with the project theme, resolves
// theme references and announces theme changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/XMLIniFile.h"
#include "platform/component/Component.h"
#include "platform/rtl/DateTime.h"

namespace bravel::themes {

class TDesignTheme;
class TThemedProperties;
class TStyleTheme;
class TEffectTheme;

inline constexpr char ThemeFileExtension[] = ".BRTheme";
inline constexpr char ThemeRootElement[] = "Theme";
inline constexpr int ThemeColorCount = 10;
inline constexpr int ThemeFontCount = 4;
inline constexpr int ThemeFontSizeCount = 5;
// A colour value that means "no colour" where a colour is optional.
inline constexpr int32_t NoColor = 0x1FFFFFFF;

// One part of a theme: a named section of the theme file, which the
// owning TDesignTheme owns and the parts share. Main thread only.
class TTheme : public component::TComponent {
public:
  // Stores file and section; the subclass's constructor then calls Load.
  TTheme(component::TComponent *theme, const std::string &section, foundation::TXMLIniFile *file);

  const std::string &Section() const { return FSection; }
  foundation::TXMLIniFile *File() const { return FFile; }
  TDesignTheme *OwnerTheme() const;

  virtual std::string GetThemeName() const;
  virtual void SetThemeName(const std::string &name);
  virtual std::string GetCaption() const { return GetThemeName(); }
  // Prepares the part after it was read or assigned.
  virtual void Load() {}
  // Writes what the part keeps outside its keys.
  virtual void Save() {}
  virtual void AssignFrom(TTheme &part) { Assign(part); }
  // Reads the key a reference names; false when the file or key is absent.
  virtual bool ReadValue(std::string_view reference, std::string &value, const TThemedProperties *asking,
                         const std::string &state);

  // The source saves; its section is copied into this part's under this
  // part's name; this part takes its name and loads.
  void Assign(TTheme &source);

  void SetSourceDate(rtl::TDateTime date);
  // 0 when the text is empty or cannot be read.
  rtl::TDateTime GetSourceDate() const;
  const std::string &SourceDateText() const { return FSourceDate; }
  void SetSourceDateText(std::string text) { FSourceDate = std::move(text); }
  // What the theme editors call after a change.
  void PartEdited(int value);
  // The colour and font parts keep their keys in memory for the reads of
  // every paint; code that writes their section in the file directly
  // (rather than through the part) calls this, or Load.
  void InvalidateValues() { FCacheValid = false; }

protected:
  void SetFile(foundation::TXMLIniFile *file) { FFile = file; }
  // The section's key; an empty text when missing.
  std::string Key(const std::string &key) const;
  bool HasKey(const std::string &key) const;
  void WriteKey(const std::string &key, const std::string &value);
  // ReadValue through the in-memory copy of this part's section.
  bool ReadCachedValue(std::string_view reference, std::string &value);

private:
  std::unordered_map<std::string, std::string> FCache;
  bool FCacheValid = false;
  std::string FSection;
  foundation::TXMLIniFile *FFile;
  std::string FSourceDate;
};

// The ten colours and their shades.
class TColorTheme : public TTheme {
public:
  TColorTheme(component::TComponent *theme, foundation::TXMLIniFile *file);
  void Load() override;
  bool ReadValue(std::string_view reference, std::string &value, const TThemedProperties *asking,
                 const std::string &state) override;
  // 0xFFFFFF when absent or unreadable.
  int32_t GetColor(int i) const;
  void SetColor(int i, int32_t color);
  // Shade j (0: the colour itself); 0 when absent or unreadable.
  int32_t GetShade(int i, int j) const;
  std::string GetColorName(int i, int j) const;
};

// The four fonts with their five sizes.
class TFontTheme : public TTheme {
public:
  TFontTheme(component::TComponent *theme, foundation::TXMLIniFile *file);
  void Load() override;
  bool ReadValue(std::string_view reference, std::string &value, const TThemedProperties *asking,
                 const std::string &state) override;
  std::string GetFontName(int i) const;
  int GetFontSize(int i) const;
  // Bold 1, italic 2, underline 4, strike-out 8.
  uint8_t GetFontStyle(int i) const;
  std::string GetFontDescription(int i) const;
  std::string GetFontText(int i) const;
  void SetFontName(int i, const std::string &name);
  void SetFontStyle(int i, uint8_t style);
};

// A part whose content is a component stream kept in its section.
class TPersistentTheme : public TTheme {
public:
  using TTheme::TTheme;
  std::string GetThemeName() const override;
  void SetThemeName(const std::string &name) override { FThemeName = name; }
  // The published "ThemeName": the part's own name field.
  const std::string &OwnThemeName() const { return FThemeName; }
  void SetOwnThemeName(const std::string &name) { FThemeName = name; }
  void Load() override;
  void Save() override;

private:
  std::string FThemeName;
};

// One theme: its file and its four parts. Owns the file and the parts.
class TDesignTheme : public TTheme {
public:
  // Opens the file (root "Theme", names compared with case); with an empty
  // name the theme lives in memory only. With noAutoWrite freeing the
  // theme leaves the file unwritten.
  TDesignTheme(const std::string &fileName, bool noAutoWrite);
  ~TDesignTheme() override;

  TFontTheme &Fonts() const { return *FFonts; }
  TColorTheme &Colors() const { return *FColors; }
  TEffectTheme &Effects() const { return *FEffects; }
  TStyleTheme &Styles() const { return *FStyles; }
  bool Hidden() const { return FHidden; }
  void SetHidden(bool hidden) { FHidden = hidden; }
  bool UserTheme() const { return FUserTheme; }
  void SetUserTheme(bool user) { FUserTheme = user; }

  std::string GetThemeName() const override;
  void SetThemeName(const std::string &name) override;
  void Load() override;
  // Each part saves (the style part sorts its items), then the file is
  // written.
  void Save() override;
  // What Save would write, without writing the file.
  std::string SaveToText();
  void AssignFrom(TTheme &theme) override;
  bool ReadValue(std::string_view reference, std::string &value, const TThemedProperties *asking,
                 const std::string &state) override;

  std::string GetBaseName() const;
  const std::string &GetFileName() const { return FFileName; }
  virtual std::string GetTitle() const { return GetThemeName(); }

  void AssignTheme(TDesignTheme &source, bool merge, bool notify);
  void MergeTheme(TDesignTheme &source, bool merge);
  bool SelectTheme(const std::string &name);
  rtl::TDateTime GetFileDate() const;
  void SetNoAutoWrite(bool noAutoWrite);
  foundation::TXMLIniFile &ThemeFile() const { return *FThemeFile; }

private:
  std::unique_ptr<foundation::TXMLIniFile> FThemeFile;
  TFontTheme *FFonts;
  TColorTheme *FColors;
  TEffectTheme *FEffects;
  TStyleTheme *FStyles;
  bool FHidden = false;
  bool FUserTheme = false;
  std::string FFileName;
  mutable std::string FName;
  mutable bool FNameValid = false;
};

// What the manager announces. The kinds are the robot event numbers the
// environment's robots receive them under.
struct TThemeEvent {
  enum : uint16_t { ThemeChanged = 5241, ThemesInstalled = 5242, ThemeApplied = 5245, StyleChanged = 5251,
                    StyleRenamed = 5252 };
  uint16_t Kind = 0;
  // 5241: 1 when the look changed, 0 when only the name did.
  int Value = 0;
  // 5251: the qualified style name; 5252: the old one.
  std::string Name;
  // 5252: the new qualified name.
  std::string NewName;
};
// What the manager tells its environment: the program registers its own at
// start-up (foundation/ServiceRegistry.h; the announcements reach its
// robots), tools and tests theirs. Without one, and where it keeps these:
// announcements go nowhere and a reference cycle is a line of the log file.
// Main thread.
class TThemeEnvironment {
public:
  virtual ~TThemeEnvironment() = default;
  virtual void Announce(const TThemeEvent &event) { (void)event; }
  // Where a reference cycle is reported.
  virtual void WriteLog(const std::string &line);
};

// Where the installed themes live: by default the system folder's
// "Themes" and the user's "User Themes". Tools and tests point them
// elsewhere before the manager is made.
void SetThemeFolders(std::string systemFolder, std::string userFolder);
std::string SystemThemesFolder();
std::string UserThemesFolder();

// The process-wide list of installed themes. Main thread; a thread that
// resolves values while the main thread may paint (the code generator)
// does so only while the main thread cannot change themes or their
// kept keys, under the lock that guards them.
class TThemeManager {
public:
  TThemeManager();
  ~TThemeManager();
  TThemeManager(const TThemeManager &) = delete;
  TThemeManager &operator=(const TThemeManager &) = delete;

  const std::vector<std::unique_ptr<TDesignTheme>> &Themes() const { return FThemes; }
  void ClearThemes();
  void ReloadThemes();
  TDesignTheme *FindTheme(std::string_view name, bool includeHidden) const;
  TDesignTheme *GetDefaultTheme() const { return FindTheme("Default", false); }
  TDesignTheme *GetCurrentTheme() const { return FProjectTheme ? FProjectTheme : GetDefaultTheme(); }
  void AddTheme(std::unique_ptr<TDesignTheme> theme);
  // Takes the theme out of the list and frees it.
  void RemoveTheme(TDesignTheme *theme);
  void RemoveHiddenThemes();
  bool IsInstalledThemeFile(const TDesignTheme &theme) const;
  TDesignTheme *ProjectTheme() const { return FProjectTheme; }
  void SetProjectTheme(TDesignTheme *theme) { FProjectTheme = theme; }

  bool LookupThemeValue(std::string_view reference, std::string &value, const TThemedProperties *asking,
                        const std::string &state, TDesignTheme *theme) const;
  // Follows references: literal mode to a literal, keep mode to the last
  // reference before one ("Styles" references always replaced).
  void ResolveValue(std::string_view value, bool keepReferences, std::string &result, bool followStates,
                    const TThemedProperties *asking, const std::string &state, TDesignTheme *theme) const;
  // ResolveValue; a result that is still a reference loses its prefix.
  void ResolveValueText(std::string_view value, bool keepReferences, std::string &result, bool followStates,
                        const TThemedProperties *asking, const std::string &state, TDesignTheme *theme) const;

  void BeginUpdate() { ++FSuppress; }
  void EndUpdate();
  bool Modified() const { return FModified; }
  void SetModified(bool modified) { FModified = modified; }
  uint64_t ChangeCount() const { return FChangeCount; }
  const rtl::TStringList &ClassParents() const { return FClassParents; }
  // The class a class inherits styles from: the map's entry, else
  // "WebControl"; none for "WebControl" itself.
  std::string ParentClassOf(const std::string &className) const;

  void ThemeChanged(bool content, int value);
  void StyleChanged(const std::string &qualifiedName);
  void StyleRenamed(const std::string &oldName, const std::string &newName);
  void NotifyThemeApplied();

  const std::string &LastExportFolder() const { return FExportFolder; }
  void SetLastExportFolder(std::string folder) { FExportFolder = std::move(folder); }
  bool NoTransparencyHatch() const { return FNoHatch; }
  void SetNoTransparencyHatch(bool noHatch) { FNoHatch = noHatch; }

private:
  void Send(TThemeEvent event, bool always);

  std::vector<std::unique_ptr<TDesignTheme>> FThemes;
  rtl::TStringList FClassParents;
  // The map as class and parent, for the look-ups of every paint.
  std::vector<std::pair<std::string, std::string>> FParents;
  uint64_t FChangeCount = 0;
  bool FModified = false;
  bool FNoHatch = false;
  std::string FExportFolder;
  int FSuppress = 0;
  TDesignTheme *FProjectTheme = nullptr;
};

// The singleton, made (and its themes loaded) on first use.
TThemeManager &ThemeManager();
// Frees the singleton (shut-down; tests that change the folders).
void FreeThemeManager();
bool ThemeManagerExists();

// The colour placeholder mode of the theme's colour reads.
extern bool ThemeColorPlaceholders;

// Old files stored references with a character of code 1: rewritten in
// place; a missing file is left alone.
void UpgradeThemeFile(const std::string &fileName);
void NotifyThemeApplied();
bool IsDefaultTheme(const TDesignTheme &theme);
// "BOLD ITALIC UNDERLINE STRIKEOUT " words of a style set, each with its
// trailing blank.
std::string FontStyleWords(uint8_t style);
// Name, size and style: the first three comma-separated values, trimmed.
void SplitFontText(const std::string &text, std::string &name, std::string &size, std::string &style);
// The colour as red, green and blue (system colours resolved).
uint32_t ColorToRGB(int32_t color);
// The colour shaded by a map entry ("D20", "L40"); the description of the
// shade goes to description (empty for an entry that changes nothing).
int32_t ShadeColor(int32_t color, const std::string &entry, std::string &description);

// Registers the theme part classes with the reflection registry (start-up;
// also registers the style classes).
void RegisterThemeClasses();

} // namespace bravel::themes
