// Renaming the class and module names in an item's code.
#include "project/ItemSourceRename.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <vector>

#include "foundation/BRClasses.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Messages.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"

namespace bravel::project {

namespace {

// Carries an item's new name through its own code and the code of the other items in its project.
// CollectItemReferences first gathers and checks the places where others name the item;
// RenameItemCode takes that list with the old name, once the item already answers to the new one.
// The item's own texts go through the installed SourceRenamer, the others' through
// RenameAtReferences and then, if asked, RenameModuleInImports. RewriteStreams feeds both passes
// and writes back only texts that differ. Modified editors are saved beforehand and open ones
// reloaded afterwards, because the work is done on stored text.
struct TSplitText {
  std::vector<std::string> Lines;
  bool CarriageReturns = false;
  bool FinalBreak = false;
};

// "a\r\nb\n" gives the lines a and b with both flags set. A closing break adds no empty line, so
// Join depends on FinalBreak to put it back. Empty text gives no lines.
TSplitText Split(const std::string &text) {
  TSplitText result;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      if (start < text.size())
        result.Lines.push_back(text.substr(start));
      break;
    }
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      result.CarriageReturns = true;
    }
    result.Lines.push_back(std::move(line));
    start = end + 1;
    if (start == text.size())
      result.FinalBreak = true;
  }
  return result;
}

std::string Join(const std::vector<std::string> &lines, const TSplitText &shape) {
  const char *lineBreak = shape.CarriageReturns ? "\r\n" : "\n";
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0)
      text += lineBreak;
    text += lines[i];
  }
  if (shape.FinalBreak)
    text += lineBreak;
  return text;
}

// The cast matters: isalnum is undefined for negative values, which a plain char can hold for
// bytes above 127.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The word starting at i (letters, digits, "_", and "." inside a dotted name
// when dotted is set).
size_t WordEnd(const std::string &text, size_t i, bool dotted) {
  // A dot is taken only when a word character follows. With dotted set, "Foo.Bar;" ends at 7,
  // while "Foo.*;" ends at 3 and leaves ".*;" to the caller.
  while (i < text.size() &&
         (IsWordChar(text[i]) || (dotted && text[i] == '.' && i + 1 < text.size() && IsWordChar(text[i + 1]))))
    ++i;
  return i;
}

// Pascal: the entries of every "uses" clause, up to its ";". Comments
// ({...}, (*...*), //...) and 'strings' are skipped everywhere.
std::string RenameInPascalUses(const std::string &text, const std::string &oldModule, const std::string &newModule) {
  std::string result;
  result.reserve(text.size());
  bool inUses = false;
  size_t i = 0;
  while (i < text.size()) {
    // Each pass finds the end of one comment, string, word or single character and copies that
    // piece whole, so everything but a matching name comes out unchanged. An unclosed comment or
    // string runs to the end of the text.
    const char c = text[i];
    size_t end = i + 1;
    if (c == '{') {
      end = text.find('}', i);
      end = end == std::string::npos ? text.size() : end + 1;
    } else if (c == '(' && i + 1 < text.size() && text[i + 1] == '*') {
      // Starting after the "*" keeps "(*)" from counting as a closed comment.
      end = text.find("*)", i + 2);
      end = end == std::string::npos ? text.size() : end + 2;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      end = text.find('\n', i);
      end = end == std::string::npos ? text.size() : end;
    } else if (c == '\'') {
      end = text.find('\'', i + 1);
      end = end == std::string::npos ? text.size() : end + 1;
    } else if (IsWordChar(c)) {
      // Inside a clause a dotted name is one word, so renaming Foo leaves Foo.Bar alone.
      end = WordEnd(text, i, inUses);
      const std::string word = text.substr(i, end - i);
      if (!inUses && rtl::SameText(word, "uses")) {
        inUses = true;
      } else if (inUses && rtl::SameText(word, oldModule)) {
        result += newModule;
        i = end;
        continue;
      }
    } else if (c == ';') {
      // A ";" inside a comment or string never gets here, as those are skipped whole, so it cannot
      // end the clause early.
      inUses = false;
    }
    result.append(text, i, end - i);
    i = end;
  }
  return result;
}

// Basic, C# and Java: a line whose first word is the import keyword and
// whose imported name is the old module (Java: with or without ".*").
std::string RenameInImportLines(const std::string &text, const char *keyword, const std::string &oldModule,
                                const std::string &newModule) {
  TSplitText split = Split(text);
  bool changed = false;
  for (std::string &line : split.Lines) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos)
      continue;
    size_t end = WordEnd(line, i, false);
    if (line.compare(i, end - i, keyword) != 0 && !rtl::SameText(line.substr(i, end - i), keyword))
      continue;
    size_t name = line.find_first_not_of(" \t", end);
    // Without a blank after the keyword, as in "import(", the line is not treated as an import.
    if (name == std::string::npos || name == end)
      continue;
    size_t nameEnd = WordEnd(line, name, true);
    if (!rtl::SameText(line.substr(name, nameEnd - name), oldModule))
      continue;
    const std::string rest = line.substr(nameEnd);
    const size_t restStart = rest.find_first_not_of(" \t");
    const std::string tail = restStart == std::string::npos ? std::string() : rest.substr(restStart);
    // What follows the name decides whether the line is a plain import: "using Foo;" leaves ";"
    // and passes, "using Foo = Bar;" leaves "= Bar;" and is skipped. A leading ' or // is a
    // trailing comment.
    if (!tail.empty() && tail != ";" && tail != ".*;" && tail.rfind("'", 0) != 0 && tail.rfind("//", 0) != 0)
      continue;
    line = line.substr(0, name) + newModule + rest;
    changed = true;
  }
  // Join writes one kind of line break throughout, so an unchanged text is returned as it came
  // instead of being rebuilt.
  return changed ? Join(split.Lines, split) : text;
}

bool IsCodeKind(uint8_t kind) {
  switch (kind) {
  case ikTable:
  case ikQuery:
  case ikForm:
  case ikReport:
  case ikWebMethod:
  case ikModule:
  case ikWidget:
    return true;
  default:
    return false;
  }
}

// RewriteStreams visits only these sides; code kept on a further side has to be listed here to be
// renamed.
constexpr int CodeSides[] = {ssServer, ssBrowser, ssDesign};

std::string StreamText(foundation::TBRMemoryStream &stream) { return std::string(stream.Bytes()); }

void SetStreamText(foundation::TBRMemoryStream &stream, const std::string &text) {
  // Clearing first keeps the end of a longer old text from remaining behind a shorter new one.
  stream.Clear();
  if (!text.empty())
    stream.WriteBuffer(text.data(), int32_t(text.size()));
}

// Runs change over the code streams of item's record; commits only when a
// text changed.
template <typename TChange> void RewriteStreams(TBRProjectItem &item, TChange &&change) {
  if (!item.Data || !item.Data->CheckOut(true, false))
    return;
  bool changed = false;
  try {
    for (int side : CodeSides) {
      foundation::TBRMemoryStream *stream = item.Data->GetEditStream(side);
      if (!stream || stream->Size() == 0)
        continue;
      const std::string text = StreamText(*stream);
      const std::string renamed = change(text, side);
      if (renamed != text) {
        SetStreamText(*stream, renamed);
        changed = true;
      }
    }
  } catch (...) {
    // Nothing is committed when a change fails partway, even if an earlier side was already
    // rewritten; the caller still gets the exception.
    item.Data->CheckIn(true);
    throw;
  }
  item.Data->CheckIn(!changed);
}

TItemReferenceServices *ReferenceServices() { return foundation::FindService<TItemReferenceServices>(); }
// Stays null until SetSourceRenamer is called; until then RenameInItemSource returns its text
// unchanged.
TSourceRenamer SourceRenamer = nullptr;

// The offset of (line, column) in text, lines ending at "\n"; npos when the
// text has no such place.
size_t OffsetOf(const std::string &text, int line, int column) {
  size_t offset = 0;
  for (int i = 0; i < line; ++i) {
    offset = text.find('\n', offset);
    if (offset == std::string::npos)
      return offset;
    ++offset;
  }
  const size_t lineEnd = std::min(text.find('\n', offset), text.size());
  // The column may equal the line's length, which is the place just behind its last character, but
  // may not run into the next line.
  if (column < 0 || offset + size_t(column) > lineEnd)
    return std::string::npos;
  return offset + size_t(column);
}

// Whether text holds name as a whole word at offset.
bool HoldsWordAt(const std::string &text, size_t offset, const std::string &name) {
  if (offset == std::string::npos || name.empty() || offset + name.size() > text.size())
    return false;
  if (!rtl::SameText(text.substr(offset, name.size()), name))
    return false;
  // Both neighbours are checked, so Foo is not found inside MyFoo or Foo2.
  if (offset > 0 && IsWordChar(text[offset - 1]))
    return false;
  const size_t end = offset + name.size();
  return end == text.size() || !IsWordChar(text[end]);
}

std::string StoredSource(TBRProjectItem &item, int side) {
  foundation::TBRMemoryStream stream;
  item.SaveSourceToStream(&stream, side);
  return StreamText(stream);
}

} // namespace

TItemReferenceServices *ItemReferencesHook() { return ReferenceServices(); }

std::vector<TItemCodeReference> CollectItemReferences(TBRProjectItem &item) {
  if (!ReferenceServices() || !item.Project || !IsCodeKind(item.Kind))
    return {};
  // The compiler binds what the editors show; the rename rewrites the
  // stored texts, so both must be the same.
  std::vector<TBRProjectItem *> items;
  item.Project->CollectItems(items);
  for (TBRProjectItem *other : items)
    if (IsCodeKind(other->Kind) && other->IsModified() && !other->Save())
      throw rtl::Exception(FormatMessage(msg::EditorNotSaved, {other->GetName()}));
  std::vector<TItemCodeReference> references;
  for (TItemCodeReference &reference : ReferenceServices()->FindItemReferences(item)) {
    // The item's own code is left out because RenameItemCode handles it by name through
    // RenameInItemSource.
    if (!reference.Item || reference.Item == &item)
      continue;
    // RenameItemCode passes over loose files, and RewriteStreams does nothing without Data, so
    // such a reference would keep the old name. Throwing here stops before any name is rewritten.
    if (reference.Item->IsLooseFile() || !reference.Item->Data)
      throw rtl::Exception(FormatMessage(msg::ReferenceInLooseFile, {reference.Item->GetName(), item.GetName()}));
    const std::string text = StoredSource(*reference.Item, reference.Side);
    // The reported place must still hold the name in the stored text, since the later replacement
    // works by position. The message adds 1 because lines count from 0.
    if (!HoldsWordAt(text, OffsetOf(text, reference.Line, reference.Column), reference.Name))
      throw rtl::Exception(
          FormatMessage(msg::ReferenceChanged, {reference.Item->GetName(), std::to_string(reference.Line + 1)}));
    references.push_back(std::move(reference));
  }
  return references;
}

std::string RenameAtReferences(const std::string &text, const std::vector<TItemCodeReference> &references,
                               const std::string &oldName, const std::string &newName, const std::string &oldClass,
                               const std::string &newClass) {
  // From the last place to the first, so that earlier offsets stay valid.
  std::vector<std::pair<size_t, const TItemCodeReference *>> places;
  // Renaming Cust to Client in "Cust.A(Cust)" replaces offset 7 first and then 0. The other way
  // round, the second place would have moved to 9.
  for (const TItemCodeReference &reference : references)
    places.emplace_back(OffsetOf(text, reference.Line, reference.Column), &reference);
  std::sort(places.begin(), places.end(),
            [](const auto &a, const auto &b) { return a.first > b.first; });
  std::string result = text;
  size_t previous = std::string::npos;
  for (const auto &[offset, reference] : places) {
    // Duplicates are adjacent after sorting, so comparing with the previous offset is enough.
    // Places not found are npos, sort first and equal the starting value, so they drop out too.
    if (offset == previous || !HoldsWordAt(result, offset, reference->Name))
      continue;
    previous = offset;
    const std::string *to = nullptr;
    // The class name is tried first, so it wins if both old names are the same. A reference
    // spelled as neither stays untouched.
    if (rtl::SameText(reference->Name, oldClass))
      to = &newClass;
    else if (rtl::SameText(reference->Name, oldName))
      to = &newName;
    if (to)
      result.replace(offset, reference->Name.size(), *to);
  }
  return result;
}

void SetSourceRenamer(TSourceRenamer renamer) { SourceRenamer = renamer; }

std::string RenameInItemSource(const std::string &text, int language, uint8_t kind, const std::string &oldModule,
                               const std::string &newModule, const std::string &oldClass,
                               const std::string &newClass) {
  if (text.empty() || !SourceRenamer)
    return text;
  TSplitText split = Split(text);
  std::vector<std::string> lines = split.Lines;
  SourceRenamer(lines, language, kind, oldModule, newModule, oldClass, newClass);
  if (lines == split.Lines)
    return text;
  return Join(lines, split);
}

std::string RenameModuleInImports(const std::string &text, int language, const std::string &oldModule,
                                  const std::string &newModule) {
  // An empty old name has nothing to match, and equal names would leave nothing to change.
  if (oldModule.empty() || oldModule == newModule)
    return text;
  switch (language) {
  case 1:
    return RenameInImportLines(text, "Imports", oldModule, newModule);
  case 2:
    return RenameInImportLines(text, "using", oldModule, newModule);
  case 3:
    return RenameInImportLines(text, "import", oldModule, newModule);
  default:
    return RenameInPascalUses(text, oldModule, newModule);
  }
}

void RenameItemCode(TBRProjectItem &item, const std::string &oldName, bool withImports,
                    const std::vector<TItemCodeReference> &references) {
  if (!IsCodeKind(item.Kind) || item.IsLooseFile())
    return;
  // The item must already carry its new name here; only the old one is passed in, and the old
  // class name is rebuilt from it with the current suffix.
  const std::string newName = item.GetName();
  const std::string oldClass = oldName + item.GetClassSuffix();
  const std::string newClass = item.GetClassName();
  const int language = item.GetCodeLanguage();
  // The open editor's changes go to the store first: the code is renamed
  // there and the editor reloads it.
  if (item.IsModified() && !item.Save())
    throw rtl::Exception("The editor's changes could not be saved.");
  RewriteStreams(item, [&](const std::string &text, int) {
    return RenameInItemSource(text, language, item.Kind, oldName, newName, oldClass, newClass);
  });
  if (item.Editor)
    item.Reload();
  if (!item.Project)
    return;
  // The references by the item whose code holds them.
  std::map<TBRProjectItem *, std::vector<TItemCodeReference>> referencesOf;
  for (const TItemCodeReference &reference : references)
    if (reference.Item && reference.Item != &item)
      referencesOf[reference.Item].push_back(reference);
  std::vector<TBRProjectItem *> items;
  item.Project->CollectItems(items);
  for (TBRProjectItem *other : items) {
    if (other == &item || other->IsLooseFile())
      continue;
    const auto found = referencesOf.find(other);
    const bool hasReferences = found != referencesOf.end();
    // An item with references is rewritten whatever its kind; the others are visited only for
    // their imports, and only if they are a code kind.
    if (!hasReferences && (!withImports || !IsCodeKind(other->Kind)))
      continue;
    const int otherLanguage = other->GetCodeLanguage();
    // An editor whose changes cannot be saved keeps them, and its imports.
    if (other->IsModified() && !other->Save())
      continue;
    RewriteStreams(*other, [&](const std::string &text, int side) {
      std::string renamed = text;
      if (hasReferences) {
        // Lines and columns belong to the text of one side, so the places of another side must not
        // be applied to this one.
        std::vector<TItemCodeReference> onSide;
        for (const TItemCodeReference &reference : found->second)
          if (reference.Side == side)
            onSide.push_back(reference);
        // References go first, while their positions still fit the stored text. Renaming an import
        // beforehand could shift a place later on the same line.
        renamed = RenameAtReferences(renamed, onSide, oldName, newName, oldClass, newClass);
      }
      return withImports ? RenameModuleInImports(renamed, otherLanguage, oldName, newName) : renamed;
    });
    if (other->Editor)
      other->Reload();
  }
}

} // namespace bravel::project
