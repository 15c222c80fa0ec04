// The certificate request tool: its checks in order, the remembered values,
// the request configuration, and runs of the outside tool (a stand-in that
// records what it is given, and the real openssl).
#include "shell/options/CertificateRequest.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "foundation/XMLIniFile.h"
#include "platform/rtl/Stream.h"
#include "shell/options/Messages.h"
#include "shell/options/tests/OptionsFixture.h"

namespace bravel::shell::options {
namespace {

namespace fs = std::filesystem;
using TCertificateTest = testing::TOptionsFolder;

TCertificateRequest GoodRequest(const fs::path &folder) {
  TCertificateRequest r;
  r.Country = "US";
  r.CommonName = "www.example.com";
  r.Organization = "Example Ltd";
  r.KeyFileName = (folder / "key.pem").string();
  r.CSRFileName = (folder / "csr.pem").string();
  return r;
}

TEST_F(TCertificateTest, ChecksInTheDialogsOrder) {
  const std::string missing = (Home / "missing").string();
  const struct {
    std::function<void(TCertificateRequest &)> Change;
    std::string Message;
    std::string Field;
  } cases[] = {
      {[](TCertificateRequest &r) { r.Country = "USA"; r.CommonName = ""; }, msg::CountryCode, "Edit_Country"},
      {[](TCertificateRequest &r) { r.CommonName = "  "; }, msg::DomainName, "Edit_CommonName"},
      {[](TCertificateRequest &r) { r.ChallengePassword = "abc"; }, msg::ChallengePassword, "Edit_ChallengePassword"},
      {[](TCertificateRequest &r) { r.KeySize = "big"; }, msg::KeySize, "Edit_PrivateKeySize"},
      {[](TCertificateRequest &r) { r.KeySize = "0"; }, msg::KeySize, "Edit_PrivateKeySize"},
      {[](TCertificateRequest &r) { r.KeySize = "1024"; }, msg::KeySizeTooSmall, "Edit_PrivateKeySize"},
      {[](TCertificateRequest &r) { r.KeyFileName = " "; }, msg::KeyFileName, "Edit_KeyFileName"},
      {[](TCertificateRequest &r) { r.KeyFileName = "key.pem"; }, "The path \"\" is not valid.", "Edit_KeyFileName"},
      {[&missing](TCertificateRequest &r) { r.KeyFileName = missing + "/key.pem"; },
       "The path \"" + missing + "\" is not valid.", "Edit_KeyFileName"},
      {[](TCertificateRequest &r) { r.CSRFileName = ""; }, msg::CSRFileName, "Edit_CSRFileName"},
      {[](TCertificateRequest &r) { r.CommonName = "www.example.com\n[ req ]"; }, msg::LineBreak, "Edit_CommonName"},
      {[](TCertificateRequest &r) { r.ChallengePassword = ""; }, "", ""},
  };
  for (const auto &c : cases) {
    TCertificateRequest r = GoodRequest(Home);
    c.Change(r);
    const TRequestCheck check = CheckCertificateRequest(r);
    SCOPED_TRACE(c.Message);
    EXPECT_EQ(check.Message, c.Message);
    EXPECT_EQ(check.Field, c.Field);
  }
  if (::geteuid() != 0) {
    fs::create_directories(Home / "locked");
    ::chmod((Home / "locked").c_str(), 0500);
    TCertificateRequest r = GoodRequest(Home / "locked");
    EXPECT_EQ(CheckCertificateRequest(r).Message, "The folder \"" + (Home / "locked").string() + "\" cannot be written to.");
    ::chmod((Home / "locked").c_str(), 0700);
  }
}

TEST(TCertificateRequest, RememberedWithoutPasswordsAndOldPasswordKeysDropped) {
  auto ini = foundation::OpenXMLIniFile("", "Configuration", false);
  ini->WriteString("SSLReq", "challengePassword_default", "old-secret");
  ini->WriteString("SSLReq", "Password", "old-secret");
  TCertificateRequest r;
  r.Country = "DE";
  r.Organization = "Beispiel GmbH";
  r.Password = "K3yPassPhrase";
  r.ChallengePassword = "Chal1enge";
  r.KeySize = "4096";
  RememberRequest(*ini, r);
  EXPECT_EQ(ini->GetText().find("old-secret"), std::string::npos);
  EXPECT_EQ(ini->GetText().find("K3yPassPhrase"), std::string::npos);
  EXPECT_EQ(ini->GetText().find("Chal1enge"), std::string::npos);
  const TCertificateRequest back = RecallRequest(*ini);
  EXPECT_EQ(back.Country, "DE");
  EXPECT_EQ(back.Organization, "Beispiel GmbH");
  EXPECT_EQ(back.KeySize, "4096");
  EXPECT_EQ(back.Password, "");
}

TEST(TCertificateRequest, ConfigurationValuesStayOneValue) {
  TCertificateRequest r;
  r.Country = "US";
  r.CommonName = "www.example.com";
  r.Organization = "A $HOME #1 \"x\"";
  const std::string text = RequestConfigText(r);
  EXPECT_NE(text.find("0.organizationName = A \\$HOME \\#1 \\\"x\\\"\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("localityName"), std::string::npos);
  EXPECT_EQ(text.find("challengePassword"), std::string::npos);
  r.ChallengePassword = "Chal1enge";
  EXPECT_NE(RequestConfigText(r).find("challengePassword = Chal1enge"), std::string::npos);
}

// A stand-in for openssl: records its arguments, copies what the pipes it
// is named hand over, and makes the file after "-out".
fs::path WriteStandIn(const fs::path &folder) {
  const fs::path program = folder / "fake-openssl";
  std::ofstream(program) << "#!/bin/sh\n"
                            "echo \"$@\" >> \"" << (folder / "arguments.log").string() << "\"\n"
                            "prev=''; out=''\n"
                            "for a in \"$@\"; do\n"
                            "  [ \"$prev\" = -out ] && out=$a\n"
                            "  case $a in fd:*) n=${a#fd:}; eval \"cat <&$n\" >> \""
                         << (folder / "secrets.log").string() << "\";; esac\n"
                            "  prev=$a\n"
                            "done\n"
                            "echo made > \"$out\"\n";
  fs::permissions(program, fs::perms::owner_all);
  return program;
}

TEST_F(TCertificateTest, PasswordsGoThroughPipesNeverTheCommandLine) {
  const fs::path program = WriteStandIn(Home);
  TCertificateRequest r = GoodRequest(Home);
  r.Password = "K3yPassPhrase";
  r.ChallengePassword = "Chal1enge";
  std::string folder;
  {
    TOpenSSL tool(program.string());
    tool.Generate(r);
    folder = tool.Folder();
  }
  const std::string arguments = rtl::ReadFileBytes((Home / "arguments.log").string());
  EXPECT_EQ(arguments.find("K3yPassPhrase"), std::string::npos) << arguments;
  EXPECT_EQ(arguments.find("Chal1enge"), std::string::npos) << arguments;
  EXPECT_NE(arguments.find("genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048"), std::string::npos);
  EXPECT_EQ(rtl::ReadFileBytes((Home / "secrets.log").string()), "K3yPassPhrase\nK3yPassPhrase\n");
  struct stat status;
  ASSERT_EQ(::stat(r.KeyFileName.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  // The run's private folder, with the configuration that held the
  // challenge password, is gone.
  EXPECT_FALSE(fs::exists(folder));
  // A second run keeps the first key aside.
  std::ofstream(r.KeyFileName) << "first key";
  TOpenSSL(program.string()).Generate(r);
  EXPECT_EQ(rtl::ReadFileBytes((Home / "key.bk_").string()), "first key");
}

TEST_F(TCertificateTest, FailedToolKeepsTheOldKeyAndSaysWhy) {
  const fs::path program = Home / "failing-openssl";
  std::ofstream(program) << "#!/bin/sh\necho 'unknown option' >&2\nexit 1\n";
  fs::permissions(program, fs::perms::owner_all);
  TCertificateRequest r = GoodRequest(Home);
  std::ofstream(r.KeyFileName) << "old key";
  try {
    TOpenSSL(program.string()).Generate(r);
    FAIL() << "no error";
  } catch (const std::exception &e) {
    EXPECT_EQ(std::string(e.what()), "The private key could not be made: unknown option");
  }
  EXPECT_EQ(rtl::ReadFileBytes(r.KeyFileName), "old key");
  EXPECT_FALSE(fs::exists(r.CSRFileName));
  EXPECT_THROW(TOpenSSL((Home / "no-such-tool").string()).Generate(r), std::exception);
}

TEST_F(TCertificateTest, RealToolMakesAnEncryptedOrAPlainKey) {
  if (::access("/usr/bin/openssl", X_OK) != 0)
    GTEST_SKIP() << "openssl is not installed";
  for (const bool encrypted : {true, false}) {
    SCOPED_TRACE(encrypted);
    TCertificateRequest r = GoodRequest(Home);
    r.Password = encrypted ? "K3yPassPhrase" : "";
    TOpenSSL("/usr/bin/openssl").Generate(r);
    const std::string key = rtl::ReadFileBytes(r.KeyFileName);
    EXPECT_EQ(key.rfind(encrypted ? "-----BEGIN ENCRYPTED PRIVATE KEY-----" : "-----BEGIN PRIVATE KEY-----", 0), 0u);
    EXPECT_EQ(rtl::ReadFileBytes(r.CSRFileName).rfind("-----BEGIN CERTIFICATE REQUEST-----", 0), 0u);
    for (const auto &entry : fs::directory_iterator(Home))
      EXPECT_NE(entry.path().extension(), ".secure");
  }
}

} // namespace
} // namespace bravel::shell::options
