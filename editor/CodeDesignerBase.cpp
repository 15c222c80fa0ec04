// The code designer's base: lines, the in-memory editor source, the token
// walk and the line primitives.
#include "editor/CodeDesignerBase.h"

#include "foundation/SystemNames.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::editor {

using rtl::SameText;

void TStringCodeLines::InsertLine(int index, std::string_view text) {
  // An index below 0 inserts at the front and one past the end appends, so an insertion is never
  // refused, while DeleteLine ignores an index out of range.
  FItems.insert(FItems.begin() + std::clamp(index, 0, Count()), std::string(text));
}

void TStringCodeLines::DeleteLine(int index) {
  if (index >= 0 && index < Count())
    FItems.erase(FItems.begin() + index);
}

// ---- in-memory editor source ----

TLinesEditSource::TLinesEditSource(std::vector<std::string> lines) : FItems(std::move(lines)) {
  if (FItems.empty())
    FItems.emplace_back();
}

std::string TLinesEditSource::Text() const {
  std::string text;
  for (size_t i = 0; i < FItems.size(); ++i) {
    // The break goes between lines and not after the last: "a" and "b" give "a\nb", and a single
    // empty line gives an empty string.
    if (i)
      text += '\n';
    text += FItems[i];
  }
  return text;
}

// Records the text before the first change of a group, or before a change
// made outside any group.
void TLinesEditSource::Changing() {
  // The open group already has its snapshot, so later edits in it add none and one Undo takes back
  // the whole group.
  if (FGroups > 0 && FGroupOpen)
    return;
  // A step is a full copy of the lines and the caret, so this must run before the edit. The
  // callers first return on edits that change nothing, which keeps empty steps out of the history.
  FUndo.push_back({FItems, FCaret});
  if (FGroups > 0)
    FGroupOpen = true;
}

void TLinesEditSource::EndGroup() {
  // Only the outermost EndGroup closes the step, and a surplus call is ignored. A group without
  // edits leaves no step, because recording waits for Changing.
  if (FGroups > 0 && --FGroups == 0)
    FGroupOpen = false;
}

bool TLinesEditSource::Undo() {
  if (FUndo.empty())
    return false;
  FItems = std::move(FUndo.back().Items);
  FCaret = FUndo.back().Caret;
  FUndo.pop_back();
  return true;
}

void TLinesEditSource::SetLine(int index, std::string_view text) {
  if (index < 0 || index >= Count() || FItems[size_t(index)] == text)
    return;
  Changing();
  FItems[size_t(index)] = text;
}

void TLinesEditSource::InsertLine(int index, std::string_view text) {
  Changing();
  FItems.insert(FItems.begin() + std::clamp(index, 0, Count()), std::string(text));
}

void TLinesEditSource::DeleteLine(int index) {
  if (index < 0 || index >= Count())
    return;
  Changing();
  FItems.erase(FItems.begin() + index);
  if (FItems.empty())
    FItems.emplace_back();
}

void TLinesEditSource::InsertText(TCodePos pos, std::string_view text) {
  if (text.empty() || pos.Y < 0 || pos.Y >= Count())
    return;
  Changing();
  std::string &line = FItems[size_t(pos.Y)];
  // A negative column counts as 0 and one past the end as the line's end, so only a bad line
  // number makes the call do nothing.
  const size_t x = std::min(size_t(std::max(pos.X, 0)), line.size());
  // The text right of the caret is set aside and put back after the last inserted part. Inserting
  // "1\n2" at column 2 of "abcd" gives the lines "ab1" and "2cd".
  const std::string tail = line.substr(x);
  line.resize(x);
  size_t y = size_t(pos.Y);
  size_t start = 0;
  for (;;) {
    const size_t brk = text.find('\n', start);
    // The line is reached through FItems[y] and not through the reference above, since the
    // insertion below can move the vector's storage and leave that reference dangling.
    FItems[y] += text.substr(start, brk == std::string_view::npos ? std::string_view::npos : brk - start);
    if (brk == std::string_view::npos)
      break;
    FItems.insert(FItems.begin() + std::ptrdiff_t(++y), std::string());
    start = brk + 1;
  }
  FItems[y] += tail;
}

void TLinesEditSource::DeleteText(TCodePos from, TCodePos to) {
  if (from.Y < 0 || from.Y >= Count() || to.Y < from.Y)
    return;
  to.Y = std::min(to.Y, Count() - 1);
  const std::string &first = FItems[size_t(from.Y)];
  const std::string &last = FItems[size_t(to.Y)];
  const size_t fx = std::min(size_t(std::max(from.X, 0)), first.size());
  const size_t tx = std::min(size_t(std::max(to.X, 0)), last.size());
  // An empty or reversed range on one line is dropped before Changing, so it records no undo step.
  if (from.Y == to.Y && tx <= fx)
    return;
  Changing();
  // Built before the erase, because first and last refer into FItems. With "abc", "def", "ghi",
  // deleting from column 1 of the first line to column 2 of the third leaves "ai".
  std::string joined = first.substr(0, fx) + last.substr(tx);
  // Removes the lines after from.Y up to and including to.Y, whose remainder is already in joined.
  // Within a single line this range is empty.
  FItems.erase(FItems.begin() + from.Y + 1, FItems.begin() + to.Y + 1);
  FItems[size_t(from.Y)] = std::move(joined);
}

// ---- tokens ----

bool TCodeToken::Is(std::string_view text) const { return !IsComment() && !IsString() && SameText(Text, text); }

std::vector<TCodeToken> ScanCodeTokens(const TCodeLines &lines, const THighlightParser &parser) {
  std::vector<TCodeToken> tokens;
  std::vector<TTokenRun> runs;
  // The parser's state is carried from one line to the next, so a construct left open at a line's
  // end is continued on the following one. This is why a scan has to begin at the first line.
  int state = StateNormal;
  for (int y = 0; y < lines.Count(); ++y) {
    const std::string line = lines.Line(y);
    runs.clear();
    state = parser.ScanLine(line, state, runs);
    for (const TTokenRun &run : runs) {
      if (run.Class == THighlightClass::None)
        continue;
      // A token never spans lines: a comment over three lines arrives as separate tokens, each
      // with its own line number and byte columns.
      tokens.push_back({y, int(run.Start), int(run.Start + run.Length), run.Class,
                        line.substr(run.Start, run.Length)});
    }
  }
  return tokens;
}

bool ReadMethodTypeData(std::string_view bytes, TMethodTypeData &data) {
  size_t at = 0;
  auto byte = [&](uint8_t &value) {
    if (at >= bytes.size())
      return false;
    // The cast keeps bytes above 127 positive, so a length can run up to 255.
    value = uint8_t(bytes[at++]);
    return true;
  };
  auto text = [&](std::string &value) {
    uint8_t length = 0;
    // The length is checked against the bytes left before anything is copied, so a cut-off string
    // fails without changing value.
    if (!byte(length) || at + length > bytes.size())
      return false;
    value = bytes.substr(at, length);
    at += length;
    return true;
  };
  // Clears what an earlier call left, since parameters are appended below. As an example, the
  // bytes 1, 1, 0, 1, 'A', 1, 'B', 1, 'C' read as a function with one parameter A of type B and
  // result type C.
  data = {};
  uint8_t count = 0;
  if (!byte(data.Kind) || !byte(count))
    return false;
  for (uint8_t i = 0; i < count; ++i) {
    TMethodParam param;
    if (!byte(param.Flags) || !text(param.Name) || !text(param.TypeName))
      return false;
    data.Params.push_back(std::move(param));
  }
  // The result type is read for kind 1 alone. Bytes left over after the description are ignored.
  return data.Kind != 1 || text(data.ResultType);
}

bool TDesignedComponent::InheritsFrom(std::string_view className) const {
  // The chain starts with the component's own class, so a class counts as inheriting from itself.
  // An empty chain matches nothing.
  return std::any_of(ClassChain.begin(), ClassChain.end(),
                     [&](const std::string &name) { return SameText(name, className); });
}

std::string PascalName(std::string_view name) { return foundation::QuoteName(name, '"', '"'); }
std::string BasicName(std::string_view name) { return foundation::QuoteName(name, '[', ']'); }
std::string AtName(std::string_view name) { return foundation::QuoteName(name, '@', '@'); }

std::string EscapeQuoted(std::string_view value, char quote) {
  std::string text;
  for (char c : value) {
    text += c;
    if (c == quote)
      text += c;
  }
  return text;
}

// ---- implementation base ----

void TCodeDesignerImplementation::SetLines(TCodeLines *lines) {
  FLines = lines;
  // The editor source is looked up here and nowhere else, so SetLines must be called again when an
  // editor opens or closes over the same lines. Both pointers are borrowed and must outlive their
  // use here.
  FEditSource = lines ? lines->EditSource() : nullptr;
}

std::vector<TCodeToken> TCodeDesignerImplementation::Scan() const {
  // Without lines the result is an empty token list. With lines the parser is used unchecked, so
  // the constructor must have been given one.
  if (!FLines)
    return {};
  return ScanCodeTokens(*FLines, *FParser);
}

std::string TCodeDesignerImplementation::LineText(int index) const {
  // Out of range reads as an empty line, which lets callers look at neighbouring lines without
  // checking bounds.
  if (!FLines || index < 0 || index >= FLines->Count())
    return {};
  return FLines->Line(index);
}

size_t TCodeDesignerImplementation::NextSignificant(const std::vector<TCodeToken> &tokens, size_t i) {
  // The search starts after i, so passing the last token or tokens.size() gives tokens.size(),
  // which callers must test before indexing.
  for (++i; i < tokens.size(); ++i)
    if (!tokens[i].IsComment())
      return i;
  return tokens.size();
}

void TCodeDesignerImplementation::BeginUpdate() {
  // When the lines are their own editor source, as with TLinesEditSource, both calls reach the
  // same object and its update depth rises by two. EndUpdate takes back both, in reverse order.
  if (FLines)
    FLines->BeginUpdate();
  if (FEditSource) {
    FEditSource->BeginUpdate();
    FEditSource->BeginGroup();
  }
}

void TCodeDesignerImplementation::EndUpdate() {
  if (FEditSource) {
    FEditSource->EndGroup();
    FEditSource->EndUpdate();
  }
  if (FLines)
    FLines->EndUpdate();
}

namespace {

// Pairs BeginUpdate with EndUpdate on every path.
class TUpdate {
public:
  // Inside an outer BeginUpdate this merely nests, so a primitive is its own undo step when called
  // alone and part of the caller's step otherwise.
  explicit TUpdate(TCodeDesignerImplementation &owner) : FOwner(owner) { FOwner.BeginUpdate(); }
  ~TUpdate() { FOwner.EndUpdate(); }
  TUpdate(const TUpdate &) = delete;
  TUpdate &operator=(const TUpdate &) = delete;

private:
  TCodeDesignerImplementation &FOwner;
};

} // namespace

// The user's caret is put back after each primitive, shifted with the
// lines inserted or deleted above it, so it stays on its text.
class TCodeDesignerImplementation::TCaretKeeper {
public:
  explicit TCaretKeeper(TCodeEditSource *source) : FSource(source) {
    if (FSource)
      Caret = FSource->Caret();
  }
  ~TCaretKeeper() {
    if (FSource)
      FSource->SetCaret(Caret);
  }
  TCaretKeeper(const TCaretKeeper &) = delete;
  TCaretKeeper &operator=(const TCaretKeeper &) = delete;
  // Open to the primitives, which adjust it after their edit. The destructor writes the adjusted
  // value back.
  TCodePos Caret;

private:
  TCodeEditSource *FSource;
};

void TCodeDesignerImplementation::ReplaceLine(int index, std::string_view text) {
  if (!FLines)
    return;
  // A line past the end is appended, since InsertLine limits the index to the line count.
  if (index >= FLines->Count()) {
    InsertLine(index, text);
    return;
  }
  // Equal text is left alone, so repeating a replacement adds no undo step.
  if (index < 0 || FLines->Line(index) == text)
    return;
  if (!FEditSource) {
    FLines->SetLine(index, text);
    return;
  }
  // Declared before the update and therefore destroyed after it: the group is closed first, then
  // the caret is put back. The other primitives rely on the same order.
  TCaretKeeper keeper(FEditSource);
  TUpdate update(*this);
  const int length = int(FLines->Line(index).size());
  FEditSource->DeleteText({0, index}, {length, index});
  FEditSource->InsertText({0, index}, text);
  // A caret on the replaced line keeps its column if the new text reaches that far. Column 10 on a
  // line that becomes four bytes long turns into column 4.
  if (keeper.Caret.Y == index)
    keeper.Caret.X = std::min(keeper.Caret.X, int(text.size()));
}

void TCodeDesignerImplementation::InsertLine(int index, std::string_view text) {
  if (!FLines)
    return;
  const int count = FLines->Count();
  index = std::clamp(index, 0, count);
  if (!FEditSource) {
    FLines->InsertLine(index, text);
    return;
  }
  TCaretKeeper keeper(FEditSource);
  TUpdate update(*this);
  // A single empty line counts as an empty view, so the text fills it and no blank line is left
  // below. DeleteLine leaves such a line behind after removing the last one from a
  // TLinesEditSource.
  const bool empty = count == 0 || (count == 1 && FLines->Line(0).empty());
  if (empty) {
    FEditSource->InsertText({0, 0}, text);
    return;
  }
  if (index < count)
    FEditSource->InsertText({0, index}, std::string(text) + "\n");
  else
    FEditSource->InsertText({int(FLines->Line(count - 1).size()), count - 1}, "\n" + std::string(text));
  if (keeper.Caret.Y >= index)
    ++keeper.Caret.Y;
}

void TCodeDesignerImplementation::DeleteLine(int index) {
  if (!FLines || index < 0 || index >= FLines->Count())
    return;
  if (!FEditSource) {
    FLines->DeleteLine(index);
    return;
  }
  TCaretKeeper keeper(FEditSource);
  TUpdate update(*this);
  const int count = FLines->Count();
  // Deleting up to the start of the next line takes the line break along. The last line has no
  // next one, so the break before it goes instead. A sole line is just emptied.
  if (index + 1 < count)
    FEditSource->DeleteText({0, index}, {0, index + 1});
  else if (index > 0)
    FEditSource->DeleteText({int(FLines->Line(index - 1).size()), index - 1},
                            {int(FLines->Line(index).size()), index});
  else
    FEditSource->DeleteText({0, 0}, {int(FLines->Line(0).size()), 0});
  // A caret below moves up with its text. On the deleted line its text is gone, so the column
  // falls back to 0.
  if (keeper.Caret.Y > index)
    --keeper.Caret.Y;
  else if (keeper.Caret.Y == index)
    keeper.Caret.X = 0;
}

void TCodeDesignerImplementation::ReplaceLines(int indent, int firstLine, int lastLine, std::string_view text) {
  if (!FLines)
    return;
  {
    TUpdate update(*this);
    // Deleting from the bottom up keeps the indexes still to be visited valid. With lastLine below
    // firstLine nothing is deleted and the call becomes a pure insertion.
    for (int line = lastLine; line >= firstLine; --line)
      DeleteLine(line);
    int at = firstLine;
    size_t start = 0;
    for (;;) {
      const size_t brk = text.find('\n', start);
      std::string_view part = text.substr(start, brk == std::string_view::npos ? std::string_view::npos : brk - start);
      // Text with CRLF breaks is split at the LF, which leaves a CR at the end of each part.
      if (!part.empty() && part.back() == '\r')
        part.remove_suffix(1);
      // Each part is trimmed and given the same indent: with indent 2, "a\r\nb" becomes "  a" and
      // "  b". An empty text still inserts one line, holding just the indent.
      InsertLine(at++, std::string(size_t(indent), ' ') + rtl::Trim(part));
      if (brk == std::string_view::npos)
        break;
      start = brk + 1;
    }
  }
  // Runs after the block has closed the update, so this position overrides the one the primitives
  // put back.
  if (FEditSource)
    FEditSource->SetCaret({indent, firstLine});
}

void TCodeDesignerImplementation::SetVisibleRange(int first, int last) {
  // An editor that is not limited to method content has any earlier restriction lifted instead.
  if (FEditSource && FEditSource->ShowMethodContentOnly())
    FEditSource->SetVisibleRange(first, last);
  else
    ClearVisibleRange();
}

void TCodeDesignerImplementation::ClearVisibleRange() {
  if (FEditSource)
    FEditSource->SetVisibleRange(-1, -1);
}

void TCodeDesignerImplementation::FireShowSource(int x, int y) {
  if (FShowSource)
    FShowSource(x, y);
}

// With this answer SetClassAttribute and ClassAttribute do nothing. A dialect that overrides it
// must also fill FClassEndTokens and FClassEnd before answering true.
bool TCodeDesignerImplementation::FindClassEnd(std::string_view) { return false; }

bool TCodeDesignerImplementation::MethodExists(std::string_view name) { return FindMethod(Scan(), name) != size_t(-1); }

TCodePos TCodeDesignerImplementation::GetMethodBodyStart(std::string_view name) {
  const std::vector<TCodeToken> t = Scan();
  const size_t at = FindMethod(t, name);
  if (at == size_t(-1))
    return {};
  return MethodBodyStart(t, at);
}

bool TCodeDesignerImplementation::GetMethodEnd(std::string_view name, TCodePos &pos, bool emptyOnly) {
  const std::vector<TCodeToken> t = Scan();
  size_t at = FindMethod(t, name);
  return at != size_t(-1) && EndSearch(t, at, emptyOnly, pos);
}

int TCodeDesignerImplementation::GetMethodState(std::string_view name) {
  const std::vector<TCodeToken> t = Scan();
  size_t at = FindMethod(t, name);
  if (at == size_t(-1))
    return 1;
  TCodePos end;
  // EndSearch is asked for an empty body only, and it also fails when it finds no end. A method
  // whose end is missing therefore reports 2, like one with statements.
  return EndSearch(t, at, true, end) ? 0 : 2;
}

void TCodeDesignerImplementation::ShowMethod(std::string_view name) {
  const std::vector<TCodeToken> t = Scan();
  size_t at = FindMethod(t, name);
  if (at == size_t(-1))
    return;
  const int headerLine = t[at].Line;
  // Taken before EndSearch, which receives at by reference and may move it off the name token.
  const TCodePos start = MethodBodyStart(t, at);
  FireShowSource(start.X, start.Y);
  TCodePos end;
  // The range starts at the header's line, so the header stays visible above the body.
  if (EndSearch(t, at, false, end))
    SetVisibleRange(headerLine, end.Y);
  else
    ClearVisibleRange();
}

void TCodeDesignerImplementation::SetMethodBody(std::string_view name, std::string_view body, bool show) {
  const std::vector<TCodeToken> t = Scan();
  size_t at = FindMethod(t, name);
  if (at == size_t(-1))
    return;
  const int headerLine = t[at].Line;
  const TCodePos start = MethodBodyStart(t, at);
  TCodePos end;
  // Without a known end there is no telling which lines belong to the body, so the text is left
  // unchanged.
  if (!EndSearch(t, at, false, end))
    return;
  ReplaceLines(start.X, start.Y, end.Y - 1, body);
  if (!show)
    return;
  FireShowSource(start.X, start.Y);
  // The old tokens and end position describe the text before the replacement. If three lines
  // became five, the end now lies two lines lower, so it is searched again.
  const std::vector<TCodeToken> after = Scan();
  size_t again = FindMethod(after, name);
  if (again != size_t(-1) && EndSearch(after, again, false, end))
    SetVisibleRange(headerLine, end.Y);
}

bool TCodeDesignerImplementation::ReplaceFieldTypes(int firstLine, std::string_view oldType,
                                                    std::string_view newType,
                                                    const std::function<bool(const std::string &)> &isEnd) {
  bool changed = false;
  for (int y = firstLine; y < LineCount(); ++y) {
    const std::string text = LineText(y);
    if (isEnd(text))
      break;
    std::string name, typeName;
    if (!ParseField(text, name, typeName) || !SameText(typeName, oldType))
      continue;
    // The update is opened at the first match, so a pass that finds no field opens no undo group.
    if (!changed)
      BeginUpdate();
    changed = true;
    // One line replaces one line, so y and the lines still ahead keep their numbers.
    ReplaceLine(y, FieldLine(name, newType, 0));
  }
  if (changed)
    EndUpdate();
  return changed;
}

void TCodeDesignerImplementation::DeleteFoundLine(int line) {
  if (line < 0)
    return;
  BeginUpdate();
  DeleteLine(line);
  EndUpdate();
}

void TCodeDesignerImplementation::ShrinkEmptyLinesAbove(int line) {
  for (int y = line - 1; y > 0; --y) {
    if (!rtl::Trim(LineText(y)).empty())
      break;
    if (rtl::Trim(LineText(y - 1)).empty())
      DeleteLine(y);
  }
}

void TCodeDesignerImplementation::SetClassAttribute(std::string_view className, std::string_view key,
                                                    std::string_view value, std::string_view terminator,
                                                    char quote, std::string_view listClose,
                                                    std::string_view listOpen) {
  // The edits below go by position through the editor source, so plain lines without one are left
  // unchanged.
  if (!FEditSource || !FindClassEnd(className))
    return;
  // These positions belong to the scan made by FindClassEnd. They stay usable because each path
  // below edits a single place and then returns.
  const std::vector<TCodeToken> tokens = FClassEndTokens;
  const size_t classEnd = FClassEnd;
  const std::string q(1, quote);
  // A quote in the value is doubled: the attribute stays one literal.
  const std::string entry = q + std::string(key) + "=" + EscapeQuoted(value, quote) + q;
  TCaretKeeper keeper(FEditSource);
  TUpdate update(*this);
  size_t i = NextSignificant(tokens, classEnd);
  // The class has no attribute list yet, so a whole one is written right after its last token,
  // ahead of any comment that follows. With "(" and ")" as brackets, key A, value x and a single
  // quote, this adds " ('A=x')" and the terminator.
  if (i >= tokens.size() || !tokens[i].Is(listOpen)) {
    const TCodeToken &last = tokens[classEnd];
    const std::string text = AttributePrefix(last) + " " + std::string(listOpen) + entry + std::string(listClose) +
                             std::string(terminator);
    FEditSource->InsertText({last.End, last.Line}, text);
    return;
  }
  for (;;) {
    i = NextSignificant(tokens, i);
    if (i >= tokens.size())
      return;
    // A literal with doubled quotes may scan as several touching strings.
    TCodeToken element = tokens[i];
    // Touching means that one string ends at the column where the next starts. 'it''s' may arrive
    // as 'it' and 's', and is joined so that the whole literal is compared and replaced.
    while (element.IsString() && i + 1 < tokens.size() && tokens[i + 1].IsString() &&
           tokens[i + 1].Line == element.Line && tokens[i + 1].Start == element.End) {
      ++i;
      element.Text += tokens[i].Text;
      element.End = tokens[i].End;
    }
    std::string inner = element.Text;
    if (inner.size() >= 2 && (inner.front() == '\'' || inner.front() == '"') && inner.back() == inner.front())
      inner = inner.substr(1, inner.size() - 2);
    // The first equals sign separates key and value, so a value may itself contain one.
    const size_t equals = inner.find('=');
    if (equals != std::string::npos && SameText(rtl::Trim(inner.substr(0, equals)), key)) {
      FEditSource->DeleteText({element.Start, element.Line}, {element.End, element.Line});
      // The key is written back as the source spells it, even where it differs in case from the
      // key asked for.
      FEditSource->InsertText({element.Start, element.Line},
                              q + inner.substr(0, equals) + "=" + EscapeQuoted(value, quote) + q);
      return;
    }
    i = NextSignificant(tokens, i);
    if (i >= tokens.size())
      return;
    // The end of the list was reached without a match, so the entry is added before the closing
    // token: ('A=1') becomes ('A=1' ,'B=2').
    if (tokens[i].Is(listClose)) {
      FEditSource->InsertText({tokens[i].Start, tokens[i].Line}, " ," + entry);
      return;
    }
  }
}

bool TCodeDesignerImplementation::ClassAttribute(std::string_view className, std::string_view key, char quote,
                                                 std::string_view listClose, std::string_view listOpen,
                                                 std::string &value) {
  // Reading needs no editor source, unlike SetClassAttribute, and so works on plain lines too.
  if (!FindClassEnd(className))
    return false;
  const std::vector<TCodeToken> tokens = FClassEndTokens;
  size_t i = NextSignificant(tokens, FClassEnd);
  if (i >= tokens.size() || !tokens[i].Is(listOpen))
    return false;
  for (;;) {
    i = NextSignificant(tokens, i);
    if (i >= tokens.size() || tokens[i].Is(listClose))
      return false;
    // A literal with doubled quotes may scan as several touching strings.
    std::string inner = tokens[i].Text;
    while (tokens[i].IsString() && i + 1 < tokens.size() && tokens[i + 1].IsString() &&
           tokens[i + 1].Line == tokens[i].Line && tokens[i + 1].Start == tokens[i].End)
      inner += tokens[++i].Text;
    if (inner.size() >= 2 && (inner.front() == '\'' || inner.front() == '"') && inner.back() == inner.front())
      inner = inner.substr(1, inner.size() - 2);
    const size_t equals = inner.find('=');
    if (equals != std::string::npos && SameText(rtl::Trim(inner.substr(0, equals)), key)) {
      // Cleared once the key has matched, so a failed lookup leaves the caller's value as it was.
      value.clear();
      const std::string raw = inner.substr(equals + 1);
      for (size_t at = 0; at < raw.size(); ++at) {
        value += raw[at];
        // Undoes EscapeQuoted: the first quote of a pair is kept and the second skipped, so a''b
        // reads as a'b. A quote standing alone is kept.
        if (raw[at] == quote && at + 1 < raw.size() && raw[at + 1] == quote)
          ++at;
      }
      return true;
    }
    i = NextSignificant(tokens, i);
    if (i >= tokens.size() || tokens[i].Is(listClose))
      return false;
  }
}

void TCodeDesignerImplementation::ForEachControl(const TDesignedComponent &control) {
  // Returns before ControlAdded, so a composite is left out together with everything below it.
  if (control.Composite)
    return;
  // A parent is reported before its children, and the children follow in their stored order.
  ControlAdded(control);
  for (const TDesignedComponent *child : control.Children)
    if (child)
      ForEachControl(*child);
}

} // namespace bravel::editor
