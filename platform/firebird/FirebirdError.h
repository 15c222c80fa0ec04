// The exception of the Firebird access layer, made from a client status vector.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Exception.h"

namespace bravel::firebird {

// A failed call of the client library. Message() is the lines joined by
// CR LF; SQLCode is the legacy SQL code (-836 for an exception raised in the
// database), GDSCode the first error code of the status vector.
class EFirebirdError : public rtl::Exception {
public:
  EFirebirdError(std::vector<std::string> lines, int sqlCode, long gdsCode);

  const std::vector<std::string> &Lines() const { return FLines; }
  int SQLCode() const { return FSQLCode; }
  long GDSCode() const { return FGDSCode; }

private:
  std::vector<std::string> FLines;
  int FSQLCode;
  long FGDSCode;
};

// Raises EFirebirdError when the status vector (an ISC_STATUS[20]) holds an
// error.
void CheckStatus(const long *status);

} // namespace bravel::firebird
