// The stored form of database passwords.
#include "database/DBAddress.h"

namespace bravel::database {

// Until the credential store is in place no password is written at all.
std::string StoredPasswordForm(const std::string &password) {
  (void)password;
  return {};
}

std::string PasswordFromStoredForm(const std::string &stored) { return stored; }

} // namespace bravel::database
