// "bravel --host-only [-D<port>] [-E<port>]": the local application host
// alone, without windows, until the program is interrupted or terminated.
#pragma once

namespace bravel::app {

// argv[1] is "--host-only". 0 after a clean stop; 1 when the host could not
// start.
int RunHostOnly(int argc, char **argv);

} // namespace bravel::app
