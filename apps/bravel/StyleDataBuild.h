// The style data of a build: every designed document's control styles made
// into its style data and image bundle, the files the pages load.
#pragma once

#include "foundation/StartupStep.h"

#include <string>

namespace bravel::controls {
class TBRWinContainer;
}
namespace bravel::themes::effects {
class TControlStyleData;
}
namespace bravel::compiler::codegen {
struct TJsStyleSet;
}

namespace bravel::app {

// The items and images of one design: for every control that renders
// through an image effect, the item of its class, style and state for the
// default state and each run-time state it shows, filled from the control
// in that state, with the images its effect makes in it. The design is
// changed (its display states); the caller owns a private copy. Main
// thread.
void CollectDesignStyleData(controls::TBRWinContainer &root, const std::string &theme,
                            themes::effects::TControlStyleData &data);

// The style set of a document whose bundle was generated, as the browser
// side's style table holds it: each item with its images where the bundle
// placed them.
compiler::codegen::TJsStyleSet StyleSetOf(themes::effects::TControlStyleData &data);

// The CSS cursor of a control's cursor number ("default" for one the
// browser has no name for).
std::string CssCursorName(int cursor);

// The build's style data writer: the designs of the project's forms,
// reports and pages are read on the main thread, their bundles written on
// the run's thread.
foundation::TStartupStep StyleDataWriterStep();

} // namespace bravel::app
