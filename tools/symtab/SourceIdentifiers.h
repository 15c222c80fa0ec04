// The identifiers of a source tree, in a fixed order, for the symbol table's
// tools and benchmark.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::tools {

// Regular files below root in name order, so that every run reads the same
// identifiers in the same order; files of 8 MB or more are left out.
inline std::vector<std::filesystem::path> SourceFiles(const std::filesystem::path &root) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error))
    if (it->is_regular_file(error) && !it->is_symlink(error) && it->file_size(error) < (8u << 20))
      files.push_back(it->path());
  std::sort(files.begin(), files.end());
  return files;
}

inline std::string FileText(const std::filesystem::path &file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Calls found(identifier) for every [A-Za-z_][A-Za-z0-9_]* of text, in
// order; found answers false to stop.
template <class TFound> bool ForEachIdentifier(std::string_view text, TFound found) {
  const auto start = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  const auto part = [&](char c) { return start(c) || (c >= '0' && c <= '9'); };
  for (size_t i = 0; i < text.size();) {
    if (!start(text[i]) || (i > 0 && part(text[i - 1]))) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && part(text[end]))
      ++end;
    if (!found(text.substr(i, end - i)))
      return false;
    i = end;
  }
  return true;
}

} // namespace bravel::tools
