// The Pascal code designer: finds the module's class, fields and methods by
// walking the Pascal highlighting parser's tokens and writes whole lines
// from fixed templates.
#include "editor/CodeDesigner.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::editor {

using rtl::SameText;
using rtl::Trim;
using rtl::UpperCase;

namespace {

// Keeps Pascal source text in step with a visual designer by editing its class, fields, methods
// and uses clause. Each operation scans the text into tokens, finds a token index or a line
// number, and then replaces, inserts or deletes lines. An edit makes earlier token positions
// stale, so operations that edit in several steps scan again in between. New fields go between the
// start of the class body and its first routine or PRIVATE line, and Align then pads that block. A
// method appears twice, as a declaration in the class and as a qualified body above the final
// "end.", and creating, renaming and deleting handle both.
constexpr size_t None = size_t(-1);

bool StartsWithText(std::string_view text, std::string_view head) {
  return head.size() <= text.size() && SameText(text.substr(0, head.size()), head);
}

// "Var A, B: Integer" style parameter entries; neighbours with the same
// flags and type share one entry.
std::string PascalParams(const std::vector<TMethodParam> &params, bool signature) {
  // One group of the output: names joined by commas that share flags and a type.
  struct TEntry {
    uint8_t Flags;
    std::string Names;
    std::string TypeName;
  };
  std::vector<TEntry> entries;
  for (const TMethodParam &param : params) {
    // Signatures hide the names behind "#", so two parameter lists compare equal whatever their
    // parameters are called.
    const std::string name = signature ? "#" : PascalName(param.Name);
    // Only the last entry is tried, which keeps the parameter order. A and B of type Integer give
    // "A, B: Integer", but with a String between them they stay two separate entries.
    if (!entries.empty() && entries.back().Flags == param.Flags && SameText(entries.back().TypeName, param.TypeName)) {
      entries.back().Names += ", " + name;
      continue;
    }
    entries.push_back({param.Flags, name, param.TypeName});
  }
  std::string text;
  for (const TEntry &entry : entries) {
    if (!text.empty())
      text += "; ";
    // Var wins when both flags are set, since a parameter takes one modifier only.
    if (entry.Flags & mpVar)
      text += "Var ";
    else if (entry.Flags & mpConst)
      text += "const ";
    text += entry.Names + ": ";
    if (entry.Flags & mpOpenArray)
      text += "Array of ";
    text += entry.TypeName;
  }
  return text;
}

// Adds no fields of its own. The positions it works with come from a new scan in each operation,
// and only FindClassEnd leaves its result in members for later use.
class TDSharpCodeDesignerImplementation : public TCodeDesignerImplementation {
public:
  explicit TDSharpCodeDesignerImplementation(const TCodeDesignerContext *context)
      : TCodeDesignerImplementation(std::make_unique<TDSharpVisualParser>(), context) {}

  bool FindClassEnd(std::string_view className) override;
  void ControlAdded(const TDesignedComponent &control) override;
  void CreateMethod(std::string_view name, const TMethodTypeData *typeData, bool show) override;
  void RenameMethod(std::string_view oldName, std::string_view newName) override;
  void DeleteMethod(std::string_view name) override;
  void GetMethods(const TMethodTypeData *typeData, std::vector<std::string> &list) override;
  void ComponentInserted(const TDesignedComponent &control, std::string_view name) override;
  void ComponentDeleted(const TDesignedComponent &control) override;
  void ComponentRenamed(const TDesignedComponent &control, std::string_view newName) override;
  void RenameModule(std::string_view oldName, std::string_view newName) override;
  void AddField(std::string_view name, std::string_view typeName) override;
  void DeleteField(std::string_view name, std::string_view typeName) override;
  void ChangeField(std::string_view oldName, std::string_view oldType, std::string_view newName,
                   std::string_view newType) override;
  void ReplaceFieldType(std::string_view oldType, std::string_view newType) override;

private:
  using TTokens = std::vector<TCodeToken>;

  size_t Next(const TTokens &t, size_t i) const { return NextSignificant(t, i); }
  // An index at or past the end gives false, None included, so callers can pass a search result in
  // without testing it first.
  bool At(const TTokens &t, size_t i, std::string_view text) const { return i < t.size() && t[i].Is(text); }
  size_t FindWord(const TTokens &t, size_t from, std::string_view word) const {
    for (size_t i = from; i < t.size(); ++i)
      if (t[i].Is(word))
        return i;
    return None;
  }

  size_t FindClassHeader(const TTokens &t, std::string_view className) const;
  int ClassBodyStartLine(const TTokens &t) const;
  int SectionLine(int from, bool withRoutines) const;
  size_t FindMethod(const TTokens &t, std::string_view name) const override;
  size_t MethodNameOf(const TTokens &t, size_t keyword) const;
  bool EndSearch(const TTokens &t, size_t &i, bool emptyOnly, TCodePos &end) const override;
  TCodePos MethodBodyStart(const TTokens &t, size_t at) const override { return {4, t[at].Line + 2}; }
  int FinalEndLine(const TTokens &t, size_t from) const;
  int FindField(std::string_view name, std::string_view typeName) const;
  int FindDeclaration(const TTokens &t, std::string_view name, int &column) const;
  void Align();
  void ReplaceInLine(int line, int start, int end, std::string_view text);
  std::string HeaderText(std::string_view name, const TMethodTypeData *typeData, bool classPrefix) const;
  bool ParseField(std::string_view line, std::string &name, std::string &typeName) const override;
  std::string FieldLine(std::string_view name, std::string_view typeName, size_t width) const override;
};

// Looks between the first "type" and "implementation" for the tokens Name, "=", "class", "(",
// ancestor, ")" and returns the index of Name. The six tokens must be adjacent and the ancestor a
// single word, so a forward declaration or a class without an ancestor does not match.
size_t TDSharpCodeDesignerImplementation::FindClassHeader(const TTokens &t, std::string_view className) const {
  const std::string quoted = PascalName(className);
  const size_t type = FindWord(t, 0, "type");
  if (type == None || quoted.empty())
    return None;
  for (size_t i = type + 1; i < t.size() && !t[i].Is("implementation"); ++i) {
    if (t[i].IsComment() || t[i].IsString() || !SameText(t[i].Text, quoted))
      continue;
    if (At(t, i + 1, "=") && At(t, i + 2, "class") && At(t, i + 3, "(") && i + 4 < t.size() &&
        t[i + 4].IsWord() && At(t, i + 5, ")"))
      return i;
  }
  return None;
}

// FindClassHeader has checked six tokens, so header + 6 is the first one after the ")" that closes
// the ancestor. For "TForm1 = class(TForm)" with a field on the next line, the result is that
// field's line.
int TDSharpCodeDesignerImplementation::ClassBodyStartLine(const TTokens &t) const {
  const size_t header = FindClassHeader(t, RootName());
  if (header == None || header + 6 >= t.size())
    return -1;
  return t[header + 6].Line;
}

// Finds the line that ends the field block. With withRoutines the first method declaration ends it
// too, which keeps new fields above the methods. A negative from gives -1, so a failed
// ClassBodyStartLine can be passed straight in.
int TDSharpCodeDesignerImplementation::SectionLine(int from, bool withRoutines) const {
  if (from < 0)
    return -1;
  for (int y = from; y < LineCount(); ++y) {
    const std::string text = Trim(LineText(y));
    if (SameText(text, "PRIVATE"))
      return y;
    if (withRoutines && (StartsWithText(text, "FUNCTION") || StartsWithText(text, "PROCEDURE")))
      return y;
  }
  return -1;
}

// The name token of a method header at a procedure or function keyword:
// the next token, or the one after "ClassName.".
size_t TDSharpCodeDesignerImplementation::MethodNameOf(const TTokens &t, size_t keyword) const {
  const size_t name = Next(t, keyword);
  if (name >= t.size())
    return None;
  // In "Procedure TForm1.Click" the first name is the root class and a dot follows, so the result
  // is Click. A header qualified with another class yields that class's name instead.
  if (SameText(t[name].Text, PascalName(RootName())) && At(t, name + 1, ".") && name + 2 < t.size())
    return name + 2;
  return name;
}

// Returns the index of the name token in the routine's implementation header, or None.
size_t TDSharpCodeDesignerImplementation::FindMethod(const TTokens &t, std::string_view name) const {
  const bool hasClass = FindClassHeader(t, RootName()) != None;
  const std::string quoted = PascalName(name);
  for (size_t i = 0; i < t.size(); ++i) {
    if (!t[i].Is("procedure") && !t[i].Is("function"))
      continue;
    const size_t nameAt = MethodNameOf(t, i);
    if (nameAt == None || !SameText(t[nameAt].Text, quoted))
      continue;
    // The token after the first name is a dot only in a qualified header. When the class exists,
    // this passes over the declarations in its body, which carry the bare name; without a class,
    // the first routine of that name is taken.
    const size_t second = Next(t, Next(t, i));
    if (hasClass && !At(t, second, "."))
      continue;
    return nameAt;
  }
  return None;
}

// From the method's name: past its parameters and any nested routines to
// the keyword that opens its body, then to the matching "end". i is left on
// the token after that "end".
bool TDSharpCodeDesignerImplementation::EndSearch(const TTokens &t, size_t &i, bool emptyOnly, TCodePos &end) const {
  i = Next(t, i);
  if (At(t, i, "("))
    while (i < t.size() && !t[i].Is(")"))
      ++i;
  while (i < t.size() && !t[i].Is("begin") && !t[i].Is("try") && !t[i].Is("case")) {
    // A nested routine has a "begin" of its own, which would be mistaken for the outer body. The
    // recursive call walks over the whole nested routine and the search goes on behind it.
    if (t[i].Is("procedure") || t[i].Is("function")) {
      size_t nested = Next(t, i);
      TCodePos ignored;
      EndSearch(t, nested, false, ignored);
      i = nested;
      continue;
    }
    ++i;
  }
  if (i >= t.size())
    return false;
  // The opening keyword is already counted, so depth starts at 1. In "begin case X of 1: Y; end;
  // end" it goes from 1 to 2 at "case", back to 1 and then to 0 at the last "end".
  int depth = 1;
  // Counts every token between the opening keyword and its "end", comments included, so a body
  // that holds only a comment does not pass as empty.
  int count = 0;
  for (++i; i < t.size(); ++i) {
    if (t[i].Is("end"))
      --depth;
    else if (t[i].Is("begin") || t[i].Is("try") || t[i].Is("case"))
      ++depth;
    if (depth == 0)
      break;
    ++count;
  }
  if (i >= t.size())
    return false;
  // The token after "end" is normally its semicolon, and taking it in lets a deletion remove it as
  // well. "End;" at column 0 gives an end column of 4. If "end" is the last token, it serves as
  // the end itself.
  const size_t after = i + 1 < t.size() ? i + 1 : i;
  end = {t[after].End, t[after].Line};
  i = after;
  // With emptyOnly a filled body gives false, yet end and i are already set by then.
  return !(emptyOnly && count > 0);
}

// An "end" followed by a dot closes the module, while the ends of routines and classes are
// followed by other tokens. Gives -1 when there is none.
int TDSharpCodeDesignerImplementation::FinalEndLine(const TTokens &t, size_t from) const {
  for (size_t i = from; i < t.size(); ++i)
    if (t[i].Is("end") && At(t, Next(t, i), "."))
      return t[i].Line;
  return -1;
}

namespace {

// "name : type ;" of a field line; false for any other line.
bool ParseFieldLine(std::string_view line, std::string &name, std::string &typeName) {
  const std::string text = Trim(line);
  const size_t colon = text.find(':');
  if (colon == std::string::npos || text.empty() || text.back() != ';')
    return false;
  name = Trim(text.substr(0, colon));
  // Leaves out the colon and the final semicolon. "Button1 : TButton;" has 18 characters and its
  // colon at 8, so 8 characters are taken from position 9. The length cannot wrap below zero,
  // because the last character is known to be the semicolon.
  typeName = Trim(text.substr(colon + 1, text.size() - colon - 2));
  if (name.empty() || typeName.empty())
    return false;
  // A name in double quotes may hold any characters. Others are limited to letters, digits and
  // underscores, which rejects lines such as "A, B: Integer;" and routine headers with parameters.
  const bool quoted = name.size() >= 2 && name.front() == '"' && name.back() == '"';
  // The cast is needed because isalnum is undefined for negative char values.
  if (!quoted && !std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum((unsigned char)c) || c == '_';
      }))
    return false;
  // A blank in the type marks something other than a plain field, except in the "list of " form.
  return typeName.find(' ') == std::string::npos || StartsWithText(typeName, "list of ");
}

} // namespace

// Gives the line of the field whose name and type both match, ignoring case, or -1. The search
// stops at PRIVATE, so fields declared below it are not found.
int TDSharpCodeDesignerImplementation::FindField(std::string_view name, std::string_view typeName) const {
  const int start = ClassBodyStartLine(Scan());
  if (start < 0)
    return -1;
  for (int y = start; y < LineCount(); ++y) {
    const std::string text = LineText(y);
    if (SameText(Trim(text), "PRIVATE"))
      break;
    std::string fieldName, fieldType;
    if (ParseFieldLine(text, fieldName, fieldType) && SameText(fieldName, PascalName(name)) &&
        SameText(fieldType, typeName))
      return y;
  }
  return -1;
}

bool TDSharpCodeDesignerImplementation::ParseField(std::string_view line, std::string &name,
                                                  std::string &typeName) const {
  return ParseFieldLine(line, name, typeName);
}

// Pads the name to width before the colon: a name of 2 characters with width 7 gets 5 extra
// blanks. A width of 0 means no padding, which callers use when Align follows. The name is written
// as given, so callers quote it beforehand.
std::string TDSharpCodeDesignerImplementation::FieldLine(std::string_view name, std::string_view typeName,
                                                         size_t width) const {
  std::string text = "    " + std::string(name);
  if (width > name.size())
    text.append(width - name.size(), ' ');
  return text + " : " + std::string(typeName) + ";";
}

// Lines up the colons of the field block in two passes, the first for the longest name and the
// second to rewrite the lines. Each line is replaced by exactly one line, so start and section
// stay valid throughout.
void TDSharpCodeDesignerImplementation::Align() {
  const int start = ClassBodyStartLine(Scan());
  const int section = SectionLine(start, true);
  if (start < 0 || section < 0)
    return;
  size_t width = 0;
  for (int y = start; y < section; ++y) {
    const std::string text = Trim(LineText(y));
    const size_t colon = text.find(':');
    if (colon != std::string::npos)
      width = std::max(width, Trim(text.substr(0, colon)).size());
  }
  BeginUpdate();
  for (int y = start; y < section; ++y) {
    const std::string text = Trim(LineText(y));
    const size_t colon = text.find(':');
    // Lines that are not complete fields, such as empty lines and comments without a final
    // semicolon, stay as they are.
    if (text.empty() || text.back() != ';' || colon == std::string::npos)
      continue;
    const size_t semicolon = text.find(';');
    if (semicolon < colon)
      continue;
    ReplaceLine(y, FieldLine(Trim(text.substr(0, colon)), Trim(text.substr(colon + 1, semicolon - colon - 1)), width));
  }
  EndUpdate();
}

// Replaces the columns from start up to but not including end; equal values insert text without
// removing anything. Both must lie within the line, since substr throws when its position is past
// the end.
void TDSharpCodeDesignerImplementation::ReplaceInLine(int line, int start, int end, std::string_view text) {
  const std::string old = LineText(line);
  ReplaceLine(line, old.substr(0, size_t(start)) + std::string(text) + old.substr(size_t(end)));
}

// Builds both forms of a header: the bare one for the class body and, with classPrefix, the
// qualified one for the implementation, such as "Function TForm1.Ask(A, B: Integer): Boolean;".
// Without typeData it is a procedure without parameters.
std::string TDSharpCodeDesignerImplementation::HeaderText(std::string_view name, const TMethodTypeData *typeData,
                                                          bool classPrefix) const {
  const bool function = typeData && typeData->Kind == 1;
  std::string text = function ? "Function " : "Procedure ";
  if (classPrefix && !RootName().empty())
    text += PascalName(RootName()) + ".";
  text += PascalName(name);
  if (typeData && !typeData->Params.empty())
    text += "(" + PascalParams(typeData->Params, false) + ")";
  if (function)
    text += ": " + typeData->ResultType;
  return text + ";";
}

// Writes the declaration into the class first and then the empty body above the final "end.". A
// name that already exists changes nothing.
void TDSharpCodeDesignerImplementation::CreateMethod(std::string_view name, const TMethodTypeData *typeData, bool show) {
  if (MethodExists(name))
    return;
  BeginUpdate();
  TTokens t = Scan();
  const int start = ClassBodyStartLine(t);
  if (start >= 0)
    for (int y = start; y < LineCount(); ++y)
      if (SameText(Trim(LineText(y)), "PRIVATE")) {
        // The declaration goes directly above PRIVATE, behind the existing fields and methods.
        // Only this form carries "Message"; the body's header does without it.
        InsertLine(y, "    " + HeaderText(name, typeData, false) + " Message;");
        break;
      }
  // The inserted declaration has moved the lines below it, so the earlier tokens no longer give
  // the right place for the body.
  t = Scan();
  const size_t header = FindClassHeader(t, RootName());
  int p = FinalEndLine(t, header == None ? 0 : header);
  if (p < 0) {
    EndUpdate();
    return;
  }
  // The stub goes above the empty line that stands before "end.", if any.
  if (p > 0 && Trim(LineText(p - 1)).empty())
    --p;
  if (p > 0 && !Trim(LineText(p - 1)).empty())
    InsertLine(p++, "");
  InsertLine(p, HeaderText(name, typeData, true));
  InsertLine(p + 1, "Begin");
  InsertLine(p + 2, "");
  InsertLine(p + 3, "End;");
  EndUpdate();
  // Reported after EndUpdate, when the stub is complete. The position is the empty line between
  // "Begin" and "End;", the same one MethodBodyStart works out from the header.
  if (show)
    FireShowSource(4, p + 2);
}

// The declaration inside the class: the last "procedure Name" or
// "function Name" line before the private section.
int TDSharpCodeDesignerImplementation::FindDeclaration(const TTokens &t, std::string_view name, int &column) const {
  const int start = ClassBodyStartLine(t);
  if (start < 0)
    return -1;
  // The loop does not stop at a match, so a later one replaces it. The column is set only together
  // with a found line.
  int found = -1;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].Line < start)
      continue;
    // Only the first token on a line is considered, so a keyword further along the line is not
    // taken for a declaration.
    const bool first = i == 0 || t[i - 1].Line != t[i].Line;
    if (!first)
      continue;
    if (t[i].Is("private"))
      break;
    if (t[i].Is("implementation"))
      break;
    const size_t next = Next(t, i);
    if ((t[i].Is("procedure") || t[i].Is("function")) && next < t.size() &&
        SameText(t[next].Text, PascalName(name))) {
      found = t[next].Line;
      column = t[next].Start;
    }
  }
  return found;
}

void TDSharpCodeDesignerImplementation::RenameMethod(std::string_view oldName, std::string_view newName) {
  BeginUpdate();
  TTokens t = Scan();
  const size_t at = FindMethod(t, oldName);
  if (at != None)
    ReplaceInLine(t[at].Line, t[at].Start, t[at].End, PascalName(newName));
  // The implementation header is changed by now. The declaration still bears the old name and is
  // looked up in fresh tokens.
  t = Scan();
  int column = 0;
  const int line = FindDeclaration(t, oldName, column);
  if (line >= 0)
    ReplaceInLine(line, column, column + int(PascalName(oldName).size()), PascalName(newName));
  EndUpdate();
}

void TDSharpCodeDesignerImplementation::DeleteMethod(std::string_view name) {
  BeginUpdate();
  TTokens t = Scan();
  // Starting at "implementation" passes over the declaration in the class, which has no body for
  // EndSearch to find. It is removed separately further down.
  const size_t implementation = FindWord(t, 0, "implementation");
  size_t keyword = None;
  for (size_t i = implementation == None ? 0 : implementation; i < t.size(); ++i) {
    if (!t[i].Is("procedure") && !t[i].Is("function"))
      continue;
    const size_t nameAt = MethodNameOf(t, i);
    if (nameAt != None && SameText(t[nameAt].Text, PascalName(name))) {
      keyword = i;
      break;
    }
  }
  TCodePos end;
  // EndSearch expects to start on the routine's name, not on its keyword.
  size_t at = keyword == None ? None : MethodNameOf(t, keyword);
  if (keyword != None && EndSearch(t, at, false, end)) {
    // Refers into t, so t must not be scanned again before this block is done.
    const TCodeToken &first = t[keyword];
    // A routine on a single line is cut out of it, and the text on either side stays.
    if (first.Line == end.Y) {
      ReplaceInLine(first.Line, first.Start, end.X, "");
    } else {
      // Text that follows the routine on its last line is kept; the line goes only when nothing
      // but blanks remains.
      const std::string last = LineText(end.Y).substr(size_t(end.X));
      if (Trim(last).empty())
        DeleteLine(end.Y);
      else
        ReplaceLine(end.Y, last);
      for (int y = end.Y - 1; y > first.Line; --y)
        DeleteLine(y);
      // Text in front of the keyword belongs to something else and is kept in the same way.
      const std::string head = LineText(first.Line).substr(0, size_t(first.Start));
      if (Trim(head).empty())
        DeleteLine(first.Line);
      else
        ReplaceLine(first.Line, head);
    }
  }
  t = Scan();
  int column = 0;
  const int line = FindDeclaration(t, name, column);
  if (line >= 0)
    DeleteLine(line);
  // Runs of empty lines above "end." shrink to one.
  t = Scan();
  ShrinkEmptyLinesAbove(FinalEndLine(t, 0));
  EndUpdate();
}

// Appends the names of routines that fit an event type. Without typeData it takes every routine
// header, so a method that is both declared and implemented is listed twice.
void TDSharpCodeDesignerImplementation::GetMethods(const TMethodTypeData *typeData, std::vector<std::string> &list) {
  const TTokens t = Scan();
  const std::string wanted = typeData ? PascalParams(typeData->Params, true) : std::string();
  for (size_t i = 0; i < t.size(); ++i) {
    if (!t[i].Is("procedure") && !t[i].Is("function"))
      continue;
    const size_t nameAt = MethodNameOf(t, i);
    if (nameAt == None)
      continue;
    if (!typeData) {
      list.push_back(t[nameAt].Text);
      continue;
    }
    const size_t open = Next(t, nameAt);
    // Only qualified headers are compared, so the declaration in the class does not add the same
    // method again. The header must also have a parameter list.
    if (!At(t, Next(t, Next(t, i)), ".") || !At(t, open, "("))
      continue;
    // The signature as written: names become "#", every other token is
    // followed by a blank unless it came right after ":".
    // The signature as written, parameter names as "#"; blanks do not count.
    std::string signature;
    size_t k = Next(t, open);
    for (; k < t.size() && !t[k].Is(")"); k = Next(t, k)) {
      const size_t following = Next(t, k);
      // A parameter name is a word that is not reserved and stands before a colon or comma; a type
      // stands before ";" or ")" and is kept. "(A, B: Integer)" becomes "#,#:Integer".
      const bool isName = t[k].Class != THighlightClass::Reserved && (At(t, following, ":") || At(t, following, ","));
      signature += isName ? std::string("#") : t[k].Text;
    }
    // PascalParams writes "#, #: Integer", while the signature above is joined without blanks, so
    // they are removed here before comparing.
    std::string plain;
    for (char c : wanted)
      if (c != ' ')
        plain += c;
    // A function fits a function type of its result only, a procedure a
    // procedure type.
    const bool function = typeData->Kind == 1;
    if (t[i].Is("function") != function)
      continue;
    if (function) {
      // k stands on the closing parenthesis, so a colon and then the result type are expected
      // next.
      const size_t colon = Next(t, k);
      const size_t result = At(t, colon, ":") ? Next(t, colon) : None;
      if (result == None || result >= t.size() || !SameText(t[result].Text, typeData->ResultType))
        continue;
    }
    if (SameText(signature, plain))
      list.push_back(t[nameAt].Text);
  }
}

void TDSharpCodeDesignerImplementation::ComponentInserted(const TDesignedComponent &control, std::string_view name) {
  if (name.empty())
    return;
  const uint8_t kind = ItemKind();
  if ((kind == ikForm || kind == ikReport || kind == ikWidget) && IsUndeclaredControl(control))
    return;
  // Names that begin with two underscores get no field.
  if (name.size() > 2 && name.substr(0, 2) == "__")
    return;
  BeginUpdate();
  const int start = ClassBodyStartLine(Scan());
  const int section = SectionLine(start, true);
  if (start >= 0 && section >= 0) {
    // Inserting at the section line puts the field last in the block. It is written without
    // padding because Align sets the columns right after.
    InsertLine(section, FieldLine(PascalName(name), control.CodeClass(), 0));
    Align();
  }
  ForEachControl(control);
  EndUpdate();
}

// Makes sure the control's module is in the uses clause, for forms and widgets only.
void TDSharpCodeDesignerImplementation::ControlAdded(const TDesignedComponent &control) {
  if ((ItemKind() != ikForm && ItemKind() != ikWidget) || control.ModuleName.empty())
    return;
  const TTokens t = Scan();
  const size_t uses = FindWord(t, 0, "uses");
  const size_t implementation = FindWord(t, 0, "implementation");
  if (uses != None) {
    // The module may be listed in its quoted or its plain form, and either one counts as present.
    for (size_t i = Next(t, uses); i < t.size() && !t[i].Is(";"); i = Next(t, i))
      if (SameText(t[i].Text, PascalName(control.ModuleName)) || SameText(t[i].Text, control.ModuleName))
        return;
  }
  // Only a clause in front of "implementation" is extended. One that first appears after it
  // belongs to the implementation part, and a new clause is then written below "interface".
  if (uses != None && (implementation == None || uses < implementation)) {
    const TCodeToken &word = t[uses];
    const size_t next = Next(t, uses);
    // With "Uses Forms;" the module Buttons gives "Uses Buttons, Forms;". When the list starts on
    // a later line, the module gets its own line in front, and its comma joins it to the list.
    if (next < t.size() && t[next].Line == word.Line)
      // Modules follow on the same line: the new one goes first.
      ReplaceInLine(word.Line, word.End, word.End, " " + PascalName(control.ModuleName) + ",");
    else
      InsertLine(word.Line + 1, "    " + PascalName(control.ModuleName) + ",");
    return;
  }
  const size_t interface = FindWord(t, 0, "interface");
  if (interface == None)
    return;
  const int line = t[interface].Line;
  // Each insertion moves the rest down by one, so the three lines end up in this order below
  // "interface". The new module is the only one, hence its semicolon.
  InsertLine(line + 1, "");
  InsertLine(line + 2, "Uses");
  InsertLine(line + 3, "    " + PascalName(control.ModuleName) + ";");
}

void TDSharpCodeDesignerImplementation::ComponentDeleted(const TDesignedComponent &control) {
  DeleteFoundLine(FindField(control.Name, control.CodeClass()));
}

// Renaming the root changes the class header and the qualifier of each method body; any other
// component only has its field renamed. RootName must still give the old name during this call, as
// it is what the searches look for.
void TDSharpCodeDesignerImplementation::ComponentRenamed(const TDesignedComponent &control, std::string_view newName) {
  BeginUpdate();
  if (SameText(control.Name, RootName())) {
    TTokens t = Scan();
    const std::string oldQuoted = PascalName(RootName());
    const size_t header = FindClassHeader(t, RootName());
    if (header != None)
      ReplaceInLine(t[header].Line, t[header].Start, t[header].End, PascalName(newName));
    // Every qualified header; rescanning after each keeps columns true.
    for (bool changed = true; changed;) {
      changed = false;
      t = Scan();
      for (size_t i = 0; i < t.size(); ++i) {
        if (!t[i].Is("procedure") && !t[i].Is("function"))
          continue;
        const size_t n = Next(t, i);
        // The dot shows that the name is a qualifier: "TForm1.Click" has only its first part
        // replaced, and a routine that happens to share the class's name is left alone.
        if (n < t.size() && SameText(t[n].Text, oldQuoted) && At(t, n + 1, ".")) {
          ReplaceInLine(t[n].Line, t[n].Start, t[n].End, PascalName(newName));
          changed = true;
          break;
        }
      }
    }
  } else {
    const int line = FindField(control.Name, control.CodeClass());
    if (line >= 0) {
      ReplaceLine(line, FieldLine(PascalName(newName), control.CodeClass(), 0));
      Align();
    }
  }
  EndUpdate();
}

void TDSharpCodeDesignerImplementation::RenameModule(std::string_view oldName, std::string_view newName) {
  // The comparison is exact, so a change of case alone is still written.
  if (oldName == newName)
    return;
  const TTokens t = Scan();
  const size_t unit = FindWord(t, 0, "unit");
  const size_t name = unit == None ? None : Next(t, unit);
  // A missing "unit" leaves name at None, which fails the size test before t is indexed. The text
  // must also still carry the old name, otherwise it stays untouched.
  if (name >= t.size() || !SameText(t[name].Text, PascalName(oldName)))
    return;
  BeginUpdate();
  ReplaceInLine(t[name].Line, t[name].Start, t[name].End, PascalName(newName));
  EndUpdate();
}

void TDSharpCodeDesignerImplementation::AddField(std::string_view name, std::string_view typeName) {
  // A field counts as present only when both its name and its type match.
  if (name.empty() || FindField(name, typeName) >= 0)
    return;
  const int start = ClassBodyStartLine(Scan());
  const int section = SectionLine(start, true);
  if (start < 0 || section < 0)
    return;
  BeginUpdate();
  InsertLine(section, FieldLine(PascalName(name), typeName, 0));
  Align();
  EndUpdate();
}

void TDSharpCodeDesignerImplementation::DeleteField(std::string_view name, std::string_view typeName) {
  DeleteFoundLine(FindField(name, typeName));
}

// Rewrites the field on its own line, so the order of the fields is kept. Align follows because
// the new name may change the width of the whole block.
void TDSharpCodeDesignerImplementation::ChangeField(std::string_view oldName, std::string_view oldType,
                                                    std::string_view newName, std::string_view newType) {
  const int line = FindField(oldName, oldType);
  if (line < 0)
    return;
  BeginUpdate();
  ReplaceLine(line, FieldLine(PascalName(newName), newType, 0));
  Align();
  EndUpdate();
}

void TDSharpCodeDesignerImplementation::ReplaceFieldType(std::string_view oldType, std::string_view newType) {
  const int start = ClassBodyStartLine(Scan());
  if (start < 0)
    return;
  if (ReplaceFieldTypes(start, oldType, newType,
                        [](const std::string &text) { return SameText(Trim(text), "PRIVATE"); }))
    Align();
}

// Finds the semicolon behind the first "end" after the class header. On failure the stored result
// of an earlier call stays as it was.
bool TDSharpCodeDesignerImplementation::FindClassEnd(std::string_view className) {
  TTokens t = Scan();
  const size_t header = FindClassHeader(t, className);
  if (header == None)
    return false;
  const size_t end = FindWord(t, header, "end");
  const size_t semicolon = end == None ? None : Next(t, end);
  if (!At(t, semicolon, ";"))
    return false;
  // The tokens are stored along with the index, because the index has a meaning only within this
  // very scan.
  FClassEndTokens = std::move(t);
  FClassEnd = semicolon;
  return true;
}

} // namespace

std::unique_ptr<TCodeDesignerImplementation> CreateDSharpCodeDesignerImplementation(const TCodeDesignerContext *context) {
  return std::make_unique<TDSharpCodeDesignerImplementation>(context);
}

} // namespace bravel::editor
