// The outline of a code view's text, read from the highlighting tokens.
#include "editor/gui/CodeOutline.h"

#include "editor/CodeDesignerBase.h"

#include <algorithm>

namespace bravel::editor::gui {

namespace {

// The significant tokens (no comments, no blanks) and the comment regions.
struct TScan {
  // Line and column positions are byte offsets into the source lines; each token also carries its
  // own copy of the text.
  std::vector<TCodeToken> Tokens;
  // (opening line, closing line) pairs, added only once the comment has closed, so a comment still
  // open at the end of the text gives no region.
  std::vector<std::pair<int, int>> CommentRegions;
};

TScan ScanLines(const std::vector<std::string> &lines, const THighlightParser &parser) {
  TScan scan;
  std::vector<TTokenRun> runs;
  int state = StateNormal;
  int commentStart = -1;
  for (int y = 0; y < int(lines.size()); ++y) {
    const std::string &line = lines[size_t(y)];
    const int before = state;
    runs.clear();
    // The scanner state returned for one line is the input for the next, so lines must be scanned
    // in order from the first.
    state = parser.ScanLine(line, state, runs);
    // A comment runs on while the line ends inside it.
    if (before == StateNormal || commentStart < 0)
      commentStart = -1;
    for (const TTokenRun &run : runs) {
      const bool comment = run.Class == THighlightClass::Comment || run.Class == THighlightClass::DocComment;
      if (comment && commentStart < 0 && state != StateNormal &&
          run.Start + run.Length == line.size())
        commentStart = y;
      if (run.Class == THighlightClass::None || comment)
        continue;
      scan.Tokens.push_back({y, int(run.Start), int(run.Start + run.Length), run.Class, line.substr(run.Start, run.Length)});
    }
    if (commentStart >= 0 && state == StateNormal) {
      if (y > commentStart)
        scan.CommentRegions.emplace_back(commentStart, y);
      commentStart = -1;
    }
  }
  return scan;
}

// Walks the token list once per language and writes classes, routines and regions into the
// outline. Both are held by reference, so the token list and the outline must outlive the builder.
class TBuilder {
public:
  TBuilder(TCodeOutline &outline, const std::vector<TCodeToken> &tokens) : FOutline(outline), T(tokens) {}

  void Pascal();
  void Braces();
  void Basic();

private:
  // False past the end of the list, which lets the walks look ahead at i + 1 or i + 3 without a
  // bounds check.
  bool Is(size_t i, std::string_view text) const { return i < T.size() && T[i].Is(text); }
  bool IsName(size_t i) const { return i < T.size() && T[i].Class == THighlightClass::Identifier; }
  TClassDeclarationInfo &AddClass(const std::string &name, int first, int last, bool region = true);
  void AddRoutine(const std::string &className, const std::string &name, int first, int last);
  // The region of a declaration folds when it spans more than two lines.
  void AddRegion(int first, int last) {
    if (last - first > 1)
      FOutline.Regions.emplace_back(first, last);
  }
  size_t PascalClassEnd(size_t i) const;
  size_t PascalBodyEnd(size_t i) const;
  size_t MatchingBrace(size_t open) const;

  TCodeOutline &FOutline;
  const std::vector<TCodeToken> &T;
};

// The entry lives on the heap behind a unique_ptr, so the returned reference stays valid while
// further classes are added; Braces and Basic hold on to it.
TClassDeclarationInfo &TBuilder::AddClass(const std::string &name, int first, int last, bool region) {
  auto entry = std::make_unique<TClassDeclarationInfo>();
  entry->Name = name;
  entry->ImageIndex = ClassImage;
  entry->FirstLine = first;
  entry->LastLine = last;
  if (region)
    AddRegion(first, last);
  FOutline.Classes.push_back(std::move(entry));
  return *FOutline.Classes.back();
}

void TBuilder::AddRoutine(const std::string &className, const std::string &name, int first, int last) {
  // Added before the owner is looked up, so a method whose class is not found still folds.
  AddRegion(first, last);
  auto entry = std::make_unique<TDeclarationInfo>();
  entry->Name = name;
  entry->ImageIndex = RoutineImage;
  entry->FirstLine = first;
  entry->LastLine = last;
  if (className.empty()) {
    FOutline.Globals.push_back(std::move(entry));
    return;
  }
  // A method of a class the text does not declare has no entry.
  if (TClassDeclarationInfo *owner = FOutline.FindClass(className)) {
    entry->Owner = owner;
    owner->Methods.push_back(std::move(entry));
  }
}

// From the token after "class" of a declaration: the index of its "end", or
// T.size() for a class without body (a forward declaration or a "class of").
size_t TBuilder::PascalClassEnd(size_t i) const {
  // "TA = class;" and "TB = class of TA" have no "end" of their own; searching for one would run
  // into a later declaration.
  if (Is(i, ";") || Is(i, "of"))
    return T.size();
  if (Is(i, "(")) {
    while (i < T.size() && !Is(i, ")"))
      ++i;
    // "TA = class(TBase);" is complete without a body. Otherwise the search below goes on from the
    // closing parenthesis.
    if (Is(i + 1, ";"))
      return T.size();
  }
  // Counts the "end" tokens still owed. With a record field inside the class it goes 1, 2 at
  // "record", 1 at the record's "end" and 0 at the class's. A "class" not preceded by "=", as in
  // "class procedure", opens nothing.
  int depth = 1;
  for (; i < T.size(); ++i) {
    if (Is(i, "record") || (Is(i, "class") && i > 0 && T[i - 1].Is("=")))
      ++depth;
    else if (Is(i, "end") && --depth == 0)
      return i;
  }
  return T.size();
}

// From the token after a routine header's ";": the index of its body's
// "end", or T.size() when it has none. Nested routines need their own body
// first; records of local types are no statements.
size_t TBuilder::PascalBodyEnd(size_t i) const {
  if (Is(i, "forward") || Is(i, "external"))
    return T.size();
  // The number of routine bodies still to finish: this routine's and those of nested ones. With
  // one nested routine it rises to 2, falls to 1 at the nested body's "end" and reaches 0 at the
  // outer one.
  int pending = 1;
  std::vector<bool> blocks; // true: a statement block (begin, asm, try, case)
  for (; i < T.size(); ++i) {
    const bool inStatements = !blocks.empty() && blocks.back();
    // Counted only outside blocks, so method headers in a local record do not add a body. After
    // "=" or ":" the word names a procedural type, not a routine.
    if (blocks.empty() && (Is(i, "procedure") || Is(i, "function")) && !(i > 0 && (T[i - 1].Is("=") || T[i - 1].Is(":"))))
      ++pending;
    else if (Is(i, "begin") || Is(i, "asm") || (inStatements && (Is(i, "try") || Is(i, "case"))))
      blocks.push_back(true);
    else if (Is(i, "record"))
      blocks.push_back(false);
    else if (Is(i, "end") && !blocks.empty()) {
      const bool statements = blocks.back();
      blocks.pop_back();
      // The test order matters: pending drops only when the outermost statement block closes, not
      // at the "end" of a local record or an inner block.
      if (blocks.empty() && statements && --pending == 0)
        return i;
    } else if (blocks.empty() && (Is(i, "implementation") || Is(i, "initialization")))
      return T.size();
  }
  return T.size();
}

void TBuilder::Pascal() {
  bool hasInterface = false;
  for (const TCodeToken &token : T)
    if (token.Is("interface")) {
      hasInterface = true;
      break;
    }
  // In a text with an interface section, routine headers before "implementation" are declarations
  // only; a text without one is read as implementation from the start.
  bool implementation = !hasInterface;
  for (size_t i = 0; i < T.size(); ++i) {
    if (Is(i, "implementation")) {
      implementation = true;
      continue;
    }
    if (IsName(i) && Is(i + 1, "=") && (Is(i + 2, "class") || (Is(i + 2, "packed") && Is(i + 3, "class")))) {
      const size_t at = Is(i + 2, "class") ? i + 2 : i + 3;
      const size_t end = PascalClassEnd(at + 1);
      if (end < T.size()) {
        AddClass(T[i].Text, T[i].Line, T[end].Line);
        // Skips the class body, whose method headers would otherwise be taken for routines when
        // the text has no interface section.
        i = end;
      }
      continue;
    }
    const bool routine = Is(i, "procedure") || Is(i, "function") || Is(i, "constructor") || Is(i, "destructor") ||
                         Is(i, "operator");
    if (!routine || !implementation || (i > 0 && (T[i - 1].Is("=") || T[i - 1].Is(":"))))
      continue;
    // "class procedure" may be split over two lines; the routine then starts at "class".
    const int first = (i > 0 && T[i - 1].Is("class")) ? T[i - 1].Line : T[i].Line;
    size_t j = i + 1;
    std::string className, name = j < T.size() ? T[j].Text : std::string();
    // Only the last qualifier is kept: "TOuter.TInner.Run" gives class TInner and name Run.
    while (Is(j + 1, ".") && j + 2 < T.size()) {
      className = T[j].Text;
      j += 2;
      name = T[j].Text;
    }
    int parens = 0;
    // Finds the ";" that ends the header. Those between parameters, as in "(A: Integer; B:
    // string)", stand inside parentheses and are passed over.
    for (; j < T.size(); ++j) {
      if (Is(j, "("))
        ++parens;
      else if (Is(j, ")"))
        --parens;
      else if (parens == 0 && Is(j, ";"))
        break;
    }
    // Directives after the header: "overload; virtual;" and the like.
    size_t next = j + 1;
    while (IsName(next) || (next < T.size() && T[next].Class == THighlightClass::Reserved && !Is(next, "begin") &&
                            !Is(next, "var") && !Is(next, "const") && !Is(next, "type") && !Is(next, "procedure") &&
                            !Is(next, "function") && !Is(next, "asm") && !Is(next, "label"))) {
      // Left unconsumed so that PascalBodyEnd sees the word first and reports that there is no
      // body.
      if (Is(next, "forward") || Is(next, "external"))
        break;
      if (!Is(next + 1, ";"))
        break;
      next += 2;
    }
    const size_t end = PascalBodyEnd(next);
    // Without a body the walk simply resumes after the routine keyword, so the following
    // declarations are still read.
    if (end >= T.size())
      continue;
    AddRoutine(className, name, first, T[end].Line);
    // Nested routines lie within the skipped tokens and get no entries of their own.
    i = end;
  }
}

// Returns the index of the brace closing the one at open, or T.size() when it is never closed.
// Braces in comments do not count, as ScanLines drops comments.
size_t TBuilder::MatchingBrace(size_t open) const {
  int depth = 0;
  for (size_t i = open; i < T.size(); ++i) {
    if (Is(i, "{"))
      ++depth;
    else if (Is(i, "}") && --depth == 0)
      return i;
  }
  return T.size();
}

// C# and Java: classes and their methods by braces.
void TBuilder::Braces() {
  struct TOpenClass {
    TClassDeclarationInfo *Entry;
    size_t Close;
  };
  // The classes around the current token, innermost last, each with the index of its closing
  // brace. Methods go to the innermost one.
  std::vector<TOpenClass> open;
  for (size_t i = 0; i < T.size(); ++i) {
    while (!open.empty() && i > open.back().Close)
      open.pop_back();
    if ((Is(i, "class") || Is(i, "interface") || Is(i, "struct")) && IsName(i + 1)) {
      size_t brace = i + 2;
      while (brace < T.size() && !Is(brace, "{") && !Is(brace, ";"))
        ++brace;
      if (!Is(brace, "{"))
        continue;
      const size_t close = MatchingBrace(brace);
      if (close >= T.size())
        continue;
      TClassDeclarationInfo &entry = AddClass(T[i + 1].Text, T[i].Line, T[close].Line);
      open.push_back({&entry, close});
      // Continues inside the class body rather than after it, so that methods and nested classes
      // are found.
      i = brace;
      continue;
    }
    if (open.empty() || !IsName(i) || !Is(i + 1, "("))
      continue;
    size_t j = i + 1;
    int parens = 0;
    for (; j < T.size(); ++j) {
      if (Is(j, "("))
        ++parens;
      else if (Is(j, ")") && --parens == 0)
        break;
    }
    size_t brace = j + 1;
    // Passes over what may stand between the parameters and the body, such as a constructor's ":
    // base(x)" or a "throws" list. A ";", "}" or "=" met first means no body in braces.
    while (brace < T.size() && !Is(brace, "{") && !Is(brace, ";") && !Is(brace, "}") && !Is(brace, "="))
      ++brace;
    if (!Is(brace, "{"))
      continue;
    const size_t close = MatchingBrace(brace);
    if (close >= T.size())
      continue;
    AddRoutine(open.back().Entry->Name, T[i].Text, T[i].Line, T[close].Line);
    // Skips the body, so calls inside it are not read as methods.
    i = close;
  }
}

// Basic: "Class ... End Class", "Sub ... End Sub", "Function ... End Function".
void TBuilder::Basic() {
  TClassDeclarationInfo *current = nullptr;
  size_t classStart = 0;
  std::string routineKind;
  size_t routineStart = 0;
  for (size_t i = 0; i < T.size(); ++i) {
    // Keeps "End Sub" and "Exit Function" from being read as the start of a new routine.
    const bool ended = i > 0 && (T[i - 1].Is("End") || T[i - 1].Is("Exit"));
    if (Is(i, "Class") && !ended && IsName(i + 1) && !current) {
      classStart = i;
      // Its last line is known at "End Class".
      current = &AddClass(T[i + 1].Text, T[i].Line, T[i].Line, false);
      continue;
    }
    if (Is(i, "Class") && i > 0 && T[i - 1].Is("End") && current) {
      current->LastLine = T[i].Line;
      AddRegion(T[classStart].Line, T[i].Line);
      current = nullptr;
      continue;
    }
    // While one routine is open, further "Sub" and "Function" words are ignored, as in a lambda.
    // Requiring a next token makes the name at routineStart + 1 readable later.
    if ((Is(i, "Sub") || Is(i, "Function")) && !ended && routineKind.empty() && i + 1 < T.size()) {
      routineKind = T[i].Text;
      routineStart = i;
      continue;
    }
    // Only "End" with the keyword that opened the routine closes it.
    if (!routineKind.empty() && Is(i, routineKind) && i > 0 && T[i - 1].Is("End")) {
      // The header's line, whatever modifiers stand before the keyword.
      const int first = T[routineStart].Line;
      AddRoutine(current ? current->Name : std::string(), T[routineStart + 1].Text, first, T[i].Line);
      routineKind.clear();
    }
  }
}

} // namespace

TClassDeclarationInfo *TCodeOutline::FindClass(const std::string &name) const {
  // Compares without regard to case, and the first match wins. The sizes are compared first
  // because std::equal reads as many characters from the entry as the name has; the uint8_t casts
  // keep negative chars out of tolower.
  for (const auto &entry : Classes)
    if (entry->Name.size() == name.size() &&
        std::equal(name.begin(), name.end(), entry->Name.begin(),
                   [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); }))
      return entry.get();
  return nullptr;
}

TDeclarationInfo *TCodeOutline::EntryAt(int line) const {
  // Methods are tested on their own lines, not only within their class: a Pascal method's range is
  // its body, which usually lies outside the class declaration.
  for (const auto &entry : Classes) {
    for (const auto &method : entry->Methods)
      if (method->Contains(line))
        return method.get();
    if (entry->Contains(line))
      return entry.get();
  }
  for (const auto &entry : Globals)
    if (entry->Contains(line))
      return entry.get();
  return nullptr;
}

TCodeOutline BuildCodeOutline(const std::vector<std::string> &lines, const THighlightParser &parser) {
  TCodeOutline outline;
  const TScan scan = ScanLines(lines, parser);
  TBuilder builder(outline, scan.Tokens);
  switch (parser.Language()) {
  case THighlightLanguage::Pascal:
  case THighlightLanguage::Delphi:
    builder.Pascal();
    break;
  case THighlightLanguage::CSharp:
  case THighlightLanguage::Java:
    builder.Braces();
    break;
  case THighlightLanguage::Basic:
    builder.Basic();
    break;
  case THighlightLanguage::JavaScript:
  case THighlightLanguage::Xml:
  case THighlightLanguage::Html:
  case THighlightLanguage::Css:
  case THighlightLanguage::Sql:
    break;
  }
  outline.Regions.insert(outline.Regions.end(), scan.CommentRegions.begin(), scan.CommentRegions.end());
  // The builders add inner regions before outer ones and comments last, so the list is put in
  // order of first line, then last line.
  std::sort(outline.Regions.begin(), outline.Regions.end());
  return outline;
}

} // namespace bravel::editor::gui
