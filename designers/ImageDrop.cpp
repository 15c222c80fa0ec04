// Dropped image files and URLs.
#include "designers/ImageDrop.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "foundation/BRUtils.h"
#include "platform/rtl/Stream.h"

namespace bravel::designers {

namespace {

// Names dropped image files and puts them into a resource folder. A URL or file name is first
// reduced to one plain name, then tested against the folder's contents, and only then is the file
// renamed or copied. An empty string means refusal all the way through, so each caller has to test
// for it.
constexpr size_t MaxDroppedName = 120;

std::string WithoutQuery(const std::string &url) { return url.substr(0, url.find_first_of("?#")); }

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Decodes in one pass: "%2F" gives 2 * 16 + 15 = 47, a "/", while "%252F" gives the text "%2F". A
// "%" without two hex digits after it stays as it is.
std::string PercentDecoded(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A separator or ".." would let the joined path leave the folder.
bool IsPlainFileName(const std::string &name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

bool SameBytes(const std::filesystem::path &a, const std::filesystem::path &b) {
  std::error_code error;
  if (std::filesystem::file_size(a, error) != std::filesystem::file_size(b, error) || error)
    return false;
  std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
  return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

} // namespace

// A name that is just ".png" has no extension by the path rules, so it is refused.
bool IsImageFileName(const std::string &name) {
  const std::string extension = std::filesystem::path(WithoutQuery(name)).extension().string();
  for (const char *image : {".png", ".gif", ".jpg", ".jpeg", ".bmp"})
    if (foundation::IsSameText(extension, image))
      return true;
  return false;
}

// The query is cut before decoding, so an encoded "?" stays in the name.
std::string DroppedURLFileName(const std::string &url) {
  const std::string decoded = PercentDecoded(WithoutQuery(url));
  std::string name = decoded.substr(decoded.find_last_of("/\\") == std::string::npos ? 0
                                                                                     : decoded.find_last_of("/\\") + 1);
  std::string clean;
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && c != ':')
      clean += c;
  if (clean.size() > MaxDroppedName) {
    // With ".png", a 130-character name keeps 116 characters plus the 4 of the extension.
    const std::string extension = std::filesystem::path(clean).extension().string();
    clean = extension.size() < MaxDroppedName ? clean.substr(0, MaxDroppedName - extension.size()) + extension
                                              : clean.substr(0, MaxDroppedName);
  }
  // Tested after the cleaning, since dropping characters can form a reserved name: ".:." becomes
  // "..".
  return IsPlainFileName(clean) ? clean : std::string();
}

std::string UniqueDropTarget(const std::string &folder, const std::string &name, const std::string &source) {
  if (!IsPlainFileName(name))
    return {};
  const std::filesystem::path base(folder);
  std::error_code error;
  if (!std::filesystem::exists(base / name, error) || SameBytes(base / name, source))
    return name;
  const std::filesystem::path path(name);
  const std::string stem = path.stem().string(), extension = path.extension().string();
  // Numbered names are tested for existence only, not for equal bytes, so dropping the same file
  // again can add another copy.
  for (int n = 1;; ++n) {
    const std::string numbered = stem + " - " + std::to_string(n) + extension;
    if (!std::filesystem::exists(base / numbered, error))
      return numbered;
  }
}

std::string PlaceDroppedFile(const std::string &source, const std::string &folder, const std::string &name,
                             bool move) {
  std::error_code error;
  const std::string target = UniqueDropTarget(folder, name, source);
  const std::filesystem::path path = std::filesystem::path(folder) / target;
  bool placed = false;
  if (!target.empty()) {
    // UniqueDropTarget returns a taken name only when the bytes match, so nothing needs copying.
    if (std::filesystem::exists(path, error)) {
      placed = true;
    } else if (move) {
      // A rename can fail where a copy works, for example between volumes.
      if (!rtl::RenameFile(source, path.string(), error)) {
        error.clear();
        placed = std::filesystem::copy_file(source, path, error) && !error;
      } else {
        return target;
      }
    } else {
      placed = std::filesystem::copy_file(source, path, error) && !error;
    }
  }
  if (move)
    std::filesystem::remove(source, error);
  return placed ? target : std::string();
}

} // namespace bravel::designers
