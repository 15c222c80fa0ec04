// The control scripts' global object.
#include "debug/ScriptGlobalObject.h"

#include "debug/DebugServices.h"
#include "platform/component/Component.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <filesystem>

namespace bravel::debug {
namespace {

// The position after the last folder separator ("/" or "\").
size_t NameStart(const std::string &name) {
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
}

// The position of the extension's "." in the file name part, npos for none.
size_t ExtensionStart(const std::string &name) {
  const size_t dot = name.rfind('.');
  // A dot before the last separator belongs to a folder: "a.b/c" has no extension. In "a.tar.gz"
  // the last dot counts, and in ".cfg" the whole name is the extension.
  return dot == std::string::npos || dot < NameStart(name) ? std::string::npos : dot;
}

} // namespace

bool TScriptGlobalObject::RegisterWidgetDll(const std::string &name) {
  // Empty for the project's own control. The ID decides both the folder searched and whether
  // PackageTrusted is asked. Each refusal returns before SetWidgetLibrary, so a false result
  // leaves the host's library as it was.
  const std::string package = FHost.PackageID();
  // A name that climbs out of its folder loads nothing.
  if (name.empty() || name.find("..") != std::string::npos || name.find_first_of("/\\") == 0)
    return false;
  const std::string path =
      package.empty() ? FHost.ProjectFolder() + "/" + name : FHost.PackageFolder() + "/Dll/" + name;
  // With an error code the check does not throw for a path that cannot be read; it gives false, as
  // for a missing file or a folder.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error))
    return false;
  // A package's native library runs with the environment's rights: only
  // one the user trusts may bring one.
  if (!package.empty() && !FHost.PackageTrusted(package))
    return false;
  FHost.SetWidgetLibrary(path);
  return true;
}

void TScriptGlobalObject::OutputMessage(const std::string &text) { DebugServices().WriteToOutputPanel(text, false); }

std::string TScriptGlobalObject::UniqueName(const component::TComponent *component, const std::string &baseName) {
  if (!component)
    return baseName + "1";
  // Tries numbers from 1 and walks the whole owner chain for each. If the component owns "Panel1"
  // and its owner owns "Panel2", the result for "Panel" is "Panel3". Gaps are filled, as the
  // lowest free number wins.
  for (int64_t number = 1;; ++number) {
    const std::string name = baseName + std::to_string(number);
    bool taken = false;
    for (const component::TComponent *at = component; at && !taken; at = at->Owner())
      taken = at->FindComponent(name) != nullptr;
    if (!taken)
      return name;
  }
}

int32_t TScriptGlobalObject::MicsToPixels(int32_t length) {
  // An inch is 25400 of these units, so 1000 gives 3.78 and is rounded to 4. Working in double
  // keeps the product from overflowing int32_t for large lengths; halves round away from zero.
  return int32_t(std::lround(double(length) * 96.0 / 25400.0));
}

std::string TScriptGlobalObject::StringReplace(const std::string &text, const std::string &oldText,
                                               const std::string &newText) {
  // An empty search text would be found at every position without moving start on, and the loop
  // would not end.
  if (oldText.empty())
    return text;
  std::string result;
  size_t start = 0;
  for (size_t found; (found = text.find(oldText, start)) != std::string::npos; start = found + oldText.size())
    result.append(text, start, found - start).append(newText);
  // Adds what follows the last match, or the whole text when there was none. Replacing "aa" by "b"
  // in "aaa" gives "ba", because matches do not overlap.
  return result.append(text, start, std::string::npos);
}

std::string TScriptGlobalObject::UpperCase(const std::string &text) { return rtl::UpperCase(text); }
std::string TScriptGlobalObject::LowerCase(const std::string &text) { return rtl::LowerCase(text); }

std::string TScriptGlobalObject::Trim(const std::string &text) {
  size_t first = 0, last = text.size();
  // Removes control characters as well as blanks. Without the unsigned cast, bytes of UTF-8
  // characters could compare as negative where char is signed and be cut off. A text of blanks
  // ends with first equal to last and gives an empty string.
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
    ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
    --last;
  return text.substr(first, last - first);
}

bool TScriptGlobalObject::SameText(const std::string &a, const std::string &b) { return rtl::SameText(a, b); }
std::string TScriptGlobalObject::IntToStr(int64_t value) { return std::to_string(value); }

std::string TScriptGlobalObject::IntToHex(int64_t value, int32_t digits) {
  // A negative value is written as its 64-bit two's complement, so -1 gives sixteen "F". A
  // negative digit count is treated as 0.
  return rtl::IntToHex(uint64_t(value), std::max(0, digits));
}

int32_t TScriptGlobalObject::StrToInt(const std::string &text) { return rtl::StrToInt(text); }

int32_t TScriptGlobalObject::StrToIntDef(const std::string &text, int32_t defaultValue) {
  return rtl::StrToIntDef(text, defaultValue);
}

bool TScriptGlobalObject::FileExists(const std::string &name) {
  std::error_code error;
  // True for regular files only, so a folder of that name gives false, and so does a failed query.
  return std::filesystem::is_regular_file(name, error);
}

bool TScriptGlobalObject::DirectoryExists(const std::string &name) {
  std::error_code error;
  return std::filesystem::is_directory(name, error);
}

std::string TScriptGlobalObject::ChangeFileExt(const std::string &name, const std::string &extension) {
  // Without an extension the start is npos and the whole name is kept. The new extension is
  // appended as given and must bring its own dot: "a/b.txt" with ".bak" gives "a/b.bak", and an
  // empty one just removes the old.
  return name.substr(0, ExtensionStart(name)) + extension;
}

// Keeps the closing separator, so this path and ExtractFileName joined give the name again:
// "a/b.c" splits into "a/" and "b.c".
std::string TScriptGlobalObject::ExtractFilePath(const std::string &name) { return name.substr(0, NameStart(name)); }
std::string TScriptGlobalObject::ExtractFileName(const std::string &name) { return name.substr(NameStart(name)); }

std::string TScriptGlobalObject::ExtractFileExt(const std::string &name) {
  const size_t dot = ExtensionStart(name);
  // The dot is part of the result, so it can be passed to ChangeFileExt as it is.
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

} // namespace bravel::debug
