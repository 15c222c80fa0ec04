// The user's credentials for the hosting service, kept in the configuration
// file with the password encrypted under a per-user key.
#pragma once

#include <string>

#include "platform/rtl/Exception.h"

namespace bravel::foundation {

// The key file cannot be made, or is not a private file of this user.
class ECredentialError : public rtl::Exception {
public:
  using Exception::Exception;
};

// A stored password in the old compact form whose zlib data is broken.
class EDecompressionError : public rtl::Exception {
public:
  using Exception::Exception;
};

// A stored password in the encrypted form that this user's key does not
// open (stored under another key, or damaged).
class EPasswordKeyError : public rtl::Exception {
public:
  using Exception::Exception;
};

// The section and keys of the configuration file.
inline constexpr char HostingSection[] = "BravelSpace";
inline constexpr char HostingUserNameKey[] = "UserName";
inline constexpr char HostingPasswordKey[] = "Password";

// The key file: 32 random bytes in the user-data folder, readable and
// writable by its owner only, made when a password is first stored.
std::string CredentialKeyFileName();

// Reads the user name (the given one is the default) and the password from
// the configuration file, which is opened read-only. A password stored in
// the old compact form is read too. Raises EConvertError for a stored text
// that is not hexadecimal, EDecompressionError for one that is damaged
// compact data, EPasswordKeyError for an encrypted one this user's key does
// not open, and ECredentialError for a key file that others may read.
void ReadHostingCredentials(std::string &userName, std::string &password);
// Writes the user name and the encrypted password (an empty password as the
// empty text); the configuration file is written back when closed, and a
// failure then is reported to the user.
void WriteHostingCredentials(const std::string &userName, const std::string &password);

// The stored form of a password: upper-case hexadecimal text of a version
// byte, a nonce, the AES-256-GCM cipher text and its tag. Empty for an empty
// password. Makes the key file when it is missing.
std::string ProtectPassword(const std::string &password);
// The password of a stored text in either form (see ReadHostingCredentials).
std::string UnprotectPassword(const std::string &stored);

} // namespace bravel::foundation
