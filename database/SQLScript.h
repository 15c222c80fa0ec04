// The SQL script that schema operations fill and drivers run.
#pragma once

#include <string>

#include "foundation/BRClasses.h"

namespace bravel::database {

// Lines with a title naming what the script does and a terminator line,
// which follows every line added. "###" lines separate batches.
class TSQLScript : public foundation::TBRStringList {
public:
  TSQLScript(std::string title, std::string terminator)
      : Title(std::move(title)), Terminator(std::move(terminator)) {}

  // The line, then the terminator line when there is one.
  int Add(const std::string &line) override;
  // An empty line first when the script has lines, then "//" and the text.
  void AddComment(const std::string &text);
  void AddSeparator();

  std::string Title;
  std::string Terminator;
};

inline constexpr char ScriptBatchSeparator[] = "###";

} // namespace bravel::database
