// The committed table of floating-block cases (tests/data/FloatingBlocks.txt):
// read by the fallback layout's test and by the design check's Chromium
// oracle, which rewrites its answers.
#pragma once

#include "controls/LayoutTypes.h"

#include <sstream>
#include <string>
#include <vector>

namespace bravel::controls::test {

struct TFloatingCase {
  int Width = 0;
  std::vector<TLayoutItem> Blocks;
  // The answers, one corner a block; empty when the table has none yet.
  std::vector<std::pair<int, int>> Expected;
};

inline std::vector<TFloatingCase> ParseFloatingCases(const std::string &text) {
  std::vector<TFloatingCase> cases;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (first == "width") {
      cases.emplace_back();
      fields >> cases.back().Width;
      continue;
    }
    if (cases.empty())
      continue;
    TLayoutItem item;
    item.Width = std::stoi(first);
    fields >> item.Height >> item.MarginLeft >> item.MarginTop >> item.MarginRight >> item.MarginBottom;
    cases.back().Blocks.push_back(item);
    std::string arrow;
    int x = 0, y = 0;
    if (fields >> arrow >> x >> y)
      cases.back().Expected.emplace_back(x, y);
  }
  return cases;
}

// The table's text with each block line's answer put after its "=>".
inline std::string WriteFloatingAnswers(const std::string &text, const std::vector<std::pair<int, int>> &answers) {
  std::istringstream lines(text);
  std::ostringstream out;
  std::string line;
  size_t next = 0;
  bool inCase = false;
  while (std::getline(lines, line)) {
    if (line.rfind("width", 0) == 0)
      inCase = true;
    const size_t arrow = line.find("=>");
    if (inCase && arrow != std::string::npos && line[0] != '#' && next < answers.size()) {
      line = line.substr(0, arrow) + "=> " + std::to_string(answers[next].first) + " " +
             std::to_string(answers[next].second);
      ++next;
    }
    out << line << "\n";
  }
  return out.str();
}

} // namespace bravel::controls::test
