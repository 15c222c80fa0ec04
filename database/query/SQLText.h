// Shared helpers of the query model's SQL writers: quoting through the
// database, with the model's own forms where there is no driver.
#pragma once

#include <string>

namespace bravel::database {
class TDatabase;
}

namespace bravel::database::query::detail {

// The database's quoted identifier; without a driver, the name in double
// quotes when it is not a plain identifier.
std::string QuoteIdentifier(TDatabase *database, const std::string &name);
// The database's string literal; without a driver, apostrophes around the
// text with its apostrophes doubled.
std::string StringLiteral(TDatabase *database, const std::string &text);
// The database's name-length limit of the kind; -1 for none.
int NameLimit(TDatabase *database, int kind);
// The system name with its characters kept, shortened to the limit.
std::string SystemName(const std::string &name, int limit);
// ShortenSystemName where there is a limit.
std::string ShortenedName(const std::string &name, int limit);

} // namespace bravel::database::query::detail
