// The command-line debug run: "bravel --debug-run <project file>
// [--no-browser] [--native=fake]" opens the project without windows, runs it
// as the Run command does and prints the session's states, the probe of the
// application and every message, then ends the program it started.
#pragma once

namespace bravel::app {

// argv[1] is "--debug-run". 0 when the application answered its probe.
int RunDebugCommand(int argc, char **argv);

} // namespace bravel::app
