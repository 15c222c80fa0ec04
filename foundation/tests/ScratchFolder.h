// Test helpers: a scratch folder removed afterwards, whole-file reads and
// writes, and environment variables set for one test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bravel::foundation::testing {

// A new empty folder under the system's temporary folder; removed with all
// its contents when the object goes.
class TScratchFolder {
public:
  TScratchFolder() {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bravel-test-XXXXXX";
    FPath = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }
  TScratchFolder(const TScratchFolder &) = delete;
  TScratchFolder &operator=(const TScratchFolder &) = delete;

  // The folder, without a trailing "/".
  const std::string &Path() const { return FPath; }
  std::string operator/(const std::string &name) const { return FPath + "/" + name; }

private:
  std::string FPath;
};

inline std::string ReadTextFile(const std::string &name) {
  std::ifstream file(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Writes the file, creating its missing folders.
inline void WriteTextFile(const std::string &name, const std::string &text) {
  std::filesystem::create_directories(std::filesystem::path(name).parent_path());
  std::ofstream file(name, std::ios::binary);
  file << text;
}

// Sets (or, with nullptr, unsets) environment variables; restores them when
// it goes. Only while no other thread runs.
class TScopedEnv {
public:
  TScopedEnv() = default;
  TScopedEnv(const TScopedEnv &) = delete;
  TScopedEnv &operator=(const TScopedEnv &) = delete;
  ~TScopedEnv() {
    for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

  void Set(const std::string &name, const char *value) {
    const char *old = std::getenv(name.c_str());
    FSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      setenv(name.c_str(), value, 1);
    else
      unsetenv(name.c_str());
  }

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

} // namespace bravel::foundation::testing
