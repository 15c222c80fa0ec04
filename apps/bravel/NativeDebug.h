// The command-line native debug run: "bravel --debug-native <program>
// [--break <file>:<line>]... then, at the first stop, in the order given:
// [--eval <expression>] [--stack] [--step] [--step-into] [--finish]
// [--continue]". Prints each answer on a line of its own and ends the
// program.
#pragma once

namespace bravel::app {

// argv[1] is "--debug-native". 0 when the program stopped at a breakpoint
// and every command ran; 1 when it never stopped; 2 on a usage error.
int RunNativeDebugCommand(int argc, char **argv);

} // namespace bravel::app
