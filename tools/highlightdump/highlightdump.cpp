// Prints the highlighting of source files: per line, the start state, the
// token classes with their texts and the end state.
//   highlightdump <file>...             dump to standard output
//   highlightdump --language <name> <file>
//   highlightdump --update <folder>     rewrite the ".dump" golden of every
//                                       source file in the folder
#include "editor/HighlightDump.h"
#include "editor/HighlightParser.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

using namespace bravel::editor;
namespace fs = std::filesystem;

static bool ReadFile(const fs::path &path, std::string &text) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

static int Usage() {
  std::cerr << "usage: highlightdump [--language <name>] <file>... | --update <folder>\n";
  return 2;
}

int main(int argc, char **argv) {
  if (argc < 2)
    return Usage();
  std::string first = argv[1];
  if (first == "--update") {
    if (argc != 3)
      return Usage();
    int written = 0;
    for (const auto &entry : fs::directory_iterator(argv[2])) {
      THighlightLanguage language;
      std::string text;
      if (!LanguageForFileName(entry.path().filename().string(), language) ||
          !ReadFile(entry.path(), text))
        continue;
      fs::path golden = entry.path();
      golden += ".dump";
      std::ofstream out(golden, std::ios::binary);
      out << DumpHighlight(*CreateHighlightParser(language), text);
      ++written;
    }
    std::cout << written << " goldens written\n";
    return 0;
  }
  int i = 1;
  bool forced = false;
  THighlightLanguage language = THighlightLanguage::Pascal;
  if (first == "--language") {
    if (argc < 4 || !LanguageFromName(argv[2], language))
      return Usage();
    forced = true;
    i = 3;
  }
  int status = 0;
  for (; i < argc; ++i) {
    std::string text;
    THighlightLanguage fileLanguage = language;
    if (!forced && !LanguageForFileName(argv[i], fileLanguage)) {
      std::cerr << argv[i] << ": unknown language; use --language\n";
      status = 1;
      continue;
    }
    if (!ReadFile(argv[i], text)) {
      std::cerr << argv[i] << ": cannot read\n";
      status = 1;
      continue;
    }
    std::cout << DumpHighlight(*CreateHighlightParser(fileLanguage), text);
  }
  return status;
}
