// Splitting a Firebird script into statements the way the isql tool reads
// it: ";" ends a statement, "SET TERM" changes the terminator, "//" and "--" to
// the end of a line and "/* ... */" are comments; quoted text is kept whole.
#pragma once

#include <string>
#include <vector>

namespace bravel::database {

// The statements of the text without their terminators, comments removed,
// trimmed; empty statements are dropped. SET TERM lines are consumed.
std::vector<std::string> SplitFirebirdScript(const std::string &text);

} // namespace bravel::database
