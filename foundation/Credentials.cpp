// Hosting credentials: the password encrypted with AES-256-GCM under a key
// file of the user's own, and the old compact form read for migration.
#include "foundation/Credentials.h"

#include "foundation/BRUtils.h"
#include "foundation/Folders.h"
#include "foundation/Messages.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bravel::foundation {

namespace {

constexpr size_t KeySize = 32;
constexpr size_t NonceSize = 12;
constexpr size_t TagSize = 16;
constexpr unsigned char FormVersion = 1;
// Binds the cipher text to its use: it is no password of anything else.
constexpr std::string_view AssociatedData = "BravelSpace/Password";
// A compact-form password is a few bytes; more output is no password.
constexpr size_t MaxCompactSize = 64 * 1024;

// The key, wiped when it goes.
struct TKey {
  std::array<unsigned char, KeySize> Bytes{};
  ~TKey() { OPENSSL_cleanse(Bytes.data(), Bytes.size()); }
};

// Wipes a text holding a secret when it goes.
struct TWiped {
  std::string Text;
  ~TWiped() { OPENSSL_cleanse(Text.data(), Text.size()); }
};

struct TCipherContextDeleter {
  void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, TCipherContextDeleter>;

class TFileHandle {
public:
  explicit TFileHandle(int handle) : FHandle(handle) {}
  ~TFileHandle() {
    if (FHandle >= 0)
      ::close(FHandle);
  }
  TFileHandle(const TFileHandle &) = delete;
  TFileHandle &operator=(const TFileHandle &) = delete;
  int Get() const { return FHandle; }

private:
  int FHandle;
};

[[noreturn]] void RaiseCreateError(const std::string &fileName, int error) {
  throw ECredentialError(rtl::Format(msg::CredentialKeyCreateError, fileName, std::strerror(error)));
}

// Makes the key file complete or not at all, private to the user: saved
// beside and linked in under its name unless another process was quicker.
void CreateKeyFile(const std::string &fileName) {
  TKey key;
  if (RAND_bytes(key.Bytes.data(), int(key.Bytes.size())) != 1)
    RaiseCreateError(fileName, EIO);
  try {
    rtl::WriteFileBytes(fileName,
                        std::string_view(reinterpret_cast<const char *>(key.Bytes.data()), key.Bytes.size()),
                        rtl::TSaveOptions{0600, true});
  } catch (const rtl::EFCreateError &e) {
    // The save names the system's reason last, after the quoted name.
    const std::string &text = e.Message();
    const size_t reason = text.rfind("\". ");
    throw ECredentialError(rtl::Format(msg::CredentialKeyCreateError, fileName,
                                       reason == std::string::npos ? text : text.substr(reason + 3)));
  }
}

// Reads the key; false when there is no key file. A key file that is not a
// regular file of this user's, of the right size, closed to others, is
// refused.
bool LoadKey(TKey &key, bool create) {
  const std::string fileName = CredentialKeyFileName();
  int handle = ::open(fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (handle < 0 && errno == ENOENT) {
    if (!create)
      return false;
    CreateKeyFile(fileName);
    handle = ::open(fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (handle < 0)
    throw ECredentialError(rtl::Format(msg::CredentialKeyUnsafe, fileName));
  TFileHandle file(handle);
  struct stat status;
  if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
      (status.st_mode & 077) != 0 || status.st_size != off_t(KeySize) ||
      ::read(file.Get(), key.Bytes.data(), KeySize) != ssize_t(KeySize))
    throw ECredentialError(rtl::Format(msg::CredentialKeyUnsafe, fileName));
  return true;
}

// The encrypted form is told by its first byte, the version: zlib data
// (the old compact form) always starts with a byte whose low four bits are
// 8 (deflate), so no compact text starts like an encrypted one.
bool IsEncryptedForm(std::string_view data) {
  return !data.empty() && static_cast<unsigned char>(data[0]) == FormVersion;
}

bool Decrypt(std::string_view data, std::string &password) {
  if (data.size() < 1 + NonceSize + TagSize || !IsEncryptedForm(data))
    return false;
  TKey key;
  if (!LoadKey(key, false))
    return false;
  const auto *nonce = reinterpret_cast<const unsigned char *>(data.data() + 1);
  const auto *cipher = nonce + NonceSize;
  const int cipherSize = int(data.size() - 1 - NonceSize - TagSize);
  auto *tag = const_cast<unsigned char *>(cipher + cipherSize);
  TCipherContext context(EVP_CIPHER_CTX_new());
  TWiped plain;
  plain.Text.resize(size_t(cipherSize) + 16);
  int length = 0, final = 0;
  if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.Bytes.data(), nonce) != 1 ||
      EVP_DecryptUpdate(context.get(), nullptr, &length,
                        reinterpret_cast<const unsigned char *>(AssociatedData.data()),
                        int(AssociatedData.size())) != 1 ||
      EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char *>(plain.Text.data()), &length, cipher,
                        cipherSize) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, int(TagSize), tag) != 1 ||
      EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char *>(plain.Text.data()) + length, &final) != 1)
    return false;
  password.assign(plain.Text.data(), size_t(length + final));
  return true;
}

// The old compact form: zlib data of a length-prefixed text in which every
// password character follows a filler character.
std::string DecodeCompact(std::string_view data) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK)
    throw EDecompressionError(rtl::Format(msg::StoredPasswordDamaged, "zlib"));
  TWiped out;
  out.Text.resize(MaxCompactSize);
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
  stream.avail_in = uInt(data.size());
  stream.next_out = reinterpret_cast<Bytef *>(out.Text.data());
  stream.avail_out = uInt(out.Text.size());
  const int result = inflate(&stream, Z_FINISH);
  const size_t produced = stream.total_out;
  std::string reason;
  if (result != Z_STREAM_END)
    reason = stream.avail_out == 0 ? "too long" : stream.msg ? stream.msg : zError(Z_DATA_ERROR);
  inflateEnd(&stream);
  if (!reason.empty())
    throw EDecompressionError(rtl::Format(msg::StoredPasswordDamaged, reason));
  rtl::TStringStream inner(out.Text.substr(0, produced));
  TWiped text{ReadStreamString(inner)};
  std::string password;
  for (size_t i = 1; i < text.Text.size(); i += 2)
    password += text.Text[i];
  return password;
}

} // namespace

std::string CredentialKeyFileName() { return UserDataFolder() + "Credentials.key"; }

std::string ProtectPassword(const std::string &password) {
  if (password.empty())
    return {};
  TKey key;
  LoadKey(key, true);
  std::string data(1 + NonceSize + password.size() + TagSize, '\0');
  auto *bytes = reinterpret_cast<unsigned char *>(data.data());
  bytes[0] = FormVersion;
  unsigned char *nonce = bytes + 1;
  unsigned char *cipher = nonce + NonceSize;
  unsigned char *tag = cipher + password.size();
  TCipherContext context(EVP_CIPHER_CTX_new());
  int length = 0, final = 0;
  if (RAND_bytes(nonce, int(NonceSize)) != 1 || !context ||
      EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.Bytes.data(), nonce) != 1 ||
      EVP_EncryptUpdate(context.get(), nullptr, &length,
                        reinterpret_cast<const unsigned char *>(AssociatedData.data()),
                        int(AssociatedData.size())) != 1 ||
      EVP_EncryptUpdate(context.get(), cipher, &length, reinterpret_cast<const unsigned char *>(password.data()),
                        int(password.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), cipher + length, &final) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, int(TagSize), tag) != 1)
    throw ECredentialError(msg::CredentialEncryptError);
  return BytesToHexText(data);
}

std::string UnprotectPassword(const std::string &stored) {
  if (stored.empty())
    return {};
  std::string data;
  if (!HexTextToBytes(stored, data))
    throw rtl::EConvertError(msg::StoredPasswordNotHex);
  if (!IsEncryptedForm(data))
    return DecodeCompact(data);
  std::string password;
  if (!Decrypt(data, password))
    throw EPasswordKeyError(msg::StoredPasswordOtherKey);
  return password;
}

void ReadHostingCredentials(std::string &userName, std::string &password) {
  std::unique_ptr<TXMLIniFile> config = OpenXMLIniFile(ConfigFileName(), "Configuration", true);
  userName = config->ReadString(HostingSection, HostingUserNameKey, userName);
  password = UnprotectPassword(config->ReadString(HostingSection, HostingPasswordKey, {}));
}

void WriteHostingCredentials(const std::string &userName, const std::string &password) {
  // Encrypted first: a key that cannot be had leaves the file untouched.
  const std::string stored = ProtectPassword(password);
  std::unique_ptr<TXMLIniFile> config = OpenXMLIniFile(ConfigFileName(), "Configuration", false);
  config->WriteString(HostingSection, HostingUserNameKey, userName);
  config->WriteString(HostingSection, HostingPasswordKey, stored);
}

} // namespace bravel::foundation
