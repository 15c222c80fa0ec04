// Test helper: the fpc-built debugging fixture (tests/data/fpc/hello.pas,
// built once per test program with DWARF 2) and the output of outside tools.
#pragma once

#include <string>
#include <vector>

namespace bravel::debug::testing {

// Runs the program with the arguments (no shell) and gives its standard
// output; false when it could not run or ended with a failure.
bool RunTool(const std::vector<std::string> &arguments, std::string &output);

// The built fixture's path, or empty (with a message) when fpc failed.
const std::string &HelloProgram();
// tests/data/fpc/raise.pas: raises and handles an EBad.
const std::string &RaiseProgram();
// tests/data/fpc/spin.pas: loops until it is stopped.
const std::string &SpinProgram();
// debug/tests/data/pie.c built by gcc as a position-independent program.
const std::string &PieProgram();

} // namespace bravel::debug::testing
