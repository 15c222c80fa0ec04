// The process-wide drawing state.
#include "foundation/GlobalDrawingState.h"

#include <cassert>

namespace bravel::foundation {

// Each End undoes one Begin on the shared state, so after two Begins and one End the painting
// query still answers true; an End without its Begin asserts.
void TGlobalDrawingState::EndOffscreenPainting() {
  assert(FOffscreenCount > 0 && "EndOffscreenPainting without BeginOffscreenPainting");
  --FOffscreenCount;
}

void TGlobalDrawingState::EndMetafilePainting() {
  assert(FMetafileCount > 0 && "EndMetafilePainting without BeginMetafilePainting");
  --FMetafileCount;
}

TGlobalDrawingState &GlobalDrawingState() {
  static TGlobalDrawingState state;
  return state;
}

} // namespace bravel::foundation
