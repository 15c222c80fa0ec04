// The SQL reader over hostile text: statements, lone expressions and
// criteria, each written back as SQL and its ports named.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "compiler/frontend/BravelSyntax.h"
#include "database/query/SQLObjects.h"
#include "dbdesign/SQLReader.h"

namespace {

// Drops the generated text: a call passes by returning or by throwing a std::exception, which the
// caller's try block absorbs.
void WriteBack(bravel::database::query::TSQLObject &object) {
  object.GetSQL(false, false);
  object.GetSQL(true, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace bravel;
  // The static initialiser runs once per process, on the first input and ahead of its parses;
  // later inputs skip it.
  static const bool prepared = [] {
    compiler::frontend::SetReservedWordsFile(BRAVEL_SOURCE_DIR "/compiler/frontend/System/ReservedWords.txt");
    return true;
  }();
  (void)prepared;
  const std::string text(reinterpret_cast<const char *>(data), size);
  // Each parse has its own try block, so text that throws as a select is still tried as an
  // expression and as criteria.
  try {
    if (auto select = dbdesign::ParseSQLSelect(nullptr, nullptr, text)) {
      select->BuildPorts();
      WriteBack(*select);
    }
  } catch (const std::exception &) {
  }
  try {
    if (auto expression = dbdesign::ParseSQLExpression(nullptr, nullptr, text, 0)) {
      WriteBack(*expression);
      expression->AggregateKind();
      // Comes after WriteBack, so the SQL written above is that of the expression before this
      // call.
      expression->Negate();
    }
  } catch (const std::exception &) {
  }
  try {
    if (auto criteria = dbdesign::ParseSQLCriteria(nullptr, nullptr, text, "T.C"))
      WriteBack(*criteria);
  } catch (const std::exception &) {
  }
  return 0;
}
