// Documentation comments: the cleaned text with its imports, and the tagged
// sections taken out of it.
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/ServiceRegistry.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/SysUtils.h"

#include <atomic>
#include <regex>
#include <vector>

namespace bravel::compiler::model {

namespace {

// The descriptions being cleaned on this thread, outermost first.
thread_local std::vector<const TDescription *> GCleaning;

// An empty marker is not looked for. The opener is taken off at the start of a line, while a
// closer cuts the line from where it stands to the end.
struct TCommentMarkers {
  std::string Opener;
  std::string Closer;
  std::string SecondCloser;
};

// The list from GetFunctions is searched first, so its entry wins where both lists hold the name.
TDeclaration *InBlock(const TBlock *block, foundation::TSymbol name) {
  if (!block)
    return nullptr;
  for (const TNamedEntityList *list : {block->GetFunctions(), block->GetFunctionDeclarations()})
    if (auto *found = EntityAs<TDeclaration>(list->FindBySymbol(name)))
      return found;
  return nullptr;
}

// A global hides a function of the same name in the unit's block.
TDeclaration *InUnit(const TUnit *unit, foundation::TSymbol name) {
  if (!unit)
    return nullptr;
  if (TDeclaration *global = unit->FindGlobal(name))
    return global;
  return InBlock(unit->GetBlock(), name);
}

// The built-in lookup of one part (see TImportBinder): after owner,
// or first in unit when owner is nil.
TCodeEntity *LookUpPart(const TUnit *unit, const TCodeEntity *owner, const std::string &partName) {
  foundation::TSymbolTable *symbols = foundation::SymbolTable();
  // The symbol interned here is given back by ReleaseSymbol after the last lookup, so a return
  // added in between must release it too.
  const foundation::TSymbol name = symbols ? symbols->Intern(partName) : 0;
  TCodeEntity *found = nullptr;
  if (owner) {
    if (const auto *ownerUnit = EntityAs<TUnit>(owner))
      found = InUnit(ownerUnit, name);
    else if (const auto *type = EntityAs<TClassDeclaration>(owner))
      found = type->FindMember(name);
    else if (const auto *record = EntityAs<TRecordDeclaration>(owner); record && record->GetFieldSection())
      found = EntityAs<TDeclaration>(record->GetFieldSection()->GetFields()->FindBySymbol(name));
  } else {
    const TProgramme *programme = unit ? unit->GetProgramme<TProgramme>() : nullptr;
    // The unit's own names come first, then a unit of the programme, then the system unit's names,
    // so an own name hides a unit called the same.
    found = InUnit(unit, name);
    if (!found && programme)
      found = programme->FindUnit(partName);
    if (!found && programme)
      found = InUnit(programme->GetSystemUnit(), name);
  }
  if (symbols)
    symbols->ReleaseSymbol(name);
  return found;
}

// The declaration a dotted name stands for, by the binder when one is
// installed (through a temporary reference chain under the description),
// else by the built-in lookup; nil when a part does not resolve.
const TDeclaration *ResolveImport(const TDescription *description, const std::string &name) {
  std::vector<std::string> parts;
  // "A.B" gives "A" and "B"; "A." gives "A" and an empty part, which is looked up like the others.
  for (size_t from = 0;;) {
    const size_t point = name.find('.', from);
    parts.push_back(name.substr(from, point == std::string::npos ? std::string::npos : point - from));
    if (point == std::string::npos)
      break;
    from = point + 1;
  }
  TImportBinder *binder = foundation::FindService<TImportBinder>();
  if (!binder) {
    const TCodeEntity *at = nullptr;
    // The first part has no owner and is looked up from the unit; a later one is searched inside
    // what the part before it gave.
    for (const std::string &part : parts)
      if (!(at = LookUpPart(description->GetUnit(), at, part)))
        return nullptr;
    return EntityAs<TDeclaration>(at);
  }
  auto *self = const_cast<TDescription *>(description);
  std::vector<TReference *> chain;
  bool resolved = true;
  for (const std::string &partName : parts) {
    auto *part = new TReference(self, true);
    part->SetName(partName);
    // Linked before BindPart runs, so that the binder can reach the parts in front. The part also
    // joins the chain before binding, so one that fails is cleaned up with the rest.
    if (!chain.empty()) {
      chain.back()->SetNext(part);
      part->SetPrevious(chain.back());
    }
    chain.push_back(part);
    if (!binder->BindPart(part)) {
      resolved = false;
      break;
    }
  }
  // Must be read before the loop below clears the declarations of the parts.
  const TDeclaration *target = resolved ? EntityAs<TDeclaration>(chain.back()->GetDeclaration()) : nullptr;
  // The chain was only for the lookup: unlink its parts, then release them.
  for (TReference *part : chain)
    part->StoreDeclaration(nullptr);
  ReleaseEntity(chain.front());
  return target;
}

// The text an "@import Name" line stands for.
std::string ImportedText(const TDescription *description, const std::string &line) {
  // The caller has checked that the trimmed line starts with "@import", whose 7 characters are
  // skipped here. The name ends at the first space, so "@import Foo.Bar more" asks for "Foo.Bar".
  std::string rest = rtl::Trim(rtl::Trim(line).substr(7));
  const std::string name = rest.substr(0, rest.find(' '));
  if (name.empty())
    return {};
  auto *self = const_cast<TDescription *>(description);
  const TDeclaration *target = ResolveImport(description, name);
  std::string text;
  if (const TDescription *imported = target ? target->GetDescription() : nullptr) {
    bool cycle = false;
    // GetCleanText has already put this description on the list, so importing itself counts as a
    // cycle too. When A imports B and B imports A, the list is A, B as B's import is read; A is
    // found and gives empty text instead of endless recursion. Importing one description twice in
    // a row is no cycle, as it has left the list by then.
    for (const TDescription *cleaning : GCleaning)
      cycle = cycle || SameEntity(cleaning, imported);
    if (cycle)
      self->Warning("Circular @import of \"" + name + "\": the import is left out", self->GetSourcePosition());
    else
      text = imported->GetCleanText();
  }
  return text;
}

} // namespace


std::string TDescription::GetCleanText() const {
  const TUnit *unit = GetUnit();
  TCommentMarkers markers;
  // A description that has no unit and is not external keeps empty markers, so nothing is cut from
  // its lines.
  if (GetKind() == KindExternal || (unit && unit->GetLanguage() == uint8_t(TUnitLanguage::Pascal)))
    markers = {"(**", "}", "*)"};
  else if (unit)
    markers = {"/**", "*/", ""};
  GCleaning.push_back(this);
  std::string result;
  int indentation = -1;
  const TCodeEntityStrings *lines = GetText();
  for (int32_t at = 0; at < (lines ? lines->GetCount() : 0); ++at) {
    std::string line = lines->GetLine(at);
    if (!markers.Opener.empty() && line.starts_with(markers.Opener))
      line.erase(0, markers.Opener.size());
    if (!IsDocumentation() && !markers.Closer.empty())
      if (size_t cut = line.find(markers.Closer); cut != std::string::npos)
        line.erase(cut);
    if (!markers.SecondCloser.empty())
      if (size_t cut = line.find(markers.SecondCloser); cut != std::string::npos)
        line.erase(cut);
    // Leading spaces go first, then one asterisk: "   * Text" becomes " Text", whose remaining
    // space counts as indentation.
    line.erase(0, line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' '));
    if (!line.empty() && line[0] == '*')
      line.erase(0, 1);
    if (line.empty())
      line = " ";
    else if (indentation < 0)
      indentation = int(line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' '));
    // The first line that is not empty sets the indentation, and later lines lose at most that
    // many spaces. After "  First" sets 2, "    More" becomes "  More" and " Less" becomes "Less".
    int removed = 0;
    while (removed < std::max(indentation, 0) && !line.empty() && line[0] == ' ') {
      line.erase(0, 1);
      ++removed;
    }
    if (!result.empty())
      result += "\r\n";
    const std::string trimmed = rtl::Trim(line);
    // An import replaces its whole line with text that is already cleaned, so this comment's
    // indentation is not applied to it.
    result += trimmed.starts_with("@import") ? ImportedText(this, trimmed) : line;
  }
  GCleaning.pop_back();
  return result;
}

std::string TDescription::ExtractTags(const std::string &pattern, std::vector<std::string> &tags) const {
  std::string text = GetCleanText();
  const std::regex tag(pattern);
  size_t position = 0;
  std::smatch match;
  while (position <= text.size()) {
    const std::string rest = text.substr(position);
    if (!std::regex_search(rest, match, tag))
      break;
    const size_t start = position + size_t(match.position(0));
    size_t end = start + size_t(match.length(0));
    // The first character of the match is dropped, so the pattern must match at least one
    // character.
    std::string name = rtl::LowerCase(match.str(0).substr(1));
    bool taken = name == "return" || name == "remarks" || name == "summary";
    // These two take the next word into their name: "@param Count the number" is stored as
    // "param.Count=the number". A quoted word keeps its quotes and may hold spaces. Only spaces
    // are skipped, so a line break right after the tag leaves no word and the tag is not taken.
    if (name == "param" || name == "see") {
      size_t at = end;
      while (at < text.size() && text[at] == ' ')
        ++at;
      std::string word;
      if (at < text.size() && text[at] == '"') {
        const size_t close = text.find('"', at + 1);
        const size_t stop = close == std::string::npos ? text.size() : close + 1;
        word = text.substr(at, stop - at);
        at = stop;
      } else {
        const size_t stop = text.find_first_of(" \t\r\n", at);
        word = text.substr(at, (stop == std::string::npos ? text.size() : stop) - at);
        at += word.size();
      }
      taken = !word.empty();
      name += "." + word;
      end = at;
    }
    // A tag not taken stays in the text, and the search goes on behind it. It still ends the
    // section of a tag in front of it, since the search for the end accepts any match.
    if (!taken) {
      position = start + size_t(match.length(0));
      continue;
    }
    const std::string after = text.substr(end);
    std::smatch next;
    const size_t stop = std::regex_search(after, next, tag) ? end + size_t(next.position(0)) : text.size();
    tags.push_back(name + "=" + rtl::Trim(text.substr(end, stop - end)));
    // Erasing moves the next tag to start, where the search resumes. With a pattern matching "@"
    // and a word, "Adds. @return Sum @remarks Fast" has start 6 and stop 18; "return=Sum" is
    // stored and "@remarks" then stands at 6.
    text.erase(start, stop - start);
    position = start;
  }
  return text;
}

} // namespace bravel::compiler::model
