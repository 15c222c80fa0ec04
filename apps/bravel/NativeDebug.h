// The command-line native debug run: "bravel --debug-native <program>
// [--break <file>:<line>]... then, at the first stop, in the order given:
// [--eval <expression>] [--stack] [--step] [--step-into] [--finish]
// [--continue] [-- <program argument>...]". Prints each answer on a line of
// its own and ends the program. A breakpoint in a file of the user's source
// that the program was generated from is placed on the generated line made
// of it, and stops are shown at the user's line when there is one.
#pragma once

namespace bravel::app {

// argv[1] is "--debug-native". 0 when the program stopped at a breakpoint
// and every command ran (the program may end after "--continue"); 1 when it
// never stopped or a step ended it; 2 on a usage error.
int RunNativeDebugCommand(int argc, char **argv);

} // namespace bravel::app
