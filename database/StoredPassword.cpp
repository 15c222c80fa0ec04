// The stored form of database passwords: never the clear text. The secret is
// kept in the credential store's protected form (encrypted under the user's
// private key); a value that is no protected form is the clear text an older
// version wrote, read once for migration and replaced on the next save.
#include "database/DBAddress.h"

#include "foundation/Credentials.h"

namespace bravel::database {

std::string StoredPasswordForm(const std::string &password) { return foundation::ProtectPassword(password); }

std::string PasswordFromStoredForm(const std::string &stored) {
  if (stored.empty())
    return {};
  try {
    return foundation::UnprotectPassword(stored);
  } catch (const foundation::ECredentialError &) {
    // A key file that others may read is the user's to mend: say so.
    throw;
  } catch (const rtl::Exception &) {
    return stored;
  }
}

} // namespace bravel::database
