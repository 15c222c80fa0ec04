// The control library's answers about a design's controls for the inline
// generators of forms, reports and widgets: run-time classes and setup lines
// through each control's own emitter.
#pragma once

#include "compiler/codegen/DesignTree.h"

namespace bravel::app {

class TControlLibraryDesignControls final : public compiler::codegen::TDesignControls {
public:
  std::string RunTimeClass(const std::string &streamClass) const override;
  bool IsCompositePart(const compiler::codegen::TDesignNode &node) const override;
  void WriteSetupLines(const compiler::codegen::TDesignNode &node, std::vector<std::string> &lines,
                       std::string_view indentation) const override;
};

// Installs the program's answers for the generators (on the main thread: the
// control factory is made here, before build threads ask it).
void InstallDesignControls();

} // namespace bravel::app
