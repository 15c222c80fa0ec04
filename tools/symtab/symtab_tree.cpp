// Interns every identifier of a source tree, frees some, saves the image and
// checks it in a second process: every live handle gives its name back and
// freed slots are reused in the stored order (long names from the highest
// free index down).
#include "tools/symtab/SourceIdentifiers.h"

#include "foundation/BufferedFileStream.h"
#include "foundation/SymbolTable.h"

#include "platform/rtl/Exception.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unordered_map>
#include <vector>

using namespace bravel;
using namespace bravel::foundation;
namespace fs = std::filesystem;

namespace {

std::string FreshName(int i) {
  // Hashed names of 4 to 64 characters, and some long ones.
  std::string name = "zz_fresh_" + std::to_string(i);
  if (i % 4 == 3)
    name += std::string(70, 'x');
  return name;
}

int Check(const fs::path &tree, const fs::path &work, const char *self) {
  fs::create_directories(work);
  TSymbolTable table;
  std::vector<TSymbol> handles;
  std::unordered_map<TSymbol, std::string> names;
  size_t files = 0;
  for (const fs::path &file : tools::SourceFiles(tree)) {
    ++files;
    tools::ForEachIdentifier(tools::FileText(file), [&](std::string_view name) {
      const TSymbol symbol = table.Intern(name);
      handles.push_back(symbol);
      names.emplace(symbol, name);
      return true;
    });
  }
  // Free every reference of one name in five (hashed) and one in three
  // (long); the rest stays live.
  std::map<TSymbol, int> references;
  for (const TSymbol symbol : handles)
    ++references[symbol];
  std::vector<int32_t> freeLong;
  size_t released = 0;
  for (const auto &[symbol, count] : references) {
    const TSymbol kind = symbol & SymbolKindMask;
    const bool release = (kind == HashedSymbolFlag && symbol % 5 == 0) || (kind == LongSymbolFlag && symbol % 3 == 0);
    if (!release)
      continue;
    for (int i = 0; i < count; ++i)
      table.ReleaseSymbol(symbol);
    names.erase(symbol);
    ++released;
    if (kind == LongSymbolFlag)
      freeLong.push_back(int32_t(symbol & SymbolIndexMask));
  }
  const fs::path image = work / "symbols.img";
  {
    TBufferedFileStream stream(image.string(), true);
    table.SaveToStream(stream);
    stream.FlushBuffer();
  }
  std::ofstream expected(work / "expected.txt", std::ios::binary);
  for (const auto &[symbol, name] : names)
    expected << "name\t" << symbol << '\t' << name << '\n';
  // Hashed records are reused as this table reuses them; long entries from
  // the highest free index down.
  std::sort(freeLong.rbegin(), freeLong.rend());
  size_t nextLong = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string name = FreshName(i);
    TSymbol symbol = table.Intern(name);
    if ((symbol & SymbolKindMask) == LongSymbolFlag) {
      if (nextLong == freeLong.size())
        continue; // appended, not reused: the order after loading differs
      symbol = LongSymbolFlag | uint32_t(freeLong[nextLong++]);
    }
    expected << "fresh\t" << symbol << '\t' << name << '\n';
  }
  expected.close();
  std::printf("%zu files, %zu identifiers, %zu distinct, %zu freed, %d records, %zu free long entries\n", files,
              handles.size(), references.size(), released, table.Hash().RecordCount(), freeLong.size());

  // The second process loads and checks.
  std::fflush(stdout);
  std::string verify = "verify";
  std::string workText = work.string();
  char *argv[] = {const_cast<char *>(self), verify.data(), workText.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0) {
    std::perror("posix_spawn");
    return 1;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int Verify(const fs::path &work) {
  TSymbolTable table;
  try {
    TBufferedFileStream stream((work / "symbols.img").string(), false);
    table.LoadFromStream(stream);
  } catch (const rtl::Exception &e) {
    std::fprintf(stderr, "loading failed: %s\n", e.Message().c_str());
    return 1;
  }
  std::ifstream expected(work / "expected.txt", std::ios::binary);
  std::string line;
  size_t passed = 0, failed = 0;
  while (std::getline(expected, line)) {
    const size_t tab1 = line.find('\t');
    const size_t tab2 = line.find('\t', tab1 + 1);
    const std::string what = line.substr(0, tab1);
    const auto symbol = TSymbol(std::stoul(line.substr(tab1 + 1, tab2 - tab1 - 1)));
    const std::string name = line.substr(tab2 + 1);
    const bool ok = what == "name" ? table.GetName(symbol) == name : table.Intern(name) == symbol;
    if (ok) {
      ++passed;
    } else if (++failed <= 10) {
      std::fprintf(stderr, "%s %u: expected \"%s\"\n", what.c_str(), symbol, name.c_str());
    }
  }
  std::printf("%zu passed, %zu failed\n", passed, failed);
  return failed == 0 && passed > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 4 && std::string(argv[1]) == "check")
    return Check(argv[2], argv[3], argv[0]);
  if (argc == 3 && std::string(argv[1]) == "verify")
    return Verify(argv[2]);
  std::fprintf(stderr, "usage: symtab_tree check <source tree> <work folder>\n"
                       "       symtab_tree verify <work folder>\n");
  return 2;
}
