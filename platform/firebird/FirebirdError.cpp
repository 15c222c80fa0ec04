// Status vectors turned into exceptions.
#include "platform/firebird/FirebirdError.h"

#include <ibase.h>

#include "platform/firebird/ClientApi.h"
#include "platform/firebird/Messages.h"
#include "platform/rtl/Format.h"

namespace bravel::firebird {

namespace {

// The separator goes in front of a line once there is text, so none trails: "a" and "b" give "a",
// CR LF, "b".
std::string JoinLines(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines) {
    if (!text.empty())
      text += "\r\n";
    text += line;
  }
  return text;
}

} // namespace

// The base class is initialised first, so the lines are joined before they are moved into FLines.
EFirebirdError::EFirebirdError(std::vector<std::string> lines, int sqlCode, long gdsCode)
    : Exception(JoinLines(lines)), FLines(std::move(lines)), FSQLCode(sqlCode), FGDSCode(gdsCode) {}

void CheckStatus(const long *status) {
  static_assert(sizeof(ISC_STATUS) == sizeof(long));
  // A vector without an error code, such as one with warnings only, returns quietly.
  if (!(status[0] == 1 && status[1] != 0))
    return;
  int sqlCode = int(isc_sqlcode(status));
  long gdsCode = long(status[1]);
  std::vector<std::string> lines;
  // fb_interpret moves this pointer on by one message per call and returns 0 at the end; status
  // keeps the start.
  const ISC_STATUS *walk = status;
  char buffer[1024];
  while (fb_interpret(buffer, sizeof buffer, &walk) > 0)
    lines.emplace_back(buffer);
  if (lines.empty())
    lines.emplace_back(rtl::Format(msg::UnknownError, gdsCode));
  throw EFirebirdError(std::move(lines), sqlCode, gdsCode);
}

// Fetched once, on the first call, and shared from then on.
Firebird::IMaster *Master() {
  static Firebird::IMaster *master = Firebird::fb_get_master_interface();
  return master;
}

// FWrapper wraps FStatus, which therefore has to be declared first.
TStatus::TStatus() : FStatus(Master()->getStatus()), FWrapper(FStatus) {}

TStatus::~TStatus() { FStatus->dispose(); }

void TStatus::Check() const {
  static_assert(sizeof(intptr_t) == sizeof(long));
  if (Failed())
    CheckStatus(reinterpret_cast<const long *>(FStatus->getErrors()));
}

} // namespace bravel::firebird
