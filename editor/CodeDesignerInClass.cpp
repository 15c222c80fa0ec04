// The Basic, C# and Java code designers: handlers are declared and
// implemented in one place inside the class, so these dialects share one
// implementation whose recognisers and templates differ by dialect.
#include "editor/CodeDesigner.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::editor {

using rtl::SameText;
using rtl::Trim;
using rtl::UpperCase;

namespace {

// Being the largest size_t, it fails a test against t.size(), so At() and checks such as "as <
// t.size()" treat it as past the end without a separate comparison.
constexpr size_t None = size_t(-1);

// C# and Java share most branches, so much of the code asks only Basic(); the two are told apart
// by indents, the ancestor clause, the module line and the parser.
enum class TDialect { Basic, CSharp, Java };

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Drops blanks inside the text as well as around it, so that comparisons ignore spacing: "# As
// Integer" and "#  As Integer" both become "#AsInteger".
std::string WithoutBlanks(std::string_view text) {
  std::string result;
  for (char c : text)
    if (c != ' ' && c != '\t')
      result += c;
  return result;
}

// Blank-separated words; a "[...]" or "@...@" quoted name is one word.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  // The closing mark being waited for, or 0 outside a quoted name. While it is set, blanks belong
  // to the word, so "[My Button]" stays whole.
  char close = 0;
  for (char c : text) {
    if (close) {
      word += c;
      if (c == close)
        close = 0;
      continue;
    }
    // A quote mark opens a quoted name only at the start of a word; in the middle of one it is an
    // ordinary character.
    if (word.empty() && (c == '[' || c == '@')) {
      close = c == '[' ? ']' : '@';
      word += c;
      continue;
    }
    if (c == ' ' || c == '\t') {
      if (!word.empty())
        words.push_back(std::move(word));
      // A moved-from string has unspecified contents, so it must be cleared before the next word
      // is collected.
      word.clear();
    } else {
      word += c;
    }
  }
  // The last word has no blank after it to push it. A quoted name that is never closed also ends
  // up here, with everything that followed its opening mark.
  if (!word.empty())
    words.push_back(std::move(word));
  return words;
}

// Edits the source as text lines, at places found in a token list from Scan(). Such a list
// describes the text as it was at the scan: once lines are inserted or deleted its positions are
// out of date, and code that needs them again has to scan again. Most lookups start from the class
// named by RootName(), so that name must match the text at the time of the call.
class TInClassCodeDesignerImplementation : public TCodeDesignerImplementation {
public:
  TInClassCodeDesignerImplementation(const TCodeDesignerContext *context, TDialect dialect)
      : TCodeDesignerImplementation(Parser(dialect), context), FDialect(dialect) {}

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

protected:
  // Basic: the attribute list is a statement of its own after "End Class".
  std::string AttributePrefix(const TCodeToken &classEnd) const override {
    // FindClassEnd already settles on a ":" that follows "End Class" on the same line, so a second
    // one must not be written; after a bare "End Class" the separator is still needed.
    return Basic() && classEnd.Text != ":" ? " :" : "";
  }

private:
  using TTokens = std::vector<TCodeToken>;

  // Static because the constructor calls it to initialise the base class, before FDialect has a
  // value; it must depend on its argument alone.
  static std::unique_ptr<THighlightParser> Parser(TDialect dialect) {
    switch (dialect) {
    case TDialect::Basic:
      return std::make_unique<TBravelBasicVisualParser>();
    case TDialect::CSharp:
      return std::make_unique<TCSharpVisualParser>();
    case TDialect::Java:
      return std::make_unique<TJavaVisualParser>();
    }
    return nullptr;
  }

  bool Basic() const { return FDialect == TDialect::Basic; }
  std::string Quote(std::string_view name) const { return Basic() ? BasicName(name) : AtName(name); }
  // Indent of handler bodies and of the C#/Java member lines.
  int BodyIndent() const { return FDialect == TDialect::Java ? 8 : 12; }
  // Four blanks less than BodyIndent() for C# and Java. The Basic templates spell out their own
  // eight blanks and don't come here.
  std::string MemberIndent() const { return FDialect == TDialect::CSharp ? "        " : "    "; }

  size_t Next(const TTokens &t, size_t i) const { return NextSignificant(t, i); }
  // False for an index past the end, None included, so callers can look ahead without a bounds
  // check of their own.
  bool At(const TTokens &t, size_t i, std::string_view text) const { return i < t.size() && t[i].Is(text); }

  // The class name token of the class header, or None; exact: the words
  // and the name compare case-sensitively (C# and Java attributes).
  size_t FindClassHeader(const TTokens &t, std::string_view className, bool exact) const;
  int ClassBodyStartLine(const TTokens &t) const;
  // The token that closes the class body: Basic's "End" of "End Class",
  // C# and Java's matching "}".
  size_t ClassClose(const TTokens &t) const;
  size_t MethodName(const TTokens &t, size_t i) const;
  // The result type of the method whose header starts at token header and
  // names it at token name, its parameter list ending before token
  // afterParams; function tells whether it has one (a Basic Function, a C#
  // or Java method that is not void).
  std::string ResultType(const TTokens &t, size_t header, size_t name, size_t afterParams, bool &function) const;
  size_t FindMethod(const TTokens &t, std::string_view name) const override;
  bool EndSearch(const TTokens &t, size_t &i, bool emptyOnly, TCodePos &end) const override;
  TCodePos MethodBodyStart(const TTokens &t, size_t at) const override {
    return {BodyIndent(), t[at].Line + (Basic() ? 1 : 2)};
  }
  int InsertionLine(int from, bool upper) const;
  bool ParseField(std::string_view line, std::string &name, std::string &typeName) const override;
  int FindField(std::string_view name, std::string_view typeName) const;
  std::string FieldLine(std::string_view name, std::string_view typeName, size_t width) const override;
  std::string HeaderText(std::string_view name, const TMethodTypeData *typeData) const;
  std::string ParamsText(const std::vector<TMethodParam> &params, bool signature) const;
  std::string ModuleLine(std::string_view name) const {
    switch (FDialect) {
    case TDialect::Basic:
      return "Namespace " + BasicName(name);
    case TDialect::CSharp:
      return "namespace " + AtName(name);
    case TDialect::Java:
      return "package " + AtName(name) + ";";
    }
    return {};
  }
  void Align();
  // Columns count from 0 and end is exclusive: start 4, end 7 and "Bar" turn "Sub Foo()" into "Sub
  // Bar()". Both columns must lie within the line, since substr throws when its start is past the
  // end. Columns of later tokens on the same line are stale afterwards.
  void ReplaceInLine(int line, int start, int end, std::string_view text) {
    const std::string old = LineText(line);
    ReplaceLine(line, old.substr(0, size_t(start)) + std::string(text) + old.substr(size_t(end)));
  }
  void SqueezeEmptyLinesAboveClassClose();

  TDialect FDialect;
};

size_t TInClassCodeDesignerImplementation::FindClassHeader(const TTokens &t, std::string_view className,
                                                           bool exact) const {
  // The inexact search compares with the name as it is written in source, quoted where the dialect
  // needs it; the exact search compares with className as given.
  const std::string quoted = Quote(className);
  if (quoted.empty())
    return None;
  auto same = [exact](std::string_view a, std::string_view b) { return exact ? a == b : SameText(a, b); };
  // A header is five adjacent tokens: visibility, class word, name, ancestor word and ancestor. A
  // match therefore guarantees that the two tokens after the returned one exist, and callers use
  // header + 2 without checking it.
  for (size_t i = 0; i + 4 < t.size(); ++i) {
    if (!t[i].IsWord() || !same(t[i].Text, Basic() ? "Public" : "public") || !t[i + 1].IsWord() ||
        !same(t[i + 1].Text, Basic() ? "Class" : "class") || !same(t[i + 2].Text, exact ? className : quoted))
      continue;
    // The ancestor clause is part of the match, so a class without one is not found: Basic wants
    // "Inherits", C# ":" and Java "extends", each followed by a word.
    if (Basic() ? t[i + 3].Is("Inherits") && t[i + 4].IsWord()
                : (FDialect == TDialect::CSharp ? t[i + 3].Text == ":" : t[i + 3].Text == "extends") &&
                      t[i + 4].IsWord())
      return i + 2;
  }
  return None;
}

// The line below the ancestor's name, or -1 without a header. In C# and Java this may be the line
// with the "{"; InsertionLine passes over it, as a "{" is not among the marks it stops at.
int TInClassCodeDesignerImplementation::ClassBodyStartLine(const TTokens &t) const {
  const size_t header = FindClassHeader(t, RootName(), false);
  return header == None ? -1 : t[header + 2].Line + 1;
}

size_t TInClassCodeDesignerImplementation::ClassClose(const TTokens &t) const {
  const size_t header = FindClassHeader(t, RootName(), false);
  if (header == None)
    return None;
  if (Basic()) {
    for (size_t i = header; i + 1 < t.size(); ++i)
      if (t[i].Is("end") && t[i + 1].Text == "Class")
        return i;
    return None;
  }
  // The body opens at the first "{" after the ancestor, past any
  // "implements" list.
  size_t i = header + 3;
  while (i < t.size() && !t[i].Is("{")) {
    // A ";" or "}" ahead of the "{" means that no class body follows this header, so the search
    // gives up instead of taking a later, unrelated brace.
    if (t[i].Is(";") || t[i].Is("}"))
      return None;
    ++i;
  }
  // Goes to 1 at the opening brace and back to 0 at its partner; braces of methods inside the body
  // only move it between those values.
  int depth = 0;
  for (; i < t.size(); ++i) {
    if (t[i].Is("{"))
      ++depth;
    else if (t[i].Is("}") && --depth == 0)
      return i;
  }
  return None;
}

// Tests whether a method header starts at token i and returns the index of its name, or None.
// Callers try it on successive tokens, so it must reject whatever is not the first word of a
// header.
size_t TInClassCodeDesignerImplementation::MethodName(const TTokens &t, size_t i) const {
  if (Basic()) {
    // A handler ("Message") or a method overriding its base's ("Overrides",
    // such as a web method's Execute).
    if (!(t[i].Is("Published") || t[i].Is("Public") || t[i].Is("Protected")) ||
        !(At(t, i + 1, "Message") || At(t, i + 1, "Overrides")) || !(At(t, i + 2, "Sub") || At(t, i + 2, "Function")))
      return None;
    // The modifiers may themselves be classed as identifiers and are skipped by their text; the
    // first other identifier is the name.
    for (size_t k = i + 1; k < t.size(); ++k)
      if (t[k].Class == THighlightClass::Identifier && !t[k].Is("Message") && !t[k].Is("Overrides"))
        return k;
    return None;
  }
  if ((t[i].Text != "published" && t[i].Text != "public") || i + 1 >= t.size() || t[i + 1].Text != "message")
    return None;
  for (size_t k = i + 2; k < t.size(); ++k)
    if (t[k].Class == THighlightClass::Identifier && t[k].Text != "void") {
      // A result type stands before the name.
      const size_t next = Next(t, k);
      // In "published message Integer Foo(" the first identifier is Integer and another one
      // follows, so Foo is the name. In "published message void Foo(" void is passed over and "("
      // follows Foo, so Foo itself is returned.
      return next < t.size() && t[next].Class == THighlightClass::Identifier ? next : k;
    }
  return None;
}

std::string TInClassCodeDesignerImplementation::ResultType(const TTokens &t, size_t header, size_t name,
                                                           size_t afterParams, bool &function) const {
  if (Basic()) {
    // MethodName accepts a Basic header only with visibility, then "Message" or "Overrides", then
    // "Sub" or "Function", so the kind of method stands two tokens after the header's start.
    function = At(t, header + 2, "Function");
    const size_t as = At(t, afterParams, "As") ? Next(t, afterParams) : None;
    return function && as < t.size() ? t[as].Text : std::string();
  }
  std::string result;
  // Starts behind "published message". The last identifier ahead of the name counts as the result
  // type; if there is none, function becomes false.
  for (size_t k = header + 2; k < name; ++k)
    if (t[k].Class == THighlightClass::Identifier)
      result = t[k].Text;
  function = !result.empty();
  return result;
}

// Returns the token of the name, not the start of the header, for the first method whose name
// matches. Comments and strings can't begin a match, so a header word inside one is ignored.
size_t TInClassCodeDesignerImplementation::FindMethod(const TTokens &t, std::string_view name) const {
  const std::string quoted = Quote(name);
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].IsComment() || t[i].IsString())
      continue;
    const size_t n = MethodName(t, i);
    if (n != None && SameText(t[n].Text, quoted))
      return n;
  }
  return None;
}

// From the method's name to the end of its body; i is left on the token
// that ends it.
bool TInClassCodeDesignerImplementation::EndSearch(const TTokens &t, size_t &i, bool emptyOnly, TCodePos &end) const {
  const size_t header = i;
  i = Next(t, i);
  if (At(t, i, "("))
    while (i < t.size() && !t[i].Is(")"))
      ++i;
  int count = 0;
  if (Basic()) {
    // The first "End Sub" or "End Function" closes the method.
    for (++i; i < t.size(); ++i) {
      if (t[i].Is("end") && i + 1 < t.size() && (t[i + 1].Is("sub") || t[i + 1].Is("function")))
        break;
      // Tokens on the header's own line, such as "As Integer" after the parameters, don't count as
      // body.
      if (t[i].Line > t[header].Line)
        ++count;
    }
    if (i + 1 >= t.size())
      return false;
    // Moves from "End" to the "Sub" or "Function" behind it, so that the reported end covers both
    // words.
    ++i;
  } else {
    while (i < t.size() && !t[i].Is("{"))
      ++i;
    // Starts at 1 because i stands on the opening brace, which the loop steps over before it looks
    // at a token.
    int depth = 1;
    for (++i; i < t.size(); ++i) {
      if (t[i].Is("}"))
        --depth;
      else if (t[i].Is("{"))
        ++depth;
      if (depth == 0)
        break;
      ++count;
    }
    if (i >= t.size())
      return false;
  }
  // The column is the one just past the closing token, so text from there on belongs to whatever
  // follows the method.
  end = {t[i].End, t[i].Line};
  // With emptyOnly set, a body that has tokens makes the result false, although end has been
  // filled in and i moved.
  return !(emptyOnly && count > 0);
}

int TInClassCodeDesignerImplementation::InsertionLine(int from, bool upper) const {
  for (int y = from; y >= 0 && y < LineCount(); ++y) {
    const std::string text = LineText(y);
    if (Trim(text).empty())
      return y;
    const std::string u = UpperCase(text);
    if (Basic()) {
      for (const char *word : {"END CLASS", "SUB ", "FUNCTION ", "PRIVATE ", "PROTECTED ", "PUBLIC "})
        if (Contains(u, word))
          return y;
      continue;
    }
    for (const char *word : {"}", "(", ")"})
      if (Contains(text, word))
        return y;
    static constexpr const char *Lower[] = {"private ", "protected ", "public "};
    static constexpr const char *Upper[] = {"PRIVATE ", "PROTECTED ", "PUBLIC "};
    // With upper set, C# and Java visibility words are recognised in any case; otherwise only in
    // lower case.
    const std::string &probe = upper ? u : text;
    for (const char *word : upper ? Upper : Lower)
      if (Contains(probe, word))
        return y;
  }
  return -1;
}

// Reads one line as a field declaration. name and typeName are written only on success and come
// back as they stand in the text, quotes included, which is the form FieldLine expects.
bool TInClassCodeDesignerImplementation::ParseField(std::string_view line, std::string &name,
                                                    std::string &typeName) const {
  std::string text = Trim(line);
  if (!Basic()) {
    if (text.empty() || text.back() != ';')
      return false;
    text.pop_back();
  }
  std::vector<std::string> words = Words(text);
  if (words.empty() || !(SameText(words[0], "Published") || SameText(words[0], "Public")))
    return false;
  // "List Of X" is one type.
  for (size_t k = 1; k + 2 < words.size(); ++k)
    if (SameText(words[k], "list") && SameText(words[k + 1], "of")) {
      // "Published Items As List Of TItem" splits into six words; joining the last three into
      // "List Of TItem" leaves the four that the Basic test below asks for.
      words[k] = "List Of " + words[k + 2];
      words.erase(words.begin() + std::ptrdiff_t(k) + 1, words.begin() + std::ptrdiff_t(k) + 3);
      break;
    }
  if (Basic()) {
    if (words.size() != 4 || !SameText(words[2], "As"))
      return false;
    name = words[1];
    typeName = words[3];
    return true;
  }
  // After the ";" is gone a field is exactly visibility, type and name. An initialiser adds words
  // and a method header has parentheses, so neither passes.
  if (words.size() != 3 || Contains(text, "(") || Contains(text, ")"))
    return false;
  typeName = words[1];
  name = words[2];
  return true;
}

// Returns the line of the field, or -1. Name and type must both match, so a field whose type has
// been changed in the source is not found under the old one.
int TInClassCodeDesignerImplementation::FindField(std::string_view name, std::string_view typeName) const {
  const TTokens t = Scan();
  const size_t header = FindClassHeader(t, RootName(), false);
  if (header == None)
    return -1;
  for (int y = t[header].Line; y < LineCount(); ++y) {
    const std::string text = LineText(y);
    // In C# and Java the first line with a "}" ends the search, so fields are looked for above the
    // end of the first method body; InsertionLine places new ones there.
    if (Basic() ? Contains(UpperCase(text), "END CLASS") : Contains(text, "}"))
      break;
    std::string fieldName, fieldType;
    if (ParseField(text, fieldName, fieldType) && SameText(fieldName, Quote(name)) &&
        SameText(fieldType, Basic() ? Quote(typeName) : AtName(typeName)))
      return y;
  }
  return -1;
}

// Expects name and typeName already quoted. width is the size of the column to pad, 0 for none. In
// Basic the name is padded: "OK" with width 6 gets four blanks before " As ". The comparison with
// width also keeps the unsigned subtraction from wrapping round.
std::string TInClassCodeDesignerImplementation::FieldLine(std::string_view name, std::string_view typeName,
                                                          size_t width) const {
  if (Basic()) {
    std::string text = "        Published " + std::string(name);
    if (width > name.size())
      text.append(width - name.size(), ' ');
    return text + " As " + std::string(typeName);
  }
  // The padding follows the type, so that the names line up.
  std::string text = MemberIndent() + "published " + std::string(typeName) + " ";
  if (width > typeName.size())
    text.append(width - typeName.size(), ' ');
  return text + std::string(name) + ";";
}

// Lines up the published fields of the root class in two passes: the first collects their lines
// and the widest entry, the second rewrites them. Rewriting replaces lines one for one, so the
// collected line numbers stay valid.
void TInClassCodeDesignerImplementation::Align() {
  const TTokens t = Scan();
  const size_t header = FindClassHeader(t, RootName(), false);
  if (header == None)
    return;
  int from = t[header + 2].Line + 1;
  size_t width = 0;
  std::vector<int> fields;
  if (Basic()) {
    for (int y = from; y < LineCount(); ++y) {
      const std::string u = UpperCase(LineText(y));
      if (Contains(u, "END CLASS"))
        break;
      // FieldLine writes "Published" whatever the line had, so lines declared otherwise must be
      // left out here even though ParseField accepts "Public".
      if (!Contains(u, "PUBLISHED ") || Contains(u, "SUB ") || Contains(u, "FUNCTION ") || !Contains(u, " AS "))
        continue;
      std::string name, typeName;
      if (!ParseField(LineText(y), name, typeName))
        continue;
      width = std::max(width, name.size());
      fields.push_back(y);
    }
  } else {
    const size_t open = header + 3 < t.size() ? header + 3 : header;
    size_t brace = open;
    while (brace < t.size() && !t[brace].Is("{"))
      ++brace;
    if (brace >= t.size())
      return;
    from = t[brace].Line;
    for (int y = from; y < LineCount(); ++y) {
      const std::string text = LineText(y);
      // The line holding the opening brace is exempt from this test; from the next one on, a "}"
      // ends the part with the fields.
      if (y > from && Contains(text, "}"))
        break;
      if (!Contains(text, "published ") || Contains(text, "(") || Contains(text, ")"))
        continue;
      std::string name, typeName;
      if (!ParseField(text, name, typeName))
        continue;
      width = std::max(width, typeName.size());
      fields.push_back(y);
    }
  }
  // Callers such as AddField already have an update open when they call this, so BeginUpdate and
  // EndUpdate pairs nest and each must stay balanced.
  BeginUpdate();
  for (int y : fields) {
    std::string name, typeName;
    if (ParseField(LineText(y), name, typeName))
      ReplaceLine(y, FieldLine(name, typeName, width));
  }
  EndUpdate();
}

std::string TInClassCodeDesignerImplementation::ParamsText(const std::vector<TMethodParam> &params,
                                                           bool signature) const {
  std::string text;
  for (const TMethodParam &param : params) {
    if (!text.empty())
      text += ", ";
    // A signature has "#" for every parameter name, as handlers may name their parameters freely:
    // "Sender As TObject" becomes "# As TObject" in Basic, and "ref Boolean Allow" becomes "ref
    // Boolean #" in C#.
    const std::string name = signature ? std::string("#") : Quote(param.Name);
    const std::string array = (param.Flags & mpOpenArray) ? "Array of " : "";
    if (Basic())
      text += std::string((param.Flags & mpVar) ? "ByRef " : "") + name + " As " + array + param.TypeName;
    else
      text += std::string((param.Flags & mpVar) ? "ref " : "") + array + param.TypeName + " " + name;
  }
  return text;
}

// Without typeData the result is a Sub or void method with no parameters. Kind 1 stands for a
// function type and gives a Basic Function with its result. Basic omits empty parentheses, which
// GetMethods has to allow for; C# and Java keep them.
std::string TInClassCodeDesignerImplementation::HeaderText(std::string_view name,
                                                           const TMethodTypeData *typeData) const {
  const std::string params = typeData ? ParamsText(typeData->Params, false) : std::string();
  if (Basic()) {
    const bool function = typeData && typeData->Kind == 1;
    std::string text = std::string(function ? "        Published Message Function " : "        Published Message Sub ") +
                       BasicName(name);
    if (!params.empty())
      text += "(" + params + ")";
    if (function)
      text += " As " + typeData->ResultType;
    return text;
  }
  return MemberIndent() + "published message void " + AtName(name) + "(" + params + ")";
}

// Writes an empty handler just above the end of the root class. Does nothing if the method exists
// or the class end can't be found.
void TInClassCodeDesignerImplementation::CreateMethod(std::string_view name, const TMethodTypeData *typeData, bool show) {
  if (MethodExists(name))
    return;
  const TTokens t = Scan();
  const size_t close = ClassClose(t);
  if (close == None)
    return;
  int c = t[close].Line;
  BeginUpdate();
  if (c > 0 && !Trim(LineText(c - 1)).empty())
    InsertLine(c++, "");
  const int header = c;
  InsertLine(c++, HeaderText(name, typeData));
  if (Basic()) {
    InsertLine(c++, "");
    InsertLine(c++, typeData && typeData->Kind == 1 ? "        End Function" : "        End Sub");
  } else {
    InsertLine(c++, MemberIndent() + "{");
    InsertLine(c++, "");
    InsertLine(c++, MemberIndent() + "}");
  }
  InsertLine(c, "");
  EndUpdate();
  // Points at the empty body line, the same place MethodBodyStart computes for an existing method.
  if (show)
    FireShowSource(BodyIndent(), Basic() ? header + 1 : header + 2);
}

// Replaces the name in the method's header and nothing else; calls to the method elsewhere in the
// text keep the old name.
void TInClassCodeDesignerImplementation::RenameMethod(std::string_view oldName, std::string_view newName) {
  const TTokens t = Scan();
  const size_t at = FindMethod(t, oldName);
  if (at == None)
    return;
  BeginUpdate();
  ReplaceInLine(t[at].Line, t[at].Start, t[at].End, Quote(newName));
  EndUpdate();
}

// Scans afresh because its caller has just removed lines, which makes the caller's own token
// positions useless.
void TInClassCodeDesignerImplementation::SqueezeEmptyLinesAboveClassClose() {
  const TTokens t = Scan();
  const size_t close = ClassClose(t);
  if (close == None)
    return;
  ShrinkEmptyLinesAbove(t[close].Line);
}

void TInClassCodeDesignerImplementation::DeleteMethod(std::string_view name) {
  const TTokens t = Scan();
  size_t at = FindMethod(t, name);
  if (at == None)
    return;
  // The header's first token: back from the name to "published" or "public".
  size_t first = at;
  // Must come before EndSearch, which moves at from the name to the token that ends the body.
  while (first > 0 && !(t[first].Text == "published" || t[first].Text == "public" || t[first].Is("Published") ||
                        (Basic() && t[first].Is("Public"))))
    --first;
  TCodePos end;
  // emptyOnly is false, so the method goes whatever its body holds. If its end can't be found,
  // nothing has been changed yet.
  if (!EndSearch(t, at, false, end))
    return;
  BeginUpdate();
  const TCodeToken &head = t[first];
  if (head.Line == end.Y) {
    ReplaceInLine(head.Line, head.Start, end.X, "");
  } else {
    // Text after the method on its last line, and before it on its first, is not part of it and is
    // kept; a line left with only blanks is deleted.
    const std::string last = LineText(end.Y).substr(size_t(end.X));
    if (Trim(last).empty())
      DeleteLine(end.Y);
    else
      ReplaceLine(end.Y, last);
    for (int y = end.Y - 1; y > head.Line; --y)
      DeleteLine(y);
    const std::string before = LineText(head.Line).substr(0, size_t(head.Start));
    if (Trim(before).empty())
      DeleteLine(head.Line);
    else
      ReplaceLine(head.Line, before);
  }
  SqueezeEmptyLinesAboveClassClose();
  EndUpdate();
}

// Appends to list the names of the methods that can serve as handlers for typeData, or of all
// recognised methods when it is null. list is not cleared, and names are given as written in the
// source.
void TInClassCodeDesignerImplementation::GetMethods(const TMethodTypeData *typeData, std::vector<std::string> &list) {
  const TTokens t = Scan();
  const std::string wanted = typeData ? ParamsText(typeData->Params, true) : std::string();
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].IsComment() || t[i].IsString())
      continue;
    const size_t n = MethodName(t, i);
    if (n == None)
      continue;
    if (!typeData) {
      list.push_back(t[n].Text);
      continue;
    }
    // A Basic handler without parameters has no parentheses.
    size_t k = Next(t, n);
    std::string signature;
    if (At(t, k, "(")) {
      bool afterAs = false;
      for (k = Next(t, k); k < t.size() && !t[k].Is(")"); k = Next(t, k)) {
        const size_t following = Next(t, k);
        if (Basic()) {
          // An identifier is a parameter name unless it directly follows "As", where it is the
          // type. "(Sender As TObject)" thus gives "# As TObject", the form ParamsText builds.
          const bool isName = !afterAs && t[k].Class == THighlightClass::Identifier;
          signature += isName ? std::string("# ") : afterAs ? t[k].Text : t[k].Text + " ";
          afterAs = t[k].Is("As");
        } else {
          // In C# and Java the name comes last, so the token before a "," or ")" is the one
          // replaced: "int a, string b" gives "int #, string #" apart from spacing.
          const bool last = following < t.size() && (t[following].Is(",") || t[following].Is(")"));
          signature += last ? std::string("#") : t[k].Text + " ";
        }
      }
      // Steps past the ")", where a Basic function has its "As"; ResultType expects that position.
      // Without parentheses k is already there.
      k = Next(t, k);
    } else if (!Basic()) {
      continue;
    }
    if (!SameText(WithoutBlanks(signature), WithoutBlanks(wanted)))
      continue;
    // A procedure type takes a Sub (a void method), a function type a
    // Function of its result. C# and Java handlers are written void
    // whatever the type: a void one fits a function type too.
    bool function = false;
    const std::string result = ResultType(t, i, n, k, function);
    const bool fits = typeData->Kind == 1
                          ? (function && SameText(result, typeData->ResultType)) || (!Basic() && !function)
                          : !function;
    if (fits)
      list.push_back(t[n].Text);
  }
}

// Declares a field for a new component in the root class. Unnamed components get none, nor do
// controls that IsUndeclaredControl reports on forms, reports and widgets.
void TInClassCodeDesignerImplementation::ComponentInserted(const TDesignedComponent &control, std::string_view name) {
  if (name.empty())
    return;
  const uint8_t kind = ItemKind();
  if ((kind == ikForm || kind == ikReport || kind == ikWidget) && IsUndeclaredControl(control))
    return;
  // Longer names that begin with two underscores get no field either.
  if (name.size() > 2 && name.substr(0, 2) == "__")
    return;
  const int line = InsertionLine(ClassBodyStartLine(Scan()), false);
  if (line < 0)
    return;
  BeginUpdate();
  // Width 0 is enough, as Align pads the new line together with the others right after. Basic
  // declares the field with CodeClass(), the other dialects with ClassName(), and deleting or
  // renaming must use the same choice to find it again.
  InsertLine(line, FieldLine(Quote(name), Quote(Basic() ? control.CodeClass() : control.ClassName()), 0));
  Align();
  if (Basic())
    ForEachControl(control);
  EndUpdate();
}

// Makes sure a Basic form imports the module of a control placed on it. Other dialects, other
// kinds of item and controls without a module name are left alone.
void TInClassCodeDesignerImplementation::ControlAdded(const TDesignedComponent &control) {
  if (!Basic() || ItemKind() != ikForm || control.ModuleName.empty())
    return;
  const TTokens t = Scan();
  // Only the part above the first "Namespace" is searched. The module may be written plainly or
  // quoted there; either form counts as present, so no second import is added.
  for (size_t i = 0; i < t.size() && !t[i].Is("Namespace"); ++i)
    if (t[i].Is("Imports")) {
      const size_t n = Next(t, i);
      if (n < t.size() && (SameText(t[n].Text, control.ModuleName) || SameText(t[n].Text, BasicName(control.ModuleName))))
        return;
    }
  InsertLine(0, "Imports " + BasicName(control.ModuleName));
}

void TInClassCodeDesignerImplementation::ComponentDeleted(const TDesignedComponent &control) {
  // FindField's result is handed on as it is, -1 included when the component has no field.
  DeleteFoundLine(FindField(control.Name, Basic() ? control.CodeClass() : control.ClassName()));
}

void TInClassCodeDesignerImplementation::ComponentRenamed(const TDesignedComponent &control, std::string_view newName) {
  // Renaming the root component renames the class itself, in its header. This has to happen while
  // RootName() still gives the old name, since the header is found by it.
  if (SameText(control.Name, RootName())) {
    const TTokens t = Scan();
    const size_t header = FindClassHeader(t, RootName(), false);
    if (header == None)
      return;
    BeginUpdate();
    ReplaceInLine(t[header].Line, t[header].Start, t[header].End, Quote(newName));
    EndUpdate();
    return;
  }
  const std::string typeName = Basic() ? control.CodeClass() : control.ClassName();
  // control.Name must still be the old name here, because the text holds that one.
  const int line = FindField(control.Name, typeName);
  if (line < 0)
    return;
  BeginUpdate();
  ReplaceLine(line, FieldLine(Quote(newName), Quote(typeName), 0));
  Align();
  EndUpdate();
}

void TInClassCodeDesignerImplementation::RenameModule(std::string_view oldName, std::string_view newName) {
  if (oldName == newName)
    return;
  // Spacing and case don't matter to the comparison: for a module Old, "Namespace  old" and
  // "Namespace Old" both become "NAMESPACEOLD". Only the first matching line is replaced.
  const std::string wanted = UpperCase(WithoutBlanks(ModuleLine(oldName)));
  for (int y = 0; y < LineCount(); ++y) {
    const std::string text = UpperCase(WithoutBlanks(LineText(y)));
    if (Contains(text, wanted)) {
      BeginUpdate();
      ReplaceLine(y, ModuleLine(newName));
      EndUpdate();
      return;
    }
  }
}

// A field with the same name and type is not declared twice. InsertionLine is told to accept
// visibility words in any case here, unlike in ComponentInserted.
void TInClassCodeDesignerImplementation::AddField(std::string_view name, std::string_view typeName) {
  if (name.empty() || FindField(name, typeName) >= 0)
    return;
  const int line = InsertionLine(ClassBodyStartLine(Scan()), true);
  if (line < 0)
    return;
  BeginUpdate();
  InsertLine(line, FieldLine(Quote(name), Quote(typeName), 0));
  Align();
  EndUpdate();
}

void TInClassCodeDesignerImplementation::DeleteField(std::string_view name, std::string_view typeName) {
  DeleteFoundLine(FindField(name, typeName));
}

// The declaration keeps its line and only its name and type change. Align follows because either
// may alter the widest entry.
void TInClassCodeDesignerImplementation::ChangeField(std::string_view oldName, std::string_view oldType,
                                                     std::string_view newName, std::string_view newType) {
  const int line = FindField(oldName, oldType);
  if (line < 0)
    return;
  BeginUpdate();
  ReplaceLine(line, FieldLine(Quote(newName), Quote(newType), 0));
  Align();
  EndUpdate();
}

void TInClassCodeDesignerImplementation::ReplaceFieldType(std::string_view oldType, std::string_view newType) {
  if (!Basic())
    return;
  const TTokens t = Scan();
  const size_t header = FindClassHeader(t, RootName(), false);
  if (header == None)
    return;
  // The search runs from the class header to "End Class". Align is needed only if a type was
  // replaced.
  if (ReplaceFieldTypes(t[header].Line, oldType, newType,
                        [](const std::string &text) { return Contains(UpperCase(text), "END CLASS"); }))
    Align();
}

// Looks for the class by the name passed in, not by RootName(), and in C# and Java matches the
// header case-sensitively.
bool TInClassCodeDesignerImplementation::FindClassEnd(std::string_view className) {
  TTokens t = Scan();
  const size_t header = FindClassHeader(t, className, !Basic());
  if (header == None)
    return false;
  size_t end = None;
  if (Basic()) {
    for (size_t i = header; i + 1 < t.size() && end == None; ++i)
      if (t[i].Is("end") && t[i + 1].Is("class"))
        end = At(t, i + 2, ":") && t[i + 2].Line == t[i + 1].Line ? i + 2 : i + 1;
  } else {
    size_t i = header;
    while (i < t.size() && !t[i].Is("{"))
      ++i;
    int depth = 0;
    for (; i < t.size() && end == None; ++i) {
      if (t[i].Is("{"))
        ++depth;
      else if (t[i].Is("}") && --depth == 0)
        end = i;
    }
  }
  if (end == None)
    return false;
  // The index is meaningful only together with the token list it was found in, so both are stored.
  // When the search fails, the values from an earlier call remain.
  FClassEndTokens = std::move(t);
  FClassEnd = end;
  return true;
}

} // namespace

std::unique_ptr<TCodeDesignerImplementation> CreateBravelBasicCodeDesignerImplementation(const TCodeDesignerContext *context) {
  return std::make_unique<TInClassCodeDesignerImplementation>(context, TDialect::Basic);
}

// C# and Java differ only in the dialect passed on, which also selects the parser.
std::unique_ptr<TCodeDesignerImplementation> CreateCSharpAndJavaCodeDesignerImplementation(const TCodeDesignerContext *context,
                                                                                         bool isJava) {
  return std::make_unique<TInClassCodeDesignerImplementation>(context, isJava ? TDialect::Java : TDialect::CSharp);
}

} // namespace bravel::editor
