// The default compiler services and the Errors panel's entries.
#include "compiler/build/CompilerServices.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::build {

namespace {

// Hands out the registered compiler services, or a fallback object when none is registered, and
// keeps diagnostics in one list for errors and one for warnings. Insertion relies on both lists
// staying in CompareDiagnostics order, which erasing and marking stale preserve. A rebuild can
// mark entries stale and add its diagnostics again: those reported again become current, the
// others stay stale until removed.
TCompilerServices GDefaultServices;

// Any target other than the browser counts as server: a server entry gives 2, so kinds 1 rejects
// it while 2 and 3 accept it.
bool OfKinds(const model::TBravelError &entry, uint8_t kinds) {
  const uint8_t kind = entry.Location().Source.Kind == model::TargetBrowser ? 1 : 2;
  return (kinds & kind) != 0;
}

bool OfClasses(const model::TBravelError &entry, const std::vector<model::TDiagnosticKind> &classes) {
  return std::any_of(classes.begin(), classes.end(),
                     [&](model::TDiagnosticKind kind) { return model::DiagnosticKindIs(entry.GetDiagnosticKind(), kind); });
}

// Sorted insertion without duplicates, as the Errors panel lists them.
bool InsertSorted(std::vector<std::unique_ptr<model::TBravelError>> &list,
                  std::unique_ptr<model::TBravelError> diagnostic) {
  auto at = std::lower_bound(list.begin(), list.end(), diagnostic,
                             [](const auto &a, const auto &b) { return model::CompareDiagnostics(*a, *b) < 0; });
  // An equal entry stays in place and loses its stale mark; the new object is destroyed when the
  // function returns.
  if (at != list.end() && model::CompareDiagnostics(**at, *diagnostic) == 0) {
    (*at)->Stale = false;
    return false;
  }
  list.insert(at, std::move(diagnostic));
  return true;
}

} // namespace

TCompilerServices &CompilerServices() {
  TCompilerServices *services = foundation::FindService<TCompilerServices>();
  return services ? *services : GDefaultServices;
}

bool TErrorEntries::Add(std::unique_ptr<model::TBravelError> diagnostic) {
  // The list is picked before the move, since diagnostic is empty afterwards.
  auto &list = diagnostic->IsWarning() ? FWarnings : FErrors;
  return InsertSorted(list, std::move(diagnostic));
}

void TErrorEntries::Remove(const std::string &name, uint8_t kinds, const std::vector<model::TDiagnosticKind> &classes) {
  auto goes = [&](const std::unique_ptr<model::TBravelError> &entry) {
    if (!OfKinds(*entry, kinds))
      return false;
    // Once classes are given, name no longer matters.
    if (!classes.empty())
      return OfClasses(*entry, classes);
    return name.empty() || rtl::SameText(entry->Location().Source.Name, name);
  };
  std::erase_if(FErrors, goes);
  std::erase_if(FWarnings, goes);
}

void TErrorEntries::RemoveOfSources(const std::vector<std::string> &names, uint8_t kinds,
                                    const std::vector<model::TDiagnosticKind> &classes, bool stale) {
  auto concerned = [&](const std::unique_ptr<model::TBravelError> &entry) {
    if (!OfKinds(*entry, kinds))
      return false;
    // Without names and without classes nothing matches, whereas Remove with both empty takes all
    // entries of the kinds.
    if (names.empty())
      return OfClasses(*entry, classes);
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string &name) { return rtl::SameText(entry->Location().Source.Name, name); });
  };
  for (auto *list : {&FErrors, &FWarnings}) {
    if (!stale) {
      std::erase_if(*list, concerned);
      continue;
    }
    for (auto &entry : *list)
      if (concerned(entry))
        entry->Stale = true;
  }
}

void TErrorEntries::RemoveErrors() { FErrors.clear(); }

void TErrorEntries::Clear() {
  FErrors.clear();
  FWarnings.clear();
}

TErrorEntries &ErrorEntries() {
  static TErrorEntries entries;
  return entries;
}

} // namespace bravel::compiler::build
