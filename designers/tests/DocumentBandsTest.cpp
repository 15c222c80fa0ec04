// Band and group records: kinds and names of the levels, display texts
// following the data field, and the stored group sections.
#include <gtest/gtest.h>

#include "controls/Band.h"
#include "designers/DocumentBands.h"
#include "foundation/XMLIniFile.h"

namespace bravel::designers {
namespace {

TEST(TDocumentGroup, LevelsGiveTheirBandNamesAndKinds) {
  struct TCase {
    int32_t Number;
    const char *Header, *Footer;
    controls::TBandType HeaderKind, FooterKind;
  };
  const TCase cases[] = {{0, "GHeader0", "GFooter0", 11, 14},
                         {1, "GHeader1", "GFooter1", 10, 15},
                         {9, "GHeader9", "GFooter9", 2, 23},
                         {12, "GHeader12", "GFooter12", 11, 14}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Number);
    TDocumentGroup group(c.Number);
    EXPECT_EQ(group.Header.Name, c.Header);
    EXPECT_EQ(group.Footer.Name, c.Footer);
    EXPECT_EQ(group.Header.Kind, c.HeaderKind);
    EXPECT_EQ(group.Footer.Kind, c.FooterKind);
    EXPECT_EQ(group.Header.DisplayText, " Header");
    EXPECT_FALSE(group.ShowHeaderFooter);
    EXPECT_TRUE(group.Header.IsEmpty());
  }
}

TEST(TDocumentGroup, SavedAndLoadedThroughItsSections) {
  foundation::TXMLIniFile file("", "Settings", true);
  // Keys of an older version are erased by a save.
  file.WriteString("DocumentGroup3", "Obsolete", "x");
  TDocumentGroup group(3);
  group.SetDataField("Country");
  group.SortStyle = 2;
  group.KeepTogether = 1;
  group.ShowHeaderFooter = true;
  group.SaveTo(file);
  EXPECT_EQ(file.ReadString("DocumentGroup3", "Obsolete", "gone"), "gone");
  EXPECT_EQ(file.ReadString("DocumentGroup3Header", "DisplayText", ""), "Country Header");

  // Stored display texts give way to the data field's.
  file.WriteString("DocumentGroup3Footer", "DisplayText", "Old text");
  TDocumentGroup loaded(3);
  loaded.LoadFrom(file);
  EXPECT_EQ(loaded.DataField, "Country");
  EXPECT_EQ(loaded.Footer.DisplayText, "Country Footer");
  EXPECT_EQ(loaded.SortStyle, 2);
  EXPECT_EQ(loaded.KeepTogether, 1);
  EXPECT_TRUE(loaded.ShowHeaderFooter);
  auto copy = loaded.Clone();
  EXPECT_EQ(copy->Number, 3);
  EXPECT_EQ(copy->Header.DisplayText, "Country Header");
  EXPECT_TRUE(copy->ShowHeaderFooter);

  // Without its section a group keeps what it has.
  TDocumentGroup absent(4);
  absent.SetDataField("City");
  absent.LoadFrom(file);
  EXPECT_EQ(absent.Header.DisplayText, "City Header");
}

TEST(TDocumentGroup, OlderShowKeysShowBothBands) {
  struct TCase {
    const char *Key;
    bool Value, Shown;
  };
  const TCase cases[] = {{"ShowHeader", true, true}, {"ShowFooter", true, true}, {"ShowHeader", false, false}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Key);
    foundation::TXMLIniFile file("", "Settings", true);
    file.WriteBool("DocumentGroup5", c.Key, c.Value);
    file.WriteBool("DocumentGroup5", "ShowHeaderFooter", false);
    TDocumentGroup group(5);
    group.LoadFrom(file);
    EXPECT_EQ(group.ShowHeaderFooter, c.Shown);
  }
}

} // namespace
} // namespace bravel::designers
