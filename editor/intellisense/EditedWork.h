// The worker's side of a request on the text being typed: the editor's text
// bound first, then the repository's answer inside that binding.
#pragma once

#include "editor/intellisense/IntellisenseRepository.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bravel::editor::intellisense {

// Binds text as the unit unitName of map's server or browser programme, the
// other units as the last load and bind left them, and runs use while the
// binding stands; with expected, the words the parser expects at the token
// that begins at (line, column) are collected there meanwhile. False, use
// not run, when the text cannot be bound. The compiler's BindEditedUnit is
// one; the library itself binds nothing.
using TEditedUnitBinder = bool (*)(compiler::model::TSemanticMap &map, bool serverSide, const std::string &unitName,
                                   const std::string &text, int32_t line, int32_t column,
                                   std::vector<std::string> *expected, const std::function<void()> &use);

// The worker's side of a request: the editor's text bound first by bind,
// with the words the parser expects probed for an identifier list, then the
// repository's RunWork inside that binding; without a binder, a map or a
// unit of an earlier bind, RunWork on the model as it stands. Any thread
// but the main one.
void RunEditedWork(const TIntellisenseWork &work, TEditedUnitBinder bind);

} // namespace bravel::editor::intellisense
