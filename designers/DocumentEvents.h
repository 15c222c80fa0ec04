// The handlers a design names for its document itself (the root's events).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bravel::component {
class TFiler;
}

namespace bravel::designers {

// The root's events with their handler names, in the order they are
// written; an event without a handler is not listed.
using TDocumentEventHandlers = std::vector<std::pair<std::string, std::string>>;

// Defines each event a document answers on a design's root, so a stored
// root's handlers are read into handlers and written back from it. The
// design surface's root has no events of its own to publish.
void DefineDocumentEvents(component::TFiler &filer, TDocumentEventHandlers &handlers);

// The parameters a handler of a document's own event takes, as the run
// time's document calls it: a "Sender" of class TObject, then for the
// events that ask whether to go on the flag the handler may change.
struct TDocumentEventParameter {
  bool IsVar = false;
  std::string Name;
  std::string TypeName;
};
std::vector<TDocumentEventParameter> DocumentEventParameters(std::string_view event);

} // namespace bravel::designers
