// Hooks through which foundation code asks higher subsystems (the active
// document, project files, charsets, report controls, error reports), and
// small text utilities: splitting, version numbers, JavaScript escaping,
// search-engine options, compiled-in resources, write-error recognition and
// copying a settings section.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace bravel::rtl {
class TStrings;
} // namespace bravel::rtl

namespace bravel::component {
class TComponent;
} // namespace bravel::component

namespace bravel::foundation {

class TBRObject;

// The hook variables. Each is installed once, during start-up, by the unit
// that owns the behaviour, before anything calls it; nil until then.
// Installed and called on the main thread.
namespace hooks {
using TResolveProjectFileName = std::string (*)(const std::string &fileName);
// Returns an item kind (0 table ... 9 widget, 10 none).
using TFileItemKind = int (*)(const std::string &fileName, bool alsoCodes);
using TGetComponentCharset = std::string (*)(const component::TComponent *component);
using TIsReportControl = bool (*)(const component::TComponent *control);
// The project item or other document of the active tab; nullptr when none.
using TActiveDocument = TBRObject *(*)();
using TRefreshActiveDesigner = void (*)();
using TReportError = void (*)(const std::string &message);

extern TResolveProjectFileName ResolveProjectFileName;
extern TFileItemKind FileItemKind;
extern TGetComponentCharset GetComponentCharset;
extern TIsReportControl IsReportControl;
extern TActiveDocument ActiveDocument;
extern TRefreshActiveDesigner RefreshActiveDesigner;
// Starts as WriteErrorToStandardError; the GUI installs its error dialog.
extern TReportError ReportError;

// ReportError's first form: the text on stderr, one line.
void WriteErrorToStandardError(const std::string &message);
} // namespace hooks

// Wrappers that call the installed hooks. Before a hook is installed (tools
// and tests that run without the owning subsystem) they answer as if that
// owner had nothing: no file, kind 10, "utf-8", not a report control, no
// active document, nothing to refresh.
std::string ResolveProjectFileName(const std::string &fileName);
int FileItemKind(const std::string &fileName, bool alsoCodes);
std::string GetComponentCharset(const component::TComponent *component);
bool IsReportControl(const component::TComponent *control);
TBRObject *ActiveDocument();
void RefreshActiveDesigner();
void ReportError(const std::string &message);

// Text at the first occurrence of ch: head before it, tail after it; without
// ch, head is the whole text and tail empty. Any thread.
void SplitAtChar(std::string_view text, std::string &head, std::string &tail, char ch);
// The part of text before the first ch; text loses that part and ch. Without
// ch, the whole text, and text becomes empty. Any thread.
std::string FetchToken(std::string &text, char ch);

// A four-part version number.
struct TVersionNumber {
  int32_t Major = 0;
  int32_t Minor = 0;
  int32_t Release = 0;
  int32_t Build = 0;
};

// "major.minor.release.build"; a part that is not a decimal integer is 0, and
// the build is everything after the third ".". Any thread.
TVersionNumber ParseVersion(std::string_view text);
// The difference of the first differing part (major first): <0, 0, >0.
int64_t CompareVersions(const TVersionNumber &a, const TVersionNumber &b);
std::string VersionToText(const TVersionNumber &version);

// The text as the body of a JavaScript string literal, for single and double
// quotes alike. Any thread.
std::string EscapeJavaScriptString(std::string_view text);

// Search-engine options of a page. The texts are stored in page settings.
enum TSEOOption : uint8_t { seoIndexURL, seoIndexLinks, seoAllowArchive, seoAllowODP };
inline constexpr int SEOOptionCount = 4;
inline constexpr const char *SEOOptionTexts[SEOOptionCount] = {"IndexURL", "IndexLinks",
                                                               "AllowArchive", "AllowODP"};

// A set of TSEOOption: bit n for the option of ordinal n.
class TSEOOptions {
public:
  constexpr TSEOOptions() = default;
  constexpr TSEOOptions(std::initializer_list<TSEOOption> options) {
    for (TSEOOption option : options)
      Include(option);
  }
  static constexpr TSEOOptions All() { return FromBits((1u << SEOOptionCount) - 1); }
  static constexpr TSEOOptions FromBits(uint8_t bits) {
    TSEOOptions set;
    set.FBits = bits & ((1u << SEOOptionCount) - 1);
    return set;
  }

  constexpr bool Contains(TSEOOption option) const { return (FBits >> option) & 1; }
  constexpr void Include(TSEOOption option) { FBits |= uint8_t(1u << option); }
  constexpr void Exclude(TSEOOption option) { FBits &= uint8_t(~(1u << option)); }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr uint8_t Bits() const { return FBits; }
  friend constexpr bool operator==(TSEOOptions, TSEOOptions) = default;

private:
  uint8_t FBits = 0;
};

// Member texts in ordinal order joined by ","; "none" for the empty set.
std::string SEOOptionsToText(TSEOOptions options);
// Empty text: every option. Otherwise the comma text's items that name an
// option (ignoring case) are in the set; other items are passed over.
TSEOOptions TextToSEOOptions(std::string_view text);
bool FindSEOOption(std::string_view text, TSEOOption &option);

// Resources compiled into the program, registered by name and type (both
// compared ignoring ASCII case) during start-up; the data must outlive the
// program's run (static storage). Registering a name again replaces it.
// Any thread.
void RegisterResource(std::string_view name, std::string_view type, std::string_view data);
bool ResourceExists(std::string_view name, std::string_view type);
std::optional<std::string_view> ResourceData(std::string_view name, std::string_view type);

// True when the message is a settings file's "Unable to write to %s" error,
// which savers pass over instead of reporting.
bool IsWriteErrorMessage(std::string_view message);

// The least a settings file offers to CopyIniSection. Main thread.
class TSettingsFile {
public:
  virtual ~TSettingsFile() = default;
  // Clears values, then adds a "key=value" line per value of the section.
  virtual void ReadSectionValues(const std::string &section, rtl::TStrings &values) = 0;
  virtual void WriteString(const std::string &section, const std::string &key,
                           const std::string &value) = 0;
};

// Writes each key=value of the source section into the target section;
// values of the target that the source lacks stay.
void CopyIniSection(TSettingsFile &source, TSettingsFile &target, const std::string &sourceSection,
                    const std::string &targetSection);

} // namespace bravel::foundation
