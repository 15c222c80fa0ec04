// Input masks: formatting, raw text, checks and sample lines.
#include "shell/dialogs/MaskEngine.h"

#include <gtest/gtest.h>

namespace bravel::shell::dialogs {
namespace {

// Checks the mask engine by plain input and output, with no window. Raw text goes through Format
// to become shown text, and Raw and Stored take shown text back, with the second field of the mask
// deciding what Stored returns. IsComplete and Accepts judge what may stand in a place, and the
// last tests cover the mask built for the test box and the one-line form of a sample.
TEST(TEditMask, FormatsRawTextIntoTheBuiltInSamples) {
  struct TCase {
    const char *Mask, *Raw, *Shown;
  } cases[] = {
      {"(999)999-9999;1;_", "4155551212", "(415)555-1212"},
      {"99999;1;_", "15450", "15450"},
      {"999-99-9999;1;_", "555555555", "555-55-5555"},
      {"99999-9999;1;_", "905040000", "90504-0000"},
      {"99/99/00;1;_", "062794", "06/27/94"},
      {"90:00:00LL;1;_", "090515PM", "09:05:15PM"},
      {"90:00;1;_", "1345", "13:45"},
      // Too short: the blank fills the rest; characters a place refuses
      // are skipped.
      {"(999)999-9999;1;_", "415", "(415)___-____"},
      {"00-00;1;*", "1x2", "12-**"},
      // Case changes and escaped literals.
      {">LL<ll;1;_", "abCD", "ABcd"},
      {"\\0\\9-00;1;_", "12", "09-12"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Mask);
    const TEditMask mask(c.Mask);
    const std::string shown = mask.Format(c.Raw);
    EXPECT_EQ(shown, c.Shown);
  }
}

// Raw drops the mask's literals and the unfilled blanks, so "(415)___-____" gives "415". Stored
// returns "1234" for "12/34" when the flag is 0 and the shown text when it is 1. A mask without
// the extra fields acts as if the flag were 1.
TEST(TEditMask, TakesRawTextBackAndStoresAsTheSaveFlagSays) {
  EXPECT_EQ(TEditMask("(999)999-9999;0;_").Raw("(415)555-1212"), "4155551212");
  EXPECT_EQ(TEditMask("90:00:00LL;0;_").Raw("09:05:15PM"), "090515PM");
  EXPECT_EQ(TEditMask("(999)999-9999;0;_").Raw("(415)___-____"), "415");
  EXPECT_EQ(TEditMask("00/00;0;_").Stored("12/34"), "1234");
  EXPECT_EQ(TEditMask("00/00;1;_").Stored("12/34"), "12/34");
  EXPECT_EQ(TEditMask("00/00").Stored("12/34"), "12/34");
  EXPECT_EQ(TEditMask("00/00;0;#").Blank(), '#');
}

// An optional place may stay blank but still refuses a wrong character: for "99/99", "1_/__" is
// complete and "1x/__" is not. A text shorter than the mask, "12" for "00/00", is incomplete.
TEST(TEditMask, RequiredPlacesMustBeFilledOptionalOnesMayStayBlank) {
  struct TCase {
    const char *Mask, *Shown;
    bool Complete;
  } cases[] = {
      {"00/00;1;_", "12/34", true},   {"00/00;1;_", "12/3_", false}, {"00/00;1;_", "1a/34", false},
      {"99/99;1;_", "1_/__", true},   {"99/99;1;_", "1x/__", false}, {"LL;1;_", "ab", true},
      {"LL;1;_", "a1", false},        {"ll;1;_", "a_", true},        {"ll;1;_", "a1", false},
      {"AA;1;_", "a1", true},         {"#9;1;_", "-5", true},        {"CC;1;_", "?!", true},
      {"00/00;1;_", "12", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Mask) + " " + c.Shown);
    EXPECT_EQ(TEditMask(c.Mask).IsComplete(c.Shown), c.Complete);
  }
  // Accepts takes the character by reference and may change its case, so ch is set afresh before
  // the second call.
  char ch = 'x';
  EXPECT_FALSE(TEditMask::Accepts({0, '0', TMaskCase::mcNone}, ch));
  ch = 'x';
  EXPECT_TRUE(TEditMask::Accepts({0, 'L', TMaskCase::mcUpper}, ch));
  EXPECT_EQ(ch, 'X');
}

TEST(TEditMask, TestBoxMaskCarriesTheCaseAndTheClassicPlaceNames) {
  // The backslash keeps two question marks and a dash from being read as a trigraph. The mask
  // itself is two question marks, a dash and two ampersands.
  EXPECT_EQ(TestMaskOf("?\?-&&", TMaskCase::mcNone), "ll-cc;1;_");
  EXPECT_EQ(TestMaskOf("LL", TMaskCase::mcUpper), ">LL;1;_");
  EXPECT_EQ(TestMaskOf("LL", TMaskCase::mcLower), "<LL;1;_");
  const TEditMask upper(TestMaskOf("LLL", TMaskCase::mcUpper));
  EXPECT_EQ(upper.Format("abc"), "ABC");
}

// A bar inside a field is doubled when written, so "LL|LL" becomes "LL||LL" and is read back as
// one field. Blanks around fields are trimmed, and a line without bars is just a name.
TEST(TMaskSampleLine, SplitsAtBarsAndKeepsABarInsideAField) {
  ASSERT_EQ(BuiltInMaskSamples().size(), 8u);
  EXPECT_EQ(MaskSampleLine(BuiltInMaskSamples()[0]), "Phone | 4155551212 | (999)999-9999");
  const TMaskSample parsed = ParseMaskSampleLine("  Date |062794|  99/99/00 ");
  EXPECT_EQ(parsed.Name, "Date");
  EXPECT_EQ(parsed.Sample, "062794");
  EXPECT_EQ(parsed.Mask, "99/99/00");
  const TMaskSample barred{"Custom", "ab", "LL|LL"};
  const std::string line = MaskSampleLine(barred);
  EXPECT_EQ(line, "Custom | ab | LL||LL");
  const TMaskSample back = ParseMaskSampleLine(line);
  EXPECT_EQ(back.Name, "Custom");
  EXPECT_EQ(back.Sample, "ab");
  EXPECT_EQ(back.Mask, "LL|LL");
  const TMaskSample nameOnly = ParseMaskSampleLine("Lonely");
  EXPECT_EQ(nameOnly.Name, "Lonely");
  EXPECT_EQ(nameOnly.Mask, "");
}

} // namespace
} // namespace bravel::shell::dialogs
