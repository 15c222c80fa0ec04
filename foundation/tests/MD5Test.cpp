// Tests of MD5 digests against RFC 1321 and md5sum.
#include "foundation/MD5.h"

#include "foundation/Processes.h"
#include "foundation/tests/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace bravel::foundation {
namespace {

using testing::TScratchFolder;

// Checks the MD5 functions from two sides: fixed digests for texts in memory, and the system's
// md5sum program for files. The string and buffer forms are compared with known answers first. The
// file form is then compared with the string form and with md5sum, whose output goes through a
// scratch folder.
TEST(MD5, MatchesTheTestSuiteOfRfc1321) {
  const std::pair<const char *, const char *> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto &[text, digest] : cases) {
    // Both forms must see the same bytes, from none for the first case to 80 for the last, which
    // is longer than one 64-byte MD5 block.
    EXPECT_EQ(MD5OfString(text), digest) << text;
    EXPECT_EQ(MD5OfBuffer(text, std::char_traits<char>::length(text)), digest) << text;
  }
}

// The digest is the first word md5sum prints, so reading up to the first blank drops the file name
// after it.
std::string Md5sumOf(const std::string &fileName, const std::string &output) {
  EXPECT_EQ(RunProcess("md5sum", std::vector<std::string>{fileName}, "", false, output).ExitCode, 0);
  std::ifstream file(output);
  std::string digest;
  file >> digest;
  return digest;
}

TEST(MD5, OfFileEqualsMd5sumAndIsEmptyWithoutContents) {
  TScratchFolder scratch;
  std::string big;
  for (int i = 0; big.size() < 300000; ++i)
    big += char(i * 7 + i / 13);
  std::ofstream(scratch / "abc", std::ios::binary) << "abc";
  std::ofstream(scratch / "big", std::ios::binary) << big;
  std::ofstream(scratch / "empty", std::ios::binary);
  EXPECT_EQ(MD5OfFile(scratch / "abc"), MD5OfString("abc"));
  EXPECT_EQ(MD5OfFile(scratch / "abc"), Md5sumOf(scratch / "abc", scratch / "out"));
  EXPECT_EQ(MD5OfFile(scratch / "big"), Md5sumOf(scratch / "big", scratch / "out"));
  // An empty file gives an empty text here, not the digest d41d... that the empty string has
  // above.
  EXPECT_EQ(MD5OfFile(scratch / "empty"), "");
  EXPECT_EQ(MD5OfFile(scratch / "missing"), "");
  EXPECT_EQ(MD5OfFile(scratch.Path()), "");
}

} // namespace
} // namespace bravel::foundation
