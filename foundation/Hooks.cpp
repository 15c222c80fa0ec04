// The hook variables with their wrappers, and the small text utilities.
#include "foundation/Hooks.h"

#include "foundation/Messages.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

namespace bravel::foundation {

// ---------------------------------------------------------------------------
// Hooks

namespace hooks {
// Lets foundation code reach higher subsystems through function pointers, and offers text,
// version, resource and settings helpers beside them. A caller uses a wrapper, which tests its
// pointer and gives a neutral answer while none is installed, so the pointers themselves need no
// test elsewhere. The version functions parse by cutting tokens off a working copy. The resource
// functions share one locked registry, while the hook pointers have no lock and rely on being set
// before use.
TResolveProjectFileName ResolveProjectFileName = nullptr;
TFileItemKind FileItemKind = nullptr;
TGetComponentCharset GetComponentCharset = nullptr;
TIsReportControl IsReportControl = nullptr;
TActiveDocument ActiveDocument = nullptr;
TRefreshActiveDesigner RefreshActiveDesigner = nullptr;
TReportError ReportError = WriteErrorToStandardError;

void WriteErrorToStandardError(const std::string &message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  // Flushed at once so that the message is out even if the program ends abruptly afterwards.
  std::fflush(stderr);
}
} // namespace hooks

std::string ResolveProjectFileName(const std::string &fileName) {
  return hooks::ResolveProjectFileName ? hooks::ResolveProjectFileName(fileName) : std::string();
}

int FileItemKind(const std::string &fileName, bool alsoCodes) {
  return hooks::FileItemKind ? hooks::FileItemKind(fileName, alsoCodes) : 10;
}

std::string GetComponentCharset(const component::TComponent *component) {
  return hooks::GetComponentCharset ? hooks::GetComponentCharset(component) : "utf-8";
}

bool IsReportControl(const component::TComponent *control) {
  return hooks::IsReportControl && hooks::IsReportControl(control);
}

TBRObject *ActiveDocument() { return hooks::ActiveDocument ? hooks::ActiveDocument() : nullptr; }

void RefreshActiveDesigner() {
  if (hooks::RefreshActiveDesigner)
    hooks::RefreshActiveDesigner();
}

// A pointer set back to null still reports, on stderr, so no message is lost.
void ReportError(const std::string &message) {
  (hooks::ReportError ? hooks::ReportError : hooks::WriteErrorToStandardError)(message);
}

// ---------------------------------------------------------------------------
// Splitting and version numbers

void SplitAtChar(std::string_view text, std::string &head, std::string &tail, char ch) {
  // Only the first ch splits: "a=b=c" at '=' gives head "a" and tail "b=c".
  const size_t at = text.find(ch);
  if (at == std::string_view::npos) {
    head = text;
    tail.clear();
    return;
  }
  head = text.substr(0, at);
  tail = text.substr(at + 1);
}

std::string FetchToken(std::string &text, char ch) {
  const size_t at = text.find(ch);
  std::string head;
  if (at == std::string::npos) {
    // The fresh head is empty, so the swap hands over the whole text and empties the caller's
    // string in one step.
    head.swap(text);
    return head;
  }
  head = text.substr(0, at);
  // Erasing the separator too lets repeated calls walk the text: "3.0.12" yields "3" and leaves
  // "0.12".
  text.erase(0, at + 1);
  return head;
}

namespace {

int32_t DecimalOrZero(std::string_view text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text and fit 32 bits: "12a", an empty text, a leading blank or
  // "+", and an overflow all give 0. A leading "-" is accepted.
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

} // namespace

TVersionNumber ParseVersion(std::string_view text) {
  std::string rest(text);
  TVersionNumber version;
  version.Major = DecimalOrZero(FetchToken(rest, '.'));
  version.Minor = DecimalOrZero(FetchToken(rest, '.'));
  version.Release = DecimalOrZero(FetchToken(rest, '.'));
  // The last part is not cut at a further dot: "1.2.3.4.5" leaves "4.5" here, which gives 0. A
  // short text such as "3.1" leaves empty parts and reads as 3.1.0.0.
  version.Build = DecimalOrZero(rest);
  return version;
}

int64_t CompareVersions(const TVersionNumber &a, const TVersionNumber &b) {
  if (a.Major != b.Major)
    return int64_t(a.Major) - b.Major;
  if (a.Minor != b.Minor)
    return int64_t(a.Minor) - b.Minor;
  if (a.Release != b.Release)
    return int64_t(a.Release) - b.Release;
  return int64_t(a.Build) - b.Build;
}

std::string VersionToText(const TVersionNumber &version) {
  return rtl::Format("%d.%d.%d.%d", version.Major, version.Minor, version.Release, version.Build);
}

// ---------------------------------------------------------------------------
// JavaScript strings

std::string EscapeJavaScriptString(std::string_view text) {
  static constexpr char HexDigits[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    switch (c) {
    case '\b': result += "\\b"; break;
    case '\t': result += "\\t"; break;
    case '\n': result += "\\n"; break;
    case '\r': result += "\\r"; break;
    case '"': result += "\\\""; break;
    case '\'': result += "\\'"; break;
    case '\\': result += "\\\\"; break;
    default:
      // The cast keeps bytes from 128 up out of this branch where char is signed, so UTF-8 text
      // passes through unchanged. Other control characters always get two digits: 27 becomes \x1B
      // and 1 becomes \x01.
      if (static_cast<unsigned char>(c) < 32) {
        result += "\\x";
        result += HexDigits[(c >> 4) & 0xF];
        result += HexDigits[c & 0xF];
      } else {
        result += c;
      }
    }
  }
  return result;
}

// ---------------------------------------------------------------------------
// Search-engine options

std::string SEOOptionsToText(TSEOOptions options) {
  // The empty set needs a word of its own, because TextToSEOOptions reads an empty text as every
  // option; "none" names no option and so reads back as the empty set.
  if (options.Empty())
    return "none";
  std::string text;
  for (int i = 0; i < SEOOptionCount; ++i) {
    if (!options.Contains(TSEOOption(i)))
      continue;
    if (!text.empty())
      text += ',';
    text += SEOOptionTexts[i];
  }
  return text;
}

// On false the caller's option is left unset, so it may be read only after true.
bool FindSEOOption(std::string_view text, TSEOOption &option) {
  for (int i = 0; i < SEOOptionCount; ++i) {
    if (rtl::SameText(text, SEOOptionTexts[i])) {
      option = TSEOOption(i);
      return true;
    }
  }
  return false;
}

TSEOOptions TextToSEOOptions(std::string_view text) {
  if (text.empty())
    return TSEOOptions::All();
  rtl::TStringList items;
  items.SetCommaText(text);
  TSEOOptions options;
  for (int i = 0; i < items.Count(); ++i) {
    TSEOOption option;
    if (FindSEOOption(items[i], option))
      options.Include(option);
  }
  return options;
}

// ---------------------------------------------------------------------------
// Compiled-in resources

namespace {

struct TResourceRegistry {
  std::mutex Lock;
  // Keyed by upper-case type and name.
  std::map<std::pair<std::string, std::string>, std::string_view> Resources;
};

TResourceRegistry &Resources() {
  // Built on first call, so registrations made by static initializers of other units find a
  // finished registry whatever their order.
  static TResourceRegistry registry;
  return registry;
}

std::pair<std::string, std::string> ResourceKey(std::string_view name, std::string_view type) {
  return {rtl::UpperCase(type), rtl::UpperCase(name)};
}

} // namespace

void RegisterResource(std::string_view name, std::string_view type, std::string_view data) {
  TResourceRegistry &registry = Resources();
  std::lock_guard<std::mutex> guard(registry.Lock);
  // Only the view is stored, not the bytes.
  registry.Resources[ResourceKey(name, type)] = data;
}

std::optional<std::string_view> ResourceData(std::string_view name, std::string_view type) {
  TResourceRegistry &registry = Resources();
  std::lock_guard<std::mutex> guard(registry.Lock);
  const auto it = registry.Resources.find(ResourceKey(name, type));
  if (it == registry.Resources.end())
    return std::nullopt;
  // The view points at the registered bytes and not into the map, so it remains usable after the
  // lock is released and even if the name is registered again.
  return it->second;
}

bool ResourceExists(std::string_view name, std::string_view type) {
  return ResourceData(name, type).has_value();
}

// ---------------------------------------------------------------------------
// Settings

bool IsWriteErrorMessage(std::string_view message) {
  const std::string_view format = msg::UnableToWrite;
  // Compares only the text before the first placeholder, so the file name in the message does not
  // matter; a format without '%' would be compared whole.
  const std::string_view fixedPart = format.substr(0, format.find('%'));
  return message.find(fixedPart) != std::string_view::npos;
}

void CopyIniSection(TSettingsFile &source, TSettingsFile &target, const std::string &sourceSection,
                    const std::string &targetSection) {
  rtl::TStringList values;
  // All values are read before the first write, so copying within one file does not disturb the
  // reading.
  source.ReadSectionValues(sourceSection, values);
  for (int i = 0; i < values.Count(); ++i) {
    const std::string line = values[i];
    // The key ends at the first '=', so "Dir=a=b" writes the value "a=b" under "Dir".
    const size_t at = line.find('=');
    if (at == std::string::npos)
      continue;
    target.WriteString(targetSection, line.substr(0, at), line.substr(at + 1));
  }
}

} // namespace bravel::foundation
