// The SQL script.
#include "database/SQLScript.h"

namespace bravel::database {

int TSQLScript::Add(const std::string &line) {
  int index = TBRStringList::Add(line);
  // The base class's Add is called by name; this Add would append terminators without end.
  if (!Terminator.empty())
    TBRStringList::Add(Terminator);
  return index;
}

void TSQLScript::AddComment(const std::string &text) {
  if (Count() > 0)
    Add("");
  // Goes through the overridden Add, so a terminator follows the comment line too.
  Add("//" + text);
}

void TSQLScript::AddSeparator() { Add(ScriptBatchSeparator); }

} // namespace bravel::database
