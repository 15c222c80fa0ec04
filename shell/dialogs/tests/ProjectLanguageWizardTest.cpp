// The texts of the project language conversion.
#include "shell/dialogs/ProjectLanguageWizard.h"

#include <gtest/gtest.h>

namespace bravel::shell::dialogs {
namespace {

// Each row pairs a raw text with its encoded form. A space becomes '+', other encoded bytes become
// '%' and two lowercase hex digits, so '=' (0x3D) gives %3d. The last letter of the fourth text is
// two UTF-8 bytes, each encoded on its own.
TEST(EncodeQueryValue, KeepsUnreservedCharactersAndEncodesTheRest) {
  struct TCase {
    const char *Text, *Encoded;
  } cases[] = {
      {"a b&c.", "a+b%26c."},
      {"Azaz09_.-!$'()*@", "Azaz09_.-!$'()*@"},
      {"x=1/2?", "x%3d1%2f2%3f"},
      {"caf\xC3\xA9", "caf%c3%a9"},
      {"", ""},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(EncodeQueryValue(c.Text), c.Encoded) << c.Text;
}

// Code 1 takes the apostrophe, codes 2 and 3 the double slash.
TEST(NotConvertedLine, BeginsWithTheTargetDialectsComment) {
  EXPECT_EQ(NotConvertedLine("Tools", 1), "'Unit Tools not converted. Most likely it's not used in the project\r\n");
  EXPECT_EQ(NotConvertedLine("Tools", 2), "//Unit Tools not converted. Most likely it's not used in the project\r\n");
  EXPECT_EQ(NotConvertedLine("Tools", 3).substr(0, 7), "//Unit ");
}

// Index and code differ: index 1 holds code 3 and index 2 holds code 2.
TEST(LanguageChoices, MapTheEntriesToTheirLanguageCodes) {
  EXPECT_STREQ(LanguageChoices[0].Caption, "Bravel Basic");
  EXPECT_EQ(LanguageChoices[0].Language, 1);
  EXPECT_STREQ(LanguageChoices[1].Caption, "Bravel Java");
  EXPECT_EQ(LanguageChoices[1].Language, 3);
  EXPECT_STREQ(LanguageChoices[2].Caption, "Bravel C#");
  EXPECT_EQ(LanguageChoices[2].Language, 2);
}

} // namespace
} // namespace bravel::shell::dialogs
