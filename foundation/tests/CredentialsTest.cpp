// Tests of the stored hosting credentials.
#include "foundation/Credentials.h"

#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "foundation/tests/ScratchFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace bravel::foundation {
namespace {

namespace fs = std::filesystem;
using testing::ReadTextFile;
using testing::TScopedEnv;
using testing::TScratchFolder;
using testing::WriteTextFile;

// Every test gets a user-data folder of its own.
class THostingCredentials : public ::testing::Test {
protected:
  // Runs before each test body, so the configuration and key file names are asked for only after
  // the variable points into the scratch folder.
  THostingCredentials() { FEnv.Set("XDG_DATA_HOME", FFolder.Path().c_str()); }

  // Returns the stored text without decrypting it. The default "missing" tells an absent entry
  // from an empty one.
  static std::string StoredPassword() {
    TXMLIniFile config(ConfigFileName(), "Configuration", true);
    return config.ReadString(HostingSection, HostingPasswordKey, "missing");
  }

  TScratchFolder FFolder;
  // Declared after the folder and therefore destroyed before it, so the folder outlives the
  // setting that points to it.
  TScopedEnv FEnv;
};

// The old compact form of a password, in lower-case hexadecimal.
std::string CompactForm(const std::string &password) {
  std::string text;
  for (size_t i = 0; i < password.size(); ++i) {
    // Puts a filler character between 1 and 250 before each password character; the first three
    // are 1, 38 and 75. A password of two characters thus gives a text of four.
    text += char(1 + (i * 37) % 250);
    text += password[i];
  }
  // Counts the interleaved text, so it is twice the password's length. It goes in front as four
  // bytes in the machine's own byte order, and is compressed together with the text.
  const uint32_t length = uint32_t(text.size());
  std::string data(reinterpret_cast<const char *>(&length), 4);
  data += text;
  // Starts as the largest size the result can need. compress2 replaces it with the real size, to
  // which the buffer is then cut.
  uLongf size = compressBound(uLong(data.size()));
  std::string packed(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
                      reinterpret_cast<const Bytef *>(data.data()), uLong(data.size()), 9),
            Z_OK);
  packed.resize(size);
  std::string hex;
  // The unsigned type matters: a byte from 0x80 up could be negative as a plain char and index
  // outside the digits.
  for (unsigned char c : packed) {
    static constexpr char Digits[] = "0123456789abcdef";
    hex += Digits[c >> 4];
    hex += Digits[c & 15];
  }
  return hex;
}

TEST_F(THostingCredentials, StoresThePasswordEncryptedUnderAPrivateKey) {
  std::string userName = "given", password = "x";
  ReadHostingCredentials(userName, password);
  // With nothing stored, the user name keeps the caller's value but the password is cleared.
  EXPECT_EQ(userName, "given");
  EXPECT_EQ(password, "");

  for (const std::string secret : {"s3cret", "p\xc3\xa4ss \"quoted\" & <x> it's", "~"}) {
    SCOPED_TRACE(secret);
    WriteHostingCredentials("joe", secret);
    const std::string stored = StoredPassword();
    EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // The search covers the whole file, so a new secret must not be a text that the file holds for
    // another reason.
    EXPECT_EQ(ReadTextFile(ConfigFileName()).find(secret), std::string::npos);
    ReadHostingCredentials(userName, password);
    EXPECT_EQ(userName, "joe");
    EXPECT_EQ(password, secret);
    WriteHostingCredentials("joe", secret);
    EXPECT_NE(StoredPassword(), stored); // a fresh nonce each time
  }

  struct stat status;
  ASSERT_EQ(::stat(CredentialKeyFileName().c_str(), &status), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(status.st_size, 32);
}

TEST_F(THostingCredentials, EmptyPasswordIsTheEmptyText) {
  WriteHostingCredentials("joe", "");
  EXPECT_EQ(StoredPassword(), "");
  // An empty password is stored without encryption, so no key is needed and none is created.
  EXPECT_FALSE(fs::exists(CredentialKeyFileName()));
  std::string userName, password = "x";
  ReadHostingCredentials(userName, password);
  EXPECT_EQ(password, "");
}

TEST_F(THostingCredentials, ReadsTheCompactFormAndRewritesItEncrypted) {
  {
    TXMLIniFile config(ConfigFileName(), "Configuration");
    config.WriteString(HostingSection, HostingUserNameKey, "old");
    // The extra digit makes the count odd. The reader must ignore the half pair and still find the
    // password.
    config.WriteString(HostingSection, HostingPasswordKey, CompactForm("legacy pw") + "7");
  }
  std::string userName, password;
  ReadHostingCredentials(userName, password);
  EXPECT_EQ(password, "legacy pw");
  WriteHostingCredentials(userName, password);
  const std::string stored = StoredPassword();
  // The encrypted form begins with 01, while zlib data made by compress2 begins with 78, so this
  // shows that the entry was rewritten.
  EXPECT_EQ(stored.rfind("01", 0), 0u);
  EXPECT_EQ(UnprotectPassword(stored), "legacy pw");
  EXPECT_EQ(UnprotectPassword(CompactForm("")), "");
}

TEST_F(THostingCredentials, RaisesForStoredTextsItCannotRead) {
  // This call creates a key file. Removing it and protecting another text creates a new key, which
  // leaves a well-formed text whose key is gone.
  const std::string underAnotherKey = ProtectPassword("secret");
  ASSERT_TRUE(fs::remove(CredentialKeyFileName()));
  ProtectPassword("new key");
  // Ten digits are five bytes, so the compressed data breaks off soon after its header.
  const std::string truncated = CompactForm("legacy").substr(0, 10);
  struct TCase {
    std::string Stored;
    std::string Message;
  };
  // The zlib reason is passed on in brackets. An encrypted text cut to its first 22 digits gives
  // the same message as a wrong key.
  const TCase cases[] = {
      {"0G12", "The stored password is not valid hexadecimal text"},
      {"789C00", "The stored password cannot be decompressed (data error)"},
      {"789C0000000000", "The stored password cannot be decompressed (invalid stored block lengths)"},
      {truncated, "The stored password cannot be decompressed (data error)"},
      {underAnotherKey, "The stored password cannot be read with this key"},
      {"01" + underAnotherKey.substr(2, 20), "The stored password cannot be read with this key"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Stored);
    try {
      UnprotectPassword(c.Stored);
      ADD_FAILURE() << "no error";
    } catch (const rtl::Exception &e) {
      EXPECT_EQ(e.Message(), c.Message);
      EXPECT_EQ(e.Message().find("secret"), std::string::npos);
    }
  }
  EXPECT_THROW(UnprotectPassword("zz"), rtl::EConvertError);
}

// A key file that others may read, or that is damaged, is never used, and
// the configuration file stays as it was.
TEST_F(THostingCredentials, RefusesAKeyFileThatIsNotPrivate) {
  WriteHostingCredentials("joe", "secret");
  const std::string config = ReadTextFile(ConfigFileName());
  const std::string key = CredentialKeyFileName();
  const std::string refusal = "The key file \"" + key +
                              "\" is not a private file of this user: it must be a file of 32 bytes that only "
                              "its owner can read and write";
  struct TCase {
    const char *Name;
    void (*Spoil)(const std::string &key);
  };
  const TCase cases[] = {
      {"readable by the group", [](const std::string &k) { ::chmod(k.c_str(), 0640); }},
      {"readable by others", [](const std::string &k) { ::chmod(k.c_str(), 0604); }},
      {"too short", [](const std::string &k) { fs::resize_file(k, 16); }},
      {"a link", [](const std::string &k) {
         fs::copy_file(k, k + ".real");
         fs::remove(k);
         fs::create_symlink(k + ".real", k);
       }},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // Taken before the damage, because only these bytes can decrypt the password that is already
    // stored.
    const std::string good = ReadTextFile(key);
    c.Spoil(key);
    try {
      WriteHostingCredentials("joe", "other");
      ADD_FAILURE() << "no error";
    } catch (const ECredentialError &e) {
      EXPECT_EQ(e.Message(), refusal);
    }
    std::string userName, password;
    EXPECT_THROW(ReadHostingCredentials(userName, password), ECredentialError);
    EXPECT_EQ(ReadTextFile(ConfigFileName()), config);
    // The link must go first, or the write below would follow it and leave a link in place.
    // Removing a file that does not exist is no error here, which the other cases rely on.
    fs::remove(key);
    fs::remove(key + ".real");
    WriteTextFile(key, good);
    ::chmod(key.c_str(), 0600);
  }
  std::string userName, password;
  ReadHostingCredentials(userName, password);
  // Shows that the failed writes changed neither the stored password nor, once restored, the use
  // of its key.
  EXPECT_EQ(password, "secret");
}

} // namespace
} // namespace bravel::foundation
