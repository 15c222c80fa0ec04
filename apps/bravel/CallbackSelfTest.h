// "bravel --selftest-callbacks [helper library]": sets a known scene in the
// debugger controller, loads the helper library (by default
// libbravel_callback_selftest.so beside the program) and lets it call every
// exported callback by name from a worker thread while the main thread
// serves them; prints the helper's report and what reached the panels.
#pragma once

namespace bravel::app {

// argv[1] is "--selftest-callbacks". 0 when every check passed.
int RunCallbackSelfTest(int argc, char **argv);

} // namespace bravel::app
