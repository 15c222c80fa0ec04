// Runs node on a script text for the tests, with an argument vector.
#pragma once

#include <string>

namespace bravel::compiler::codegen::testing {

// The node program, empty when none is installed.
std::string NodeProgram();
// Writes the script into a temporary file and runs node with the
// arguments before it (such as "--check"); answers the exit code and
// fills output with what node printed.
int RunNode(const std::string &script, const std::string &option, std::string &output);

} // namespace bravel::compiler::codegen::testing
