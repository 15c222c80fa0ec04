// The designers' flow layout through the browser debugger library: its
// hidden page places a free-flow container's children as a browser floats
// them.
#pragma once

namespace bravel::controls {
class TFlowLayoutService;
}

namespace bravel::app {

// The process's flow-layout service for the control model. It asks the
// browser debugger library (loaded on the first flow layout) and lays the
// blocks out itself when there is no windowed application (a build without
// windows) or the library cannot be loaded. Main thread.
controls::TFlowLayoutService *BrowserFlowLayoutService();

} // namespace bravel::app
