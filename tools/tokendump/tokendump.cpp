// Dumps what the tokenizer makes of source files ("line:start-end kind
// text" per token, comment, directive and error), or tokenizes whole trees
// and reports files, tokens and time.
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/frontend/SimpleParser.h"
#include "compiler/frontend/TokenDump.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace bravel::compiler::frontend;

namespace {

// Prints the tokens of source files, rewrites the stored dumps of golden cases, or measures how
// fast a folder tree is tokenized. main reads the arguments into one TDumpOptions, sets the
// reserved words file and then picks the mode: --update-goldens wins, otherwise either --tree or a
// list of files must be given, not both. ReadFile fetches the raw bytes for all three modes;
// DumpSource makes the printed text, while TokenizeSource gives just counts. Bad arguments end in
// exit code 2, an unreadable file in 1.
int Usage() {
  std::fprintf(stderr,
               "usage: tokendump [--lang pascal|basic|csharp|java] [-D symbol]... [-I folder]...\n"
               "                 [--predefined server|browser] [--reserved file] file...\n"
               "       tokendump --tree folder [--lang ...] [-D symbol]... [--reserved file]\n"
               "       tokendump --update-goldens folder\n"
               "  --update-goldens rewrites <case>.dump beside every <case>.pas, .bas, .cs and .java\n"
               "  of the folder, with the arguments (-D, -I) of <case>.args.\n"
               "  Without --reserved the words come from the source tree's System/ReservedWords.txt.\n");
  return 2;
}

// Returns false and leaves text as it was when the file cannot be opened. An empty file gives true
// and an empty text.
bool ReadFile(const std::string &name, std::string &text) {
  std::ifstream in(name, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  text = bytes.str();
  return true;
}

// The dialect of a golden case by its extension; -1 for other files.
int CaseLanguage(const fs::path &path) {
  // The index doubles as the language number for SyntaxForLanguage, so this order must match the
  // names after --lang in main. Case counts: "a.PAS" gives -1.
  const std::string ext = path.extension().string();
  const char *extensions[] = {".pas", ".bas", ".cs", ".java"};
  for (int l = 0; l < 4; ++l)
    if (ext == extensions[l])
      return l;
  return -1;
}

// Rewrites the dump of every golden case in folder.
int UpdateGoldens(const fs::path &folder) {
  int written = 0;
  for (const auto &entry : fs::directory_iterator(folder)) {
    const int language = CaseLanguage(entry.path());
    if (language < 0)
      continue;
    std::string text, args;
    fs::path argsFile = entry.path();
    argsFile.replace_extension(".args");
    // A case needs its .args file even when it has no arguments. The first unreadable one ends the
    // run, and dumps written before it stay.
    if (!ReadFile(entry.path().string(), text) || !ReadFile(argsFile.string(), args)) {
      std::fprintf(stderr, "cannot read %s or its .args\n", entry.path().c_str());
      return 1;
    }
    TDumpOptions options;
    std::istringstream words(args);
    std::string flag, value;
    // Words are taken in pairs: "-D DEBUG -I inc" gives one define and one include folder. A flag
    // other than -I counts as a define, and a last flag without a value is dropped.
    while (words >> flag >> value)
      (flag == "-I" ? options.IncludeFolders : options.Defines).push_back(value);
    fs::path dumpFile = entry.path();
    dumpFile.replace_extension(".dump");
    // Writing into the folder being walked does no harm to the walk: CaseLanguage gives -1 for
    // .dump, so a new dump is not taken for a case.
    std::ofstream out(dumpFile, std::ios::binary);
    out << DumpSource(*SyntaxForLanguage(language), entry.path().string(), text, options);
    ++written;
  }
  std::printf("%d dumps written\n", written);
  return 0;
}

bool IsPascalSource(const fs::path &path) {
  const std::string ext = path.extension().string();
  return ext == ".pp" || ext == ".pas" || ext == ".inc";
}

} // namespace

int main(int argc, char **argv) {
  int language = 0;
  TDumpOptions options;
  std::string tree;
  std::vector<std::string> files;
  std::string goldens;
  std::string reserved = std::string(BRAVEL_SOURCE_DIR) + "/compiler/frontend/System/ReservedWords.txt";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option in last place has no value, so it falls through to the test for a leading '-' and
    // ends in Usage.
    const bool hasValue = i + 1 < argc;
    if (arg == "--lang" && hasValue) {
      const std::string name = argv[++i];
      const char *names[] = {"pascal", "basic", "csharp", "java"};
      language = -1;
      for (int l = 0; l < 4; ++l)
        if (name == names[l])
          language = l;
      if (language < 0)
        return Usage();
    } else if (arg == "-D" && hasValue) {
      options.Defines.emplace_back(argv[++i]);
    } else if (arg == "-I" && hasValue) {
      options.IncludeFolders.emplace_back(argv[++i]);
    } else if (arg == "--predefined" && hasValue) {
      const std::string side = argv[++i];
      // Any value other than "browser" selects the server's symbols.
      for (const std::string &symbol : PredefinedSymbols(TSymbolTarget{}, side != "browser"))
        options.Defines.push_back(symbol);
    } else if (arg == "--reserved" && hasValue) {
      reserved = argv[++i];
    } else if (arg == "--update-goldens" && hasValue) {
      goldens = argv[++i];
    } else if (arg == "--tree" && hasValue) {
      tree = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      files.push_back(arg);
    }
  }
  SetReservedWordsFile(reserved);
  // The golden run builds its own options for each case, so -D, -I and --lang from the command
  // line have no effect on it.
  if (!goldens.empty())
    return UpdateGoldens(goldens);
  // Equal means both missing or both given; either way the mode is unclear.
  if (tree.empty() == files.empty())
    return Usage();
  TBravelSyntax &syntax = *SyntaxForLanguage(language);

  if (!tree.empty()) {
    std::vector<fs::path> sources;
    for (const auto &entry : fs::recursive_directory_iterator(tree))
      if (entry.is_regular_file() && IsPascalSource(entry.path()))
        sources.push_back(entry.path());
    // Directory order is unspecified; sorting makes runs over the same tree comparable.
    std::sort(sources.begin(), sources.end());
    // The root comes after the folders given with -I.
    options.IncludeFolders.push_back(tree);
    long files = 0, lines = 0, tokens = 0, errors = 0;
    uintmax_t bytes = 0;
    // The clock starts after the walk and the sort, so the time covers reading and tokenizing.
    const auto start = std::chrono::steady_clock::now();
    for (const fs::path &path : sources) {
      std::string text;
      if (!ReadFile(path.string(), text)) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
      }
      // Must come before the call below, which moves text away.
      bytes += text.size();
      const TDumpCounts counts = TokenizeSource(syntax, path.string(), std::move(text), options);
      ++files;
      lines += counts.Lines;
      tokens += counts.Tokens;
      errors += counts.Errors;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("files %ld tokens %ld lines %ld bytes %ju errors %ld time %.3f s (%.1f MB/s, with includes)\n",
                files, tokens, lines, bytes, errors, seconds, seconds > 0 ? double(bytes) / 1e6 / seconds : 0.0);
    return 0;
  }

  for (const std::string &file : files) {
    std::string text;
    if (!ReadFile(file, text)) {
      std::fprintf(stderr, "cannot read %s\n", file.c_str());
      return 1;
    }
    if (files.size() > 1)
      std::printf("== %s\n", file.c_str());
    std::fputs(DumpSource(syntax, file, std::move(text), options).c_str(), stdout);
  }
  return 0;
}
