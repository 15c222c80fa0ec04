// The process-wide drawing state: painters learn from it that they draw into
// an off-screen canvas or a metafile snapshot and skip screen-only decoration.
#pragma once

#include <cstdint>

namespace bravel::foundation {

// Nesting counts of off-screen and metafile painting. Main thread only; the
// thumbnail and snapshot code brackets its painting with Begin and End.
class TGlobalDrawingState {
public:
  void BeginOffscreenPainting() { ++FOffscreenCount; }
  void EndOffscreenPainting();
  void BeginMetafilePainting() { ++FMetafileCount; }
  void EndMetafilePainting();
  bool IsOffscreenPainting() const { return FOffscreenCount > 0; }
  bool IsMetafilePainting() const { return FMetafileCount > 0; }

private:
  int32_t FOffscreenCount = 0;
  int32_t FMetafileCount = 0;
};

// Created on first use, freed when the program ends.
TGlobalDrawingState &GlobalDrawingState();

} // namespace bravel::foundation
