// The SQL reader: SELECT statements in the reader's dialect, read into the
// query model. Three entry functions over a lexical description, a token
// reader and a recursive-descent loader.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "compiler/frontend/BravelSyntax.h"
#include "compiler/frontend/SimpleParser.h"
#include "database/query/SQLObjects.h"
#include "platform/rtl/Exception.h"

namespace bravel::database {
class TDatabase;
}

namespace bravel::dbdesign {

using database::TDatabase;
namespace query = database::query;

// A reader error located at a token (1-based line, 0-based column).
class TSQLError : public rtl::Exception {
public:
  TSQLError(std::string message, int line, int column)
      : rtl::Exception(std::move(message)), FLine(line), FColumn(column) {}
  int Line() const { return FLine; }
  int Column() const { return FColumn; }

private:
  int FLine;
  int FColumn;
};

// The reader's characters and words. Without a database: strings in
// apostrophes or double quotes, identifiers in "[" "]"; with one, the
// driver's quote characters. Reserved words come from the "[FirebirdReserved]"
// section of the reserved-word file (or its head when it has no such
// section), read once per syntax object.
class TSQLSyntax : public compiler::frontend::TBravelSyntax {
public:
  explicit TSQLSyntax(std::string reservedWordsFile = {});
  // Takes the driver's quote characters.
  void SetDatabase(TDatabase *database);
  TDatabase *Database() const { return FDatabase; }

protected:
  void FillSymbols(foundation::TBRStringList &list) const override;
  void FillReservedWords(foundation::TBRStringList &list) const override;

private:
  TDatabase *FDatabase = nullptr;
};

namespace detail {
struct TSQLSyntaxHolder {
  std::unique_ptr<TSQLSyntax> FOwnedSyntax;
};
} // namespace detail

// The token reader over one text. Its error hook raises at once.
class TSQLParser : private detail::TSQLSyntaxHolder, public compiler::frontend::TSimpleParser {
public:
  TSQLParser(const std::string &text, TDatabase *database);
  std::string GetEndOfFileMessage() const override;
  TSQLSyntax &SQLSyntax() const { return *FOwnedSyntax; }
};

// A note on text the reader accepted, at a token (1-based line, 0-based
// column).
struct TSQLWarning {
  std::string Message;
  int Line = 0;
  int Column = 0;
};

// The select read from text, owned by owner; nil for an empty text. Errors
// raise (TSQLError, or rtl::Exception for unknown tokens and circular
// queries) and leave nothing behind.
std::unique_ptr<query::TSQLAbstractSelect> ParseSQLSelect(TDatabase *database, query::TSQLObject *owner,
                                                          const std::string &text);
// As above; warnings receives the notes on the text: unquoted names of
// tables the database does not hold as written, in a case it would not keep
// (the model writes every name quoted, as written; unquoted, the database
// reads a name in upper case).
std::unique_ptr<query::TSQLAbstractSelect> ParseSQLSelect(TDatabase *database, query::TSQLObject *owner,
                                                          const std::string &text,
                                                          std::vector<TSQLWarning> &warnings);
// One expression at a precedence level (0 "or" ... 4 "*"), which must be
// followed by the end of the text, "ASC" or "DESC"; nil for an empty text.
std::unique_ptr<query::TSQLExpression> ParseSQLExpression(TDatabase *database, query::TSQLObject *owner,
                                                          const std::string &text, int level);
// A criterion of a design-grid column: comparisons without a left operand
// take the column ("> 1 and < 9" on C gives C > 1 AND C < 9), a lone value
// is compared for equality. Nil for an empty criterion.
std::unique_ptr<query::TSQLExpression> ParseSQLCriteria(TDatabase *database, query::TSQLObject *owner,
                                                        const std::string &criteria, const std::string &column);

} // namespace bravel::dbdesign
