// The worker's side of a request on the text being typed.
#include "editor/intellisense/EditedWork.h"

namespace bravel::editor::intellisense {

void RunEditedWork(const TIntellisenseWork &work, TEditedUnitBinder bind) {
  // An identifier list also offers the words the parser expects where the
  // word being typed begins.
  const bool probed = work.Kind == TIntellisenseKind::IdentifierList;
  std::vector<std::string> expected;
  if (bind && work.Map && !work.Text.empty() &&
      bind(*work.Map, work.ServerSide, work.UnitName, work.Text, work.Position.Line, work.Position.Column,
           probed ? &expected : nullptr,
           [&] { IntellisenseRepository().RunWork(work, probed ? &expected : nullptr); }))
    return;
  IntellisenseRepository().RunWork(work);
}

} // namespace bravel::editor::intellisense
