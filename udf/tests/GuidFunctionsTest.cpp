// GUID functions through their entry points.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "udf/BRNUDF.h"

namespace {

// Checks GUIDs in their two forms, 16 raw bytes and hexadecimal text, by converting between them,
// comparing them and generating new ones. Raw bytes may contain zeros, so this helper copies
// exactly 16 of them instead of stopping at the first zero, and the copy outlives later calls.
// Wide pads values to the fixed width that EqualGUIDs reads.
std::string Raw(const char *result) { return std::string(result, 16); }

// Arguments of EqualGUIDs arrive as 152-byte values padded with zero bytes.
std::string Wide(const std::string &value) {
  std::string wide = value;
  wide.resize(152, '\0');
  return wide;
}

} // namespace

TEST(GuidFunctions, TextAndRawFormsRoundTrip) {
  // The first three fields are stored with their bytes reversed and the last eight bytes in
  // written order, so a3b1c2d4 becomes D4 C2 B1 A3 while 9c3d stays 9C 3D.
  const char *text = "a3b1c2d4-0e1f-4a2b-9c3d-00112233abcd";
  std::string raw = Raw(StringToGUID(text));
  EXPECT_EQ(raw, std::string("\xD4\xC2\xB1\xA3\x1F\x0E\x2B\x4A\x9C\x3D\x00\x11\x22\x33\xAB\xCD", 16));
  EXPECT_EQ(StringToGUID(text)[16], 0);
  EXPECT_STREQ(GUIDToString(raw.data()), "{A3B1C2D4-0E1F-4A2B-9C3D-00112233ABCD}");
  EXPECT_EQ(Raw(StringToGUID("{A3B1C2D4-0E1F-4A2B-9C3D-00112233ABCD}")), raw);
  EXPECT_EQ(Raw(StringToGUID("{a3b1c2d4-0e1f-4a2b-9c3d-00112233abcd")), raw);
}

TEST(GuidFunctions, MalformedTextGivesTheZeroGuid) {
  const std::string zero(16, '\0');
  // Among these are a last digit outside hexadecimal, 34 digits without hyphens and doubled
  // braces; a single missing closing brace is accepted by the test above.
  for (const char *bad : {"", "{}", "not a guid", "a3b1c2d4-0e1f-4a2b-9c3d-00112233abcg", "a3b1c2d40e1f4a2b9c3d00112233abcd00",
                          "{{a3b1c2d4-0e1f-4a2b-9c3d-00112233abcd}}", static_cast<const char *>(nullptr)}) {
    EXPECT_EQ(Raw(StringToGUID(bad)), zero) << (bad ? bad : "null");
  }
  EXPECT_STREQ(GUIDToString(zero.data()), "{00000000-0000-0000-0000-000000000000}");
  EXPECT_STREQ(GUIDToString(nullptr), "{00000000-0000-0000-0000-000000000000}");
}

TEST(GuidFunctions, EqualGuidsTakesRawOrText) {
  std::string raw = Raw(StringToGUID("a3b1c2d4-0e1f-4a2b-9c3d-00112233abcd"));
  std::string other = raw;
  other[15] = char(other[15] ^ 1);
  // The raw form starts with four zero bytes, so it cannot be recognised by its length up to the
  // first zero.
  std::string withZeros = Raw(StringToGUID("00000000-0000-4000-8000-000000000001"));
  struct {
    std::string A, B;
    int16_t Equal;
  } cases[] = {
      {raw, "{A3B1C2D4-0E1F-4A2B-9C3D-00112233ABCD}", 1},
      {raw, "a3b1c2d4-0e1f-4a2b-9c3d-00112233abcd", 1},
      {raw, other, 0},
      {"{not-a-guid-at-all-but-long-enough-x}", "{A3B1C2D4-0E1F-4A2B-9C3D-00112233ABCD}", 0},
      {withZeros, "{00000000-0000-4000-8000-000000000001}", 1},
      {withZeros, withZeros, 1},
      {std::string(152, 'A'), std::string(152, 'A'), 0},
  };
  for (const auto &c : cases) {
    std::string a = Wide(c.A), b = Wide(c.B);
    EXPECT_EQ(EqualGUIDs(a.data(), b.data()), c.Equal);
  }
}

TEST(GuidFunctions, NewGuidsAreVersionFourAndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string raw = Raw(i % 2 ? GenerateGUIDEx() : GenerateRawGUID());
    // The third field is stored reversed, so its leading digit, the version, is in byte 7 and not
    // byte 6. In the braced text the same digit is at index 15.
    EXPECT_EQ((static_cast<unsigned char>(raw[7]) & 0xF0), 0x40);
    EXPECT_EQ((static_cast<unsigned char>(raw[8]) & 0xC0), 0x80);
    std::string text = GUIDToString(raw.data());
    EXPECT_EQ(text[15], '4') << text;
    seen.insert(raw);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(GuidFunctions, GenerateGuidWritesThirtyFiveDigitsAndHyphens) {
  for (int i = 0; i < 50; ++i) {
    std::string text = GenerateGUID();
    ASSERT_EQ(text.size(), 35u);
    for (size_t p = 0; p < text.size(); ++p) {
      // The 32 digits stand in groups of 12, 4, 4 and 12, which puts the three hyphens at these
      // indexes.
      if (p == 12 || p == 17 || p == 22)
        EXPECT_EQ(text[p], '-') << text;
      else
        EXPECT_NE(std::strchr("0123456789ABCDEF", text[p]), nullptr) << text;
    }
    // Digits run from the least significant: the version nibble is the last
    // digit of the third field, the variant bits sit in the second digit of
    // the fourth.
    EXPECT_EQ(text[16], '4') << text;
    EXPECT_NE(std::strchr("89AB", text[19]), nullptr) << text;
  }
}
