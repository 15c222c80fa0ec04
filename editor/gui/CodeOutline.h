// The outline of a code view's text: its classes with their methods, its
// global routines and the regions that fold, read from the highlighting
// parser's tokens. No Qt here: the code view turns it into folding and the
// class and method drop-downs.
#pragma once

#include "editor/HighlightParser.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bravel::editor::gui {

class TClassDeclarationInfo;

// An entry of the drop-downs: a routine or a class with its lines (0-based).
class TDeclarationInfo {
public:
  virtual ~TDeclarationInfo() = default;
  std::string Name;
  int ImageIndex = 0;
  int FirstLine = 0;
  int LastLine = 0;
  // The class of a method, nullptr for a global routine.
  TClassDeclarationInfo *Owner = nullptr;
  bool Contains(int line) const { return line >= FirstLine && line <= LastLine; }
};

class TClassDeclarationInfo : public TDeclarationInfo {
public:
  std::vector<std::unique_ptr<TDeclarationInfo>> Methods;
};

// Images of the drop-down entries: a class, a routine, the "Global" entry.
inline constexpr int ClassImage = 3;
inline constexpr int RoutineImage = 10;
inline constexpr int GlobalImage = 2;

struct TCodeOutline {
  std::vector<std::unique_ptr<TClassDeclarationInfo>> Classes;
  std::vector<std::unique_ptr<TDeclarationInfo>> Globals;
  // (first line, last line): classes and routine bodies of more than two
  // lines, comments of more than one.
  std::vector<std::pair<int, int>> Regions;

  TClassDeclarationInfo *FindClass(const std::string &name) const;
  // The entry whose lines hold the line: a class's methods before the class,
  // then the global routines; nullptr between declarations.
  TDeclarationInfo *EntryAt(int line) const;
};

// Reads the outline of the lines in the parser's dialect (Pascal, Basic,
// C# or Java; other languages give comment regions only).
TCodeOutline BuildCodeOutline(const std::vector<std::string> &lines, const THighlightParser &parser);

} // namespace bravel::editor::gui
